// A chord library as a person loads it: File > Load Library..., a chord library file chosen in the dialog, and a
// damaged one that is refused with a word while the program carries on; and as a person edits it: File > Edit
// Library > Chord Library..., an element added to an entry, Replace and OK, and the file saved as the dialog closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

fs::path ShippedChordLibrary()
{
    return ShippedLibrary("Chord Library (Arial 12pt).lib");
}

TEST(ChordLibraryScenario, AChordLibraryLoadsFromTheMenuAndOneWithABrokenSuffixIsRefused)
{
    const fs::path shipped = ShippedChordLibrary();
    ASSERT_FALSE(shipped.empty());
    const Bytes chords = ReadBytes(shipped);
    ASSERT_GT(chords.size(), 100u);
    std::string told;
    bool quietAfterGood = false;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            LoadLibrary(person, "Chords.lib");
            quietAfterGood = !person.WindowOfClass("QMessageBox");

            LoadLibrary(person, "Broken.lib");
            const std::optional<TopWindow> box = person.WaitForWindowOfClass("QMessageBox");
            ASSERT_TRUE(box) << "a damaged chord library is told";
            for (const Control& c : screen.Children(box->id))
                told += c.text + "\n";
            ASSERT_TRUE(person.ClickChild(box->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(box->id));
        },
        [&](const fs::path& folder) {
            const fs::path libraries = UserLibraries(folder);
            WriteBytes(libraries / "Chords.lib", chords);
            // The first suffix record (after the 44-byte header) claims size 0.
            Bytes broken = chords;
            broken[44] = 0;
            broken[45] = 0;
            WriteBytes(libraries / "Broken.lib", broken);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    EXPECT_TRUE(quietAfterGood) << "a whole chord library loads without a word";
    EXPECT_NE(told.find("The specified library is damaged and cannot be loaded."), std::string::npos) << told;
}

// How much of a rectangle of the screen is dark.
int DarkPixels(Person& person, const ScreenRect& area)
{
    int dark = 0;
    for (const uint32_t pixel : person.Look(area).pixels)
        dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 200 ? 1 : 0;
    return dark;
}

TEST(ChordLibraryScenario, AnEntryGivenANineInTheDialogIsSavedAsItCloses)
{
    const fs::path shipped = ShippedChordLibrary();
    ASSERT_FALSE(shipped.empty());
    const Bytes chords = ReadBytes(shipped);
    fs::path libraries;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the first score window"));
            ASSERT_TRUE(person.ChooseMenu({ "File", "Edit Library", "Chord Library..." }));
            const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Chord Library");
            ASSERT_TRUE(dialog) << "the Chord Library dialog";
            ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                         "the dialog to take the mouse"));
            const std::optional<Control> strip = person.ChildWithId(dialog->id, 7);
            const std::optional<Control> palette = person.ChildWithId(dialog->id, 6);
            const std::optional<Control> box = person.ChildWithId(dialog->id, 5);
            ASSERT_TRUE(strip && palette && box);
            // Entry 2 (the third cell) is chosen: its cell shows inverted.
            const ScreenRect cell { strip->rect.left + 2 * 66 + 4, strip->rect.top + 4, strip->rect.left + 3 * 66 - 4,
                                    strip->rect.bottom - 4 };
            bool chosen = false;
            for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
                screen.Click(cell.CenterX(), cell.CenterY());
                chosen = screen.WaitUntil([&] { return DarkPixels(person, cell) > cell.Width() * cell.Height() / 2; },
                                          Polls(100), "entry 2 chosen");
            }
            ASSERT_TRUE(chosen) << "entry 2 chosen";
            // A double click on the palette's "9" (code 17: the seventh cell of the second row) adds it.
            const ScreenRect boxArea { box->rect.left + 1, box->rect.top + 1, box->rect.right - 1, box->rect.bottom - 1 };
            // The box as the dialog has finished drawing it: a box still being painted differs from itself.
            const driver::Picture before = person.LookSettled(boxArea);
            screen.DoubleClick(palette->rect.left + 6 * 26 + 13, palette->rect.top + 26 + 13);
            ASSERT_TRUE(screen.WaitUntil([&] { return !(person.Look(boxArea) == before); }, kReaction,
                                         "the suffix to show the 9"));
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(dialog->rect),
                                                        (PictureFolder() / "chord-library-dialog.png").string()));
            ASSERT_TRUE(person.ClickChild(dialog->id, "Replace"));
            ASSERT_TRUE(screen.WaitUntil([&] { return DarkPixels(person, cell) > cell.Width() * cell.Height() / 2; },
                                         kReaction, "entry 2 still chosen"));
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        },
        [&](const fs::path& folder) {
            libraries = UserLibraries(folder);
            WriteBytes(libraries / "Chord Library (Times 14pt).lib", chords);
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    // The library changed and auto-save is on: OK wrote it back to its file.
    std::vector<int> expected = ChordElementCodes(chords, 2);
    ASSERT_FALSE(expected.empty());
    expected.push_back(17);
    EXPECT_EQ(ChordElementCodes(ReadBytes(libraries / "Chord Library (Times 14pt).lib"), 2), expected);
    EXPECT_EQ(ChordElementCodes(ReadBytes(libraries / "Chord Library (Times 14pt).lib"), 3), ChordElementCodes(chords, 3));
}

