// Scenarios for the keys of a score and the accidentals of the notes palette: what a person types reaches the score
// view (scrolling, clearing, nudging, choosing tools), judged by the saved file and by what the screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "tests/scenarios/RunScenario.h"
#include "tests/scenarios/SavedNotes.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

// The main tool bar's selection and eraser tools (their buttons carry the tool ids).
constexpr int kKeysSelectionTool = 900;
constexpr int kEraserTool = 901;
// The key of the note the tests enter on the middle line of a treble staff (B4), and of that line with a sharp.
constexpr int kMiddleLineKey = 71;
constexpr int kMiddleLineSharp = 72;
constexpr int kSharpCode = 1;

// A point on the screen.
struct ScreenPoint {
    int x;
    int y;
};

std::vector<uint8_t> KeysFileContents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The one page pane of the score the program starts with.
std::optional<Control> OnlyPane(Person& person)
{
    std::vector<Control> panes;
    if (!person.Screen().WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                   "the first score's page"))
        return std::nullopt;
    return panes.front();
}

// Where the note entered by `Person::EnterNotesOnMiddleLine(pane, 1)` stands: the middle of the measure before the
// last, on the middle line.
std::optional<ScreenPoint> OnlyNoteHead(Person& person, const Control& pane)
{
    const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(pane);
    int left = 0;
    int right = 0;
    if (!staff || !staff->MeasureBeforeLast(&left, &right))
        return std::nullopt;
    return ScreenPoint { left + (right - left) / 2, staff->lineRows[2] };
}

// Waits until the frame has finished painting, so that pictures taken next are of the finished screen; false
// when it does not settle.
bool FrameSettled(Person& person)
{
    const std::optional<TopWindow> frame = person.Frame();
    if (!frame)
        return false;
    return person.WaitUntilSettled(frame->rect);
}

bool FrameShowsModified(Person& person)
{
    return person.Screen().WaitUntil(
        [&] { return person.Frame() && person.Frame()->title.find('*') != std::string::npos; }, kReaction,
        "the score to show it was changed");
}

// One note entered on the middle line and then selected with the selection tool; its head's point.
std::optional<ScreenPoint> EnterAndSelectOneNote(Person& person, const Control& pane)
{
    if (!person.EnterNotesOnMiddleLine(pane, 1))
        return std::nullopt;
    const std::optional<ScreenPoint> head = OnlyNoteHead(person, pane);
    const std::optional<TopWindow> frame = person.Frame();
    const std::optional<Control> select = frame ? person.ChildWithId(frame->id, kKeysSelectionTool) : std::nullopt;
    if (!head || !select)
        return std::nullopt;
    person.Screen().Click(select->rect.CenterX(), select->rect.CenterY());
    const Picture before = person.Look(pane.rect);
    person.Screen().Click(head->x, head->y);
    if (!person.Screen().WaitUntil([&] { return person.Look(pane.rect) != before; }, kReaction,
                                   "the note drawn selected"))
        return std::nullopt;
    return head;
}

TEST(KeysScenario, ASharpClickedOnAHeadGivesItTheSharp_ClickedOffAnyHeadItChangesNothing)
{
    fs::path beforeSharp;
    fs::path offTheHead;
    fs::path onTheHead;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<Control> pane = OnlyPane(person);
        ASSERT_TRUE(pane);
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(*pane, 1));
        const std::optional<ScreenPoint> head = OnlyNoteHead(person, *pane);
        ASSERT_TRUE(head);
        // The sharp, chosen with its key as the notes palette's tip names it: the notes button shows it.
        const std::optional<Control> notesButton = person.ChildWithId(person.Frame()->id, 903);
        ASSERT_TRUE(notesButton);
        const Picture quarter = person.Look(notesButton->rect);
        ASSERT_TRUE(screen.Key("s"));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(notesButton->rect) != quarter; }, kReaction,
                                     "the notes button to show the sharp"));
        beforeSharp = person.SaveAs("before-sharp");
        ASSERT_FALSE(beforeSharp.empty());

        // Off any head: in the same measure, well left of the note, on its line.
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(*pane);
        ASSERT_TRUE(staff);
        int left = 0;
        int right = 0;
        ASSERT_TRUE(staff->MeasureBeforeLast(&left, &right));
        screen.Click(left + (right - left) / 6, staff->lineRows[2]);
        offTheHead = person.SaveAs("off-the-head");

        screen.Click(head->x, head->y);
        ASSERT_TRUE(FrameShowsModified(person));
        EXPECT_TRUE(person.SaveFrameShot("scenario-sharp-on-head.png"));
        onTheHead = person.SaveAs("on-the-head");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(offTheHead.empty());
    ASSERT_FALSE(onTheHead.empty());
    EXPECT_EQ(KeysFileContents(offTheHead), KeysFileContents(beforeSharp))
        << "a sharp clicked off any head changed the score";
    const std::vector<SavedNote> notes = SavedNotes(onTheHead);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].accidentals, std::vector<int> { kSharpCode });
    EXPECT_EQ(notes[0].keys, std::vector<int> { kMiddleLineSharp }) << "B4 with a sharp sounds as C5";
}

