// The Libraries page of Preferences as a person uses it: a default allotment library chosen there is the one the
// program reads when it starts the next time, so the new scores of that session take its table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "InstrMgr/CAllotLib.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/AllotTable.h"
#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The shipped medium allotments with every plain note value given half as much room again.
Bytes RoomierTable()
{
    Bytes table(kAllotTableSize);
    SetBuiltInAllotTable(table.data());
    for (int row = 0; row < kAllotRows; ++row) {
        BYTE* plain = table.data() + 8 * row;
        StoreI16(plain, static_cast<int16_t>(LoadI16(plain) * 3 / 2));
    }
    return table;
}

// The table written by the library classes as the user's own allotment library; false when it could not be.
bool WriteAllotmentLibrary(const fs::path& file, const Bytes& table)
{
    CAllotLib library;
    library.SetEntry(0, table.data());
    CFile out;
    if (!out.Open(file.c_str(), CFile::modeCreate | CFile::modeWrite))
        return false;
    library.WriteTo(out);
    out.Close();
    return true;
}

// Options > Preferences..., then Ctrl+Page Up: a fresh start opens the sheet at its first page, and the Libraries
// page is the last.
std::optional<TopWindow> OpenLibrariesPage(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    if (!person.ChooseMenu({ "Options", "Preferences..." }))
        return std::nullopt;
    const std::optional<TopWindow> sheet = person.WaitForWindowTitled("Preferences");
    if (!sheet || !screen.WaitUntil([&] { return screen.ActiveWindow() == sheet->id; }, kReaction,
                                    "the Preferences sheet to take the keys"))
        return std::nullopt;
    screen.Key("Ctrl+PageUp");
    if (!screen.WaitUntil([&] { return person.ChildWithText(sheet->id, "AutoSave Changed Libraries").has_value(); },
                          kReaction, "the Libraries page"))
        return std::nullopt;
    return sheet;
}

TEST(LibrariesPageScenario, AnAllotmentLibraryChosenOnTheLibrariesPageSpacesTheNewScoresOfTheNextStart)
{
    const Bytes roomier = RoomierTable();
    Bytes builtIn(kAllotTableSize);
    SetBuiltInAllotTable(builtIn.data());
    ASSERT_NE(roomier, builtIn);
    bool written = false;
    fs::path before;
    const std::function<void(Person&)> choose = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        const std::optional<TopWindow> sheet = OpenLibrariesPage(person);
        ASSERT_TRUE(sheet) << "the Libraries page never showed";
        const std::optional<Control> allotments = person.ChildWithId(sheet->id, 3);
        ASSERT_TRUE(allotments);
        screen.Click(allotments->rect.right - 4, allotments->rect.CenterY());
        ASSERT_TRUE(person.ChooseListEntry("Roomier Allotments"));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> box = person.ChildWithId(sheet->id, 3);
                return box && box->text == "Roomier Allotments";
            },
            kReaction, "the allotment box to show the choice"));
        EXPECT_TRUE(person.SaveFrameShot("scenario-libraries-page.png"));
        ASSERT_TRUE(person.ClickChild(sheet->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(sheet->id));
        // This start keeps the table it began with.
        before = person.SaveAs("Before");
    };
    // The next start: its new scores take the chosen library's table.
    const std::function<void(Person&)> startAgain = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 2; }, kReaction, "the new score window"));
        const fs::path after = person.SaveAs("After");
        ASSERT_FALSE(after.empty()) << "the new score was not saved";
        EXPECT_EQ(SavedAllotmentTable(after), roomier);
    };
    const ScenarioRun run = RunScenarioSessions({}, { choose, startAgain }, [&](const fs::path& folder) {
        const fs::path libraries = UserLibraries(folder);
        written = WriteAllotmentLibrary(libraries / "Roomier Allotments.lib", roomier);
    });
    EXPECT_TRUE(written);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(before.empty()) << "the first start's score was not saved";
    EXPECT_EQ(SavedAllotmentTable(before), builtIn);
}

} // namespace
} // namespace scenario
