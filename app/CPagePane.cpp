/*
 * Draws one score page in a child window and inverts pixels over it for the caret, the time marker
 * and the note-entry marker. An inverted mark has to be taken away at the same place before the
 * page beneath it changes; the document holds whether the caret and the time marker are drawn,
 * while the pane holds where. OnIdleTick drives the mouse-over and the blinking, presses go to
 * CPageMouse, and page drawing goes through DrawPane, DrawPageRect or RedrawBar. A text edit
 * opened in place lives in m_textTask until EndTextEdit passes it to the undo list or drops it.
 */
#include "app/CPagePane.h"

#include <algorithm>
#include <new>

#include "app/CPageMouse.h"
#include "app/CToolFactory.h"
#include "app/CVesView.h"
#include "app/PlayFollow.h"
#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawDCScope.h"
#include "edit/CTextEdit.h"
#include "edit/CTextTask.h"
#include "foundation/Messages.h"
#include "foundation/Ticks.h"
#include "items/CText.h"
#include "platform/app/CPaintDC.h"
#include "platform/core/CException.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CMouseTask.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"
#include "score/ScorePages.h"

namespace {

constexpr int kNotMode = 6;
constexpr int kCopyMode = 13;

// The drawing mode set for the scope's life, copy mode afterwards.
class DrawModeScope {
public:
    // The artist is fetched once and kept, so the destructor resets the one that was changed even
    // if the current artist is another by then. With no current artist both ends do nothing.
    explicit DrawModeScope(int mode) : m_artist(Current().artist)
    {
        if (m_artist != nullptr)
            m_artist->SetDrawMode(mode);
    }
    ~DrawModeScope()
    {
        if (m_artist != nullptr)
            m_artist->SetDrawMode(kCopyMode);
    }
    DrawModeScope(const DrawModeScope&) = delete;
    DrawModeScope& operator=(const DrawModeScope&) = delete;

private:
    CArtist* m_artist;
};

// Asks which window is topmost at the pointer, so a pane covered there by another window, or by a
// child window of its own, does not count as under the mouse.
bool MouseIsOver(const CWnd* wnd)
{
    POINT cursor {};
    ::GetCursorPos(&cursor);
    return WindowFromPoint(cursor) == wnd->m_hWnd;
}

} // namespace

// Defined here because the header only declares CMouseTask, and destroying m_textTask needs the
// complete type.
CPagePane::~CPagePane() = default;

// Hides the marks first, even when an edit is already open; the open edit is then kept and the new
// request ignored.
void CPagePane::BeginTextEdit(CText* text, POINT point)
{
    HideCursor();
    if (m_textTask || m_doc == nullptr)
        return;
    // The task is made where the click's own is, so the same place answers for both ways in.
    m_doc->SetCurrentPanePointer(this);
    m_textTask = GetToolFactory().NewTextTask(m_doc, text, point);
}

void CPagePane::EditTextInPlace(CText* text)
{
    CVesDoc* doc = Current().doc;
    if (doc == nullptr || text == nullptr)
        return;
    // The cursor's page decides the pane; the document's current pane stands in when that page has
    // none. Without a window there is nothing to open the editor on.
    CPagePane* pane = doc->GetPagePane(doc->GetCursor().page);
    if (pane == nullptr)
        pane = doc->GetCurrentPane();
    if (pane == nullptr || pane->m_hWnd == nullptr)
        return;
    POINT point {};
    ::GetCursorPos(&point);
    // The task takes its point in the pane's own coordinates, while the pointer position comes in
    // screen coordinates.
    pane->ScreenToClient(&point);
    pane->BeginTextEdit(text, point);
}

// Ends the edit in a fixed order: the task leaves m_textTask, finishes under this pane's drawing
// context, updates the views, and only then may go to the undo list. A second call finds no task
// and returns.
void CPagePane::EndTextEdit()
{
    if (!m_textTask)
        return;
    // Forgotten first: ending repaints, and nothing may find the task half ended.
    std::unique_ptr<CMouseTask> owned = std::move(m_textTask);
    if (auto* task = dynamic_cast<CTextTask*>(owned.get())) {
        {
            // The record is measured with the fonts as they show on this pane.
            CClientDC dc(this);
            const CDrawDCScope drawing(&dc);
            const CContextScope context;
            task->End();
        }
        task->UpdateViews();
        if (task->IsChanged() && task->IsUndoable() && m_doc != nullptr) {
            // The raw pointer still names the task, so release hands the same object to the undo
            // list instead of destroying it twice. A task that is unchanged or not undoable stays
            // in owned and goes when the method returns.
            owned.release();
            m_doc->AddUndoTask(std::unique_ptr<CScoreTask>(task));
        }
    }
    if (CWnd* view = GetParent())
        view->SetFocus();
}

