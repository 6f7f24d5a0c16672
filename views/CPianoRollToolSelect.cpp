/*
 * Runs the mouse gesture that picks, toggles and drags notes, as a small state machine. A press
 * hit-tests the view and enters kBand on empty space or kPressed on a note; the hold timer or
 * enough travel turns kPressed into kDragging; the release applies the band or the move and goes
 * back to kIdle. m_rc carries the gesture's rectangle in client pixels through these steps, either
 * the band's corners or the outline around the selected notes. The feedback is inverted on the
 * screen, so it has to be drawn a second time from the same m_rc before that rectangle changes or
 * the pane scrolls.
 */
#include "views/CPianoRollToolSelect.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/AppCursor.h"
#include "foundation/AutoScroll.h"
#include "foundation/InputState.h"
#include "foundation/ModifierKeys.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CScoreTask.h"
#include "score/CUndoTaskScope.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "views/CEventIterator.h"
#include "views/CPianoRollLabelView.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"

namespace {

// Passed to PostAutoScrollMove after a move that scrolled, so it sets the pace of scrolling while
// the pointer stays beyond an edge.
constexpr DWORD kPianoRollToolSelectAutoScrollDelay = 100;

// A head counts as selected when the item's flag and the head's own mark are both set; a mark left
// on an unselected item means nothing. The item must be a note or raw note, because the cast is
// not checked.
bool IsShownSelected(CBarItem* item, int head)
{
    return (item->GetFlags() & BarItemRecord::kSelected) != 0 && static_cast<CRawNote*>(item)->IsHeadSelected(head);
}

// The offset is a signed 16-bit value added to the item's time, so a head can sound before its
// item: in a measure starting at 1920, an item at 480 with offset -20 starts at 2380.
int32_t PianoRollToolSelectHeadOffset(CBarItem* item, int head)
{
    return LoadI16(static_cast<CRawNote*>(item)->GetHead(head) + HeadRecord::kStartOffset);
}

// An inverted rectangle outline (drawn twice it is gone).
void PianoRollToolSelectInvertFrame(CPianoRollView* view, const CRect& rect, int style, int width)
{
    CTool::InvertOutline(view, rect, style, width);
}

// Every live note or raw note of the track with its item selected, in stored order; the context comes back after.
template <typename Visit>
void ForEachSelectedNote(CScore* score, int track, Visit visit)
{
    CContextScope context;
    CEventIterator walk;
    walk.Begin(score, track, 0);
    while (CBarItem* item = walk.Next()) {
        // This tests the item's flag only. A chord may have just some of its heads marked, so the
        // visitor has to ask IsHeadSelected for each head.
        if (item->IsNoteOrRaw() && (item->GetFlags() & BarItemRecord::kSelected) != 0) {
            visit(static_cast<CRawNote*>(item), walk);
        }
    }
}

// The keyboard pane is reached through the frame; without a frame, a label view or its window
// there is nothing to repaint.
void RepaintKeyboard(CPianoRollView* view)
{
    CPianoRollViewFrame* frame = view->GetFrame();
    CWnd* keys = frame != nullptr ? reinterpret_cast<CWnd*>(frame->GetLabelView()) : nullptr;
    if (keys != nullptr && keys->m_hWnd != nullptr) {
        keys->Invalidate();
    }
}

} // namespace

CPianoRollToolSelect::CPianoRollToolSelect()
    : CPianoRollTool(LoadCursor(nullptr, IDC_ARROW)), m_hMoveCursor(LoadAppCursor(kMoveCursor)),
      m_hCopyCursor(LoadAppCursor(kCopyCursor))
{
}

/// Feedback

void CPianoRollToolSelect::DrawRubberBand(CPianoRollView* view)
{
    // The band may be inside out, with right less than left, when the pointer goes left or up of
    // the press. A second call with m_rc unchanged takes the band off the screen.
    PianoRollToolSelectInvertFrame(view, m_rc, PS_DOT, 1);
}

