// Notes to Tablature as a person reaches it: notes entered on the first staff, a tablature staff put under it from
// the staves palette, the notes taken in a rubber band, the Notes menu's item and its dialog answered by mouse and
// keys. The saved file shows the frets on the tablature track; Undo takes them away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"
#include "tests/support/MidiFileBuilder.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kTabSelectionTool = 900;
constexpr int kStavesToolButton = 915;
// The staves palette: two columns of six cells, filled column by column, the tablature staff the sixth.
constexpr int kTabStavesColumns = 2;
constexpr int kTabStavesRows = 6;
constexpr int kTablatureCell = 5;
constexpr int kCapoField = 15;
constexpr uint8_t kNoteType = 144;
// A stored note: its first head's shape byte and key.
constexpr size_t kFirstHeadShape = 18;
constexpr size_t kFirstHeadKey = 18 + 7;
constexpr int kFirstFretShape = 32;
// The middle line of a treble staff plays B4; with the capo on fret 2 the default tuning's third string (G4) takes
// it, at fret 4 above the nut: written as fret 2 counted from the capo.
constexpr int kTabMiddleLineKey = 71;
constexpr int kFretFromCapo = 2;

struct FretNote {
    int key;
    int fret;
};

// The notes of a saved file whose heads show frets.
std::vector<FretNote> SavedFretNotes(const fs::path& file)
{
    std::vector<FretNote> notes;
    for (const std::vector<uint8_t>& record : SavedTrackItems(file, kNoteType)) {
        if (record.size() <= kFirstHeadKey)
            continue;
        const int shape = record[kFirstHeadShape] >> 2;
        if (shape >= kFirstFretShape)
            notes.push_back({ record[kFirstHeadKey], shape - kFirstFretShape });
    }
    return notes;
}

TEST(TablatureScenario, NotesToTablatureFromTheNotesMenu_WritesFretsOnTheTablatureStaff)
{
    fs::path written;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const Control pane = panes.front();
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(pane, 2));

        // A tablature staff under the first one: the staves palette's cell, then a click below its middle line.
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> staves = person.ChildWithId(frame->id, kStavesToolButton);
        ASSERT_TRUE(staves) << "the main tool bar's Staves button";
        ASSERT_TRUE(ChooseFromToolPopup(person, *staves, kTabStavesColumns, kTabStavesRows, kTablatureCell));
        std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(pane);
        ASSERT_TRUE(staff);
        int left = 0;
        int right = 0;
        ASSERT_TRUE(staff->MeasureBeforeLast(&left, &right));
        Picture before = person.Look(pane.rect);
        screen.Click((staff->barlineColumns[0] + staff->barlineColumns[1]) / 2, staff->lineRows[3]);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the tablature staff on the page"));

        // The two notes in a rubber band drawn over the first staff's measure with the selection tool.
        ASSERT_TRUE(person.ClickToolButton(kTabSelectionTool));
        staff = person.WaitForFirstStaff(pane);
        ASSERT_TRUE(staff);
        ASSERT_TRUE(staff->MeasureBeforeLast(&left, &right));
        // From the blank margin left of the system, above the staff, to below it at the notes' measure's end; once
        // more should the notes not come out selected (the Notes menu's item stays off).
        const int fromX = std::max(pane.rect.left + 4, staff->barlineColumns[0] - staff->Space() * 6);
        const int fromY = staff->lineRows[0] - staff->Space() * 2;
        bool selected = false;
        for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
            ASSERT_TRUE(person.DragRubberBand(fromX, fromY, right - 3, staff->lineRows[4] + staff->Space()));
            const std::optional<Control> item = person.ShowMenuItem({ "Notes", "Notes to Tablature..." });
            selected = item && item->enabled;
            person.CloseMenus();
        }
        ASSERT_TRUE(selected) << "the notes taken in a rubber band";
        person.SaveFrameShot("scenario-tablature-selected.png");

        ASSERT_TRUE(person.ChooseMenu({ "Notes", "Notes to Tablature..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Tablature Settings");
        ASSERT_TRUE(dialog) << "the Tablature Settings dialog";
        const std::optional<Control> capo = person.ChildWithId(dialog->id, kCapoField);
        ASSERT_TRUE(capo);
        ASSERT_TRUE(person.TypeInto(dialog->id, *capo, "2"));
        EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(dialog->rect),
                                                    (PictureFolder() / "tablature-settings-dialog.png").string()));
        before = person.Look(pane.rect);
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                     "the frets on the tablature staff"));
        person.SaveFrameShot("scenario-notes-to-tablature.png");
        written = person.SaveAs("tablature");
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        undone = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(written.empty());
    ASSERT_FALSE(undone.empty());
    const std::vector<FretNote> frets = SavedFretNotes(written);
    ASSERT_EQ(frets.size(), 2u) << written;
    for (const FretNote& note : frets) {
        EXPECT_EQ(note.key, kTabMiddleLineKey);
        EXPECT_EQ(note.fret, kFretFromCapo);
    }
    EXPECT_TRUE(SavedFretNotes(undone).empty()) << undone;
    // The first staff keeps its notes.
    EXPECT_EQ(SavedNoteKeys(undone), std::vector<int>(2, kTabMiddleLineKey));
}