BOOL CPagePane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The cast holds because a REQRESIZE begins with its NMHDR. The sender's window is compared
    // too, so a resize request from another control goes on to the base class.
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    auto* task = dynamic_cast<CTextTask*>(m_textTask.get());
    if (header != nullptr && header->code == EN_REQUESTRESIZE && task != nullptr && task->GetEdit() != nullptr &&
        header->hwndFrom == task->GetEdit()->m_hWnd) {
        task->ResizeEdit(reinterpret_cast<const REQRESIZE*>(lParam)->rc);
        if (result != nullptr)
            *result = 0;
        return TRUE;
    }
    return CPane::OnNotify(wParam, lParam, result);
}

BOOL CPagePane::Create(CVesView* view, CVesDoc* doc, const RECT& rect, int page)
{
    // Attached before the window is made, so a message handled during creation already finds the
    // document and score.
    AttachDocument(doc);
    if (!CPane::Create(view, 0, rect))
        return FALSE;
    m_pageNumber = static_cast<int16_t>(page);
    // Zero makes the blink due at the first idle tick that gets that far, since the tick count is
    // then past it.
    if (m_doc != nullptr)
        m_doc->SetNextBlink(0);
    m_selectInstead = 0;
    m_markerBar = -1;
    m_anchorStaff = m_anchorBar = m_anchorTime = m_anchorPosition = 0;
    Enable(TRUE);
    return TRUE;
}

void CPagePane::AttachDocument(CVesDoc* doc)
{
    m_doc = doc;
    m_score = doc != nullptr ? doc->GetScore() : nullptr;
}

BOOL CPagePane::IsShowing() const
{
    if (m_doc == nullptr || m_hWnd == nullptr)
        return FALSE;
    if (m_doc->IsSinglePage())
        return m_pageNumber == m_doc->GetCursor().page;
    if (!IsWindowVisible())
        return FALSE;
    // On screen means inside the view that holds the pane.
    RECT mine;
    RECT owner;
    // Both rectangles are in screen coordinates, so they can be compared directly. Rectangles that
    // merely touch at an edge do not meet, and the pane then counts as not showing.
    GetWindowRect(&mine);
    GetParent()->GetWindowRect(&owner);
    RECT meet;
    return ::IntersectRect(&meet, &mine, &owner);
}

void CPagePane::DrawPane(const RECT& update)
{
    if (m_score == nullptr || m_score->GetPageCount() == 0 || m_pageNumber >= m_score->GetPageCount())
        return;
    // Painting takes the page as it is: marks drawn before are gone, and the next blink draws the caret.
    if (m_doc->IsTimeMarkerDrawn()) {
        m_doc->SetTimeMarkerDrawn(false);
        InvalidateRect(&m_timeMarkerRect, TRUE);
    }
    if (m_doc->IsCaretDrawn()) {
        m_doc->SetCaretDrawn(false);
        InvalidateRect(&m_caretRect, TRUE);
    }
    // The entry marker has no drawn flag of its own, so it is inverted away and its place
    // forgotten here.
    DrawEntryMarker(FALSE);
    CContextScope context;
    DrawScorePage(*m_doc, m_pageNumber, update);
    m_pageDrawn = true;
    // An open editor lies over the page, so it is repainted at once after the page rather than
    // left for a later message.
    if (CWnd* editor = m_doc->GetTextEditor()) {
        editor->Invalidate(TRUE);
        editor->UpdateWindow();
    }
}

void CPagePane::RedrawAll()
{
    RECT client;
    GetClientRect(&client);
    DrawPageRect(client);
}