void CPianoRollToolSelect::DrawDragOutline(CPianoRollView* view)
{
    // The outline's left stands on the grid, as far from it as the notes' left edge was at the press.
    CRect outline(m_rc);
    // With a grid line at pixel 100 and m_nSnapOffset 3, the outline is drawn at 103 even if
    // m_rc.left is 108. m_rc itself keeps the unsnapped place, so the outline jumps from grid line
    // to grid line while the rectangle follows the pointer.
    const int left = view->TicksToPixels(view->SnapXToTime(m_rc.left) - view->GetOrigin()) + m_nSnapOffset;
    outline.OffsetRect(left - m_rc.left, 0);
    PianoRollToolSelectInvertFrame(view, outline, PS_SOLID, 2);
}

// The way into a drag when the hold timer fires. It draws the first outline, because the next
// OnMouseMove in kDragging begins by erasing one.
void CPianoRollToolSelect::StartDrag(CPianoRollView* view, bool copy)
{
    m_nState = kDragging;
    SetCursor(copy ? m_hCopyCursor : m_hMoveCursor);
    DrawDragOutline(view);
}

/// Press

void CPianoRollToolSelect::OnLButtonDown(CWnd* wnd, UINT flags, CPoint point)
{
    CPianoRollView* view = NoteView(wnd);
    // A capture already held by this pane means a gesture is running; a second press must not
    // overwrite its state and rectangle.
    if (view == nullptr || CWnd::GetCapture() == wnd) {
        return;
    }
    ReadModifierKeys(flags);
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    // The score and track have to follow the document's cursor before they are read below.
    view->RefreshTrackContext();
    CVesDoc* doc = view->GetOwnerDoc();
    CScore* score = view->GetScore();
    CSelect* selection = doc != nullptr ? doc->GetSelection() : nullptr;
    if (selection == nullptr || score == nullptr || view->GetTrack() < 0) {
        return;
    }
    // The time span for the outline: a head has to lie wholly between these two to count. The left
    // end reaches back by the look-back, but not before the score's start.
    const int32_t first = std::max<int32_t>(0, view->GetOrigin() - view->GetLookBackTicks());
    const int32_t last = view->GetOrigin() + view->PixelsToTicks(view->GetClientArea().Width());
    const PianoRollHit hit = view->HitTestNote(point);
    bool changed = false;
    if (hit.item == nullptr) {
        m_nState = kBand;
        wnd->SetCapture();
        // Ctrl alone keeps the old selection, so that the band can turn heads over at the release.
        // Without Ctrl, or with Shift held as well, the band starts from an empty selection.
        if (!(ctrl && !shift)) {
            // The repaint is asked for before Clear, since the notes to repaint are found by their
            // selection marks.
            view->InvalidateSelectedNotes();
            changed = !selection->IsEmpty();
            selection->Clear();
        }
        m_rc = CRect(point, point);
        // Pending repaints are carried out now. One arriving between the two drawings of an
        // inverted outline would wipe the first, and the second would then leave a stray frame.
        view->UpdateWindow();
    } else {
        // Kept for the release: Ctrl takes out a note that was selected before the press, but not
        // one this same press has just added.
        m_bWasSelected = IsShownSelected(hit.item, hit.head);
        // A press on a note that is already selected leaves the selection whole, so that all of it
        // can be dragged.
        if (!m_bWasSelected && !ctrl && !shift) {
            view->InvalidateSelectedNotes();
            selection->Clear();
        }
        if (!m_bWasSelected) {
            selection->SelectItem(hit.item, static_cast<int16_t>(hit.head), hit.trkBar);
            view->InvalidateNote(hit.item, hit.head, hit.trkBar->GetStartTime());
            changed = true;
        }
        m_nState = kPressed;
        wnd->SetTimer(kHoldTimer, kHoldTime);
        wnd->SetCapture();
        // The outline: every selected head in the pane.
        m_rc.SetRectEmpty();
        bool any = false;
        CContextScope context;
        CEventIterator walk;
        walk.Begin(score, view->GetTrack(), 0);
        while (CBarItem* item = walk.Next()) {
            if (walk.GetMeasureStart() > last) {
                break;
            }
            if (!item->IsNoteOrRaw() || walk.GetMeasureStart() + walk.GetBar()->GetPlayLength() < first) {
                continue;
            }
            for (int h = 0; h < item->GetPartCount(); ++h) {
                const int32_t start =
                    walk.GetMeasureStart() + item->GetSignedTime() + PianoRollToolSelectHeadOffset(item, h);
                const int32_t end =
                    start + view->GetDisplayLength(static_cast<CRawNote*>(item)->GetHeadDuration(static_cast<int16_t>(h)));
                // Heads that stick out of the span are left out of the outline only. MoveSelection
                // walks the whole track and moves them with the rest.
                if (!IsShownSelected(item, h) || start < first || end > last) {
                    continue;
                }
                RECT bar;
                view->GetNoteRect(item, h, walk.GetMeasureStart(), &bar);
                if (!any) {
                    m_rc = bar;
                    any = true;
                } else {
                    m_rc.UnionRect(&m_rc, &bar);
                }
            }
        }
        // No selected head lies wholly in the span, for instance when the pressed note runs past
        // the right edge: the pressed head alone gives the outline.
        if (!any) {
            view->GetNoteRect(hit.item, hit.head, hit.trkBar->GetStartTime(), &m_rc);
        }
        m_nStartLeft = m_rc.left;
        m_nStartTop = m_rc.top;
        // The distance in pixels from the grid line the left edge snaps to: an edge at 103 with
        // its line at 100 gives 3. Adding it back while dragging keeps notes that were off the
        // grid equally far off it.
        m_nSnapOffset = m_rc.left - view->TicksToPixels(view->SnapXToTime(m_rc.left) - view->GetOrigin());
        // Where in the rectangle the pointer took hold. Pointer minus grab gives the rectangle's
        // new corner on every later move.
        m_nGrabX = point.x - m_rc.left;
        m_nGrabY = point.y - m_rc.top;
        view->UpdateWindow();
        view->ShowPosition(view->SnapXToTime(point.x) + view->PixelsToTicks(m_nSnapOffset), view->PitchFromY(point.y));
    }
    if (changed) {
        doc->SelectInView(view);
    }
}

