// The random sequences' edits in the score's other windows: the piano roll (its note pane and controller lane) and
// the track list, made for the score as the program makes them and worked only by the mouse on their panes and by
// their tool buttons and boxes.
#include "tests/edit/RandomEditSequence.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/CVesWnd.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/dlg/CComboBox.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/LaneEvents.h"
#include "score/ScoreHeader.h"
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

// What the tool-window edits need from one step to the next, freed by ToolWindowsCloser. The piano
// roll's window object is a plain member and goes with the struct, while the track list is a bare
// pointer paired with its window handle, because its lifetime follows the window. The main frame
// is borrowed and not closed here.
struct RandomEditSequence::ToolWindows {
    CGraphicWindow graphic;
    // The track list deletes itself with its window: looked at only while the window lives.
    CTrackWnd* tracks { nullptr };
    // Kept apart from the object so that IsWindow can be asked without touching a track list that
    // may already have deleted itself.
    HWND tracksWindow { nullptr };
    CMDIFrameWnd* main { nullptr };
};

// Closes the windows in a fixed order. The notifier goes first, since it holds a bare pointer to
// this struct and a hint sent during the closing would still use it.
void RandomEditSequence::ToolWindowsCloser::operator()(ToolWindows* windows) const
{
    CVesDoc::SetToolWindowNotifier({});
    windows->graphic.Destroy();
    if (windows->tracksWindow != nullptr && IsWindow(windows->tracksWindow)) {
        windows->tracks->DestroyWindow();
    }
    // Messages the closing left in the queue are handled while the struct still exists, so the
    // delete has to come after this.
    wintest::PumpPending();
    delete windows;
}

namespace {

// Where two files first differ, by byte.
std::string FirstDifference(const Bytes& expected, const Bytes& actual)
{
    // When one file is the beginning of the other, the walk stops at the shorter one's length: 5
    // expected bytes against the same first 3 give "at byte 3 of 5". The total named is that of
    // the expected file.
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    return "at byte " + std::to_string(at) + " of " + std::to_string(expected.size());
}

// One head of a note as the walk over the track met it. The measure's start is kept beside it
// because GetNoteRect asks for it and the walk has moved on by then. The item still belongs to the
// score, so the entry holds until the score is next edited.
struct RollNote {
    CBarItem* item;
    int head;
    int32_t measureStart;
};

} // namespace

// A new kind needs an entry here, a name in Name and a case in RunToolWindowEdit. Without that
// case no gesture is made, and the judge passes the step as one that changed nothing.
const std::vector<RandomEditSequence::ToolWindowEdit>& RandomEditSequence::AllToolWindowEdits()
{
    static const std::vector<ToolWindowEdit> kinds {
        ToolWindowEdit::RollDraw,  ToolWindowEdit::RollMove,   ToolWindowEdit::RollCopy,  ToolWindowEdit::RollResize,
        ToolWindowEdit::RollErase, ToolWindowEdit::LaneStroke, ToolWindowEdit::TrackMove, ToolWindowEdit::TrackSetup,
    };
    return kinds;
}

// The names appear in the log of steps, so they say which gesture was made. The return after the
// switch serves a value without a case.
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
    }
    return "tool-window edit";
}

