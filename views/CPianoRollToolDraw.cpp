/*
 * Runs the draw tool's gestures from press to release. The press hit-tests the pane, fills m_note
 * and m_noteStart, sets the drag flags and takes the capture; captured moves then go through
 * AutoScroll to DragLength or DragNote, and other moves go to Hover. A length drag writes straight
 * into the score record and lets the pane repaint, while a move leaves the score alone and carries
 * a bitmap until ReleaseMove makes the edit. m_bar, m_offset and the bitmaps have to stay in step,
 * because the screen is restored at the place m_bar last had.
 */
#include "views/CPianoRollToolDraw.h"

#include <algorithm>

#include "foundation/AppCursor.h"
#include "foundation/AutoScroll.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "views/CTimeRulerView.h"

namespace {

constexpr DWORD kAutoScrollDelay = 100;

// ReleaseMove compares the dropped note with the one picked up; when start, length, pitch,
// velocity and voice all agree, it makes no edit.
bool SameNote(const PianoRollNote& a, const PianoRollNote& b)
{
    return a.start == b.start && a.length == b.length && a.pitch == b.pitch && a.velocity == b.velocity &&
           a.voice == b.voice;
}

// Cursors loaded with a null instance are shared by the system, so they are not destroyed here.
void ShowStandardCursor(LPCSTR shape)
{
    SetCursor(LoadCursor(nullptr, shape));
}

} // namespace

CPianoRollToolDraw::CPianoRollToolDraw() : CPianoRollTool(LoadAppCursor(kCursor)) {}

CPianoRollToolDraw::~CPianoRollToolDraw()
{
    DeleteImages();
}

/// The picked head in the score

int32_t CPianoRollToolDraw::HeadLength() const
{
    auto* note = static_cast<CRawNote*>(m_pItem);
    return note != nullptr ? note->GetHeadDuration(static_cast<int16_t>(m_nHead)) : 0;
}

// Writes into the record directly, without going through the view's ModifyNote. ReleaseLength
// therefore has to put the old length back before the real edit is made.
void CPianoRollToolDraw::SetHeadLength(int32_t length)
{
    if (auto* note = static_cast<CRawNote*>(m_pItem)) {
        StoreI32(note->GetHead(m_nHead) + HeadRecord::kPlayLength, length);
    }
}

// Velocity 0 stops the note, so the stop must carry the same pitch and voice as the start; callers
// keep those in m_noteSounding.
void CPianoRollToolDraw::Sound(CPianoRollView* view, const PianoRollNote& note, bool on)
{
    if (CTrack* track = view->GetTrackRecord()) {
        track->PlayNote(note.pitch, on ? note.velocity : 0, note.voice, false);
    }
}

/// The drag image

bool CPianoRollToolDraw::MakeImages(CPianoRollView* view, bool selected)
{
    DeleteImages();
    if (view->m_hWnd == nullptr) {
        return false;
    }
    CClientDC screen(view);
    // m_bar is one pixel short of the area it stands for: with rows 10 pixels high it is 9 high,
    // and the bitmaps are 10.
    const int w = m_bar.Width() + 1, h = m_bar.Height() + 1;
    // Two bars of the same size that overlap span less than twice the width and height, so the
    // work bitmap can hold both.
    if (!m_saveUnder.CreateCompatibleBitmap(&screen, w, h) || !m_image.CreateCompatibleBitmap(&screen, w, h) ||
        !m_work.CreateCompatibleBitmap(&screen, 2 * w, 2 * h)) {
        DeleteImages();
        return false;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(&screen)) {
        DeleteImages();
        return false;
    }
    HGDIOBJ old = memory.SelectObject(m_saveUnder);
    // The screen is saved before the bar is drawn on it; the other way round the bar would be
    // restored along with it.
    memory.BitBlt(0, 0, w, h, &screen, m_bar.left, m_bar.top, SRCCOPY);
    memory.SelectObject(m_image);
    // A new bitmap's contents are undefined, so pixels that PaintNote leaves alone need a colour
    // first.
    memory.PatBlt(0, 0, w, h, WHITENESS);
    view->PaintNote(&memory, RECT { 0, 0, m_bar.Width(), m_bar.Height() }, selected);
    // A bitmap can be selected into only one memory context at a time and cannot be deleted while
    // selected, so it is let go here.
    memory.SelectObject(old);
    DrawImage(&screen);
    return true;
}