/// Moves

BOOL CPianoRollToolSelect::AutoScroll(CPianoRollView* view, CPoint& point)
{
    const CRect client = view->GetClientArea();
    BOOL scrolled = FALSE;
    if (point.x < 0 || point.x > client.right) {
        const bool left = point.x < 0;
        point.x = left ? 0 : client.right - 1;
        // The 0xFF half of the code matches no scroll command, so the other axis stays put. At the
        // end of the range ScrollStep reports FALSE and nothing is shifted.
        if (view->ScrollStep(MAKEWORD(left ? SB_LINELEFT : SB_LINERIGHT, 0xFF))) {
            // Scrolling left by a quarter moves the notes right by a quarter's width, so the shift
            // is positive there and negative for a scroll right.
            const int shift = view->TicksToPixels(CPianoRollView::kTicksPerQuarter) * (left ? 1 : -1);
            m_rc.OffsetRect(shift, 0);
            // The start moves along with the notes. MoveSelection measures from it, so the
            // scrolled distance counts as part of the drag.
            m_nStartLeft += shift;
            scrolled = TRUE;
        }
    }
    if (point.y < 0 || point.y > client.bottom) {
        const bool up = point.y < 0;
        point.y = up ? 0 : client.bottom - 1;
        if (view->ScrollStep(MAKEWORD(0xFF, up ? SB_LINEUP : SB_LINEDOWN))) {
            const int shift = view->RowsToPixels(1) * (up ? 1 : -1);
            m_rc.OffsetRect(0, shift);
            m_nStartTop += shift;
            scrolled = TRUE;
        }
    }
    return scrolled;
}

