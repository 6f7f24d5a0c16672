// Scenarios of the instrument and expression library tables as a person uses them: File > Edit Library opens the
// table on the shipped library, a cell is edited, OK, and the library file the program saved on OK holds the
// change. The instrument table's picture is kept beside the test program.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kTable = 6;
constexpr size_t kEntries = 18; // magic, version, the entry chunk's header
constexpr size_t kInstrumentSize = 358;
constexpr size_t kExpressionSize = 128;

std::string NameOf(const Bytes& library, size_t entry)
{
    const size_t at = kEntries + entry * kInstrumentSize + 4;
    if (at + 32 > library.size())
        return {};
    return std::string(reinterpret_cast<const char*>(&library[at]), strnlen(reinterpret_cast<const char*>(&library[at]), 31));
}

// Whether the area shows dark pixels (the table's rows are drawn).
bool ShowsInk(Person& person, const ScreenRect& area)
{
    for (const uint32_t pixel : person.Look(area).pixels)
        if ((pixel & 0xFFFFFF) == 0)
            return true;
    return false;
}

// With the first score shown, File > Edit Library > `item`: the dialog titled `title` once it takes the mouse,
// and its table.
void OpenTable(Person& person, const std::string& item, const std::string& title, std::optional<TopWindow>& dialog,
               std::optional<Control>& table)
{
    driver::ScenarioDriver& screen = person.Screen();
    ASSERT_TRUE(
        screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
    ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", item }));
    dialog = person.WaitForWindowTitled(title);
    ASSERT_TRUE(dialog) << title;
    ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                 "the dialog to take the mouse"));
    table = person.ChildWithId(dialog->id, kTable);
    ASSERT_TRUE(table) << "the table";
}

TEST(LibraryTableScenario, AnInstrumentRenamedInTheTableIsSavedToItsLibrary)
{
    const fs::path shipped = ShippedLibrary("Orchestra.lib");
    ASSERT_FALSE(shipped.empty());
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::optional<TopWindow> dialog;
            std::optional<Control> table;
            OpenTable(person, "Instruments...", "Instrument Library", dialog, table);
            ASSERT_TRUE(dialog && table);
            // Row 0's name: the upper half of the name column (after the 19-pixel handle column).
            const ScreenRect name { table->rect.left + 22, table->rect.top + 2, table->rect.left + 148,
                                    table->rect.top + 13 };
            ASSERT_TRUE(screen.WaitUntil([&] { return ShowsInk(person, name); }, kReaction, "the first name"));
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(dialog->rect),
                                                        (PictureFolder() / "instrument-library-dialog.png").string()));
            bool editing = false;
            for (int attempt = 0; attempt < 3 && !editing; ++attempt) {
                screen.Click(name.CenterX(), name.CenterY());
                editing = screen.WaitUntil([&] { return person.ChildrenOfClass(dialog->id, "Edit").size() == 1; },
                                           Polls(300), "the name's editor");
            }
            ASSERT_TRUE(editing) << "the name's editor";
            ASSERT_TRUE(screen.Type(" Voice"));
            ASSERT_TRUE(screen.Key("Return"));
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ChildrenOfClass(dialog->id, "Edit").empty(); },
                                         kReaction, "the editor to close"));
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        },
        [&](const fs::path& folder) {
            libraries = UserLibraries(folder);
            WriteBytes(libraries / "Orchestra.lib", ReadBytes(shipped));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    // The library changed and auto-save is on: OK wrote it back to its file.
    const Bytes saved = ReadBytes(libraries / "Orchestra.lib");
    EXPECT_EQ(NameOf(saved, 0), "Alto Voice");
    EXPECT_EQ(NameOf(saved, 1), "Alto Flute");
    EXPECT_EQ(saved.size(), ReadBytes(shipped).size());
}

TEST(LibraryTableScenario, AnExpressionsExFlagClickedInTheTableIsSavedToItsLibrary)
{
    const fs::path shipped = ShippedLibrary("Expressions.lib");
    ASSERT_FALSE(shipped.empty());
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            std::optional<TopWindow> dialog;
            std::optional<Control> table;
            OpenTable(person, "Expressions...", "Expression Library", dialog, table);
            ASSERT_TRUE(dialog && table);
            EXPECT_FALSE(person.ChildWithText(dialog->id, "Clear")) << "no Clear button here";
            // Row 0's "Ex." dot: the 22-pixel column after the handle.
            const ScreenRect dot { table->rect.left + 22, table->rect.top + 2, table->rect.left + 39,
                                   table->rect.top + 14 };
            ASSERT_TRUE(screen.WaitUntil([&] { return ShowsInk(person, dot); }, kReaction, "the first row's dot"));
            const Picture hollow = person.Look(dot);
            bool filled = false;
            for (int attempt = 0; attempt < 3 && !filled; ++attempt) {
                screen.Click(dot.CenterX(), dot.CenterY());
                filled = screen.WaitUntil([&] { return !(person.Look(dot) == hollow); }, Polls(300),
                                          "the dot to fill");
            }
            ASSERT_TRUE(filled) << "the dot filled";
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        },
        [&](const fs::path& folder) {
            libraries = UserLibraries(folder);
            WriteBytes(libraries / "Expressions.lib", ReadBytes(shipped));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    const Bytes saved = ReadBytes(libraries / "Expressions.lib");
    ASSERT_GT(saved.size(), kEntries + 2 * kExpressionSize);
    EXPECT_EQ(saved[kEntries + 1] & 1, 1) << "the first entry's flag";
    EXPECT_EQ(saved[kEntries + kExpressionSize + 1] & 1, 0) << "the second entry's as it was";
}

} // namespace
} // namespace scenario