// Builds the area in a bitmap and copies it over in one step, so the half-drawn page is not seen.
// An area outside the pane, or a pane without a score, draws nothing.
RECT CPagePane::DrawPageRect(const RECT& rect)
{
    RECT client;
    GetClientRect(&client);
    RECT clipped {};
    if (!::IntersectRect(&clipped, &rect, &client) || m_score == nullptr)
        return clipped;
    CClientDC dc(this);
    const int width = clipped.right - clipped.left;
    const int height = clipped.bottom - clipped.top;
    // Made compatible with the window's context, because a fresh memory context holds a monochrome
    // bitmap and would give one too.
    HBITMAP bitmap = CreateCompatibleBitmap(dc.GetSafeHdc(), width, height);
    CDC memory;
    // When the bitmap or the context cannot be had, the area is painted through the ordinary
    // update path instead, at once.
    if (bitmap == nullptr || !memory.CreateCompatibleDC(&dc)) {
        DeleteObject(bitmap);
        InvalidateRect(&clipped, TRUE);
        UpdateWindow();
        return clipped;
    }
    HGDIOBJ old = memory.SelectObject(bitmap);
    memory.SetTextAlign(TA_BASELINE);
    memory.SetBkMode(TRANSPARENT);
    // Moves the origin so that drawing keeps the pane's coordinates. For an area from 200,100 to
    // 500,300 the bitmap is 300 by 200 and the point 200,100 lands on its first pixel; the copy
    // below therefore uses the same left and top for source and target.
    memory.SetWindowOrg(clipped.left, clipped.top);
    {
        CContextScope context;
        CDrawDCScope scope(&memory);
        if (CArtist* artist = Current().artist) {
            // A new bitmap's pixels are undefined, so the area is filled before the page is drawn.
            artist->FillRect(clipped);
        }
        DrawScorePage(*m_doc, m_pageNumber, clipped);
    }
    dc.BitBlt(clipped.left, clipped.top, width, height, &memory, clipped.left, clipped.top, SRCCOPY);
    // A bitmap cannot be deleted while a context has it selected, so the old one goes back first.
    memory.SelectObject(old);
    memory.DeleteDC();
    DeleteObject(bitmap);
    // The page under the caret was drawn anew: the caret is not on it any more.
    RECT meet;
    if (m_doc->IsCaretDrawn() && ::IntersectRect(&meet, &m_caretRect, &clipped))
        m_doc->SetCaretDrawn(false);
    return clipped;
}

// Follows the cursor from its bar to the bar's line and that line's page. A bar or line index out
// of range, a line on another page or a missing staff gives false and leaves rect untouched.
bool CPagePane::CaretRectOnThisPage(RECT& rect) const
{
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount())
        return false;
    CBar* bar = m_score->GetBar(cursor.bar);
    const int lineIndex = bar->GetLineIndex();
    if (lineIndex < 0 || lineIndex >= m_score->GetLineCount())
        return false;
    CLine* line = m_score->GetLine(lineIndex);
    if (line->GetPageIndex() != m_pageNumber)
        return false;
    CStaff* staff = line->GetStaff(cursor.staff);
    if (staff == nullptr)
        return false;
    CContextScope context;
    // The bar's context is set before its position is turned into an x.
    bar->SetContext();
    const int x = bar->PosToX(cursor.position);
    RECT staffRect;
    staff->GetStaffRect(staffRect);
    // One pixel wide and as high as the staff; ToggleCaret draws its line along the left edge.
    rect = RECT { x, staffRect.top, x + 1, staffRect.bottom };
    return true;
}

void CPagePane::RedrawBar(CTrkBar* trkBar, int time, BOOL buffered)
{
    if (m_doc == nullptr || m_score == nullptr || trkBar == nullptr || trkBar->GetPageIndex() != m_pageNumber)
        return;
    CClientDC dc(this);
    dc.SetTextAlign(TA_BASELINE);
    dc.SetBkMode(TRANSPARENT);
    CDrawDCScope scope(&dc);
    // The marks are inverted away while the old pixels still stand. Done after the measure was
    // redrawn, the same inversion would leave a mark instead of removing one.
    HideCursor();
    DrawEntryMarker(FALSE);
    trkBar->SetContext();
    CurrentContext& c = Current();
    // SetContext on the track measure is expected to have filled these in; if one is missing,
    // nothing is drawn.
    if (c.line == nullptr || c.bar == nullptr || c.page == nullptr || c.artist == nullptr)
        return;
    c.line->SetActiveStaff(trkBar->GetTrackIndex());
    c.artist->SetZoom(m_doc->GetZoom());
    c.page->SetCurrentRect();
    if (buffered) {
        c.bar->DrawBuffered(time);
        return;
    }
    // Drawn straight onto the pane: the system's metrics and music font, as its own drawing has them.
    c.artist->PushFont();
    c.line->SetDrawMetrics();
    c.artist->SelectDorirFont(c.line->GetPenWidth());
    c.bar->DrawItems(time);
    c.artist->PopFont();
}

