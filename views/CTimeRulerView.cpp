/*
 * Draws measure numbers over a scrolling note column and turns drags in that band into time
 * selections. Times are ticks, 480 to a quarter; m_nOrigin is the time at the left edge, and
 * drawing and hit tests combine it with the scale. Scroll requests go through ScrollColumn to the
 * splitter or straight to OnScroll, which moves the origin and repaints. The marker and the
 * dragged span are drawn by inversion, so they must be inverted again with unchanged state, or
 * repainted, to disappear.
 */
#include "views/CTimeRulerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/CSplitterWndEx.h"
#include "foundation/AutoScroll.h"
#include "foundation/CommandIds.h"
#include "foundation/MulDivTrunc.h"
#include "platform/app/CCmdUI.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"
#include "views/PianoRollFonts.h"

IMPLEMENT_DYNCREATE(CTimeRulerView, CSplitterView)

void CTimeRulerView::SetPixelsPerQuarter(int pixels)
{
    // A scale of at least 1 keeps PixelsToTicks from dividing by zero. The scroll range is not
    // touched here; OnCmdMsg calls UpdateScrollBars after a zoom because the pane then spans a
    // different number of ticks.
    m_nPixelsPerQuarter = std::clamp(pixels, kMinScale, kMaxScale);
    // The note view and the controller lane below read the scale: the whole column is drawn again.
    if (m_hWnd != nullptr) {
        Invalidate();
        if (CWnd* splitter = GetParent()) {
            splitter->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
    }
}

int32_t CTimeRulerView::Snap(int32_t time) const
{
    if (!IsSnapOn() || m_nGrid <= 0) {
        return time;
    }
    // Adding half a grid less one before cutting to a multiple makes an exact half round down:
    // with grid 120, time 60 becomes 119 and gives 0, while 61 becomes 120 and gives 120. The sum
    // is 64-bit so that it cannot overflow.
    const int64_t t = static_cast<int64_t>(time) + m_nGrid / 2 - 1;
    return static_cast<int32_t>(t - t % m_nGrid);
}

int32_t CTimeRulerView::TicksToPixels(int32_t ticks) const
{
    return MulDivTrunc(ticks, m_nPixelsPerQuarter, kTicksPerQuarter);
}

int32_t CTimeRulerView::PixelsToTicks(int32_t pixels) const
{
    return MulDivTrunc(pixels, kTicksPerQuarter, m_nPixelsPerQuarter);
}

void CTimeRulerView::ZoomIn(bool shift)
{
    if (!CanZoomIn()) {
        return;
    }
    // Rounding up guarantees progress at small scales: 1 * 1.25 becomes 2, and 10 becomes 13.
    const int next = shift ? kMaxScale : static_cast<int>(std::ceil(std::min(m_nPixelsPerQuarter * 1.25, 1000.0)));
    SetPixelsPerQuarter(next);
}

void CTimeRulerView::ZoomOut(bool shift)
{
    if (!CanZoomOut()) {
        return;
    }
    // Rounding down guarantees a step here too: 2 * 0.8 = 1.6 becomes 1, and 13 becomes 10.
    const int next = shift ? kMinScale : static_cast<int>(std::floor(std::max(m_nPixelsPerQuarter * 0.8, 1.0)));
    SetPixelsPerQuarter(next);
}

void CTimeRulerView::OnSize(UINT type, int cx, int cy)
{
    CSplitterView::OnSize(type, cx, cy);
    // The range holds one pane width past the score's end: a new width changes it.
    UpdateScrollBars();
}

void CTimeRulerView::OnInitialUpdate()
{
    m_nOrigin = 0;
    m_nMarker = 0;
    CSplitterView::OnInitialUpdate();
}

int32_t CTimeRulerView::ClientWidthTicks() const
{
    if (m_hWnd == nullptr) {
        return 0;
    }
    CRect client;
    GetClientRect(&client);
    return PixelsToTicks(client.Width());
}

HWND CTimeRulerView::ColumnScrollBar() const
{
    // The splitter's shared bar of this column, a plain control window.
    CWnd* splitter = m_hWnd != nullptr ? GetParent() : nullptr;
    int row = 0, col = 0;
    auto* owner = dynamic_cast<CSplitterWnd*>(splitter);
    if (owner == nullptr || !owner->IsChildPane(const_cast<CTimeRulerView*>(this), &row, &col)) {
        return nullptr;
    }
    return ::GetDlgItem(splitter->m_hWnd, static_cast<int>(AFX_IDW_HSCROLL_FIRST) + col);
}

void CTimeRulerView::UpdateScrollBars()
{
    // The ruler's row has nothing to scroll vertically: its bar stays off.
    CWnd* splitter = m_hWnd != nullptr ? GetParent() : nullptr;
    if (HWND rowBar = splitter != nullptr ? ::GetDlgItem(splitter->m_hWnd, static_cast<int>(AFX_IDW_VSCROLL_FIRST))
                                          : nullptr) {
        if (::IsWindowEnabled(rowBar)) {
            ::SetScrollRange(rowBar, SB_CTL, 0, 0, TRUE);
            ::EnableWindow(rowBar, FALSE);
        }
    }
    const CVesDoc* doc = GetOwnerDoc();
    const int32_t length = doc != nullptr ? doc->GetScoreLength() : 0;
    // The bar counts whole quarters: a score of 19200 ticks is 40, and a 300 pixel pane at 10
    // pixels per quarter adds 30, so the range is 0 to 70.
    const int32_t width = ClientWidthTicks() / kTicksPerQuarter;
    if (HWND bar = ColumnScrollBar()) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_POS;
        info.nMin = 0;
        info.nMax = length / kTicksPerQuarter + width;
        info.nPos = m_nOrigin / kTicksPerQuarter;
        ::SetScrollInfo(bar, SB_CTL, &info, TRUE);
    }
}

