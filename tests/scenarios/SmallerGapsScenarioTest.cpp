// Scenarios of what a person meets between the program's pieces: a command button's prompt in the status bar, the
// rulers' marks following the mouse over the page, a dynamic placed with its tool and then dragged away, a staff's
// chord-line handle dragged and its Undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "tests/scenarios/RunScenario.h"

namespace scenario {
namespace {

constexpr int kStatusBar = 59393;
constexpr int kGapsSelectionTool = 900;
constexpr int kDynamicsTool = 904;

// The pixels that differ between two pictures of the same area (within rows [top, bottom) when given), as a
// bounding box in the pictures' own coordinates; empty when none differ.
ScreenRect Changed(const Picture& a, const Picture& b, int top = 0, int bottom = -1)
{
    ScreenRect box { a.width, a.height, -1, -1 };
    for (int y = std::max(top, 0); y < (bottom < 0 ? a.height : std::min(bottom, a.height)); ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.right < 0 ? ScreenRect {} : box;
}

// Columns (or rows) of two pictures of a ruler that differ anywhere across it.
std::set<int> ChangedLines(const Picture& a, const Picture& b, bool columns)
{
    std::set<int> lines;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                lines.insert(columns ? x : y);
    return lines;
}

std::vector<uint8_t> GapsFileContents(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(SmallerGapsScenario, HoveringAStatusBarMenuPane_ShowsItsPromptInTheStatusBar)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        ASSERT_TRUE(screen.WaitUntil([&] { return person.PagePanes().size() == 1; }, kReaction, "the first score"));
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> bar = person.ChildWithId(frame->id, kStatusBar);
        ASSERT_TRUE(bar);
        // The status bar's own panes, left to right: View, Track, Voice, then the two number fields.
        std::vector<Control> panes;
        for (const Control& c : screen.Children(frame->id))
            if (c.text == "Pane" && c.rect.top >= bar->rect.top && c.rect.bottom <= bar->rect.bottom)
                panes.push_back(c);
        std::sort(panes.begin(), panes.end(), [](const Control& a, const Control& b) { return a.rect.left < b.rect.left; });
        ASSERT_GE(panes.size(), 3u);
        const struct {
            size_t pane;
            const char* prompt;
        } cases[] = {
            { 0, "Choose the view zoom and page arrangement" },
            { 2, "Choose the current voice" },
            { 1, "Choose the current track" },
        };
        for (const auto& c : cases) {
            screen.MoveTo(panes[c.pane].rect.CenterX(), panes[c.pane].rect.CenterY());
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    const std::optional<Control> now = person.ChildWithId(frame->id, kStatusBar);
                    return now && now->text == c.prompt;
                },
                kReaction, std::string("the prompt \"") + c.prompt + "\""))
                << "status bar shows \"" << person.ChildWithId(frame->id, kStatusBar)->text << "\"";
        }
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(SmallerGapsScenario, TheRulersMarkWhereTheMouseIsOverThePage)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        ASSERT_TRUE(person.WaitForFirstStaff(panes.front()));
        const std::vector<Control> windows = person.ScoreWindows();
        ASSERT_EQ(windows.size(), 1u);
        // The rulers: the panes of the score window a ruler's thickness across, along the page's top and left.
        std::optional<Control> across;
        std::optional<Control> down;
        for (const Control& c : screen.Children(person.Frame()->id)) {
            if (c.text != "Pane" || !windows.front().rect.Contains(c.rect.left, c.rect.top))
                continue;
            if (c.rect.Height() == 16 && c.rect.Width() > 100)
                across = c;
            if (c.rect.Width() == 16 && c.rect.Height() > 100)
                down = c;
        }
        ASSERT_TRUE(across && down) << "the score window shows both rulers";
        screen.MoveTo(windows.front().rect.left + 2, windows.front().rect.top + 2);
        const Picture plainAcross = person.LookSettled(across->rect);
        const Picture plainDown = person.LookSettled(down->rect);