TEST(KeysScenario, DeleteOnASelectedNoteClearsIt_UndoGivesBackTheBytes)
{
    fs::path selected;
    fs::path deleted;
    fs::path undone;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        const std::optional<Control> pane = OnlyPane(person);
        ASSERT_TRUE(pane);
        ASSERT_TRUE(EnterAndSelectOneNote(person, *pane));
        selected = person.SaveAs("selected");
        ASSERT_TRUE(person.Screen().Key("Delete"));
        ASSERT_TRUE(FrameShowsModified(person));
        deleted = person.SaveAs("deleted");
        ASSERT_TRUE(person.Screen().Key("Ctrl+Z"));
        ASSERT_TRUE(FrameShowsModified(person));
        undone = person.SaveAs("undone");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(selected.empty());
    ASSERT_FALSE(deleted.empty());
    ASSERT_FALSE(undone.empty());
    EXPECT_EQ(SavedNoteKeys(selected), std::vector<int> { kMiddleLineKey });
    EXPECT_EQ(SavedNoteKeys(deleted), std::vector<int> {}) << "Delete left the selected note";
    EXPECT_EQ(KeysFileContents(undone), KeysFileContents(selected))
        << "Undo of the Delete did not give back " << selected;
}

TEST(KeysScenario, ArrowRightOnASelectedNoteNudgesIt)
{
    fs::path before;
    fs::path after;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        const std::optional<Control> pane = OnlyPane(person);
        ASSERT_TRUE(pane);
        ASSERT_TRUE(EnterAndSelectOneNote(person, *pane));
        before = person.SaveAs("before-nudge");
        ASSERT_TRUE(person.Screen().Key("Right"));
        ASSERT_TRUE(FrameShowsModified(person));
        after = person.SaveAs("after-nudge");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    const std::vector<SavedNote> was = SavedNotes(before);
    const std::vector<SavedNote> is = SavedNotes(after);
    ASSERT_EQ(was.size(), 1u);
    ASSERT_EQ(is.size(), 1u);
    EXPECT_GT(is[0].position, was[0].position) << "the note did not move right";
    EXPECT_EQ(is[0].keys, was[0].keys) << "a move to the right keeps the pitch";
}