BOOL CTimeRulerView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    const UINT code = scrollCode & 0xFF;
    const int32_t width = ClientWidthTicks();
    const CVesDoc* doc = GetOwnerDoc();
    int32_t origin = m_nOrigin;
    switch (code) {
    case SB_LINELEFT:
        origin = std::max(0, m_nOrigin - kTicksPerQuarter);
        break;
    case SB_LINERIGHT:
        origin = m_nOrigin + kTicksPerQuarter;
        break;
    case SB_PAGELEFT:
        origin = width <= m_nOrigin ? m_nOrigin - width : 0;
        break;
    case SB_PAGERIGHT:
        origin = m_nOrigin + width;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // Thumb positions arrive in quarters. Capping pos at INT32_MAX / 480 keeps the product
        // within 32 bits.
        origin = static_cast<int32_t>(std::min<UINT>(pos, INT32_MAX / kTicksPerQuarter)) * kTicksPerQuarter;
        break;
    case SB_LEFT:
        origin = 0;
        break;
    case SB_RIGHT:
        origin = doc != nullptr ? doc->GetScoreLength() : m_nOrigin;
        break;
    default:
        return FALSE;
    }
    // FALSE means the origin would stay, as for a line left at time 0; doScroll matters only after
    // this test.
    if (origin == m_nOrigin) {
        return FALSE;
    }
    if (doScroll) {
        m_nOrigin = origin;
        if (m_hWnd != nullptr) {
            // Painting at once instead of waiting for the next paint message lets OnMouseMove
            // invert the span on the finished picture after a scroll.
            Invalidate();
            UpdateWindow();
            if (HWND bar = ColumnScrollBar()) {
                ::SetScrollPos(bar, SB_CTL, m_nOrigin / kTicksPerQuarter, TRUE);
            }
        }
    }
    return TRUE;
}

void CTimeRulerView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(MAKEWORD(static_cast<BYTE>(code), 0xFF), pos, TRUE);
}

