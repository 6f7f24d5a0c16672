/*
 * Runs a mouse loop of its own that stretches a rectangle from the press point to the pointer and
 * leaves it in m_rect. Messages that don't steer the band are dispatched, so the program keeps
 * running meanwhile. Invert flips pixels, so its calls must pair up on the same rectangle; the
 * local flag shown records whether a band is on the window now.
 */
#include "platform/dlg/CRectTracker.h"

#include "platform/app/CWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

namespace {

// Draws the outline inverted: drawing it again takes it away.
void Invert(HWND hwnd, const CRect& r, bool dotted)
{
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    CDC dc;
    dc.Attach(hdc);
    CPen pen(dotted ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    const int oldRop = dc.SetROP2(R2_NOT);
    HPEN oldPen = dc.SelectObject(&pen);
    HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
    CRect n = r;
    n.NormalizeRect();
    // Rectangle leaves out its right and bottom edges, so the + 1 puts the outline on them: a band
    // from 10 to 50 covers column 50.
    dc.Rectangle(n.left, n.top, n.right + 1, n.bottom + 1);
    dc.SelectObject(oldBrush);
    dc.SelectObject(static_cast<HGDIOBJ>(oldPen));
    dc.SetROP2(oldRop);
    // Detach takes the handle back first, so dc's destructor has no DC left to delete.
    ReleaseDC(hwnd, dc.Detach());
}

} // namespace

CRectTracker::CRectTracker(LPCRECT rect, UINT style) : m_nStyle(style)
{
    if (rect)
        m_rect = *rect;
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert)
{
    m_rect = CRect(point, point);
    if (!wnd || !wnd->m_hWnd)
        return FALSE;
    const HWND hwnd = wnd->m_hWnd;
    const bool dotted = (m_nStyle & solidLine) == 0;
    SetCapture(hwnd);
    bool shown = false;
    bool moved = false;
    bool cancelled = false;
    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // GetMessage has consumed the quit message; posting it again lets the outer message
            // loop end too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            cancelled = true;
            break;
        }
        if (GetCapture() != hwnd || !IsWindow(hwnd)) {
            cancelled = true;
            break;
        }
        bool done = false;
        switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP: {
            POINT p { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) };
            if (msg.hwnd != hwnd)
                MapWindowPoints(msg.hwnd, hwnd, &p, 1);
            // The old band must go before m_rect changes, or the inversion would hit other pixels.
            if (shown)
                Invert(hwnd, m_rect, dotted);
            m_rect.right = p.x;
            m_rect.bottom = p.y;
            moved = moved || p.x != point.x || p.y != point.y;
            shown = msg.message == WM_MOUSEMOVE;
            if (shown)
                Invert(hwnd, m_rect, dotted);
            done = msg.message == WM_LBUTTONUP;
            break;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                cancelled = true;
                done = true;
            }
            break;
        case WM_RBUTTONDOWN:
        case WM_CANCELMODE:
            cancelled = true;
            done = true;
            break;
        default:
            // What the message draws (a paint the click left waiting, a timer's) lands under the band, not over
            // it: drawn over an inverted band, the next inversion would leave a line of it on the window.
            if (shown)
                Invert(hwnd, m_rect, dotted);
            DispatchMessage(&msg);
            // The dispatched handler may have destroyed the window or taken the capture; then no
            // band is redrawn.
            if (shown && IsWindow(hwnd) && GetCapture() == hwnd)
                Invert(hwnd, m_rect, dotted);
            else
                shown = false;
            break;
        }
        if (done)
            break;
    }
    if (shown && IsWindow(hwnd))
        Invert(hwnd, m_rect, dotted);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (cancelled) {
        m_rect = CRect(point, point);
        return FALSE;
    }
    if (!allowInvert)
        m_rect.NormalizeRect();
    // IsRectEmpty calls a rectangle with right below left empty, so a normalized copy is tested: a
    // drag from (50,50) to (20,30) still returns TRUE.
    CRect normal = m_rect;
    normal.NormalizeRect();
    return moved && !normal.IsRectEmpty() ? TRUE : FALSE;
}
