// Scenarios that enter notes with the mouse and change them through the menus, judged by the saved file and by
// the page's pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The key a note on the middle line of a treble staff plays (B4), and the key a diatonic third above it (D5).
constexpr int kNoteEditMiddleLineKey = 71;
constexpr int kThirdAboveMiddleLine = 74;

std::vector<uint8_t> NoteEditFileContents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(NoteEditScenario, TransposeByAThirdChosenWithTheMouse_MovesTheSavedNotesAThirdUp)
{
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 2));
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Select All" }));
        ASSERT_TRUE(person.ChooseMenu({ "Notes", "Transpose..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Transpose");
        ASSERT_TRUE(dialog);
        // A person clicks in the dialog once it is in front: a click before that only brings it there, and the
        // choice it was for is lost.
        ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                     "the Transpose dialog in front"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "Diatonic"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "Up"));
        const std::optional<Control> intervals = person.ChildWithId(dialog->id, 7);
        ASSERT_TRUE(intervals);
        screen.Click(intervals->rect.CenterX(), intervals->rect.CenterY());
        ASSERT_TRUE(person.ChooseListEntry("Third"));
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> box = person.ChildWithId(dialog->id, 7);
                return box && box->text == "Third";
            },
            kReaction, "the interval box to show the choice"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        saved = person.SaveAs();
        EXPECT_TRUE(person.SaveFrameShot("scenario-transpose-third.png"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(SavedNoteKeys(saved), std::vector<int>(2, kThirdAboveMiddleLine))
        << "two notes entered on the middle line (" << kNoteEditMiddleLineKey << "), moved a third up";
}

bool DarkAt(const Picture& page, const ScreenRect& where, int x, int y)
{
    const int px = x - where.left;
    const int py = y - where.top;
    if (px < 0 || py < 0 || px >= page.width || py >= page.height) {
        return false;
    }
    const uint32_t c = page.At(px, py);
    return ((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) < 3 * 128;
}

// Dark pixels of the page in a band of rows, over the columns from `before` left to `after` right of each x given.
int DarkAround(const Picture& page, const ScreenRect& where, const std::vector<int>& columns, int before, int after,
               int top, int bottom)
{
    int dark = 0;
    for (int column : columns) {
        for (int x = column - before; x <= column + after; ++x) {
            for (int y = top; y <= bottom; ++y) {
                dark += DarkAt(page, where, x, y) ? 1 : 0;
            }
        }
    }
    return dark;
}

// The first score's page pane with its first staff drawn, and the staff's measure before the last, where
// EnterNotesOnMiddleLine puts its notes.
struct EmptyMeasure {
    Control pane;
    StaffOnScreen staff;
    int left { 0 };
    int right { 0 };
};

std::optional<EmptyMeasure> WaitForEmptyMeasure(Person& person)
{
    std::vector<Control> panes;
    if (!person.Screen().WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                   "the first score's page"))
        return std::nullopt;
    EmptyMeasure measure { panes.front(), {}, 0, 0 };
    const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(measure.pane);
    if (!staff || !staff->MeasureBeforeLast(&measure.left, &measure.right))
        return std::nullopt;
    measure.staff = *staff;
    return measure;
}

// The columns where a stem crosses the row: the first dark column of each run inside the measure.
std::vector<int> StemsCrossing(const Picture& page, const EmptyMeasure& measure, int row)
{
    std::vector<int> stems;
    for (int x = measure.left + 2, run = 0; x < measure.right - 2; ++x) {
        run = DarkAt(page, measure.pane.rect, x, row) ? run + 1 : 0;
        if (run == 1)
            stems.push_back(x);
    }
    return stems;
}

TEST(NoteEditScenario, TransposeDownASecondFromTheMiddleLine_TurnsTheStemsUpOnThePage)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<EmptyMeasure> measure = WaitForEmptyMeasure(person);
        ASSERT_TRUE(measure);
        const Control pane = measure->pane;
        const StaffOnScreen* staff = &measure->staff;
        const int space = staff->Space();
        const int top = staff->lineRows.front();
        const int bottom = staff->lineRows.back();
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(pane, 2));
        Picture page = person.Look(pane.rect);
        // Stems reach 3.5 spaces from their heads: from the middle line down past the bottom line (on the heads'
        // left), or from the line below it up past the top line (on their right). The down stems are found under
        // the staff; an up stem stands a head's width right of where the down stem stood.
        const std::vector<int> stems = StemsCrossing(page, *measure, bottom + space);
        ASSERT_EQ(stems.size(), 2u) << "notes on the middle line have their stems down";
        auto below = [&](const Picture& p) {
            return DarkAround(p, pane.rect, stems, space / 2, 2 * space, bottom + space / 2, bottom + space * 5 / 4);
        };
        auto above = [&](const Picture& p) {
            return DarkAround(p, pane.rect, stems, space / 2, 2 * space, top - space * 5 / 4, top - space / 2);
        };
        EXPECT_EQ(above(page), 0);

        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Select All" }));
        ASSERT_TRUE(person.ChooseMenu({ "Notes", "Transpose..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Transpose");
        ASSERT_TRUE(dialog);
        // A person clicks in the dialog once it is in front: a click before that only brings it there, and the
        // choice it was for is lost.
        ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == dialog->id; }, kReaction,
                                     "the Transpose dialog in front"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "Diatonic"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "Down"));
        const std::optional<Control> intervals = person.ChildWithId(dialog->id, 7);
        ASSERT_TRUE(intervals);
        screen.Click(intervals->rect.CenterX(), intervals->rect.CenterY());
        ASSERT_TRUE(person.ChooseListEntry("Second"));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const std::optional<Control> box = person.ChildWithId(dialog->id, 7);
                return box && box->text == "Second";
            },
            kReaction, "the interval box to show the choice"));
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        // The page is judged once it shows the stems turned; on a loaded machine the repaint comes late.
        const bool turned = screen.WaitUntil(
            [&] {
                page = person.Look(pane.rect);
                return below(page) == 0 && above(page) > 0;
            },
            kReaction, "the stems turned up on the page");
        EXPECT_TRUE(turned) << "below the staff " << below(page) << ", above it " << above(page);
        if (!turned) {
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(page, (PictureFolder() / "scenario-transpose-stems.png").string()));
        }
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