        const ScreenRect page = panes.front().rect;
        const struct {
            int x;
            int y;
        } points[] = { { page.left + 60, page.top + 80 }, { page.left + 230, page.top + 150 } };
        for (const auto& p : points) {
            screen.MoveTo(p.x, p.y);
            const std::set<int> column { p.x + 2 - across->rect.left };
            const std::set<int> row { p.y - down->rect.top };
            EXPECT_TRUE(screen.WaitUntil(
                [&] {
                    return ChangedLines(plainAcross, person.Look(across->rect), true) == column &&
                           ChangedLines(plainDown, person.Look(down->rect), false) == row;
                },
                kReaction, "the ruler marks at the mouse"))
                << "mouse at " << p.x << "," << p.y;
        }
        EXPECT_TRUE(person.SaveFrameShot("scenario-ruler-marks.png"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(SmallerGapsScenario, ADynamicClickedStaysAtTheMouseAndDraggedAwayLeavesNothingBehind)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const ScreenRect pane = panes.front().rect;
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(panes.front());
        ASSERT_TRUE(staff);
        int left = 0;
        int right = 0;
        ASSERT_TRUE(staff->MeasureBeforeLast(&left, &right));
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> dynamics = person.ChildWithId(frame->id, kDynamicsTool);
        const std::optional<Control> selection = person.ChildWithId(frame->id, kGapsSelectionTool);
        ASSERT_TRUE(dynamics && selection);
        screen.Click(dynamics->rect.CenterX(), dynamics->rect.CenterY());
        // Away from the page while it settles: no ruler mark or tool marker in the pictures compared.
        screen.MoveTo(frame->rect.left + 5, frame->rect.bottom - 5);
        const Picture empty = person.LookSettled(pane);

        // A plain click a quarter into the measure, two spaces below the staff.
        const int space = staff->Space();
        const int clickX = left + (right - left) / 4;
        const int clickY = staff->lineRows[4] + 3 * space;
        // The band below the staff the mark is looked for in (the caret blinks over the staff itself), in the
        // pane's own rows.
        const int bandTop = staff->lineRows[4] + 2 - pane.top;
        const int bandBottom = staff->lineRows[4] + 8 * space - pane.top;
        screen.Click(clickX, clickY);
        // The hand moves on once the program has taken the click: on a loaded display a release read late reached
        // the program at the next move's place, after that move, so the click was a drag to the window's corner.
        ASSERT_TRUE(screen.Answers());
        screen.MoveTo(frame->rect.left + 5, frame->rect.bottom - 5);
        ASSERT_TRUE(screen.WaitUntil([&] { return !Changed(empty, person.Look(pane), bandTop, bandBottom).Empty(); },
                                     kReaction, "the dynamic on the page"));
        const Picture placed = person.LookSettled(pane);
        const ScreenRect mark = Changed(empty, placed, bandTop, bandBottom);
        const int markLeft = pane.left + mark.left;
        EXPECT_LE(std::abs(markLeft - clickX), 2 * space) << "the mark stands where the click was, not at "
                                                           << right << " (the measure's end)";
        EXPECT_LT(pane.left + mark.right, right - 2 * space);
        EXPECT_GT(pane.top + mark.bottom, staff->lineRows[4]) << "below the staff, where the click was";

        // Dragged with the selection tool two thirds of the measure to the right, over the barline into the last
        // measure.
        screen.Click(selection->rect.CenterX(), selection->rect.CenterY());
        const int fromX = pane.left + (mark.left + mark.right) / 2;
        const int fromY = pane.top + (mark.top + mark.bottom) / 2;
        const int toX = fromX + (right - left) * 2 / 3;
        const int toY = fromY + space;
        // The program sees the mouse come over the mark (its hover test names what a press takes) and then the
        // press, before the hand moves on.
        screen.MoveTo(fromX - 1, fromY);
        screen.MoveTo(fromX, fromY);
        ASSERT_TRUE(screen.Answers());
        screen.Press();
        ASSERT_TRUE(screen.Answers());
        // As a person does: each step of the move shows on the page before the next.
        for (int step = 1; step <= 4; ++step) {
            const Picture before = person.Look(pane);
            screen.MoveTo(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4);
            screen.WaitUntil([&] { return person.Look(pane) != before; }, kReaction, "the mark following the mouse");
        }
        screen.Release();
        ASSERT_TRUE(screen.Answers());
        screen.MoveTo(frame->rect.left + 5, frame->rect.bottom - 5);
        ASSERT_TRUE(screen.WaitUntil(
            [&] { return !Changed(placed, person.Look(pane), bandTop, bandBottom).Empty(); }, kReaction,
            "the dragged dynamic"));
        const Picture dragged = person.LookSettled(pane);
        const ScreenRect moved = Changed(empty, dragged, bandTop, bandBottom);
        ASSERT_FALSE(moved.Empty()) << "the dynamic is still on the page";
        EXPECT_GE(moved.left, mark.right) << "the mark moved right, clear of where it was";
        // Where it stood the page is as it was before it came.
        int stray = 0;
        for (int y = mark.top; y < mark.bottom; ++y)
            for (int x = mark.left; x < mark.right; ++x)
                stray += dragged.At(x, y) != empty.At(x, y);
        EXPECT_EQ(stray, 0) << "pixels of the dynamic left where it was";
        if (stray != 0) {
            EXPECT_TRUE(driver::ScenarioDriver::SavePng(dragged, (PictureFolder() / "scenario-dynamic-stray.png").string()));
        }
        EXPECT_TRUE(person.SaveFrameShot("scenario-dynamic-dragged.png"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(SmallerGapsScenario, TheChordLineHandleDraggedUp_ChangesTheSavedScoreAndUndoGivesItBack)
{
    std::filesystem::path before;
    std::filesystem::path dragged;
    std::filesystem::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::vector<Control> panes;
        ASSERT_TRUE(screen.WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                     "the first score's page"));
        const ScreenRect pane = panes.front().rect;
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(panes.front());
        ASSERT_TRUE(staff);
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> selection = person.ChildWithId(frame->id, kGapsSelectionTool);
        ASSERT_TRUE(selection);
        screen.Click(selection->rect.CenterX(), selection->rect.CenterY());
        const auto away = [&] { screen.MoveTo(frame->rect.left + 5, frame->rect.bottom - 5); };
        away();
        // Above the staff only: the caret blinks over the staff itself.
        const int bandBottom = staff->lineRows[0] - 1 - pane.top;
        const Picture plain = person.LookSettled(pane);

        ASSERT_TRUE(person.ChooseMenu({ "Options", "Show", "Chord Positions" }));
        away();
        // The menus close over the page first: their pictures are no part of it.
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                for (const TopWindow& w : screen.TopWindows())
                    if (w.className == "QMenu")
                        return false;
                return true;
            },
            kReaction, "the menus to close"));
        ASSERT_TRUE(screen.WaitUntil([&] { return !Changed(plain, person.Look(pane), 0, bandBottom).Empty(); },
                                     kReaction, "the chord line's handle left of the staff"));
        const Picture shown = person.LookSettled(pane);
        const ScreenRect handle = Changed(plain, shown, 0, bandBottom);
        EXPECT_LT(pane.left + handle.right, staff->barlineColumns.front() + 1) << "the handle stands left of the staff";
        EXPECT_LE(handle.Width(), 8);
        before = person.SaveAs("indicator-before");
        ASSERT_FALSE(before.empty());
        // Back in the score window after the file dialog, the tool still the selection tool.
        screen.Click(selection->rect.CenterX(), selection->rect.CenterY());

        // Pressed on the handle and drawn two spaces up, a step at a time.
        const int fromX = pane.left + (handle.left + handle.right) / 2;
        const int fromY = pane.top + (handle.top + handle.bottom) / 2;
        const int rise = 2 * staff->Space();
        screen.MoveTo(fromX + 1, fromY);
        screen.MoveTo(fromX, fromY);
        ASSERT_TRUE(screen.Answers());
        screen.Press();
        ASSERT_TRUE(screen.Answers());
        for (int step = 1; step <= 4; ++step) {
            const Picture last = person.Look(pane);
            screen.MoveTo(fromX, fromY - rise * step / 4);
            screen.WaitUntil([&] { return person.Look(pane) != last; }, kReaction, "the guide following the mouse");
        }
        screen.Release();
        away();
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                const ScreenRect now = Changed(plain, person.Look(pane), 0, bandBottom);
                return !now.Empty() && now.top < handle.top;
            },
            kReaction, "the handle at its new height"));
        const Picture moved = person.LookSettled(pane);
        const ScreenRect raised = Changed(plain, moved, 0, bandBottom);
        EXPECT_NEAR(handle.top - raised.top, rise, 2) << "the handle rose with the mouse";
        // Where it stood the page is as it was before the handles were shown (the caret may blink beside it).
        int stray = 0;
        for (int y = handle.top; y < handle.bottom; ++y)
            for (int x = handle.left; x < handle.right; ++x)
                stray += moved.At(x, y) != plain.At(x, y);
        EXPECT_EQ(stray, 0) << "pixels of the handle left where it was";
        EXPECT_TRUE(person.SaveFrameShot("scenario-indicator-dragged.png"));
        dragged = person.SaveAs("indicator-dragged");

        ASSERT_TRUE(person.ChooseMenu({ "Edit", "Undo*" }));
        away();
        EXPECT_TRUE(screen.WaitUntil([&] { return Changed(shown, person.Look(pane), 0, bandBottom).Empty(); },
                                     kReaction, "the handle back where it was"));
        undone = person.SaveAs("indicator-undone");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(dragged.empty());
    ASSERT_FALSE(undone.empty());
    EXPECT_NE(GapsFileContents(dragged), GapsFileContents(before)) << "the dragged chord line is saved";
    EXPECT_EQ(GapsFileContents(undone), GapsFileContents(before)) << undone << " and " << before << " differ";
}

} // namespace
} // namespace scenario