void CPianoRollToolSelect::OnMouseMove(CWnd* wnd, UINT flags, CPoint point)
{
    CPianoRollView* view = NoteView(wnd);
    if (view == nullptr) {
        return;
    }
    // No gesture is running: the move just sets the tool's cursor and shows the place under the
    // pointer.
    if (CWnd::GetCapture() != wnd || m_nState == kIdle) {
        SetToolCursor();
        view->ShowPosition(view->SnapXToTime(point.x), view->PitchFromY(point.y));
        return;
    }
    if (m_nState == kPressed) {
        // m_rc does not move while kPressed lasts, so this is the travel since the press. With
        // left 100 and grab 5, a pointer at 134 gives 29 and waits, and one at 135 gives 30 and
        // starts the drag.
        if (std::abs(point.x - m_nGrabX - m_rc.left) < kDragDistance &&
            std::abs(point.y - m_nGrabY - m_rc.top) < kDragDistance) {
            return;
        }
        wnd->KillTimer(kHoldTimer);
        m_nState = kDragging;
        // No outline is on the screen yet, so this branch erases nothing, unlike the two below,
        // which must erase before AutoScroll shifts m_rc.
        SetCursor((flags & MK_CONTROL) != 0 ? m_hCopyCursor : m_hMoveCursor);
    } else if (m_nState == kBand) {
        DrawRubberBand(view);
    } else {
        DrawDragOutline(view);
    }
    const BOOL scrolled = AutoScroll(view, point);
    if (m_nState == kBand) {
        // The left and top stay at the press, moved only by scrolling; the right and bottom follow
        // the pointer.
        m_rc.right = point.x;
        m_rc.bottom = point.y;
        DrawRubberBand(view);
    } else {
        // The rectangle is placed from the raw pointer each time, not from the snapped outline, so
        // rounding does not add up over many moves.
        m_rc.OffsetRect(point.x - m_nGrabX - m_rc.left, point.y - m_nGrabY - m_rc.top);
        DrawDragOutline(view);
        view->ShowPosition(view->SnapXToTime(m_rc.left) + view->PixelsToTicks(m_nSnapOffset),
                           view->PitchFromY(point.y));
    }
    if (scrolled) {
        PostAutoScrollMove(view->m_hWnd, nullptr, kPianoRollToolSelectAutoScrollDelay);
    }
}

void CPianoRollToolSelect::OnCtrlKey(CWnd*, BOOL down)
{
    if (m_nState != kDragging) {
        return;
    }
    HCURSOR cursor = down ? m_hCopyCursor : m_hMoveCursor;
    // A held key repeats its key-down message; once the right cursor shows, the repeats do
    // nothing.
    if (GetCursor() != cursor) {
        SetCursor(cursor);
        // Setting the pointer where it is makes the window system show the new cursor at once.
        POINT at {};
        GetCursorPos(&at);
        SetCursorPos(at.x, at.y);
    }
}

void CPianoRollToolSelect::OnTimer(CWnd* wnd, UINT_PTR id)
{
    if (id != kHoldTimer) {
        return;
    }
    // A window timer fires again and again until it is killed, and one start is enough.
    wnd->KillTimer(kHoldTimer);
    CPianoRollView* view = NoteView(wnd);
    if (view != nullptr && m_nState == kPressed && CWnd::GetCapture() == wnd) {
        // A timer message carries no key flags, so Ctrl is asked for directly.
        StartDrag(view, IsCtrlDown() != FALSE);
    }
}

/// Release