// Makes both windows, joins them to the document's hints and gives them the document, which must
// exist by then. It throws when a window can't be made; m_tools is set last, so it never holds a
// half-made set.
void RandomEditSequence::OpenToolWindows()
{
    // The closer is in place from the start, so a throw further down also destroys whatever was
    // made up to there.
    std::unique_ptr<ToolWindows, ToolWindowsCloser> windows(new ToolWindows);
    windows->main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (windows->main == nullptr || !windows->graphic.Create(windows->main)) {
        throw std::runtime_error("the piano roll could not be made");
    }
    auto* tracks = new CTrackWnd;
    if (!tracks->CreateTrackList()) {
        // If the window came into being before the failure, destroying it also deletes the object,
        // and a delete here would be a second one. Without a window nothing else would free it.
        if (tracks->m_hWnd != nullptr) {
            tracks->DestroyWindow();
        } else {
            delete tracks;
        }
        throw std::runtime_error("the track list could not be made");
    }
    // Recorded after the list was made, so that after a failure above the closer finds a null
    // handle and leaves the track list alone.
    windows->tracks = tracks;
    windows->tracksWindow = tracks->m_hWnd;
    // The document's hints reach the windows of their kinds, as the program's shell passes them on.
    ToolWindows* shown = windows.get();
    // The notifier captures the struct's address, not the unique_ptr. Moving the pointer into
    // m_tools below leaves the struct where it is, so the address stays good until the closer
    // clears the notifier.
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

// Makes one gesture and has it judged. The file, the content bytes and the history's position are
// taken first, as the judge compares against all three. The result is "" when all held, else what
// went wrong.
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
    }
    // The score window comes to the front again for the page's edits.
    if (m_doc->GetFrame() != nullptr && m_tools->main != nullptr) {
        m_tools->main->MDIActivate(m_doc->GetFrame());
    }
    // Drops whatever is left of the gesture's script, so that the next step doesn't start with it.
    ScriptedInput().Clear();
    wintest::PumpPending();
    // A problem here means the gesture could not be tried at all. An edit that was skipped, for
    // want of a note or a row, answers "" and is still judged: it must have left the file as it
    // was.
    if (!problem.empty()) {
        return problem;
    }
    return JudgeToolWindowEdit(kind, before, contentBefore, steps);
}

// Reads the outcome from the history's position. Starting from 5, a position of 5 demands an
// unchanged file, 6 is one step that is then undone and redone, and 7 is reported as "took 2 Undo
// steps".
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
    // This compares content bytes, not the files, and is passed over when ContentBytes answers
    // false.
    if (std::vector<BYTE> contentAfter; m_doc->ContentBytes(&contentAfter) && contentAfter == contentBefore) {
        return "took an Undo step that changed nothing";
    }
    // Noted before the Undo is tried: the set tells which kinds put a step onto the history, not
    // which of them undid well.
    m_toolStepped.insert(kind);
    m_doc->UndoTask();
    if (const Bytes undone = Unselected(); undone != before) {
        return "Undo did not give back the file from before (" + FirstDifference(before, undone) + ")";
    }
    if (std::string broken = CheckNow(); !broken.empty()) {
        return "after Undo: " + broken;
    }
    // The Redo also leaves the edit in place, so the next step works on the changed score.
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
    // The low byte carries the horizontal scroll code and the high byte the vertical one. 0xFF is
    // none of the SB_ codes, so each call moves along one axis.
    constexpr UINT kTimeLeft = MAKEWORD(SB_LEFT, 0xFF);
    constexpr UINT kTimePage = MAKEWORD(SB_PAGERIGHT, 0xFF);
    constexpr UINT kTimeLine = MAKEWORD(SB_LINERIGHT, 0xFF);
    // The loops below only move to the right, so an origin past the target first goes back to the
    // left end.
    if (notes->GetOrigin() > origin) {
        notes->ScrollStep(kTimeLeft);
    }
    const int32_t page = notes->PixelsToTicks(notes->GetClientArea().Width());
    // Pages are taken while a whole one doesn't overshoot. With pages of 3000 ticks and a target
    // of 7680 the origin goes to 3000 and 6000, and the line steps do the rest. The counts bound
    // the loops should the pane stop moving, and a pane without width takes no page steps.
    for (int i = 0; i < 200 && page > 0 && notes->GetOrigin() + page <= origin; ++i) {
        notes->ScrollStep(kTimePage);
    }
    for (int i = 0; i < 200 && notes->GetOrigin() < origin; ++i) {
        notes->ScrollStep(kTimeLine);
    }
    const int rows = notes->PixelsToRows(notes->GetClientArea().Height());
    // For pitch 60 the rows move up until the top one is at least 63, or 127 at the most.
    for (int i = 0; i < 128 && notes->GetTopPitch() < std::min(127, pitch + 3); ++i) {
        if (!notes->ScrollStep(MAKEWORD(0xFF, SB_LINEUP))) {
            break;
        }
    }
    // With 20 rows and pitch 60 this stops at top pitch 77: the pane then shows 77 down to 58,
    // leaving two rows below the wanted one.
    for (int i = 0; i < 128 && notes->GetTopPitch() - rows + 3 > pitch; ++i) {
        if (!notes->ScrollStep(MAKEWORD(0xFF, SB_LINEDOWN))) {
            break;
        }
    }
    wintest::PumpPending();
}