void CPianoRollToolDraw::DeleteImages()
{
    m_saveUnder.DeleteObject();
    m_image.DeleteObject();
    m_work.DeleteObject();
    m_bImageShown = false;
}

void CPianoRollToolDraw::CopyToBar(CDC* screen, CBitmap& bitmap)
{
    CDC memory;
    memory.CreateCompatibleDC(screen);
    HGDIOBJ old = memory.SelectObject(bitmap);
    screen->BitBlt(m_bar.left, m_bar.top, m_bar.Width() + 1, m_bar.Height() + 1, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void CPianoRollToolDraw::DrawImage(CDC* screen)
{
    if (m_image.GetSafeHandle() != nullptr) {
        CopyToBar(screen, m_image);
        m_bImageShown = true;
    }
}

// Does nothing unless the bar is on the screen, so a repeated call cannot paste old pixels over
// newer ones.
void CPianoRollToolDraw::RestoreUnder(CDC* screen)
{
    if (m_saveUnder.GetSafeHandle() != nullptr && m_bImageShown) {
        CopyToBar(screen, m_saveUnder);
        m_bImageShown = false;
    }
}

void CPianoRollToolDraw::MoveImage(CPianoRollView* view, int left, int top)
{
    // When the bitmaps could not be made the gesture goes on without a picture. m_bar still has to
    // move, since HoldPoint reads it.
    if (m_image.GetSafeHandle() == nullptr || view->m_hWnd == nullptr) {
        m_bar.OffsetRect(left - m_bar.left, top - m_bar.top);
        return;
    }
    const int w = m_bar.Width() + 1, h = m_bar.Height() + 1;
    const CRect from(m_bar.left, m_bar.top, m_bar.left + w, m_bar.top + h);
    const CRect to(left, top, left + w, top + h);
    CClientDC screen(view);
    CRect common;
    // With no overlap the steps can run on the screen itself: restore the old place, shift m_bar,
    // save the new place, draw.
    if (!common.IntersectRect(&from, &to) || !m_bImageShown) {
        RestoreUnder(&screen);
        m_bar.OffsetRect(left - m_bar.left, top - m_bar.top);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        HGDIOBJ old = memory.SelectObject(m_saveUnder);
        memory.BitBlt(0, 0, w, h, &screen, m_bar.left, m_bar.top, SRCCOPY);
        memory.SelectObject(old);
        DrawImage(&screen);
        return;
    }
    // Old and new places meet: both are put together off the screen and copied back in one piece.
    const CPoint corner(std::min(from.left, to.left), std::min(from.top, to.top));
    CDC work, memory;
    work.CreateCompatibleDC(&screen);
    memory.CreateCompatibleDC(&screen);
    HGDIOBJ oldWork = work.SelectObject(m_work);
    work.BitBlt(0, 0, 2 * w, 2 * h, &screen, corner.x, corner.y, SRCCOPY);
    HGDIOBJ oldMemory = memory.SelectObject(m_saveUnder);
    // The old place is cleaned first, so that the pixels saved next from the new place hold no
    // part of the old bar; the picture goes on last. For a bar 20 wide moving from x 100 to 110,
    // the corner is 100, the saved pixels go in at 0, and the new ones are taken, and the picture
    // drawn, at 10.
    work.BitBlt(from.left - corner.x, from.top - corner.y, w, h, &memory, 0, 0, SRCCOPY);
    memory.BitBlt(0, 0, w, h, &work, to.left - corner.x, to.top - corner.y, SRCCOPY);
    memory.SelectObject(m_image);
    work.BitBlt(to.left - corner.x, to.top - corner.y, w, h, &memory, 0, 0, SRCCOPY);
    screen.BitBlt(corner.x, corner.y, 2 * w, 2 * h, &work, 0, 0, SRCCOPY);
    memory.SelectObject(oldMemory);
    work.SelectObject(oldWork);
    m_bar.OffsetRect(left - m_bar.left, top - m_bar.top);
}

/// Press

void CPianoRollToolDraw::OnLButtonDown(CWnd* wnd, UINT flags, CPoint point)
{
    CPianoRollView* view = NoteView(wnd);
    // With the capture already held a gesture is running, and a second press must not overwrite
    // its state.
    if (view == nullptr || CWnd::GetCapture() == wnd) {
        return;
    }
    m_bMoveTime = m_bMovePitch = m_bResize = m_bMoveOriginal = false;
    view->RefreshTrackContext();
    CVesDoc* doc = view->GetOwnerDoc();
    CScore* score = view->GetScore();
    if (doc == nullptr || score == nullptr || view->GetTrack() < 0 || score->GetBarCount() <= 0) {
        return;
    }
    const PianoRollHit hit = view->HitTestNote(point);
    m_pTrkBar = hit.trkBar;
    m_pItem = hit.item;
    m_nHead = hit.head;
    PianoRollNote note;
    // On empty space the note is made from the pointer and the view's settings. It has no item in
    // the score yet, and it follows the pointer in both directions.
    if (hit.zone == 0 || hit.item == nullptr) {
        note.start = view->SnapXToTime(point.x);
        note.pitch = static_cast<BYTE>(std::clamp(view->GetTopPitch() - view->PixelsToRows(point.y), 0, 127));
        note.velocity = static_cast<BYTE>(std::clamp(view->GetVelocity(), 0, 127));
        note.length = view->GetNewNoteLength();
        note.voice = static_cast<BYTE>(doc->GetCursor().allVoices ? 0 : (doc->GetCursor().voice & 0x07));
        m_nGrab = 0;
        m_bMoveTime = m_bMovePitch = true;
        m_pItem = nullptr;
        m_pTrkBar = nullptr;
    } else {
        auto* raw = static_cast<CRawNote*>(hit.item);
        const BYTE* head = raw->GetHead(hit.head);
        // A bar at 1920, an item at 480 and a head offset of -10 give a start of 2390.
        note.start = hit.trkBar->GetStartTime() + hit.item->GetSignedTime() +
                     LoadI16(head + HeadRecord::kStartOffset);
        note.pitch = LoadU8(head + HeadRecord::kKey);
        note.velocity = LoadU8(head + HeadRecord::kVelocity);
        note.length = raw->GetHeadDuration(static_cast<int16_t>(hit.head));
        note.voice = static_cast<BYTE>(hit.item->GetVoice() & 0x07);
        m_nGrab = hit.time - note.start;
        if (hit.zone == 1) {
            m_bMoveTime = true;
            ShowStandardCursor(IDC_SIZEWE);
        } else if (hit.zone == 2) {
            m_bMovePitch = true;
            ShowStandardCursor(IDC_SIZENS);
        } else {
            m_bResize = true;
            ShowStandardCursor(IDC_SIZEWE);
        }
    }
    m_note = m_noteStart = note;
    if (m_bResize) {
        // DragLength changes the view's length and velocity for the next note, so both are kept
        // before its first call.
        m_nOldLength = note.length;
        m_nOldNewNoteLength = view->GetNewNoteLength();
        m_nOldVelocity = view->GetVelocity();
        DragLength(view, point);
        wnd->SetCapture();
        return;
    }
    if (m_bMovePitch) {
        // A copy is kept because m_note.pitch changes during the drag, and the stop has to name
        // the pitch that was started.
        m_noteSounding = m_note;
        Sound(view, m_noteSounding, true);
    }
    const int left = view->TicksToPixels(note.start - view->GetOrigin());
    // Going to rows and back puts the top on a row's edge, wherever in the row the press fell.
    const int top = view->RowsToPixels(view->PixelsToRows(point.y));
    m_bar = CRect(left, top, left + view->TicksToPixels(view->GetDisplayLength(note.length)),
                  top + view->RowsToPixels(1) - 1);
    m_offset = CPoint(point.x - left, point.y - top);
    // False for a new note and for a copy made with Ctrl, and the release then adds a note instead
    // of changing one.
    m_bMoveOriginal = hit.item != nullptr && hit.zone != 0 && (flags & MK_CONTROL) == 0;
    bool selected = false;
    if (m_bMoveOriginal && view->m_hWnd != nullptr) {
        // The note leaves its place: the pane shows what is under it while it is carried.
        view->UpdateWindow();
        // Pending paints were finished just before, so they still show their notes. The redraw
        // must happen at once, while notes are hidden, because MakeImages next saves the bare pane
        // as what lies under the bar.
        view->SetHideNotes(true);
        CRect gone(m_bar);
        gone.InflateRect(0, 0, 1, 1);
        view->RedrawWindow(&gone, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        view->SetHideNotes(false);
        // The head's own mark counts only while the item is flagged as selected too.
        selected = (m_pItem->GetFlags() & BarItemRecord::kSelected) != 0 &&
                   static_cast<CRawNote*>(m_pItem)->IsHeadSelected(m_nHead);
    }
    MakeImages(view, selected);
    view->ShowPosition(note.start, note.pitch);
    wnd->SetCapture();
}

/// Moves

void CPianoRollToolDraw::Hover(CPianoRollView* view, CPoint point)
{
    view->ShowPosition(view->SnapXToTime(point.x), view->PitchFromY(point.y));
    // The zones match those of the press, so the cursor announces the drag that a press here would
    // begin.
    switch (view->HitTestNote(point).zone) {
    case 1:
    case 3:
        ShowStandardCursor(IDC_SIZEWE);
        break;
    case 2:
        ShowStandardCursor(IDC_SIZENS);
        break;
    default:
        SetToolCursor();
        break;
    }
}

BOOL CPianoRollToolDraw::AutoScroll(CPianoRollView* view, CPoint& point)
{
    const CRect client = view->GetClientArea();
    // Each direction adds one code at most, so two places are enough.
    UINT codes[2] = { 0, 0 };
    int count = 0;
    if (m_bMoveTime || m_bResize) {
        if (point.x < 0) {
            point.x = 0;
            // The low byte carries the horizontal step and the high byte the vertical one; 0xFF
            // fills the byte of the direction this code leaves alone.
            codes[count++] = MAKEWORD(SB_LINELEFT, 0xFF);
        } else if (point.x > client.Width()) {
            point.x = client.Width() - 1;
            codes[count++] = MAKEWORD(SB_LINERIGHT, 0xFF);
        }
    }
    if (m_bMovePitch) {
        if (point.y < 0) {
            point.y = 0;
            codes[count++] = MAKEWORD(0xFF, SB_LINEUP);
        } else if (point.y > client.Height()) {
            point.y = client.Height() - 1;
            codes[count++] = MAKEWORD(0xFF, SB_LINEDOWN);
        }
    }
    if (count == 0) {
        return FALSE;
    }
    BOOL scrolled = FALSE;
    const bool carried = m_bImageShown && view->m_hWnd != nullptr;
    // The bar is taken off before the pane scrolls, or its pixels would be shifted along with the
    // notes and stay behind.
    if (carried) {
        CClientDC screen(view);
        RestoreUnder(&screen);
    }
    for (int i = 0; i < count; ++i) {
        scrolled |= view->ScrollStep(codes[i]);
    }
    if (carried) {
        // The pane moved under the carried note: what is under it now is saved before it is drawn again.
        CClientDC screen(view);
        CDC memory;
        memory.CreateCompatibleDC(&screen);
        HGDIOBJ old = memory.SelectObject(m_saveUnder);
        memory.BitBlt(0, 0, m_bar.Width() + 1, m_bar.Height() + 1, &screen, m_bar.left, m_bar.top, SRCCOPY);
        memory.SelectObject(old);
        DrawImage(&screen);
    }
    return scrolled;
}

// Times at or before the note's start leave the length as it is, so it never reaches zero or
// below.
void CPianoRollToolDraw::DragLength(CPianoRollView* view, CPoint point)
{
    const int32_t origin = view->GetOrigin();
    const int32_t t = origin + view->PixelsToTicks(point.x);
    if (t > m_note.start) {
        int32_t length = t - m_note.start;
        const int32_t grid = view->GetRuler() != nullptr ? view->GetRuler()->GetGrid() : 1;
        if (grid > 1) {
            // Rounds to the nearest grid step but never below one: with a grid of 120, a length of
            // 200 becomes 240 and 50 becomes 120. The sum is made in 64 bits so that it cannot
            // overflow.
            length = static_cast<int32_t>(std::max<int64_t>(grid, (static_cast<int64_t>(length) + grid / 2) / grid * grid));
        }
        if (length != m_note.length) {
            const int32_t oldEnd = m_note.start + view->GetDisplayLength(m_note.length);
            const int32_t newEnd = m_note.start + view->GetDisplayLength(length);
            // The record takes the new length before the strip is invalidated, because the repaint
            // draws the note from the score.
            SetHeadLength(length);
            view->SetNewNoteLength(length);
            view->SetVelocity(m_note.velocity);
            m_note.length = length;
            if (view->m_hWnd != nullptr) {
                const int y = view->RowsToPixels(view->GetTopPitch() - m_note.pitch);
                // Only the stretch between the old and the new end is repainted, with 3 pixels
                // more on each side for the note's edge.
                const int x1 = view->TicksToPixels(std::min(oldEnd, newEnd) - origin) - 3;
                const int x2 = view->TicksToPixels(std::max(oldEnd, newEnd) - origin) + 3;
                const CRect strip(x1, y, x2 + 1, y + view->RowsToPixels(1));
                view->InvalidateRect(&strip, TRUE);
                view->UpdateWindow();
            }
        }
    }
    // AutoScroll does not hold y during a length drag, so the pointer may be above or below the
    // pane here.
    if (point.y >= 0 && point.y < view->GetClientArea().Height()) {
        view->ShowPosition(view->SnapXToTime(point.x), m_note.pitch);
    }
}

void CPianoRollToolDraw::HoldPoint(CPianoRollView* view, CPoint& point)
{
    // The offset is set so that the bar's left edge falls on the snapped time. With the pointer at
    // 500 and a snap to 480, m_nGrab becomes 20, and ReleaseMove takes it off again to land on
    // 480.
    if (m_bMoveTime) {
        const int32_t origin = view->GetOrigin();
        const int32_t t = origin + view->PixelsToTicks(point.x);
        const int32_t s = view->GetRuler() != nullptr ? view->GetRuler()->Snap(t) : t;
        m_offset.x = point.x - view->TicksToPixels(s - origin);
        m_nGrab = t - s;
    } else {
        point.x = m_bar.left + m_offset.x;
    }
    if (m_bMovePitch) {
        // Half a row is added so that the pitch is read at the bar's middle, not at its top edge.
        const int pitch = view->GetTopPitch() - view->PixelsToRows(point.y - m_offset.y + view->RowsToPixels(1) / 2);
        if (pitch < 0 || pitch > 127) {
            // Outside 0 to 127 the bar stays on its last row and the last pitch goes on sounding.
            point.y = m_bar.top + m_offset.y;
        } else if (pitch != m_note.pitch) {
            // The old pitch is stopped before m_noteSounding is overwritten, as nothing else
            // remembers it.
            Sound(view, m_noteSounding, false);
            m_note.pitch = static_cast<BYTE>(pitch);
            m_noteSounding = m_note;
            Sound(view, m_noteSounding, true);
        }
    } else {
        point.y = m_bar.top + m_offset.y;
    }
}

// HoldPoint has to run first: it changes both the point and m_offset, and their difference is the
// bar's new corner.
void CPianoRollToolDraw::DragNote(CPianoRollView* view, CPoint point)
{
    HoldPoint(view, point);
    MoveImage(view, point.x - m_offset.x, point.y - m_offset.y);
    view->ShowPosition(view->SnapXToTime(point.x), view->PitchFromY(point.y));
}

void CPianoRollToolDraw::OnMouseMove(CWnd* wnd, UINT, CPoint point)
{
    CPianoRollView* view = NoteView(wnd);
    if (view == nullptr) {
        return;
    }
    if (CWnd::GetCapture() != wnd || !IsDragging()) {
        Hover(view, point);
        return;
    }
    const BOOL scrolled = AutoScroll(view, point);
    if (m_bResize) {
        DragLength(view, point);
    } else {
        DragNote(view, point);
    }
    // A pointer resting outside the pane sends no moves of its own, so another one is posted to
    // keep the scrolling going.
    if (scrolled) {
        PostAutoScrollMove(view->m_hWnd, nullptr, kAutoScrollDelay);
    }
}

/// Release

void CPianoRollToolDraw::ReleaseLength(CPianoRollView* view, UINT flags)
{
    // The record holds the length from before the drag, so Undo and a cancel both give it back.
    SetHeadLength(m_nOldLength);
    if (flags == kDeleteFlags) {
        view->SetNewNoteLength(m_nOldNewNoteLength);
        view->SetVelocity(m_nOldVelocity);
        view->EraseNote(m_pTrkBar, m_pItem, m_nHead);
    } else if (flags == kCancelFlags) {
        view->SetNewNoteLength(m_nOldNewNoteLength);
        view->SetVelocity(m_nOldVelocity);
    } else if (m_note.length != m_nOldLength) {
        // m_note still holds the dragged length while the record is back at the old one, so the
        // edit sees a real change.
        view->ModifyNote(m_pItem, m_nHead, m_pTrkBar, m_note);
    }
    if (view->m_hWnd != nullptr) {
        view->Invalidate();
    }
    view->ShowValue(false, 0);
}

void CPianoRollToolDraw::ReleaseMove(CPianoRollView* view, UINT flags, CPoint point)
{
    if (m_bMovePitch) {
        Sound(view, m_noteSounding, false);
    }
    // The saved pixels go back before anything is invalidated or edited, while they still match
    // the pane.
    if (view->m_hWnd != nullptr) {
        CClientDC screen(view);
        RestoreUnder(&screen);
    }
    CScore* score = view->GetScore();
    const int32_t measureStart =
        m_pTrkBar != nullptr && score != nullptr ? score->GetBarStartTime(m_pTrkBar->GetMeasure()) : 0;
    if (IsCancel(flags)) {
        if (m_bMoveOriginal) {
            // The carried note goes back on the screen at once.
            view->InvalidateNote(m_pItem, m_nHead, measureStart);
            view->UpdateWindow();
        }
        return;
    }
    if (m_bMoveTime) {
        // A drop left of the score's beginning is held at time 0.
        const int32_t t = std::max<int32_t>(0, view->GetOrigin() + view->PixelsToTicks(point.x) - m_nGrab);
        m_note.start = view->GetRuler() != nullptr ? view->GetRuler()->Snap(t) : t;
    }
    if (m_bMovePitch) {
        m_note.pitch = static_cast<BYTE>(view->PitchFromY(point.y - m_offset.y + view->RowsToPixels(1) / 2));
    }
    if (!m_bMoveOriginal) {
        view->AddNote(m_note);
    } else if (!SameNote(m_note, m_noteStart)) {
        // The old place is marked while the record still describes it; after ModifyNote it would
        // be lost.
        view->InvalidateNote(m_pItem, m_nHead, measureStart);
        view->ModifyNote(m_pItem, m_nHead, m_pTrkBar, m_note);
    }
    // A note picked up and dropped unmoved also passes here, and so sets the length and velocity
    // of the next new note. A cancel has returned before this.
    view->SetNewNoteLength(m_note.length);
    view->SetVelocity(m_note.velocity);
    if (view->m_hWnd != nullptr) {
        view->Invalidate();
    }
    CVesDoc::InvalidateGraphicPanes(view);
}

void CPianoRollToolDraw::OnLButtonUp(CWnd* wnd, UINT flags, CPoint point)
{
    CPianoRollView* view = NoteView(wnd);
    if (view == nullptr || CWnd::GetCapture() != wnd) {
        return;
    }
    CTool::OnLButtonUp(wnd, flags, point);
    if (m_bResize) {
        ReleaseLength(view, flags);
    } else if (m_bMoveTime || m_bMovePitch) {
        // A cancel comes with the point (0, 0), which is no place of the pointer; HoldPoint could
        // sound a wrong pitch from it.
        if (!IsCancel(flags)) {
            HoldPoint(view, point);
        }
        ReleaseMove(view, flags, point);
    }
    DeleteImages();
    // The flags are cleared last because the release steps still read them. The pointers into the
    // score are kept no longer than the gesture.
    m_bMoveTime = m_bMovePitch = m_bResize = false;
    m_pItem = nullptr;
    m_pTrkBar = nullptr;
}
