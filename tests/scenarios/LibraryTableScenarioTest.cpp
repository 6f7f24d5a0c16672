// Scenarios of the instrument and expression library tables as a person uses them: File > Edit Library opens the
// table on the shipped library, a cell is edited, OK, and the library file the program saved on OK holds the
// change. The instrument table's picture is kept beside the test program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr size_t kTableEntries = 18; // magic, version, the entry chunk's header
constexpr size_t kInstrumentSize = 358;
constexpr size_t kExpressionSize = 128;

std::string NameOf(const Bytes& library, size_t entry)
{
    const size_t at = kTableEntries + entry * kInstrumentSize + 4;
    if (at + 32 > library.size())
        return {};
    return std::string(reinterpret_cast<const char*>(&library[at]), strnlen(reinterpret_cast<const char*>(&library[at]), 31));
}

// A run with the shipped library `file` in the user's folder: File > Edit Library > `item` opens the table titled
// `title`, `edit` changes it, OK closes it. The library file as the program left it.
Bytes EditTable(const std::string& file, const std::string& item, const std::string& title,
                const std::function<void(Person&, const TopWindow&, const Control&)>& edit)
{
    const fs::path shipped = ShippedLibrary(file);
    EXPECT_FALSE(shipped.empty()) << file;
    if (shipped.empty())
        return {};
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            std::optional<TopWindow> dialog;
            std::optional<Control> table;
            OpenLibraryTable(person, item, title, dialog, table);
            ASSERT_TRUE(dialog && table);
            edit(person, *dialog, *table);
            if (::testing::Test::HasFatalFailure())
                return;
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        },
        [&](const fs::path& folder) {
            libraries = UserLibraries(folder);
            WriteBytes(libraries / file, ReadBytes(shipped));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    return ReadBytes(libraries / file);
}

TEST(LibraryTableScenario, AnInstrumentRenamedInTheTableIsSavedToItsLibrary)
{
    const Bytes saved = EditTable("Orchestra.lib", "Instruments...", "Instrument Library",
                                  [](Person& person, const TopWindow& dialog, const Control& table) {
                                      const ScreenRect name = FirstInstrumentName(table);
                                      ASSERT_TRUE(person.Screen().WaitUntil([&] { return ShowsInk(person, name); },
                                                                            kReaction, "the first name"));
                                      EXPECT_TRUE(driver::ScenarioDriver::SavePng(
                                          person.Look(dialog.rect),
                                          (PictureFolder() / "instrument-library-dialog.png").string()));
                                      AppendToFirstInstrumentName(person, dialog, table, " Voice");
                                  });
    // The library changed and auto-save is on: OK wrote it back to its file.
    EXPECT_EQ(NameOf(saved, 0), "Alto Voice");
    EXPECT_EQ(NameOf(saved, 1), "Alto Flute");
    EXPECT_EQ(saved.size(), ReadBytes(ShippedLibrary("Orchestra.lib")).size());
}

TEST(LibraryTableScenario, AnExpressionsExFlagClickedInTheTableIsSavedToItsLibrary)
{
    const Bytes saved = EditTable(
        "Expressions.lib", "Expressions...", "Expression Library",
        [](Person& person, const TopWindow& dialog, const Control& table) {
            EXPECT_FALSE(person.ChildWithText(dialog.id, "Clear")) << "no Clear button here";
            // Row 0's "Ex." dot: the 22-pixel column after the handle.
            const ScreenRect dot { table.rect.left + 22, table.rect.top + 2, table.rect.left + 39,
                                   table.rect.top + 14 };
            ASSERT_TRUE(
                person.Screen().WaitUntil([&] { return ShowsInk(person, dot); }, kReaction, "the first row's dot"));
            const Picture hollow = person.Look(dot);
            ASSERT_TRUE(ClickUntil(
                person, dot.CenterX(), dot.CenterY(), [&] { return !(person.Look(dot) == hollow); },
                "the dot to fill"))
                << "the dot filled";
        });
    ASSERT_GT(saved.size(), kTableEntries + 2 * kExpressionSize);
    EXPECT_EQ(saved[kTableEntries + 1] & 1, 1) << "the first entry's flag";
    EXPECT_EQ(saved[kTableEntries + kExpressionSize + 1] & 1, 0) << "the second entry's as it was";
}

} // namespace
} // namespace scenario