// Takes a point in the pane's own coordinates and keeps a margin of two pixels: in a pane 100
// wide, x may be 2 to 97.
bool Inside(const CRect& area, POINT at)
{
    return at.x >= 2 && at.y >= 2 && at.x < area.Width() - 2 && at.y < area.Height() - 2;
}

// A drag's end kept on the pane: the pointer stops at its edge.
POINT HeldInside(const CRect& area, POINT at)
{
    // The same range as Inside accepts. In a pane less than 5 pixels wide or high the upper bound
    // would fall below 2, which std::clamp doesn't allow, so it is raised to 2.
    return POINT { std::clamp<LONG>(at.x, 2, std::max<LONG>(2, area.Width() - 3)),
                   std::clamp<LONG>(at.y, 2, std::max<LONG>(2, area.Height() - 3)) };
}

// Shows the Graphic window over the frame's client area, following the score's cursor to its track as the idle
// pass does; answers its frame.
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

// Picks a free spot or an existing head, scrolls it into view and plays the gesture with the
// mouse. It answers "" even when no edit was possible; the log says why, and the judge looks at
// the file.
std::string RandomEditSequence::RollEdit(ToolWindowEdit kind)
{
    CGraphicWindow& graphic = m_tools->graphic;
    CPianoRollViewFrame* frame = ShowGraphicWindow(graphic, *m_tools->main);
    CPianoRollView* notes = frame->GetNoteView();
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
        // A score of 7680 ticks gives 72 places, 0 to 8520, so the last ones lie past its end. An
        // empty score still has eight.
        const int32_t time = Pick(std::max<int32_t>(1, length / 120 + 8)) * 120;
        const int pitch = 48 + Pick(36);
        // The origin is rounded down to a quarter: time 2040 gives 960, which leaves some room to
        // the left of the note.
        ScrollRollTo(notes, std::max<int32_t>(0, time - 960) / 480 * 480, pitch);
        // Worked out from the origin and top pitch the pane really has after scrolling, as the
        // steps may not land exactly on those asked for. The press falls two pixels into the time
        // step and in the middle of the row.
        from = POINT { notes->TicksToPixels(time - notes->GetOrigin()) + 2,
                       notes->RowsToPixels(notes->GetTopPitch() - pitch) + notes->RowsToPixels(1) / 2 };
        to = from;
        line << " at " << time << " pitch " << pitch;
    } else {
        std::vector<RollNote> heads;
        CEventIterator walk;
        walk.Begin(m_doc->GetScore(), notes->GetTrack(), 0);
        while (CBarItem* item = walk.Next()) {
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
        notes->GetNoteRect(chosen.item, chosen.head, chosen.measureStart, &r);
        // Time and pitch are read back from the rectangle, which is in pane pixels, so this must
        // happen before the scroll changes the origin and the top row.
        const int32_t start = notes->PixelsToTicks(r.left) + notes->GetOrigin();
        const int pitch = notes->GetTopPitch() - notes->PixelsToRows(r.top);
        ScrollRollTo(notes, std::max<int32_t>(0, start - 480) / 480 * 480, pitch);
        // Scrolling moved nothing of the score: the head is where it was.
        notes->GetNoteRect(chosen.item, chosen.head, chosen.measureStart, &r);
        line << " head " << pick << " of " << heads.size() << " at " << start << " pitch " << pitch;
        const int middleY = (r.top + r.bottom) / 2;
        if (kind == ToolWindowEdit::RollResize) {
            // A RECT's right edge lies just outside it, so the last pixel is one to the left; a
            // very narrow note is pressed at its left edge.
            from = POINT { std::max<LONG>(r.left, r.right - 1), middleY };
        } else {
            from = POINT { (r.left + r.right) / 2, middleY };
        }
        // What the press meets decides the gesture: a move needs the middle, a length the end.
        const PianoRollHit hit = notes->HitTestNote(from);
        // Zone 3 is needed to change a length and 2 to move or copy; 0 stands for an eraser click,
        // which takes whichever zone it meets.
        const int wanted = kind == ToolWindowEdit::RollResize ? 3 : kind == ToolWindowEdit::RollErase ? 0 : 2;
        if (hit.item == nullptr || (wanted != 0 && hit.zone != wanted)) {
            Log(line.str() + ": the press would meet another part or note, no edit");
            graphic.Hide();
            return "";
        }
        ctrl = kind == ToolWindowEdit::RollCopy;
        const int sign = Pick(2) == 0 ? -1 : 1;
        if (kind == ToolWindowEdit::RollErase) {
            to = from;
        } else if (kind == ToolWindowEdit::RollResize || Pick(2) == 0) {
            const int distance = sign * (6 + Pick(80));
            to = POINT { from.x + distance, from.y };
            line << " sideways " << distance;
        } else {
            // A positive count raises the pitch. Higher pitches lie further up, so it is taken off
            // y.
            const int rows = sign * (1 + Pick(5));
            to = POINT { from.x, from.y - notes->RowsToPixels(rows) };
            line << " pitch " << rows;
        }
    }
    to = HeldInside(client, to);
    Log(line.str());
    // Only the press is tested. An end outside the pane was pulled back to its edge above, so the
    // drag made can be shorter than the one logged.
    if (!Inside(client, from)) {
        Log("  not shown: no edit");
        graphic.Hide();
        return "";
    }
    if (ctrl) {
        ScriptedInput().KeyDown(VK_CONTROL);
    }
    // Drawing and erasing are clicks, and so is a drag whose end was held back onto its own start.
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

// Picks what the lane shows, a tool and a start time, then drags across the lane. As in RollEdit,
// "" also stands for a stroke that wasn't made.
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
    if (eventKind == LaneEvents::kControl) {
        CComboBox& box = frame->GetCombo(CPianoRollViewFrame::kControllerCombo);
        // One of the first twelve entries at most is chosen. The log shows -1 when the kind has no
        // controller or the box is empty.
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
    // The lane has no scrolling of its own here: the note pane is scrolled, and TimeToX is asked
    // afterwards. Passing the pane's own top pitch moves the rows by little.
    ScrollRollTo(notes, std::max<int32_t>(0, time - 480) / 480 * 480, notes->GetTopPitch());
    wintest::PumpPending();
    CRect client;
    lane->GetClientRect(&client);
    // In a lane 60 pixels high y runs from 2 to 57, which Inside accepts, so it is the time that
    // can put the press out of view.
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

// Drags a row's number cell to another place or double-clicks it. A list whose window is gone is a
// real failure, unlike a list without rows.
std::string RandomEditSequence::TrackListEdit(ToolWindowEdit kind)
{
    if (!IsWindow(m_tools->tracksWindow)) {
        return "the track list's window is gone";
    }
    CTrackWnd* wnd = m_tools->tracks;
    wnd->ShowWnd();
    wnd->MoveWindow(0, 0, 900, 400);
    CTrackView* view = wnd->GetView();
    // Earlier steps may have changed the tracks, so the rows are made anew before they are counted
    // and their cells measured.
    view->RebuildRows();
    wintest::PumpPending();
    auto cell = [&](int row) {
        const RECT r = view->GetCellRect(row, CTrackView::FindColumn(CTrackView::kNumber));
        // Cell rectangles count from the top of the whole list, mouse points from the visible
        // part, so the scroll position is taken off.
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
        // With three rows the target runs from -1 to 2. For -1 the drag ends 20 pixels above the
        // pane. The target can also be the row itself, a drag that goes nowhere.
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

} // namespace fixture
