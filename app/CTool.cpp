#include "app/CTool.h"

#include "platform/app/CWnd.h"
#include "platform/win/Input.h"

CTool::~CTool()
{
    if (m_cursor != nullptr && GetCursor() == m_cursor)
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CTool::OnLButtonDown(CWnd*, UINT, CPoint) {}
void CTool::OnButton2(CWnd*, UINT, CPoint) {}
void CTool::OnButton3(CWnd*, UINT, CPoint) {}
void CTool::OnExtra1(int, int) {}
void CTool::OnExtra2(int, int) {}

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