// The melody's keys, four quarters a measure for six measures: the import keeps them in a voice of their own, not
// the first one the cursor stands on.
constexpr int kMelody[] = { 64, 67, 69, 71 };

std::vector<uint8_t> Melody()
{
    MidiTrackBytes meter;
    meter.Meta(0, 0x58, { 4, 2, 24, 8 }).End(1920 * 6);
    MidiTrackBytes part;
    part.Meta(0, 0x03, "Guitar");
    for (int m = 0; m < 6; ++m)
        for (int key : kMelody)
            part.NoteOn(0, 0, key, 80).NoteOff(480, 0, key);
    return MidiImage(1, 480, { meter, part.End() });
}

TEST(TablatureScenario, NotesToTablatureOnAnImportedFilesNotes_WritesTheirFrets)
{
    fs::path written;
    const ScenarioRun run = RunScenario(
        {},
        [&](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<Control> page = person.ImportMidiFile(fs::current_path() / "melody.mid");
            ASSERT_TRUE(page) << "the imported score's page";
            const Control pane = *page;
            std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(pane);
            ASSERT_TRUE(staff);

            // A tablature staff under the melody's, from the staves palette.
            const std::optional<TopWindow> frame = person.Frame();
            ASSERT_TRUE(frame);
            const std::optional<Control> staves = person.ChildWithId(frame->id, kStavesToolButton);
            ASSERT_TRUE(staves) << "the main tool bar's Staves button";
            ASSERT_TRUE(ChooseFromToolPopup(person, *staves, kTabStavesColumns, kTabStavesRows, kTablatureCell));
            Picture before = person.Look(pane.rect);
            screen.Click((staff->barlineColumns[0] + staff->barlineColumns[1]) / 2, staff->lineRows[3]);
            ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                         "the tablature staff on the page"));

            // The melody's first measures in a rubber band.
            ASSERT_TRUE(person.ClickToolButton(kTabSelectionTool));
            staff = person.WaitForFirstStaff(pane);
            ASSERT_TRUE(staff);
            int left = 0, right = 0;
            ASSERT_TRUE(staff->MeasureBeforeLast(&left, &right));
            // From blank paper above the system's start (the staff's name stands left of it), past the first
            // measure's notes to the end of the measure before the last.
            const int fromX = staff->barlineColumns[0] + 2;
            const int fromY = staff->lineRows[0] - staff->Space() * 3;
            bool selected = false;
            for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
                ASSERT_TRUE(person.DragRubberBand(fromX, fromY, right - 3, staff->lineRows[4] + staff->Space()));
                const std::optional<Control> item = person.ShowMenuItem({ "Notes", "Notes to Tablature..." });
                selected = item && item->enabled;
                person.CloseMenus();
            }
            ASSERT_TRUE(selected) << "the melody's notes taken in a rubber band";

            ASSERT_TRUE(person.ChooseMenu({ "Notes", "Notes to Tablature..." }));
            const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Tablature Settings");
            ASSERT_TRUE(dialog) << "the Tablature Settings dialog";
            before = person.Look(pane.rect);
            ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(dialog->id));
            const bool shown = screen.WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                                "the frets on the tablature staff");
            person.SaveFrameShot("scenario-imported-tablature.png");
            EXPECT_TRUE(shown);
            written = person.SaveAs("imported-tablature");
        },
        [](const fs::path& folder) {
            const std::vector<uint8_t> bytes = Melody();
            std::ofstream(folder / "melody.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(written.empty());
    const std::vector<FretNote> frets = SavedFretNotes(written);
    // The notes of the measures in the band (at least two of them), each written on a string with its own key.
    ASSERT_GE(frets.size(), 2 * std::size(kMelody)) << written;
    EXPECT_EQ(frets.size() % std::size(kMelody), 0u) << "whole measures";
    for (const FretNote& note : frets) {
        EXPECT_NE(std::find(std::begin(kMelody), std::end(kMelody), note.key), std::end(kMelody)) << note.key;
        EXPECT_GE(note.fret, 0);
    }
}

} // namespace
} // namespace scenario