bool CPianoRollToolSelect::SelectInBand(CPianoRollView* view, bool toggle)
{
    CVesDoc* doc = view->GetOwnerDoc();
    CScore* score = view->GetScore();
    CRect band(m_rc);
    band.NormalizeRect();
    // The band's edges become absolute times. A head must start at or after t1 and end at or
    // before t2, so touching the band is not enough.
    const int32_t t1 = view->GetOrigin() + view->PixelsToTicks(band.left);
    const int32_t t2 = view->GetOrigin() + view->PixelsToTicks(band.right);
    // Rows the band's edges cut through do not count.
    const int low = view->GetTopPitch() - view->PixelsToRows(band.bottom) + 1;
    // With rows 10 pixels high, top pitch 80 and a band from y 15 to 47, the edges cut rows 1 and
    // 4 (pitches 79 and 76), which leaves low 77 and high 78. A band that starts at the pane's top
    // edge keeps the first row.
    const int high = band.top < 1 ? view->GetTopPitch() : view->GetTopPitch() - view->PixelsToRows(band.top) - 1;
    bool changed = false;
    {
        CContextScope context;
        CEventIterator walk;
        walk.Begin(score, view->GetTrack(), 0);
        while (CBarItem* item = walk.Next()) {
            if (!item->IsNoteOrRaw()) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            for (int16_t h = 0; h < note->GetPartCount(); ++h) {
                const int32_t start =
                    walk.GetMeasureStart() + item->GetSignedTime() + PianoRollToolSelectHeadOffset(item, h);
                if (start > t2) {
                    break;
                }
                const int pitch = note->GetHeadKey(h);
                // The real duration counts here, not the widened one used for drawing, so a very
                // short note needs only its true end inside the band.
                const int32_t end = start + note->GetHeadDuration(h);
                if (pitch < low || pitch > high || start < t1 || end > t2) {
                    continue;
                }
                if (!IsShownSelected(item, h)) {
                    doc->GetSelection()->SelectItem(item, h, walk.GetTrackBar());
                } else if (toggle) {
                    doc->GetSelection()->DeselectItem(item, h, walk.GetTrackBar());
                } else {
                    continue;
                }
                changed = true;
                view->InvalidateNote(item, h, walk.GetMeasureStart());
            }
        }
    }
    // The document's cursor goes to the band's left edge even when no head was caught.
    doc->SetCursorTime(t1);
    return changed;
}

bool CPianoRollToolSelect::MoveSelection(CPianoRollView* view)
{
    CVesDoc* doc = view->GetOwnerDoc();
    CScore* score = view->GetScore();
    const int track = view->GetTrack();
    // The difference of two snapped times is a distance between grid lines. From 480 to 720 gives
    // 240, and a note at 500 goes to 740, still 20 past its line.
    int32_t dt = view->SnapXToTime(m_rc.left) - view->SnapXToTime(m_nStartLeft);
    // Grab plus top is the pointer's y, so the step counts rows between press and drop; pitch 60
    // to 63 gives 3.
    const int dp = view->PitchFromY(m_nGrabY + m_rc.top) - view->PitchFromY(m_nGrabY + m_nStartTop);
    if ((dt == 0 && dp == 0) || score == nullptr || track < 0 || score->GetBarCount() <= 0) {
        return false;
    }
    // The selected heads: the measures they lie in, and how far they may go. A head's start offset is 16 bits and
    // a head never goes before the score's start, so the step is held where the farthest head stops.
    int firstBar = INT32_MAX, lastBar = -1;
    int32_t earliest = INT32_MAX, latest = INT32_MIN;
    int32_t lowOffset = INT32_MAX, highOffset = INT32_MIN;
    ForEachSelectedNote(score, track, [&](CRawNote* note, const CEventIterator& walk) {
        for (int h = 0; h < note->GetPartCount(); ++h) {
            if (!note->IsHeadSelected(h)) {
                continue;
            }
            const int bar = walk.GetTrackBar()->GetMeasure();
            firstBar = std::min(firstBar, bar);
            lastBar = std::max(lastBar, bar);
            const int32_t start =
                walk.GetMeasureStart() + note->GetSignedTime() + PianoRollToolSelectHeadOffset(note, h);
            earliest = std::min(earliest, start);
            latest = std::max(latest, start);
            lowOffset = std::min(lowOffset, PianoRollToolSelectHeadOffset(note, h));
            highOffset = std::max(highOffset, PianoRollToolSelectHeadOffset(note, h));
        }
    });
    if (lastBar < 0) {
        return false;
    }
    // With the earliest head at 100, a step of -480 is held to -100. All heads share the one step,
    // so the distances between them stay, though the held step may no longer be a whole grid step.
    dt = std::clamp<int32_t>(dt, std::max<int32_t>(-earliest, -32768 - lowOffset), 32767 - highOffset);
    if (dt == 0 && dp == 0) {
        return false;
    }
    const int count = score->GetBarCount();
    // The heads stay in the measures that hold them and only their offsets change, but they may
    // now sound in others. The undo step spans both the old and the new measures.
    const int newFirst = std::clamp<int32_t>(score->TimeToBar(std::max<int32_t>(0, earliest + dt)), 0, count - 1);
    const int newLast = std::clamp<int32_t>(score->TimeToBar(std::max<int32_t>(0, latest + dt)), 0, count - 1);
    view->InvalidateSelectedNotes();
    CUndoTaskScope current(doc);
    // The undo step is taken before the first write; without one the score stays untouched.
    CScoreTask* task = current.Take(CreateUndoTask(doc, CPianoRollView::kModifyNotesUndo, track,
                                                   std::min(firstBar, newFirst), std::max(lastBar, newLast)));
    if (task == nullptr) {
        return false;
    }
    ForEachSelectedNote(score, track, [&](CRawNote* note, const CEventIterator& walk) {
        bool any = false;
        for (int h = 0; h < note->GetPartCount(); ++h) {
            if (note->IsHeadSelected(h)) {
                any = true;
                if (dt != 0) {
                    // The sum fits in 16 bits because dt was held between the lowest and the
                    // highest offset above.
                    StoreI16(note->GetHead(h) + HeadRecord::kStartOffset,
                             static_cast<int16_t>(PianoRollToolSelectHeadOffset(note, h) + dt));
                }
            }
        }
        if (any && dp != 0) {
            walk.GetTrackBar()->SetContext();
            // One semitone a call, in the direction of the drag.
            for (int k = 0; k < std::abs(dp); ++k) {
                note->Transpose(static_cast<int16_t>(dp > 0 ? 1 : -1), 2);
            }
        }
    });
    // The marks are still set but the places are new: the call before the edit covered the old
    // places, this one covers the new.
    view->InvalidateSelectedNotes();
    task->UpdateViews();
    return true;
}

