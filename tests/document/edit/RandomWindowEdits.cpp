// The random sequences' edits in the score's other windows: the piano roll (its note pane and controller lane), the
// track list, the Lyrics window and the Step Input window, made for the score as the program makes them and worked
// only by the mouse on their panes and cells, by keys typed into them and by their tool buttons, boxes, fields and
// menus (their pop-ups answered as a person picks).
#include "tests/document/edit/RandomEditSequence.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/MidiPickers.h"
#include "app/CStepWnd.h"
#include "app/CVesWnd.h"
#include "edit/CLyricWnd.h"
#include "edit/CNumeric.h"
#include "edit/CTextEdit.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CTabCtrl.h"
#include "platform/win/Menu.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/LaneEvents.h"
#include "score/ScoreHeader.h"
#include "tests/app/AppTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CControllerView.h"
#include "views/CEventIterator.h"
#include "views/CGraphicWindow.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/CTrackView.h"
#include "views/CTrackWnd.h"

namespace fixture {

// Owned by m_tools through ToolWindowsCloser. The piano roll is held by value and the two later
// windows by unique_ptr, but the track list is a plain pointer with its handle beside it: IsWindow
// on that handle is the test to make before the pointer is touched, since the object may be gone.
struct RandomEditSequence::ToolWindows {
    CGraphicWindow graphic;
    // The track list deletes itself with its window: looked at only while the window lives.
    CTrackWnd* tracks { nullptr };
    HWND tracksWindow { nullptr };
    CMDIFrameWnd* main { nullptr };
    // Made at their first edits, as the program makes them at start-up.
    std::unique_ptr<CLyricWnd> lyrics;
    std::unique_ptr<CStepWnd> steps;
};

// The deleter of m_tools, and of the half-filled struct when OpenToolWindows throws. It therefore
// has to cope with members that were not made yet, and it deletes the struct itself as its last
// step.
void RandomEditSequence::ToolWindowsCloser::operator()(ToolWindows* windows) const
{
    // First of the steps, because the notifier holds a plain pointer to this struct. A hint raised
    // while the windows below are being destroyed would otherwise refresh one that is already
    // gone.
    CVesDoc::SetToolWindowNotifier({});
    // The handle is tested as well as the pointer because the object is made before its window,
    // and Create can fail in between.
    if (windows->lyrics != nullptr && windows->lyrics->m_hWnd != nullptr) {
        windows->lyrics->DestroyWindow();
    }
    if (windows->steps != nullptr && windows->steps->m_hWnd != nullptr) {
        windows->steps->Hide();
        windows->steps->DestroyWindow();
    }
    // Menu answers are a setting outside this struct, so they are put back to none here and do not
    // outlast the windows.
    SetPopupMenuResponder({});
    windows->graphic.Destroy();
    if (windows->tracksWindow != nullptr && IsWindow(windows->tracksWindow)) {
        windows->tracks->DestroyWindow();
    }
    // Messages still pending after the windows were destroyed are handled while the struct and its
    // members exist; deleting first would leave them to run against freed objects.
    wintest::PumpPending();
    delete windows;
}

namespace {

// Where two files first differ, by byte.
std::string FirstDifference(const Bytes& expected, const Bytes& actual)
{
    // The loop ends at the shorter length, so when one file is the start of the other the place
    // named is that length. With 10 bytes expected and 8 equal ones found, the text is "at byte 8
    // of 10"; with 12 found and the first 10 equal, it is "at byte 10 of 10".
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    return "at byte " + std::to_string(at) + " of " + std::to_string(expected.size());
}

// One head of a note or chord, as RollEdit gathers them. The item pointer leads into the score, so
// an entry is good only until the score is edited. The measure's start is kept along with it
// because GetNoteRect asks for it and the iterator has moved on by then.
struct RollNote {
    CBarItem* item;
    int head;
    int32_t measureStart;
};

} // namespace

// AllToolWindowEdits copies this list and adds to it, so a kind put in here is in both and must
// not be added there again. The vector is a function static, which keeps the returned reference
// good after the call.
const std::vector<RandomEditSequence::ToolWindowEdit>& RandomEditSequence::FirstToolWindowEdits()
{
    static const std::vector<ToolWindowEdit> kinds {
        ToolWindowEdit::RollDraw,  ToolWindowEdit::RollMove,   ToolWindowEdit::RollCopy,  ToolWindowEdit::RollResize,
        ToolWindowEdit::RollErase, ToolWindowEdit::LaneStroke, ToolWindowEdit::TrackMove, ToolWindowEdit::TrackSetup,
    };
    return kinds;
}

// The 8 kinds of the first list in their order, then 11 more, 19 in total. The lambda runs once,
// at the first call.
const std::vector<RandomEditSequence::ToolWindowEdit>& RandomEditSequence::AllToolWindowEdits()
{
    static const std::vector<ToolWindowEdit> kinds = [] {
        std::vector<ToolWindowEdit> all = FirstToolWindowEdits();
        all.insert(all.end(), { ToolWindowEdit::TrackMute, ToolWindowEdit::TrackSolo, ToolWindowEdit::TrackVolume,
                                ToolWindowEdit::TrackPan, ToolWindowEdit::TrackChannel, ToolWindowEdit::TrackPort,
                                ToolWindowEdit::TrackPatch, ToolWindowEdit::TrackStem, ToolWindowEdit::TrackVoices,
                                ToolWindowEdit::Lyrics, ToolWindowEdit::StepInput });
        return all;
    }();
    return kinds;
}

// A kind named here drops out of DefaultToolWindowEdits but stays in AllToolWindowEdits. With the
// list empty the default is the full 19 kinds.
const std::vector<RandomEditSequence::ToolWindowEdit>& RandomEditSequence::FaultyToolWindowEdits()
{
    // None today. The Step Input window rejoined when a step's record came to hold the earlier measure of a tie whose
    // end the step moved (seed 7 of the track list's cells and the Lyrics and Step Input windows, replayed in
    // RandomWindowEditsTest).
    static const std::vector<ToolWindowEdit> kinds {};
    return kinds;
}

// Worked out once from the other two lists and in the order of AllToolWindowEdits, so a new kind
// needs adding there and not here.
const std::vector<RandomEditSequence::ToolWindowEdit>& RandomEditSequence::DefaultToolWindowEdits()
{
    static const std::vector<ToolWindowEdit> kinds = [] {
        std::vector<ToolWindowEdit> kept;
        for (ToolWindowEdit kind : AllToolWindowEdits()) {
            if (std::find(FaultyToolWindowEdits().begin(), FaultyToolWindowEdits().end(), kind) ==
                FaultyToolWindowEdits().end()) {
                kept.push_back(kind);
            }
        }
        return kept;
    }();
    return kinds;
}

// A range test on the enumerators' order: a kind placed between TrackMute and TrackVoices counts
// as a setting, and RunToolWindowEdit then hands it to JudgeTrackSetting, which allows no Undo
// step.
bool RandomEditSequence::IsTrackSetting(ToolWindowEdit kind)
{
    return kind >= ToolWindowEdit::TrackMute && kind <= ToolWindowEdit::TrackVoices;
}

// The text goes into the log lines of the edits. The switch has no default, so a compiler that
// warns of unhandled enumerators can point at a new kind; the return below it covers a value
// outside the list.
std::string RandomEditSequence::Name(ToolWindowEdit kind)
{
    switch (kind) {
    case ToolWindowEdit::RollDraw:
        return "piano-roll note drawn";
    case ToolWindowEdit::RollMove:
        return "piano-roll note dragged";
    case ToolWindowEdit::RollCopy:
        return "piano-roll note Ctrl-copied";
    case ToolWindowEdit::RollResize:
        return "piano-roll note end dragged";
    case ToolWindowEdit::RollErase:
        return "piano-roll eraser click";
    case ToolWindowEdit::LaneStroke:
        return "controller-lane stroke";
    case ToolWindowEdit::TrackMove:
        return "track-list number dragged";
    case ToolWindowEdit::TrackSetup:
        return "track-list number double-clicked";
    case ToolWindowEdit::TrackMute:
        return "track-list mute cell";
    case ToolWindowEdit::TrackSolo:
        return "track-list solo cell";
    case ToolWindowEdit::TrackVolume:
        return "track-list volume cell";
    case ToolWindowEdit::TrackPan:
        return "track-list pan cell";
    case ToolWindowEdit::TrackChannel:
        return "track-list channel cell";
    case ToolWindowEdit::TrackPort:
        return "track-list port cell";
    case ToolWindowEdit::TrackPatch:
        return "track-list patch cell";
    case ToolWindowEdit::TrackStem:
        return "track-list stem cell";
    case ToolWindowEdit::TrackVoices:
        return "track-list voices cell or expand box";
    case ToolWindowEdit::Lyrics:
        return "Lyrics window";
    case ToolWindowEdit::StepInput:
        return "Step Input window";
    }
    return "tool-window edit";
}

// The windows are gathered in a local pointer and given to m_tools at the very end. A throw on the
// way thus runs ToolWindowsCloser over what was made so far, and m_tools is left as it was.
void RandomEditSequence::OpenToolWindows()
{
    std::unique_ptr<ToolWindows, ToolWindowsCloser> windows(new ToolWindows);
    windows->main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    // The cast gives null when the main window is no MDI frame, and the order of the two tests
    // then keeps Create from being called with it.
    if (windows->main == nullptr || !windows->graphic.Create(windows->main)) {
        throw std::runtime_error("the piano roll could not be made");
    }
    auto* tracks = new CTrackWnd;
    if (!tracks->CreateTrackList()) {
        // Two ways to get rid of a list that failed. Once it has a window, destroying the window
        // also deletes the object, so a delete as well would free it twice; without a window
        // nothing else would free it. The struct has no pointer to it yet, so the closer does not
        // touch it.
        if (tracks->m_hWnd != nullptr) {
            tracks->DestroyWindow();
        } else {
            delete tracks;
        }
        throw std::runtime_error("the track list could not be made");
    }
    windows->tracks = tracks;
    windows->tracksWindow = tracks->m_hWnd;
    // The document's hints reach the windows of their kinds, as the program's shell passes them on.
    ToolWindows* shown = windows.get();
    // The lambda keeps the struct's address, not the local unique_ptr. Moving the pointer into
    // m_tools leaves the struct where it is, so the address stays good until the closer takes the
    // notifier away. The track list is tested for life before its refresh because it can go before
    // the struct does.
    CVesDoc::SetToolWindowNotifier([shown](int kind, int hint) {
        if (kind == CVesDoc::kGraphicWindow) {
            shown->graphic.Refresh(hint);
        } else if (kind == CVesDoc::kTrackWindow && IsWindow(shown->tracksWindow)) {
            shown->tracks->Refresh(hint);
        }
    });
    windows->graphic.SetDocument(m_doc);
    tracks->SetDocument(m_doc);
    m_tools = std::move(windows);
}

// Takes the file's bytes, the content bytes and the history position, works one edit, and has the
// matching judge compare them with the state afterwards. The edit methods answer a text only when
// a window fails them; an edit that finds nothing to do answers an empty text and is still judged,
// so it must have left the score alone.
std::string RandomEditSequence::RunToolWindowEdit(ToolWindowEdit kind)
{
    const Bytes before = Unselected();
    std::vector<BYTE> contentBefore;
    m_doc->ContentBytes(&contentBefore);
    const int steps = m_doc->GetHistory().GetPosition();
    std::string problem;
    switch (kind) {
    case ToolWindowEdit::RollDraw:
    case ToolWindowEdit::RollMove:
    case ToolWindowEdit::RollCopy:
    case ToolWindowEdit::RollResize:
    case ToolWindowEdit::RollErase:
        problem = RollEdit(kind);
        break;
    case ToolWindowEdit::LaneStroke:
        problem = LaneStroke();
        break;
    case ToolWindowEdit::TrackMove:
    case ToolWindowEdit::TrackSetup:
        problem = TrackListEdit(kind);
        break;
    case ToolWindowEdit::Lyrics:
        problem = LyricsEdit();
        break;
    case ToolWindowEdit::StepInput:
        problem = StepInputEdit();
        break;
    // The nine track settings from TrackMute to TrackVoices come here. The group has to agree with
    // IsTrackSetting, which chooses their judge below.
    default:
        problem = TrackCellEdit(kind);
        break;
    }
    // The score window comes to the front again for the page's edits.
    if (m_doc->GetFrame() != nullptr && m_tools->main != nullptr) {
        m_tools->main->MDIActivate(m_doc->GetFrame());
    }
    // Done before the problem is looked at, so an edit that failed also leaves an empty script and
    // a settled message queue to the next one.
    ScriptedInput().Clear();
    wintest::PumpPending();
    if (!problem.empty()) {
        return problem;
    }
    // Three rules for three groups: a track setting may change the file but takes no Undo step, a
    // lyric edit may do either, and the other kinds must pair a change with exactly one step.
    if (IsTrackSetting(kind)) {
        return JudgeTrackSetting(kind, before, steps);
    }
    if (kind == ToolWindowEdit::Lyrics) {
        return JudgeLyricsEdit(before, steps);
    }
    return JudgeToolWindowEdit(kind, before, contentBefore, steps);
}

// Accepts either no step and an unchanged file, or one step that Undo and Redo carry back and
// forth exactly. With 7 steps before, a position of 7 needs equal bytes, 8 goes through Undo and
// Redo, and 9 is reported as "took 2 Undo steps". On success the edit is left done, since Redo
// comes last.
std::string RandomEditSequence::JudgeToolWindowEdit(ToolWindowEdit kind, const Bytes& before,
                                                    const std::vector<BYTE>& contentBefore, int steps)
{
    const Bytes after = Unselected();
    const int position = m_doc->GetHistory().GetPosition();
    if (position == steps) {
        return after == before ? "" : "changed the file without an Undo step (" + FirstDifference(before, after) + ")";
    }
    if (position != steps + 1) {
        return "took " + std::to_string(position - steps) + " Undo steps";
    }
    // A step has to change the content itself: a difference in the file's bytes alone does not
    // count. The test is passed over when ContentBytes answers false.
    if (std::vector<BYTE> contentAfter; m_doc->ContentBytes(&contentAfter) && contentAfter == contentBefore) {
        return "took an Undo step that changed nothing";
    }
    // Noted before Undo is tried, so the kind counts as having taken a step even when the checks
    // below find a problem.
    m_toolStepped.insert(kind);
    m_doc->UndoTask();
    if (const Bytes undone = Unselected(); undone != before) {
        return "Undo did not give back the file from before (" + FirstDifference(before, undone) + ")";
    }
    // The check has to run here, while the document stands in its undone state; after RedoTask it
    // would look at the edited score instead.
    if (std::string broken = CheckNow(); !broken.empty()) {
        return "after Undo: " + broken;
    }
    m_doc->RedoTask();
    if (const Bytes redone = Unselected(); redone != after) {
        return "Redo did not give back the file from after (" + FirstDifference(after, redone) + ")";
    }
    return "";
}

namespace {

// The pane's scroll arrows, as a person clicks them: the time origin brought to `origin` (a whole number of
// quarters), then the pitch rows moved until `pitch` shows with some rows above it.
void ScrollRollTo(CPianoRollView* notes, int32_t origin, int pitch)
{
    // The scroll code packs two directions in one word: the low byte moves through time, the high
    // byte through the pitch rows, and 0xFF in either leaves that direction alone. The row steps
    // further down are built the other way round for that reason.
    constexpr UINT kTimeLeft = MAKEWORD(SB_LEFT, 0xFF);
    constexpr UINT kTimePage = MAKEWORD(SB_PAGERIGHT, 0xFF);
    constexpr UINT kTimeLine = MAKEWORD(SB_LINERIGHT, 0xFF);
    // A view already past the target goes back to the start, so the two loops below have to move
    // in one direction only.
    if (notes->GetOrigin() > origin) {
        notes->ScrollStep(kTimeLeft);
    }
    // Pages go on while a whole one still fits before the target. If a page step moves 1920 ticks
    // and the target is 4800, the test passes at 0 and 1920 and stops at 3840, where single lines
    // take over. The test for page > 0 matters for a pane without width, where the sum would stay
    // below the target and use up the count.
    const int32_t page = notes->PixelsToTicks(notes->GetClientArea().Width());
    for (int i = 0; i < 200 && page > 0 && notes->GetOrigin() + page <= origin; ++i) {
        notes->ScrollStep(kTimePage);
    }
    // The count of 200 ends the loop when the pane cannot scroll that far. Callers therefore read
    // GetOrigin again and test their point with Inside instead of trusting that the target was
    // reached.
    for (int i = 0; i < 200 && notes->GetOrigin() < origin; ++i) {
        notes->ScrollStep(kTimeLine);
    }
    // The first loop raises the top row to three above the pitch, or to 127, the highest MIDI
    // pitch; the second lowers it until the pitch is clear of the bottom. For pitch 60 in a pane
    // of 20 rows, a top of 50 rises to 63, while a top of 90 sinks to 77, as 77 - 20 + 3 is 60.
    // Either loop ends early when ScrollStep reports that nothing moved.
    const int rows = notes->PixelsToRows(notes->GetClientArea().Height());
    for (int i = 0; i < 128 && notes->GetTopPitch() < std::min(127, pitch + 3); ++i) {
        if (!notes->ScrollStep(MAKEWORD(0xFF, SB_LINEUP))) {
            break;
        }
    }
    for (int i = 0; i < 128 && notes->GetTopPitch() - rows + 3 > pitch; ++i) {
        if (!notes->ScrollStep(MAKEWORD(0xFF, SB_LINEDOWN))) {
            break;
        }
    }
    wintest::PumpPending();
}

// The point is in the pane's own pixels, so only the area's size counts and not its position. Two
// pixels at each edge are left out: a width of 100 admits x from 2 to 97, the same range
// HeldInside clamps to.
bool Inside(const CRect& area, POINT at)
{
    return at.x >= 2 && at.y >= 2 && at.x < area.Width() - 2 && at.y < area.Height() - 2;
}

// A drag's end kept on the pane: the pointer stops at its edge.
POINT HeldInside(const CRect& area, POINT at)
{
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // has no defined result. A pane 4 pixels wide would give an upper bound of 1; it becomes 2.
    return POINT { std::clamp<LONG>(at.x, 2, std::max<LONG>(2, area.Width() - 3)),
                   std::clamp<LONG>(at.y, 2, std::max<LONG>(2, area.Height() - 3)) };
}

// Shows the Graphic window over the frame's client area, following the score's cursor to its track as the idle
// pass does; answers its frame.
// The track list shown at a size that holds every column, its rows as the score has them; null when it is gone.
CTrackView* ShowTrackList(HWND window, CTrackWnd* wnd)
{
    // The handle is asked before wnd is touched, since the object goes with its window. The
    // callers turn the null answer into a reported problem.
    if (!IsWindow(window)) {
        return nullptr;
    }
    wnd->ShowWnd();
    wnd->MoveWindow(0, 0, 900, 400);
    CTrackView* view = wnd->GetView();
    // The rows are rebuilt before the callers ask for their count and cell rectangles, which must
    // fit the score as it is after earlier edits.
    view->RebuildRows();
    wintest::PumpPending();
    return view;
}

// The frame gets its size before it is shown and the queue is emptied before OnIdle runs, then
// once more for what OnIdle set off. Callers read the track, the origin and pixel positions
// straight after, so these must have settled.
CPianoRollViewFrame* ShowGraphicWindow(CGraphicWindow& graphic, CMDIFrameWnd& main)
{
    CPianoRollViewFrame* frame = graphic.GetFrame();
    CRect area;
    main.GetClientRect(&area);
    frame->MoveWindow(0, 0, area.Width(), area.Height());
    graphic.Show();
    wintest::PumpPending();
    graphic.OnIdle();
    wintest::PumpPending();
    return frame;
}

} // namespace

// Works out a press point and an end point in the note pane's pixels, plays them as one click or
// drag, and hides the window again. The exits without an edit log their reason and answer an empty
// text; whether the score came out right is left to JudgeToolWindowEdit.
std::string RandomEditSequence::RollEdit(ToolWindowEdit kind)
{
    CGraphicWindow& graphic = m_tools->graphic;
    CPianoRollViewFrame* frame = ShowGraphicWindow(graphic, *m_tools->main);
    CPianoRollView* notes = frame->GetNoteView();
    // Only erasing has a tool of its own. Drawing, moving, copying and resizing share the draw
    // tool, and the place of the press and the Ctrl key tell them apart.
    const UINT tool =
        kind == ToolWindowEdit::RollErase ? CPianoRollViewFrame::kEraseTool : CPianoRollViewFrame::kDrawTool;
    // The tool's button on the window's bar.
    frame->SendMessage(WM_COMMAND, tool, 0);
    const CRect client = notes->GetClientArea();
    std::ostringstream line;
    line << Name(kind) << " in track " << notes->GetTrack();
    POINT from {};
    POINT to {};
    bool ctrl = false;
    if (kind == ToolWindowEdit::RollDraw) {
        // A click at a free time and pitch of the score, past its end at times.
        const int32_t length = m_doc->GetScoreLength();
        // Times lie on a grid of 120 ticks and reach up to eight grid steps beyond the length. A
        // score of 1920 ticks gives 16 + 8 = 24 choices, from 0 to 2760. The pitches run from 48
        // to 83.
        const int32_t time = Pick(std::max<int32_t>(1, length / 120 + 8)) * 120;
        const int pitch = 48 + Pick(36);
        // The view starts about 960 ticks before the click, rounded down to a multiple of 480 and
        // not below 0: a time of 1560 gives 600, which becomes 480.
        ScrollRollTo(notes, std::max<int32_t>(0, time - 960) / 480 * 480, pitch);
        // Two pixels past the time's own position keep the click within Inside's margin even when
        // the time is the view's origin, where the position itself is 0. Vertically the point is
        // the middle of the pitch's row, counted down from the top pitch.
        from = POINT { notes->TicksToPixels(time - notes->GetOrigin()) + 2,
                       notes->RowsToPixels(notes->GetTopPitch() - pitch) + notes->RowsToPixels(1) / 2 };
        to = from;
        line << " at " << time << " pitch " << pitch;
    } else {
        std::vector<RollNote> heads;
        CEventIterator walk;
        walk.Begin(m_doc->GetScore(), notes->GetTrack(), 0);
        while (CBarItem* item = walk.Next()) {
            // A chord adds one entry for each of its parts, so its heads can be picked singly; an
            // item that is neither note nor raw fails the test at once and adds none.
            for (int h = 0; item->IsNoteOrRaw() && h < item->GetPartCount(); ++h) {
                heads.push_back(RollNote { item, h, walk.GetMeasureStart() });
            }
        }
        if (heads.empty()) {
            Log(line.str() + ": no note");
            graphic.Hide();
            return "";
        }
        const size_t pick = static_cast<size_t>(Pick(static_cast<int>(heads.size())));
        const RollNote chosen = heads[pick];
        RECT r {};
        // The rectangle is in pixels at the present scroll position. It is turned back into a time
        // and a pitch so that the pane can be scrolled to the head, and then has to be fetched
        // again: the old one would aim the press at where the head used to be.
        notes->GetNoteRect(chosen.item, chosen.head, chosen.measureStart, &r);
        const int32_t start = notes->PixelsToTicks(r.left) + notes->GetOrigin();
        const int pitch = notes->GetTopPitch() - notes->PixelsToRows(r.top);
        ScrollRollTo(notes, std::max<int32_t>(0, start - 480) / 480 * 480, pitch);
        // Scrolling moved nothing of the score: the head is where it was.
        notes->GetNoteRect(chosen.item, chosen.head, chosen.measureStart, &r);
        line << " head " << pick << " of " << heads.size() << " at " << start << " pitch " << pitch;
        const int middleY = (r.top + r.bottom) / 2;
        if (kind == ToolWindowEdit::RollResize) {
            // A rectangle's right edge lies just outside it, so the last pixel of the note is one
            // to the left. The max keeps the point from slipping before the head when the
            // rectangle has no width.
            from = POINT { std::max<LONG>(r.left, r.right - 1), middleY };
        } else {
            from = POINT { (r.left + r.right) / 2, middleY };
        }
        // What the press meets decides the gesture: a move needs the middle, a length the end.
        const PianoRollHit hit = notes->HitTestNote(from);
        // Zone 3 is the note's end and zone 2 its middle; 0 stands here for no demand, as the
        // eraser may hit a note in whichever zone. A press in the wrong zone would start another
        // gesture than the logged one, so the edit is dropped.
        const int wanted = kind == ToolWindowEdit::RollResize ? 3 : kind == ToolWindowEdit::RollErase ? 0 : 2;
        if (hit.item == nullptr || (wanted != 0 && hit.zone != wanted)) {
            Log(line.str() + ": the press would meet another part or note, no edit");
            graphic.Hide();
            return "";
        }
        ctrl = kind == ToolWindowEdit::RollCopy;
        const int sign = Pick(2) == 0 ? -1 : 1;
        // An erase stays a click and a resize goes sideways, by 6 to 85 pixels. A move or copy
        // goes sideways or up and down with even chance, and the resize skips that draw because
        // the left side of the || already decides it.
        if (kind == ToolWindowEdit::RollErase) {
            to = from;
        } else if (kind == ToolWindowEdit::RollResize || Pick(2) == 0) {
            const int distance = sign * (6 + Pick(80));
            to = POINT { from.x + distance, from.y };
            line << " sideways " << distance;
        } else {
            const int rows = sign * (1 + Pick(5));
            // Positive rows raise the pitch, and as y grows downwards they are taken away from it:
            // 3 rows up end three row heights above the press.
            to = POINT { from.x, from.y - notes->RowsToPixels(rows) };
            line << " pitch " << rows;
        }
    }
    // Only the end is pulled back onto the pane. The distance was logged before this, so the drag
    // played can be shorter than the log says. A press point off the pane is refused below
    // instead, as moving it would press on something else.
    to = HeldInside(client, to);
    Log(line.str());
    if (!Inside(client, from)) {
        Log("  not shown: no edit");
        graphic.Hide();
        return "";
    }
    // Ctrl goes into the script before the press and comes up after the release, so it is down for
    // the whole drag.
    if (ctrl) {
        ScriptedInput().KeyDown(VK_CONTROL);
    }
    // Draw and erase come here with equal points. The waits around the gesture keep it apart from
    // neighbouring clicks, which could otherwise be taken together as a double-click.
    if (from.x == to.x && from.y == to.y) {
        ScriptedInput().Wait(1000).Click(notes->m_hWnd, from.x, from.y);
    } else {
        ScriptedInput().Wait(1000).Drag(notes->m_hWnd, from, to, 4);
    }
    if (ctrl) {
        ScriptedInput().KeyUp(VK_CONTROL);
    }
    ScriptedInput().Wait(1000);
    ScriptedInput().Run();
    wintest::PumpPending();
    graphic.Hide();
    wintest::PumpPending();
    return "";
}

// Chooses what the lane shows, a tool and a time, then drags between two random heights. As in
// RollEdit, a stroke that cannot be shown is logged and left out, and the result is judged by
// JudgeToolWindowEdit.
std::string RandomEditSequence::LaneStroke()
{
    CGraphicWindow& graphic = m_tools->graphic;
    CPianoRollViewFrame* frame = ShowGraphicWindow(graphic, *m_tools->main);
    CPianoRollView* notes = frame->GetNoteView();
    CControllerView* lane = frame->GetControllerView();
    // What the lane shows is chosen in its box; the controller box's entries name the controllers.
    const int eventKind = Pick(LaneEvents::kKindCount);
    ChooseComboEntry(frame->GetCombo(CPianoRollViewFrame::kEventTypeCombo).m_hWnd, eventKind);
    int controller = -1;
    // The event type is chosen first, and a controller only when that type is control; among the
    // box's first 12 entries at most. In the other cases controller stays -1, which the log shows
    // as its entry.
    if (eventKind == LaneEvents::kControl) {
        CComboBox& box = frame->GetCombo(CPianoRollViewFrame::kControllerCombo);
        if (const int count = box.GetCount(); count > 0) {
            controller = Pick(std::min(count, 12));
            ChooseComboEntry(box.m_hWnd, controller);
        }
    }
    static constexpr UINT kTools[] = { CPianoRollViewFrame::kDrawTool, CPianoRollViewFrame::kLineTool,
                                       CPianoRollViewFrame::kEraseTool };
    const int toolIndex = Pick(3);
    frame->SendMessage(WM_COMMAND, kTools[toolIndex], 0);
    const int32_t length = m_doc->GetScoreLength();
    const int32_t time = Pick(std::max<int32_t>(1, length / 240 + 4)) * 240;
    // The lane is brought to the time by scrolling the note pane, which is why TimeToX is asked
    // afterwards. Pitch means nothing to the lane, so the current top row is passed, though the
    // rows may still shift a little.
    ScrollRollTo(notes, std::max<int32_t>(0, time - 480) / 480 * 480, notes->GetTopPitch());
    wintest::PumpPending();
    CRect client;
    lane->GetClientRect(&client);
    // The height is drawn from 2 to the height less 3, just the range that Inside admits: for a
    // lane 60 pixels high, 2 to 57. The x comes from the time and may lie off the lane, which the
    // test before the drag catches.
    const POINT from { lane->TimeToX(time), 2 + Pick(std::max(1, static_cast<int>(client.Height()) - 4)) };
    const POINT to = HeldInside(client, POINT { from.x + (Pick(2) == 0 ? -1 : 1) * (4 + Pick(120)),
                                                2 + Pick(std::max(1, static_cast<int>(client.Height()) - 4)) });
    const int moves = 1 + Pick(6);
    std::ostringstream line;
    line << Name(ToolWindowEdit::LaneStroke) << " kind " << eventKind << " entry " << controller << " tool "
         << toolIndex << " in track " << notes->GetTrack() << " from " << time << " (" << from.x << "," << from.y
         << ") to (" << to.x << "," << to.y << ") in " << moves;
    Log(line.str());
    if (!Inside(client, from)) {
        Log("  not shown: no edit");
        graphic.Hide();
        return "";
    }
    ScriptedInput().Wait(1000).Drag(lane->m_hWnd, from, to, moves);
    ScriptedInput().Wait(1000);
    ScriptedInput().Run();
    wintest::PumpPending();
    graphic.Hide();
    wintest::PumpPending();
    return "";
}

// Works the number column: a drag from one row to another for TrackMove, a double-click for the
// other kind. A drag may end on its own row, which then has to leave the file unchanged or pass as
// a proper Undo step like the others.
std::string RandomEditSequence::TrackListEdit(ToolWindowEdit kind)
{
    CTrackWnd* wnd = m_tools->tracks;
    CTrackView* view = ShowTrackList(m_tools->tracksWindow, wnd);
    if (view == nullptr) {
        return "the track list's window is gone";
    }
    // The cell's rectangle does not take scrolling into account, so the scroll position is taken
    // off to get the point in the pane, where the mouse works.
    auto cell = [&](int row) {
        const RECT r = view->GetCellRect(row, CTrackView::FindColumn(CTrackView::kNumber));
        const CPoint scroll = view->GetScrollPosition();
        return POINT { (r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y };
    };
    const int rows = view->GetRowCount();
    std::ostringstream line;
    line << Name(kind);
    if (rows == 0) {
        Log(line.str() + ": no row");
        wnd->HideWnd();
        return "";
    }
    const int row = Pick(rows);
    const POINT from = cell(row);
    if (kind == ToolWindowEdit::TrackMove) {
        // To another row, or above the first.
        const int target = Pick(rows + 1) - 1;
        // With 3 rows the target is -1, 0, 1 or 2. The -1 has no cell to ask for, so it becomes a
        // point 20 pixels above the pane.
        const POINT to = target < 0 ? POINT { from.x, -20 } : cell(target);
        line << " from row " << row << " to row " << target;
        Log(line.str());
        ScriptedInput().Wait(1000).Drag(view->m_hWnd, from, to);
    } else {
        line << " row " << row;
        Log(line.str());
        ScriptedInput().Wait(1000).DoubleClick(view->m_hWnd, from.x, from.y);
    }
    ScriptedInput().Wait(1000);
    ScriptedInput().Run();
    wintest::PumpPending();
    wnd->HideWnd();
    wintest::PumpPending();
    return "";
}

// Track settings are part of the file but not of the history, so a moved position is a problem
// while changed bytes are expected. Such a change is noted in m_outsideHistory, because Undo will
// not take it back. A click that changed nothing passes too.
std::string RandomEditSequence::JudgeTrackSetting(ToolWindowEdit kind, const Bytes& before, int steps)
{
    const int position = m_doc->GetHistory().GetPosition();
    if (position != steps) {
        return "took " + std::to_string(position - steps) + " Undo steps";
    }
    if (Unselected() != before) {
        m_toolStepped.insert(kind);
        m_outsideHistory = true;
    }
    return "";
}

namespace {

// Tells which column of the list a kind works in; the port has its cell under kDevice. The default
// serves TrackVoices, whose other place, the expand box, is chosen by TrackCellEdit before it asks
// here.
int CellKind(RandomEditSequence::ToolWindowEdit kind)
{
    using Edit = RandomEditSequence::ToolWindowEdit;
    switch (kind) {
    case Edit::TrackMute:
        return CTrackView::kMute;
    case Edit::TrackSolo:
        return CTrackView::kSolo;
    case Edit::TrackVolume:
        return CTrackView::kVolume;
    case Edit::TrackPan:
        return CTrackView::kPan;
    case Edit::TrackChannel:
        return CTrackView::kChannel;
    case Edit::TrackPort:
        return CTrackView::kDevice;
    case Edit::TrackPatch:
        return CTrackView::kPatch;
    case Edit::TrackStem:
        return CTrackView::kStem;
    default:
        return CTrackView::kVoices;
    }
}

} // namespace

// Plays one of three gestures on a cell: a press dragged over rows for mute and solo, a held press
// for a pop-up, or a quick click that may open an editor to type into. Pop-ups are answered by a
// runner put in place for this call only.
std::string RandomEditSequence::TrackCellEdit(ToolWindowEdit kind)
{
    CTrackWnd* wnd = m_tools->tracks;
    CTrackView* view = ShowTrackList(m_tools->tracksWindow, wnd);
    if (view == nullptr) {
        return "the track list's window is gone";
    }
    // The voices: their count typed, or the expand box clicked.
    const int column = kind == ToolWindowEdit::TrackVoices && Pick(2) == 0 ? CTrackView::kExpand : CellKind(kind);
    auto cell = [&](int row, int which) {
        const RECT r = view->GetCellRect(row, CTrackView::FindColumn(which));
        const CPoint scroll = view->GetScrollPosition();
        return POINT { (r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y };
    };
    const int rows = view->GetRowCount();
    std::ostringstream line;
    line << Name(kind);
    // Shared by the exits, so the list is hidden and its messages handled whether or not an edit
    // was made.
    auto hide = [&] {
        wnd->HideWnd();
        wintest::PumpPending();
    };
    if (rows == 0) {
        Log(line.str() + ": no row");
        hide();
        return "";
    }
    CRect client;
    view->GetClientRect(&client);
    const int row = Pick(rows);
    const POINT at = cell(row, column);
    line << (column == CTrackView::kExpand ? " expand box" : "") << " row " << row;
    if (!Inside(client, at)) {
        Log(line.str() + ": not shown, no edit");
        hide();
        return "";
    }
    // The pop-up a cell opens: a person picks one of its entries or dismisses it.
    std::ostringstream popups;
    // With 4 entries the choice runs from -1 to 3, and -1 dismisses the pop-up by answering FALSE
    // with item untouched. The lambda refers to the local popups stream, so the previous runner
    // must be back in place before this method ends; no return lies in between.
    const PickerMenuRunner previous = SetPickerMenuRunner([this, &popups](CMenuBox& box, int, int, int16_t& item) {
        const int choice = Pick(box.GetCount() + 1) - 1;
        popups << ", pop-up of " << box.GetCount() << " picks " << choice;
        if (choice < 0) {
            return FALSE;
        }
        item = static_cast<int16_t>(choice);
        return TRUE;
    });
    // Alt carries a chosen value on to the later voices and tracks.
    const bool alt = (kind == ToolWindowEdit::TrackVolume || kind == ToolWindowEdit::TrackPan ||
                      kind == ToolWindowEdit::TrackPort || kind == ToolWindowEdit::TrackPatch) &&
                     Pick(4) == 0;
    // The key goes down with the first run of the script and comes up after the typed value is
    // entered, so it is held for a pop-up's choice and for the editor's Enter alike.
    if (alt) {
        line << " Alt";
        ScriptedInput().KeyDown(VK_MENU);
    }
    // Volume, pan and patch: a quick click opens the cell's editor, a held press the pop-up.
    const bool voices = column == CTrackView::kVoices;
    const bool valued = kind == ToolWindowEdit::TrackVolume || kind == ToolWindowEdit::TrackPan ||
                        kind == ToolWindowEdit::TrackPatch || voices;
    // A voice count is typed and not picked, so it is not held. The expand box is not valued at
    // all: it gets a plain click and no keys.
    const bool held = valued && !voices && Pick(2) == 0;
    // The list comes forward for the click, as a person's click brings it, so that the keys reach its editor.
    m_tools->main->MDIActivate(wnd);
    wintest::PumpPending();
    std::string typed;
    if (kind == ToolWindowEdit::TrackMute || kind == ToolWindowEdit::TrackSolo) {
        // Pressed, then dragged over some rows up or down (back over the first at times).
        const int over = Pick(4);
        const int sign = Pick(2) == 0 ? -1 : 1;
        line << " dragged " << sign * over << " rows";
        ScriptedInput().Wait(1000).MoveTo(view->m_hWnd, at.x, at.y).Press();
        for (int i = 1; i <= over; ++i) {
            // Rows past the ends are held at the last or first one. From row 3 of 5, three rows
            // down gives rows 4, 4 and 4, while the log still says 3. The x stays in the column
            // throughout, and a count of 0 leaves a plain press and release.
            const int to = std::clamp(row + sign * i, 0, rows - 1);
            ScriptedInput().MoveTo(view->m_hWnd, at.x, cell(to, column).y);
        }
        if (over > 1 && Pick(2) == 0) {
            ScriptedInput().MoveTo(view->m_hWnd, at.x, at.y);
        }
        ScriptedInput().Release();
    } else if (held) {
        line << " held";
        // The pointer moves one pixel down and back between press and release, which sets this
        // apart from the quick click below.
        ScriptedInput().Wait(1000).MoveTo(view->m_hWnd, at.x, at.y).Press().MoveTo(view->m_hWnd, at.x, at.y + 1);
        ScriptedInput().MoveTo(view->m_hWnd, at.x, at.y).Release();
    } else {
        ScriptedInput().Wait(1000).Click(view->m_hWnd, at.x, at.y);
        if (valued) {
            // Typed into the editor: usual values, the edges and some outside the range; Enter ends it.
            static constexpr const char* kTyped[] = { "0", "1", "5", "64", "100", "127", "-", "-5", "200", "" };
            static constexpr const char* kCounts[] = { "1", "2", "3", "4", "0", "9", "" };
            typed = voices ? kCounts[Pick(static_cast<int>(std::size(kCounts)))]
                           : kTyped[Pick(static_cast<int>(std::size(kTyped)))];
            line << " typed \"" << typed << "\" Enter";
        }
    }
    {
        // The cell waits a few ticks to tell a quick click from a held press.
        const apptest::ClockTender tender;
        ScriptedInput().Run();
        wintest::PumpPending();
        // The editor exists only after the click has been played, so its keys need a second run.
        // Without the test they would go to whatever has the focus when the click opened no
        // editor; the log names the typed text in that case too.
        if (valued && !held && g_activeNumeric != nullptr) {
            ScriptedInput().Type(typed.c_str()).Key(VK_RETURN);
            ScriptedInput().Run();
            wintest::PumpPending();
        }
    }
    if (alt) {
        ScriptedInput().KeyUp(VK_MENU);
        ScriptedInput().Run();
    }
    // An editor the keys did not reach ends with the next press in the list, as a person's click elsewhere.
    if (g_activeNumeric != nullptr) {
        // Row 0 is certain to exist, as an empty list returned further up. Alt has been released
        // by now, so this is a plain click.
        const POINT name = cell(0, CTrackView::kName);
        ScriptedInput().Wait(1000).Click(view->m_hWnd, name.x, name.y);
        ScriptedInput().Run();
        wintest::PumpPending();
        line << ", ended by a click elsewhere";
    }
    // Put back after the last run of the script, since the click above may still be what ends an
    // editor.
    SetPickerMenuRunner(previous);
    // Logged after the run, unlike the piano roll's edits, because the pop-ups add their choices
    // to the text while the script plays.
    Log(line.str() + popups.str());
    hide();
    return "";
}

// Looser than JudgeToolWindowEdit, since storing a typed line changes the file without a step. No
// step is accepted with or without a change, and Undo need not give back the earlier file; what
// must hold is that the step changes content and that Redo gives back the file from after.
std::string RandomEditSequence::JudgeLyricsEdit(const Bytes& before, int steps)
{
    const Bytes after = Unselected();
    const int position = m_doc->GetHistory().GetPosition();
    if (position == steps) {
        // Only the typed line's store changes the file outside the history.
        m_outsideHistory = m_outsideHistory || after != before;
        return "";
    }
    if (position != steps + 1) {
        return "took " + std::to_string(position - steps) + " Undo steps";
    }
    std::vector<BYTE> contentAfter;
    m_doc->ContentBytes(&contentAfter);
    m_doc->UndoTask();
    const Bytes undone = Unselected();
    if (std::string broken = CheckNow(); !broken.empty()) {
        return "after Undo: " + broken;
    }
    // The content after the edit is compared with that after Undo, not with that before the edit.
    // A line stored along the way would make the latter two differ even if the step itself did
    // nothing.
    if (std::vector<BYTE> contentUndone; m_doc->ContentBytes(&contentUndone) && contentUndone == contentAfter) {
        return "took an Undo step that changed nothing";
    }
    // The line stored before the step stays stored.
    m_outsideHistory = m_outsideHistory || undone != before;
    m_toolStepped.insert(ToolWindowEdit::Lyrics);
    m_doc->RedoTask();
    if (const Bytes redone = Unselected(); redone != after) {
        return "Redo did not give back the file from after (" + FirstDifference(after, redone) + ")";
    }
    return "";
}

// Makes the window at its first call and keeps it in m_tools for later ones, then does one of five
// actions: Insert, Delete, Apply, typing followed by Apply, or typing followed by a change of tab.
// Closing comes at the end of each, as it can store a line too.
std::string RandomEditSequence::LyricsEdit()
{
    // The window as the program makes it, given the active score, and shown as its Window menu command shows it.
    if (m_tools->lyrics == nullptr) {
        m_tools->lyrics = std::make_unique<CLyricWnd>();
        if (!m_tools->lyrics->Create(m_tools->main)) {
            return "the Lyrics window could not be made";
        }
        m_tools->lyrics->SetDocument(m_doc);
    }
    CLyricWnd* lyrics = m_tools->lyrics.get();
    lyrics->Show();
    wintest::PumpPending();
    if (!lyrics->IsWindowVisible()) {
        return "the Lyrics window did not come up";
    }
    if (lyrics->GetDocument() != m_doc) {
        return "the Lyrics window does not show the score";
    }
    const HWND window = lyrics->m_hWnd;
    auto enabled = [&](int id) {
        const HWND item = ::GetDlgItem(window, id);
        return item != nullptr && ::IsWindowEnabled(item);
    };
    // A button a person clicks: only an enabled one answers.
    auto click = [&](int id) {
        // The test is needed because WM_COMMAND sent straight to the window reaches its handler
        // even when the button is disabled, which a mouse click would not.
        if (!enabled(id)) {
            return false;
        }
        ::SendMessage(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(::GetDlgItem(window, id)));
        wintest::PumpPending();
        return true;
    };
    std::ostringstream line;
    line << Name(ToolWindowEdit::Lyrics) << " on line " << lyrics->GetCurrentLine();
    const int action = Pick(5);
    if (action == 0) {
        line << ": Insert" << (click(CLyricWnd::kInsert) ? "" : " (disabled)");
    } else if (action == 1) {
        line << ": Delete" << (click(CLyricWnd::kDelete) ? "" : " (disabled)");
    } else if (action == 2) {
        line << ": Apply" << (click(CLyricWnd::kApply) ? "" : " (disabled)");
    } else if (!enabled(CLyricWnd::kName)) {
        line << ": no line to type into";
    } else {
        // Words with hyphens between syllables and underscores for extenders, more than a measure's notes at times.
        static constexpr const char* kWords[] = { "la la la la",
                                                  "Hel-lo world a-gain",
                                                  "one two three four five six seven eight nine ten eleven twelve",
                                                  "a_ b- -c d",
                                                  "",
                                                  "x" };
        const char* words = kWords[Pick(static_cast<int>(std::size(kWords)))];
        lyrics->GetTextField()->SetText(words);
        line << ": typed \"" << words << "\"";
        // Now and then a field typed as well: numbers in and out of their ranges, or a name.
        if (Pick(2) == 0) {
            static constexpr int kFields[] = { CLyricWnd::kTrack, CLyricWnd::kMeasure, CLyricWnd::kVoice,
                                               CLyricWnd::kVerse, CLyricWnd::kName };
            const int field = kFields[Pick(static_cast<int>(std::size(kFields)))];
            const int tracks = m_doc->GetScore()->GetTrackCount();
            const int bars = m_doc->GetScore()->GetBarCount();
            // The draw below runs from 0 to the limit, so numbers on both sides of the valid ones
            // turn up: with 2 tracks the track field gets 0, 1, 2 or 3. The name field passes the
            // limit by and draws its own number.
            const int limit = field == CLyricWnd::kTrack     ? tracks + 1
                              : field == CLyricWnd::kMeasure ? bars + 1
                              : field == CLyricWnd::kVoice   ? 5
                                                             : 9;
            const std::string typed = field == CLyricWnd::kName ? std::string("Verse ") + std::to_string(Pick(9))
                                                                : std::to_string(Pick(limit + 1));
            ::SetDlgItemText(window, field, typed.c_str());
            wintest::PumpPending();
            line << " and \"" << typed << "\" into field " << field;
        }
        if (action == 3) {
            line << ", Apply" << (click(CLyricWnd::kApply) ? "" : " (disabled)");
        } else {
            // Another line's tab picked: the typed line is stored.
            const HWND tabs = ::GetDlgItem(window, CLyricWnd::kTabs);
            const int count = static_cast<int>(::SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0));
            // The max keeps the draw's range from being empty when there are no tabs. The tab
            // picked can also be the one already shown.
            const int tab = Pick(std::max(1, count));
            line << ", tab " << tab << " of " << count;
            ::SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
            // TCM_SETCURSEL changes the tab without telling the parent, so the notification a
            // mouse click would cause is sent by hand; without it the window would not learn of
            // the change.
            NMHDR header {};
            header.hwndFrom = tabs;
            header.idFrom = CLyricWnd::kTabs;
            header.code = TCN_SELCHANGE;
            ::SendMessage(window, WM_NOTIFY, CLyricWnd::kTabs, reinterpret_cast<LPARAM>(&header));
            wintest::PumpPending();
        }
    }
    Log(line.str());
    // Closed again: what is typed there is stored.
    ::SendMessage(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    wintest::PumpPending();
    return lyrics->IsWindowVisible() ? "the Lyrics window stayed open after Close" : "";
}

// Either opens the Options menu, one time in three, or types a single key. JudgeToolWindowEdit
// judges both, so neither may take more than one Undo step. The score is attached anew at each
// call.
std::string RandomEditSequence::StepInputEdit()
{
    // The window as the program makes it, given the active score, and shown as its Window menu command shows it.
    if (m_tools->steps == nullptr) {
        m_tools->steps = std::make_unique<CStepWnd>();
        if (!m_tools->steps->Create(m_tools->main)) {
            return "the Step Input window could not be made";
        }
    }
    CStepWnd* steps = m_tools->steps.get();
    steps->Attach(m_doc);
    steps->ShowStepInput();
    wintest::PumpPending();
    if (!steps->IsWindowVisible()) {
        return "the Step Input window did not come up";
    }
    std::ostringstream line;
    line << Name(ToolWindowEdit::StepInput);
    if (Pick(3) == 0) {
        // The Options button's menu: one of its entries, a greyed one refused as the menu refuses it, or none.
        std::ostringstream chosen;
        // An answer of 0 stands for no command, as with a dismissed menu. A separator has the id 0
        // and so comes to the same. The lambda refers to the local chosen stream, which is why the
        // responder is taken away before this branch ends.
        SetPopupMenuResponder([this, &chosen](HMENU menu, POINT) -> UINT {
            const int count = GetMenuItemCount(menu);
            const int pick = Pick(count + 1) - 1;
            if (pick < 0) {
                chosen << " dismissed";
                return 0;
            }
            const UINT id = GetMenuItemID(menu, pick);
            const bool greyed = (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
            chosen << " " << id << (greyed ? " (greyed)" : "");
            return greyed ? 0 : id;
        });
        const HWND button = ::GetDlgItem(steps->m_hWnd, CStepWnd::kOptionsButton);
        if (button != nullptr && ::IsWindowVisible(button)) {
            ::SendMessage(steps->m_hWnd, WM_COMMAND, static_cast<WPARAM>(CStepWnd::kOptionsButton),
                          reinterpret_cast<LPARAM>(button));
            wintest::PumpPending();
            line << ": Options" << chosen.str();
        } else {
            line << ": no Options button in this mode";
        }
        SetPopupMenuResponder({});
    } else {
        // One key typed in the window, as the keyboard gives it.
        struct Key {
            int vk;
            const char* text;
        };
        static constexpr Key kKeys[] = { { 0, "a" },
                                         { 0, "c" },
                                         { 0, "e" },
                                         { 0, "g" },
                                         { 0, " " },
                                         { 0, "#" },
                                         { 0, "-" },
                                         { 0, "." },
                                         { 0, "4" },
                                         { 0, "8" },
                                         { VK_RETURN, "Enter" },
                                         { VK_BACK, "Backspace" },
                                         { VK_LEFT, "Left" },
                                         { VK_RIGHT, "Right" },
                                         { VK_UP, "Up" } };
        const Key key = kKeys[Pick(static_cast<int>(std::size(kKeys)))];
        line << ": key " << (key.vk == 0 ? "'" + std::string(key.text) + "'" : std::string(key.text));
        // The keys go to the window with the focus, so it is set before they are given.
        steps->SetFocus();
        if (key.vk == 0) {
            ScriptedInput().Type(key.text);
        } else {
            ScriptedInput().Key(key.vk);
        }
        apptest::Pump();
    }
    Log(line.str());
    steps->Hide();
    wintest::PumpPending();
    return "";
}

} // namespace fixture