// Draws the caret or takes it away, whichever the document's flag calls for. When the cursor is
// not on this page neither the flag nor the pixels change.
void CPagePane::ToggleCaret()
{
    if (m_doc == nullptr || m_score == nullptr)
        return;
    RECT rect;
    if (CaretRectOnThisPage(rect)) {
        CClientDC dc(this);
        CDrawDCScope scope(&dc);
        // Erasing draws where the caret was drawn, wherever the cursor has gone since.
        if (!m_doc->IsCaretDrawn())
            m_caretRect = rect;
        m_doc->SetCaretDrawn(!m_doc->IsCaretDrawn());
        if (CArtist* artist = Current().artist) {
            DrawModeScope mode(kNotMode);
            artist->DrawLine(m_caretRect.left, m_caretRect.top, m_caretRect.left, m_caretRect.bottom);
        }
    }
    if (!MouseIsOver(this))
        DrawEntryMarker(FALSE);
}

// Takes the marks off the pane. The caret flag is cleared at the end in any case, because
// ToggleCaret is skipped for an invisible pane and does nothing when the caret belongs to another
// page.
void CPagePane::HideCursor()
{
    if (m_doc == nullptr)
        return;
    if (IsWindowVisible() && m_doc->IsCaretDrawn())
        ToggleCaret();
    if (m_doc->IsTimeMarkerDrawn())
        ToggleTimeMarker();
    m_doc->SetCaretDrawn(false);
    DrawEntryMarker(FALSE);
}

void CPagePane::SetCaretEnabled(BOOL flag)
{
    if (m_doc == nullptr)
        return;
    if (!flag && m_doc->IsCaretDrawn())
        HideCursor();
    // Set after the hiding above, and the anchor is moved to the cursor only while nothing is
    // selected, so an existing selection keeps its anchor.
    m_doc->SetCaretEnabledFlag(flag != FALSE);
    if (flag && m_doc->GetSelection() != nullptr && m_doc->GetSelection()->IsEmpty()) {
        const CScoreCursor& cursor = m_doc->GetCursor();
        m_anchorStaff = cursor.staff;
        m_anchorBar = cursor.bar;
        m_anchorTime = cursor.time;
        m_anchorPosition = static_cast<int16_t>(cursor.position);
    }
}

void CPagePane::ToggleTimeMarker()
{
    if (m_doc == nullptr || !m_doc->IsTimeMarkerEnabled())
        return;
    CPagePane* pane = m_doc->GetCurrentPane() != nullptr ? m_doc->GetCurrentPane() : this;
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount())
        return;
    CBar* bar = m_score->GetBar(cursor.bar);
    const int lineIndex = bar->GetLineIndex();
    if (lineIndex < 0 || lineIndex >= m_score->GetLineCount())
        return;
    CStaff* staff = m_score->GetLine(lineIndex)->GetStaff(cursor.staff);
    if (staff == nullptr)
        return;
    // The rectangle is worked out only when the marker is about to appear. Taking it away inverts
    // the stored one, even if the cursor has moved since.
    if (!m_doc->IsTimeMarkerDrawn()) {
        CContextScope context;
        bar->SetContext();
        const int x = bar->PosToX(bar->TimeToPos(cursor.time));
        RECT staffRect;
        staff->GetStaffRect(staffRect);
        const int h = staffRect.bottom - staffRect.top;
        const int s = staff->GetSpace();
        // Two staff spaces wide and three staff heights high, with the staff in the middle. With x
        // 100, space 8 and a staff from 200 to 232, it runs from 96 to 112 across and from 168 to
        // 264 down.
        m_timeMarkerRect = RECT { x - s / 2, staffRect.top - h, x - s / 2 + 2 * s, staffRect.top - h + 3 * h };
    }
    m_doc->SetTimeMarkerDrawn(!m_doc->IsTimeMarkerDrawn());
    CClientDC dc(pane);
    CDrawDCScope scope(&dc);
    if (CArtist* artist = Current().artist)
        artist->InvertRect(m_timeMarkerRect);
}

void CPagePane::SetTimeMarker(BOOL flag)
{
    if (m_doc == nullptr)
        return;
    // Hidden before it is disabled, since ToggleTimeMarker does nothing once the marker is
    // disabled.
    if (!flag && m_doc->IsTimeMarkerDrawn())
        ToggleTimeMarker();
    m_doc->SetTimeMarkerEnabled(flag != FALSE);
}

// Stores the place without drawing. A marker still showing at the old place has to be erased
// first, because DrawEntryMarker only knows the place stored last.
void CPagePane::SetEntryMarker(POINT mouse, int staff, int bar, int step)
{
    m_markerPoint = mouse;
    m_markerStaff = static_cast<int16_t>(staff);
    m_markerBar = static_cast<int16_t>(bar);
    m_markerStep = static_cast<int16_t>(step);
}

