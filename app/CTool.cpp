#include "app/CTool.h"

#include "platform/app/CWnd.h"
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
    if (view != nullptr && view->GetSafeHwnd() != nullptr && GetCapture() == view->GetSafeHwnd())
        ReleaseCapture();
}