// Options > Preferences..., then Ctrl+Page Down twice: the Chord page, the third. Answers the sheet.
std::optional<TopWindow> OpenChordPage(Person& person)
{
    driver::ScenarioDriver& screen = person.Screen();
    if (!person.ChooseMenu({ "Options", "Preferences..." }))
        return std::nullopt;
    const std::optional<TopWindow> sheet = person.WaitForWindowTitled("Preferences");
    if (!sheet || !screen.WaitUntil([&] { return screen.ActiveWindow() == sheet->id; }, kReaction,
                                    "the Preferences sheet to take the keys"))
        return std::nullopt;
    // Each page shows before the next key, which a page still coming would not take.
    screen.Key("Ctrl+PageDown");
    if (!screen.WaitUntil([&] { return person.ChildWithText(sheet->id, "Drag Notes Chromatically").has_value(); },
                          kReaction, "the General page"))
        return std::nullopt;
    screen.Key("Ctrl+PageDown");
    if (!screen.WaitUntil([&] { return person.ChildWithText(sheet->id, "Major symbol:").has_value(); }, kReaction,
                          "the Chord page"))
        return std::nullopt;
    return sheet;
}

TEST(ChordLibraryScenario, AMajorSpellingChosenInPreferencesIsReadBackAfterARestart)
{
    fs::path kept;
    const std::function<void(Person&)> choose = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        const std::optional<TopWindow> sheet = OpenChordPage(person);
        ASSERT_TRUE(sheet) << "the Chord page never showed";
        const std::optional<Control> major = person.ChildWithId(sheet->id, 41);
        ASSERT_TRUE(major);
        EXPECT_EQ(major->text, "MAJ") << "the built-in spelling";
        screen.Click(major->rect.right - 4, major->rect.CenterY());
        ASSERT_TRUE(person.ChooseListEntry("^"));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> box = person.ChildWithId(sheet->id, 41);
                return box && box->text == "^";
            },
            kReaction, "the major box to show the choice"));
        ASSERT_TRUE(person.ClickChild(sheet->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(sheet->id));
        // The chord library, read from no file here, is kept under the name the next start reads.
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const Bytes file = ReadBytes(kept);
                return file.size() > 20 && file[20] == 6;
            },
            kReaction, "the chord library kept with the spelling"));
    };
    const std::function<void(Person&)> startAgain = [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(
            screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction, "the first score window"));
        const std::optional<TopWindow> sheet = OpenChordPage(person);
        ASSERT_TRUE(sheet) << "the Chord page never showed";
        const std::optional<Control> major = person.ChildWithId(sheet->id, 41);
        ASSERT_TRUE(major);
        EXPECT_EQ(major->text, "^") << "the spelling chosen before the restart";
        ASSERT_TRUE(person.ClickChild(sheet->id, "Cancel"));
        ASSERT_TRUE(person.WaitUntilGone(sheet->id));
    };
    const ScenarioRun run = RunScenarioSessions({}, { choose, startAgain }, [&](const fs::path& folder) {
        kept = UserLibraries(folder) / "Chord Library (Times 14pt).lib";
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