TEST(KeysScenario, EAndCChooseTheEraserAndTheSelectionToolOnTheToolBar)
{
    fs::path erased;
    fs::path selected;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<Control> pane = OnlyPane(person);
        ASSERT_TRUE(pane && person.WaitForFirstStaff(*pane) && FrameSettled(person));
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> select = person.ChildWithId(frame->id, kKeysSelectionTool);
        const std::optional<Control> eraser = person.ChildWithId(frame->id, kEraserTool);
        ASSERT_TRUE(select && eraser);
        // The program starts with the selection tool: its button is down, the eraser's up.
        const Picture selectDown = person.Look(select->rect);
        const Picture eraserUp = person.Look(eraser->rect);
        // A note to use the tools on (the notes tool then current).
        ASSERT_TRUE(person.EnterNotesOnMiddleLine(*pane, 1));
        const std::optional<ScreenPoint> head = OnlyNoteHead(person, *pane);
        ASSERT_TRUE(head);
        ASSERT_TRUE(screen.Key("e"));
        EXPECT_TRUE(screen.WaitUntil(
            [&] { return person.Look(eraser->rect) != eraserUp && person.Look(select->rect) != selectDown; },
            kReaction, "the eraser's button down and the selection tool's up"));
        EXPECT_TRUE(person.SaveFrameShot("scenario-key-e.png"));
        // The tool the key chose, used on the note: it goes.
        Picture before = person.Look(pane->rect);
        screen.Click(head->x, head->y);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane->rect) != before; }, kReaction,
                                     "the note erased on the page"));
        erased = person.SaveAs("erased");
        ASSERT_TRUE(screen.Key("Ctrl+Z"));
        ASSERT_TRUE(screen.Key("c"));
        EXPECT_TRUE(screen.WaitUntil(
            [&] { return person.Look(eraser->rect) == eraserUp && person.Look(select->rect) == selectDown; },
            kReaction, "the selection tool's button down again and the eraser's up"));
        // The note back by Undo, clicked with the tool C chose: it shows selected and stays.
        ASSERT_TRUE(FrameSettled(person));
        before = person.Look(pane->rect);
        screen.Click(head->x, head->y);
        ASSERT_TRUE(screen.WaitUntil([&] { return person.Look(pane->rect) != before; }, kReaction,
                                     "the note drawn selected"));
        selected = person.SaveAs("selected");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(erased.empty());
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(SavedNoteKeys(erased), std::vector<int> {}) << "the tool E chose left the note it clicked";
    EXPECT_EQ(SavedNoteKeys(selected), std::vector<int> { kMiddleLineKey })
        << "the tool C chose did not leave the note it clicked";
}

TEST(KeysScenario, PageDownScrollsTheScoreView)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        std::optional<Control> pane = OnlyPane(person);
        ASSERT_TRUE(pane);
        // At twice the size the page is taller than the score window.
        const int widthAtFull = pane->rect.Width();
        ASSERT_TRUE(person.ChooseMenu({ "View", "200%" }));
        ASSERT_TRUE(screen.WaitUntil(
            [&] {
                pane = OnlyPane(person);
                return pane && pane->rect.Width() > widthAtFull;
            },
            kReaction, "the page at 200%"));
        const int top = pane->rect.top;
        ASSERT_TRUE(screen.Key("PageDown"));
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                pane = OnlyPane(person);
                return pane && pane->rect.top < top;
            },
            kReaction, "the page to move up"));
        // The page drawn again where it now stands: the score window shows staff lines.
        EXPECT_TRUE(screen.WaitUntil(
            [&] {
                const std::vector<Control> windows = person.ScoreWindows();
                return windows.size() == 1 && DarkLineRows(person.Look(windows.front().rect), 40).size() >= 5;
            },
            kReaction, "the scrolled page drawn"));
        EXPECT_TRUE(FrameSettled(person));
        EXPECT_TRUE(person.SaveFrameShot("scenario-page-down.png"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(KeysScenario, WithoutAScoreTheToolKeysChooseNothing)
{
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<Control> pane = OnlyPane(person);
        ASSERT_TRUE(pane && person.WaitForFirstStaff(*pane) && FrameSettled(person));
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        const std::optional<Control> select = person.ChildWithId(frame->id, kKeysSelectionTool);
        const std::optional<Control> eraser = person.ChildWithId(frame->id, kEraserTool);
        ASSERT_TRUE(select && eraser);
        const Picture selectDown = person.Look(select->rect);
        const Picture eraserUp = person.Look(eraser->rect);
        ASSERT_TRUE(screen.Key("e"));
        ASSERT_TRUE(screen.WaitUntil(
            [&] { return person.Look(eraser->rect) != eraserUp && person.Look(select->rect) != selectDown; },
            kReaction, "the eraser chosen"));
        const Picture eraserDown = person.Look(eraser->rect);
        const Picture selectUp = person.Look(select->rect);
        ASSERT_TRUE(person.ChooseMenu({ "File", "Close" }));
        ASSERT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().empty(); }, kReaction,
                                     "the score to close"));
        // C would give the selection tool back; with no score the tools are off and so are their keys.
        ASSERT_TRUE(screen.Key("c"));
        ASSERT_TRUE(screen.Key("Ctrl+N"));
        const std::optional<Control> newPane = OnlyPane(person);
        ASSERT_TRUE(newPane && person.WaitForFirstStaff(*newPane) && FrameSettled(person));
        EXPECT_TRUE(screen.WaitUntil(
            [&] { return person.Look(eraser->rect) == eraserDown && person.Look(select->rect) == selectUp; },
            kReaction, "the eraser still chosen in the new score"));
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

