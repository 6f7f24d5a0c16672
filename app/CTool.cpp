/*
 * Supplies the default behavior of a mouse tool, which is to show its cursor on a move and release
 * the view's capture on button up or cancel, and draws the inverted outline used for drags.
 */
#include "app/CTool.h"

#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Input.h"

CTool::~CTool()
{
    if (m_cursor != nullptr && GetCursor() == m_cursor)
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CTool::OnLButtonDown(CWnd*, UINT, CPoint) {}
void CTool::OnLButtonDblClk(CWnd*, UINT, CPoint) {}
void CTool::OnCtrlKey(CWnd*, BOOL) {}
void CTool::OnTimer(CWnd*, UINT_PTR) {}

void CTool::OnMouseMove(CWnd*, UINT, CPoint)
{
    SetToolCursor();
}

void CTool::OnLButtonUp(CWnd* view, UINT, CPoint)
{
    ReleaseViewCapture(view);
}

void CTool::CancelTracking(CWnd* view)
{
    ReleaseViewCapture(view);
}

void CTool::SetToolCursor()
{
    if (m_cursor != nullptr)
        SetCursor(m_cursor);
}

void CTool::ReleaseViewCapture(CWnd* view)
{
    // The handle is checked first because a view without a window would match the null GetCapture
    // returns when nothing is captured.
    if (view != nullptr && view->GetSafeHwnd() != nullptr && GetCapture() == view->GetSafeHwnd())
        ReleaseCapture();
}

void CTool::InvertOutline(CWnd* view, const CRect& rect, int style, int width)
{
    if (view == nullptr || view->GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(view);
    // Inverting ignores the pen's color, and the null brush leaves the inside untouched.
    const int old = dc.SetROP2(R2_NOT);
    CPen pen(style, width, RGB(0, 0, 0));
    HGDIOBJ oldPen = dc.SelectObject(pen);
    HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
    CRect r(rect);
    r.NormalizeRect();
    // Rectangle leaves out its right and bottom edges, hence the added 1.
    dc.Rectangle(r.left, r.top, r.right + 1, r.bottom + 1);
    dc.SelectObject(oldBrush);
    if (oldPen != nullptr)
        dc.SelectObject(oldPen);
    dc.SetROP2(old);
}