BOOL CTimeRulerView::OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo)
{
    constexpr UINT kZoomIn = 103, kZoomOut = 104, kSnapToGrid = Cmd::kRollSnapToGrid;
    constexpr int kButtonPressed = 2;
    if (id != kZoomIn && id != kZoomOut && id != kSnapToGrid) {
        return CSplitterView::OnCmdMsg(id, code, extra, handlerInfo);
    }
    if (handlerInfo != nullptr) {
        handlerInfo->pTarget = this;
        return TRUE;
    }
    if (code == CN_UPDATE_COMMAND_UI) {
        if (auto* ui = static_cast<CCmdUI*>(extra)) {
            if (id == kSnapToGrid) {
                ui->Enable(TRUE);
                ui->SetCheck(IsSnapOn() ? 1 : 0);
            } else {
                ui->Enable(id == kZoomIn ? CanZoomIn() : CanZoomOut());
            }
        }
        return TRUE;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (id == kSnapToGrid) {
        // With Shift the grid's settings would open; they have no say here, so the flag stays.
        if (code == CN_COMMAND && !shift) {
            SetSnap(!IsSnapOn());
        }
    } else if (code == kButtonPressed) {
        // A held button repeats: every step arrives as a press.
        if (id == kZoomIn) {
            ZoomIn(shift);
        } else {
            ZoomOut(shift);
        }
        UpdateScrollBars();
    }
    // Reached for other codes too: a plain CN_COMMAND from a zoom button counts as handled without
    // zooming, since zooming acts on the press.
    return TRUE;
}

void CTimeRulerView::ScrollColumn(UINT code, UINT pos)
{
    auto* splitter = dynamic_cast<CSplitterWndEx*>(GetParent());
    if (splitter == nullptr || !splitter->SyncScroll(this, static_cast<int>(code), -1, static_cast<int>(pos), TRUE)) {
        OnScroll(MAKEWORD(static_cast<BYTE>(code), 0xFF), pos, TRUE);
    }
}

void CTimeRulerView::DrawMarker(CDC* dc, int32_t time)
{
    CRect client;
    GetClientRect(&client);
    const int x = TicksToPixels(time - m_nOrigin);
    // R2_NOT flips the pixels under the line, so drawing the same time twice with the same origin
    // and scale restores them. MoveMarker relies on this instead of a repaint.
    const int old = dc->SetROP2(R2_NOT);
    dc->MoveTo(x, client.top);
    dc->LineTo(x, client.bottom);
    dc->SetROP2(old);
}

void CTimeRulerView::MoveMarker(int32_t time)
{
    const int32_t end = m_nOrigin + ClientWidthTicks();
    const auto visible = [&](int32_t t) { return m_nOrigin <= t && t < end; };
    if (visible(time)) {
        // Two times on the same pixel need no drawing; inverting that line twice would erase the
        // marker. At 10 pixels per quarter one pixel covers 48 ticks.
        if (m_hWnd != nullptr && TicksToPixels(time - m_nOrigin) != TicksToPixels(m_nMarker - m_nOrigin)) {
            CClientDC dc(this);
            if (visible(m_nMarker)) {
                DrawMarker(&dc, m_nMarker);
            }
            DrawMarker(&dc, time);
        }
        m_nMarker = time;
        return;
    }
    if ((GetKeyState(VK_SCROLL) & 1) != 0) {
        // Scroll Lock keeps the view where it is.
        if (m_hWnd != nullptr && visible(m_nMarker)) {
            CClientDC dc(this);
            DrawMarker(&dc, m_nMarker);
        }
        m_nMarker = time;
        return;
    }
    // Stored before scrolling, because the repaint draws m_nMarker. The view goes to the quarter
    // holding the time: 1000 / 480 = 2 puts the left edge at 960.
    m_nMarker = time;
    ScrollColumn(SB_THUMBPOSITION, static_cast<UINT>(std::max(0, time) / kTicksPerQuarter));
}

void CTimeRulerView::OnUpdate(CView*, LPARAM hint, CObject* hintObject)
{
    if (hint == Cmd::kViewCursorTime) {
        MoveMarker(static_cast<int32_t>(reinterpret_cast<intptr_t>(hintObject)));
    } else {
        UpdateScrollBars();
    }
}

int CTimeRulerView::GetLabelStep(CDC* dc) const
{
    const int label = dc != nullptr ? dc->GetTextExtent("0000", 4).cx : 0;
    const int measure = std::max(1, TicksToPixels(1920));
    // With a 28 pixel label, measures of 40 pixels need step 1, while measures of 8 need (28 + 8)
    // / 8 = 4, which leaves 32 pixels between numbers. A measure is taken as 1920 ticks, four
    // quarters, whatever the score's metre.
    return std::max(1, (label + measure) / measure);
}

void CTimeRulerView::OnDraw(CDC* dc)
{
    if (dc == nullptr) {
        return;
    }
    CRect clip;
    dc->GetClipBox(&clip);
    dc->FillSolidRect(&clip, GetSysColor(COLOR_BTNFACE));
    const CVesDoc* doc = GetOwnerDoc();
    if (doc == nullptr) {
        return;
    }
    const int32_t end = m_nOrigin + PixelsToTicks(clip.right);
    const int g = PianoRollLineHeight();
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc->SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = dc->SelectObject(PianoRollFont());
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const int step = GetLabelStep(dc);
    int bar = 1, beat = 1, tick = 0;
    doc->TimeToBarBeatTick(m_nOrigin, bar, beat, tick);
    // Numbers stay on 1, 1 + step, 1 + 2 * step and so on wherever the view starts: in bar 7 with
    // step 4 this gives 5, whose cell begins left of the pane.
    int n = ((bar - 1) / step) * step + 1;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const auto startOf = [&](int measure) { return doc->BarBeatTickToTime(measure, 1, 0); };
    // Labels stop where the clip ends; a score far longer than the pane is not walked past it.
    for (int guard = 0; n >= 0 && startOf(n) >= 0 && startOf(n) < end && guard < 100000; ++guard, n += step) {
        const int x = TicksToPixels(startOf(n) - m_nOrigin);
        const int x2 = TicksToPixels(startOf(n + step) - m_nOrigin);
        for (int k = n + 1; k < n + step; ++k) {
            dc->FillSolidRect(TicksToPixels(startOf(k) - m_nOrigin), g + g / 2, 1, g - g / 2, shadow);
        }
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%d", n);
        dc->TextOut(x + 1, g, text, length);
        dc->FillSolidRect(x, g, x2 - x, 1, light);
        dc->FillSolidRect(x, g, 1, g, light);
        dc->FillSolidRect(x, 2 * g - 1, x2 - x, 1, shadow);
        dc->FillSolidRect(x2 - 1, g, 1, g, shadow);
    }
    dc->SetTextAlign(oldAlign);
    if (oldFont != nullptr) {
        dc->SelectObject(oldFont);
    }
    // Inverted last, on top of the finished strip, so a later MoveMarker can remove it by
    // inverting again.
    if (m_nOrigin <= m_nMarker && m_nMarker <= m_nOrigin + ClientWidthTicks()) {
        DrawMarker(dc, m_nMarker);
    }
}

/// Selecting a time span

void CTimeRulerView::InvertSpan()
{
    if (m_hWnd == nullptr) {
        return;
    }
    const int g = PianoRollLineHeight();
    // The ends are snapped before drawing, so the inverted stretch follows the grid and not the
    // raw pointer. A second call erases it only while m_rcDrag, the origin, the scale and the snap
    // settings are what they were at the first.
    const int32_t from = std::max(0, TimeAt(std::min(m_rcDrag.left, m_rcDrag.right)));
    const int32_t to = TimeAt(std::max(m_rcDrag.left, m_rcDrag.right));
    const CRect span(std::max(0, TicksToPixels(from - m_nOrigin)), g, TicksToPixels(to - m_nOrigin), 2 * g);
    if (span.left < span.right) {
        CClientDC dc(this);
        dc.InvertRect(&span);
    }
}

void CTimeRulerView::InvalidateNumbers()
{
    const int g = PianoRollLineHeight();
    CRect client;
    GetClientRect(&client);
    const CRect band(client.left, g, client.right, 2 * g);
    InvalidateRect(&band);
}

void CTimeRulerView::OnLButtonDown(UINT, CPoint point)
{
    const int g = PianoRollLineHeight();
    // Only the second text line starts a drag: with a line height of 16, y from 16 to 31 gives 1.
    if (m_nDragState != 0 || g <= 0 || point.y / g != 1) {
        return;
    }
    const int x = TicksToPixels(TimeAt(point.x)) - TicksToPixels(m_nOrigin);
    m_rcDrag = CRect(x, g, x, 2 * g);
    m_nDragState = 1;
    SetCapture();
    SetFocus();
    InvertSpan();
}

void CTimeRulerView::OnMouseMove(UINT, CPoint point)
{
    if (GetCapture() != this) {
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return;
    }
    if (m_nDragState != 1) {
        return;
    }
    // Takes the old span away first, while m_rcDrag and the origin still match it.
    InvertSpan();
    CRect client;
    GetClientRect(&client);
    // Held beyond either edge, the column scrolls a quarter and the anchor moves with the picture.
    UINT code = 0xFF;
    if (point.x < 0 && m_nOrigin >= 1) {
        code = SB_LINELEFT;
    } else if (point.x > client.right) {
        code = SB_LINERIGHT;
    }
    bool scrolled = false;
    if (code != 0xFF) {
        const int32_t before = m_nOrigin;
        ScrollColumn(code, 0);
        scrolled = m_nOrigin != before;
        // Keeps the anchor on its time: after a scroll right by 480 ticks at 10 pixels per quarter
        // it moves 10 pixels left, and it may go negative.
        m_rcDrag.left -= TicksToPixels(m_nOrigin - before);
    }
    m_rcDrag.right = point.x;
    InvertSpan();
    if (scrolled) {
        // Requested only after a real scroll, so the repeat stops at time 0 or once the pointer is
        // back inside.
        PostAutoScrollMove(m_hWnd, nullptr, kAutoScrollDelay);
    }
}

void CTimeRulerView::OnLButtonUp(UINT, CPoint)
{
    if (GetCapture() != this || m_nDragState != 1) {
        EndSpan();
        return;
    }
    InvertSpan();
    m_rcDrag.NormalizeRect();
    const int32_t from = m_nOrigin + PixelsToTicks(m_rcDrag.left);
    const int32_t start = from < 1 ? Snap(0) : Snap(from);
    const int32_t end = TimeAt(m_rcDrag.right);
    CVesDoc* doc = GetOwnerDoc();
    CSelect* selection = doc != nullptr ? doc->GetSelection() : nullptr;
    if (selection != nullptr) {
        // A cleared selection is repainted too: a click leaves nothing selected and nothing still drawn so.
        const bool had = !selection->IsEmpty();
        selection->Clear();
        // Both ends are snapped, so a click or a short drag can collapse to nothing. The end is
        // exclusive, hence end - 1: with snap on and grid 120, a drag from 70 to 500 gives 120 and
        // 480 and selects 120 to 479.
        if (start != end) {
            const int track = doc->GetCursor().track;
            selection->SelectTimeSpan(track, track, start, end - 1);
        }
        if (had || !selection->IsEmpty()) {
            doc->SelectInView(this);
        }
    }
    InvalidateNumbers();
    EndSpan();
}

void CTimeRulerView::OnCancelMode()
{
    EndSpan();
}

void CTimeRulerView::EndSpan()
{
    if (GetCapture() == this) {
        ReleaseCapture();
        if (m_nDragState == 1) {
            InvalidateNumbers();
        }
        m_nDragState = 0;
        ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
    // Cleared outside the capture test as well: if another window took the capture, a state left
    // at 1 would make OnLButtonDown refuse later presses.
    m_nDragState = 0;
    // The qualified call goes straight to the base class; this class's own OnCancelMode would come
    // back into EndSpan without end.
    CSplitterView::OnCancelMode();
    if (CFrameWnd* frame = m_hWnd != nullptr ? GetParentFrame() : nullptr) {
        frame->SetFocus();
    }
}