constexpr int kNoteEditEraserButton = 901;

TEST(NoteEditScenario, TheEraserOnTheMiddleOfThreeNotes_MovesTheLastToItsNewTimeAndLeavesTheFirstAsRedrawPageShowsIt)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<EmptyMeasure> measure = WaitForEmptyMeasure(person);
        ASSERT_TRUE(measure);
        const Control pane = measure->pane;
        const StaffOnScreen* staff = &measure->staff;
        const int space = staff->Space();
        const int bottom = staff->lineRows.back();
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(pane, 3));
        // The notes' stems reach down past the bottom line, on their heads' left.
        const Picture entered = person.LookSettled(pane.rect);
        const std::vector<int> stems = StemsCrossing(entered, *measure, bottom + space);
        ASSERT_EQ(stems.size(), 3u) << "three notes on the middle line, their stems down";
        ASSERT_TRUE(person.ClickToolButton(kNoteEditEraserButton)) << "the main tool bar's eraser";
        screen.Click(stems[1] + space / 2, staff->lineRows[2]);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane.rect) != entered; }, kReaction,
                                     "the erased note gone from the page"));
        const Picture erased = person.LookSettled(pane.rect);
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Redraw Page" }));
        const Picture redrawn = person.LookSettled(pane.rect);
        const bool same = AlikeButForTheCursor(erased, redrawn);
        EXPECT_TRUE(same) << "the page after the eraser differs from the page Redraw Page draws";
        if (!same) {
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(erased, (PictureFolder() / "scenario-erased.png").string()));
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(redrawn, (PictureFolder() / "scenario-redrawn.png").string()));
        }
        // The third note took the second's time: it moved left, to where that time stands. The first note's time
        // stayed, and so does its place: where the click that entered it put it.
        const std::vector<int> after = StemsCrossing(redrawn, *measure, bottom + space);
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after[0], stems[0]);
        EXPECT_LT(after[1], stems[2] - space);
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(NoteEditScenario, UndoOfAnEnteredNote_GivesBackThePagePixelsAndTheSavedBytes)
{
    fs::path beforeEdit;
    fs::path afterUndo;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        beforeEdit = person.SaveAs();
        ASSERT_FALSE(beforeEdit.empty());
        ASSERT_TRUE(person.WaitForFirstStaff(panes.front()));
        // The page as it stands once nothing more changes on it.
        Picture before = person.Look(panes.front().rect);
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const Picture now = person.Look(panes.front().rect);
                const bool still = now == before;
                before = now;
                return still;
            },
            kReaction, "the page to stand still"));

        ASSERT_TRUE(person.EnterNotesOnMiddleLine(panes.front(), 1));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(panes.front().rect) != before; }, kReaction,
                                     "the note on the page"));
        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        const bool same = screen.WaitUntil([&] { return AlikeButForTheCursor(person.Look(panes.front().rect), before); }, kReaction,
                                           "the page as it was before the note");
        EXPECT_TRUE(same) << "the page after Undo differs from the page before the note";
        if (!same) {
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(before, (PictureFolder() / "scenario-undo-before.png").string()));
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(person.Look(panes.front().rect),
                                                        (PictureFolder() / "scenario-undo-after.png").string()));
        }
        afterUndo = person.SaveAs("after-undo");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(beforeEdit.empty());
    ASSERT_FALSE(afterUndo.empty());
    EXPECT_EQ(NoteEditFileContents(afterUndo), NoteEditFileContents(beforeEdit))
        << afterUndo << " and " << beforeEdit << " differ";
}

} // namespace
} // namespace scenario