TEST(KeysScenario, StepsEnteredAfterAClickBetweenBeatsStartOnTheBeatAndFillTheMeasure)
{
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        driver::ScenarioDriver& screen = person.Screen();
        const std::optional<Control> pane = OnlyPane(person);
        ASSERT_TRUE(pane);
        const std::optional<StaffOnScreen> staff = person.WaitForFirstStaff(*pane);
        int left = 0;
        int right = 0;
        ASSERT_TRUE(staff && staff->MeasureBeforeLast(&left, &right));
        ASSERT_TRUE(screen.Key("Ctrl+Shift+E"));
        const std::optional<TopWindow> step = person.WaitForWindowTitled("Step Input");
        ASSERT_TRUE(step);
        const std::optional<TopWindow> frame = person.Frame();
        ASSERT_TRUE(frame);
        // Inside the measure's first beat, well after its start. The click brings the score forward; keys typed
        // before it has (the window manager hands the click on late on a busy machine) would reach the Step Input
        // window ahead of it.
        screen.Click(left + (right - left) / 6, staff->lineRows[2]);
        ASSERT_TRUE(screen.WaitUntil([&] { return screen.ActiveWindow() == frame->id; }, kReaction,
                                     "the score's window forward after the click"));
        // The position display: measure, beat, tick.
        auto shows = [&](int id, const std::string& text) {
            const std::optional<Control> label = person.ChildWithId(step->id, id);
            return label && label->text == text;
        };
        auto position = [&] {
            std::string text;
            for (int id : { 30, 31, 32, 33 }) {
                const std::optional<Control> label = person.ChildWithId(step->id, id);
                text += (label ? "'" + label->text + "' " : std::string("none "));
            }
            return text;
        };
        EXPECT_TRUE(screen.WaitUntil([&] { return shows(31, "1") && shows(32, "0"); }, kReaction,
                                     "the step at the measure's first beat"))
            << position();
        // Its menu command brings the open window forward with the keys; "d" (the pitch D) shows they arrive, typed
        // again while the window is still on its way.
        ASSERT_TRUE(screen.Key("Ctrl+Shift+E"));
        bool keysArrive = false;
        for (int attempt = 0; attempt < 10 && !keysArrive; ++attempt) {
            ASSERT_TRUE(screen.Key("d"));
            keysArrive = screen.WaitUntil([&] { return shows(33, "D4"); }, Polls(300), "the pitch D shown");
        }
        ASSERT_TRUE(keysArrive) << "the Step Input window does not take the keys";
        // Four quarters fill the 4/4 measure: the cursor ends on its fifth beat, in the same measure.
        for (int beat = 2; beat <= 5; ++beat) {
            ASSERT_TRUE(screen.Key("Return"));
            EXPECT_TRUE(screen.WaitUntil([&] { return shows(31, std::to_string(beat)) && shows(32, "0"); },
                                         kReaction, "the cursor a beat on"))
                << beat << ": " << position();
        }
        EXPECT_TRUE(person.SaveFrameShot("scenario-step-after-click.png"));
        saved = person.SaveAs("steps");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    ASSERT_FALSE(saved.empty());
    const std::vector<SavedNote> notes = SavedNotes(saved);
    // A step starting between beats would carry the last quarter over the barline: a fifth, tied note.
    ASSERT_EQ(notes.size(), 4u);
    for (size_t i = 0; i < notes.size(); ++i)
        EXPECT_EQ(notes[i].time, static_cast<int>(i) * 480) << i;
}

} // namespace
} // namespace scenario