// Inverts the marker at its stored place, so a first call shows it and a second removes it. With
// keep the place stays for the call that will erase it; without keep the bar becomes -1 and
// further calls do nothing. A stored place is taken as showing, as no flag records it.
void CPagePane::DrawEntryMarker(BOOL keep)
{
    if (m_markerBar < 0 || m_score == nullptr || m_markerBar >= m_score->GetBarCount() || m_hWnd == nullptr) {
        if (!keep)
            m_markerBar = -1;
        return;
    }
    CBar* bar = m_score->GetBar(m_markerBar);
    const int lineIndex = bar->GetLineIndex();
    CLine* line = lineIndex >= 0 && lineIndex < m_score->GetLineCount() ? m_score->GetLine(lineIndex) : nullptr;
    CStaffArray* staves = line != nullptr ? line->GetStaffArray() : nullptr;
    if (staves != nullptr && m_markerStaff >= 0 && m_markerStaff < staves->GetCount()) {
        CStaff* staff = staves->GetStaff(m_markerStaff);
        CClientDC dc(this);
        CDrawDCScope scope(&dc);
        if (CArtist* artist = Current().artist) {
            CContextScope context;
            bar->SetContext();
            DrawModeScope mode(kNotMode);
            artist->PushFont();
            // The font is selected before the head width is asked for, and its size follows the
            // staff: four times the staff space.
            artist->SelectDorirFont(staff->GetSpace() * 4);
            const int x = m_markerPoint.x - artist->Scale(3);
            artist->DrawLedgerLines(x, staff->GetReferenceY(), m_markerStep, staff->GetSpace(), artist->GetHeadWidth());
            artist->PopFont();
        }
    }
    if (!keep)
        m_markerBar = -1;
}

void CPagePane::OnIdleTick()
{
    if (m_doc == nullptr || m_score == nullptr)
        return;
    // While playback is being followed, neither the mouse-over nor the blinking runs.
    if (FollowPlayback(*this))
        return;
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.page < 0 || cursor.page >= m_score->GetPageCount())
        return;
    CPage* page = m_score->GetPage(cursor.page);
    if (page->GetLineCount() <= 0 || cursor.line < 0 || cursor.line >= m_score->GetLineCount())
        return;
    CStaffArray* staves = m_score->GetLine(cursor.line)->GetStaffArray();
    if (staves == nullptr || staves->GetCount() == 0)
        return;
    if (MouseIsOver(this)) {
        POINT cursorPos {};
        ::GetCursorPos(&cursorPos);
        ScreenToClient(&cursorPos);
        // Run from idle as well as from mouse moves, so a pointer that stays still gets a fresh
        // look when the page changes under it.
        OnMouseOver(cursorPos.x, cursorPos.y, 0);
    } else {
        DrawEntryMarker(FALSE);
    }
    const uint32_t now = GetTicks60();
    if (now > m_doc->GetNextBlink()) {
        // The period is turned from milliseconds into sixtieths of a second: 530 * 60 / 1000 gives
        // 31 ticks. The next blink is set even when the caret is disabled or an editor is open, so
        // the test is made once a period.
        m_doc->SetNextBlink(now + kCaretBlinkMs * 60 / 1000);
        if (m_doc->IsCaretEnabled() && m_doc->GetTextEditor() == nullptr)
            ToggleCaret();
    }
}

void CPagePane::OnMouseOver(int x, int y, UINT flags)
{
    CPageMouse::MouseOver(*this, x, y, flags);
}

namespace {

// Memory running out in the middle of a click ends only the click: the score stays as it was (the click's task
// undoes what it did) and the user is told, while the program and its unsaved work go on.
template <class Work> void CatchMemoryError(Work work)
{
    // The handlers only note the failure, and the message is shown after they end, when the stack
    // is unwound and the exception is gone. Other exceptions pass through to the caller.
    bool failed = false;
    try {
        work();
    } catch (const CMemoryException&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed)
        ShowMessageRes(kMessageStop, CPagePane::kOutOfMemoryMessage);
}

} // namespace

void CPagePane::OnClick(int x, int y, UINT flags)
{
    CatchMemoryError([&] { CPageMouse::Click(*this, x, y, flags); });
}
void CPagePane::OnRightClick(int x, int y, UINT flags)
{
    CatchMemoryError([&] { CPageMouse::RightClick(*this, x, y, flags); });
}