void CPianoRollToolSelect::OnLButtonUp(CWnd* wnd, UINT flags, CPoint point)
{
    CPianoRollView* view = NoteView(wnd);
    if (view == nullptr || CWnd::GetCapture() != wnd) {
        return;
    }
    // A cancelled gesture still goes through here, to take its outline away and reset the state,
    // but it selects and moves nothing.
    const bool cancelled = IsCancel(flags);
    if (!cancelled) {
        ReadModifierKeys(flags);
    }
    const bool ctrl = !cancelled && (flags & MK_CONTROL) != 0;
    // With the mouse captured, the pointer can be left of or above the pane, where its coordinates
    // are negative.
    point.x = std::max<LONG>(0, point.x);
    point.y = std::max<LONG>(0, point.y);
    CVesDoc* doc = view->GetOwnerDoc();
    CScore* score = view->GetScore();
    bool changed = false;
    if (m_nState == kBand) {
        DrawRubberBand(view);
        if (!cancelled && doc != nullptr && score != nullptr && view->GetTrack() >= 0) {
            m_rc.right = point.x;
            m_rc.bottom = point.y;
            changed = SelectInBand(view, ctrl);
        }
    } else if (m_nState == kPressed) {
        const PianoRollHit hit = cancelled ? PianoRollHit {} : view->HitTestNote(point);
        // A Ctrl click takes the head out only if it was selected before the press and the pointer
        // is still on a selected head.
        if (ctrl && m_bWasSelected && hit.item != nullptr && IsShownSelected(hit.item, hit.head)) {
            doc->GetSelection()->DeselectItem(hit.item, static_cast<int16_t>(hit.head), hit.trkBar);
            view->InvalidateNote(hit.item, hit.head, hit.trkBar->GetStartTime());
            changed = true;
        }
    } else if (m_nState == kDragging) {
        // The outline is erased while m_rc still holds the place it was drawn at; only then does
        // the rectangle take the final pointer position.
        DrawDragOutline(view);
        if (!cancelled) {
            m_rc.OffsetRect(point.x - m_nGrabX - m_rc.left, point.y - m_nGrabY - m_rc.top);
            changed = MoveSelection(view);
        }
    }
    if (changed) {
        view->Invalidate();
        RepaintKeyboard(view);
        doc->SelectInView(view);
    }
    CTool::OnLButtonUp(wnd, flags, point);
    SetToolCursor();
    if (m_nState == kPressed) {
        wnd->KillTimer(kHoldTimer);
    }
    // The state is reset last, because the test for a waiting hold timer just above still reads
    // it.
    m_nState = kIdle;
}
