#include "platform/app/CControlBar.h"

#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::~CControlBar()
{
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    if (m_hWndFloat && IsWindow(m_hWndFloat)) {
        HWND floating = m_hWndFloat;
        m_hWndFloat = nullptr;
        ::DestroyWindow(floating);
    }
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    if (m_pDockSite)
        return m_pDockSite;
    return m_hWnd ? GetParentFrame() : nullptr;
}

void CControlBar::AttachToFrame()
{
    if (CFrameWnd* frame = GetParentFrame()) {
        m_pDockSite = frame;
        frame->AddControlBar(this);
    }
}

void CControlBar::SetBarStyle(DWORD style)
{
    if (m_dwStyle == style)
        return;
    m_dwStyle = style;
    if (m_hWnd)
        Invalidate();
}

void CControlBar::SetBorders(int left, int top, int right, int bottom)
{
    m_cxLeftBorder = left;
    m_cyTopBorder = top;
    m_cxRightBorder = right;
    m_cyBottomBorder = bottom;
}

BOOL CControlBar::IsVisible() const
{
    return m_hWnd && (GetStyle() & WS_VISIBLE);
}

int CControlBar::GetCount() const
{
    return m_nCount;
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal)
{
    CSize size(m_cxLeftBorder + m_cxRightBorder, m_cyTopBorder + m_cyBottomBorder);
    if (stretch) {
        // A stretched bar spans its frame's client area.
        RECT rc {};
        if (CWnd* parent = GetParent())
            parent->GetClientRect(&rc);
        if (horizontal)
            size.cx = rc.right - rc.left;
        else
            size.cy = rc.bottom - rc.top;
    }
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD mode)
{
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::DrawBackground(CDC* dc)
{
    RECT rc;
    GetClientRect(&rc);
    dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    // The border between the bar and what it borders.
    if (m_dwStyle & CBRS_BORDER_TOP) {
        dc->FillSolidRect(0, 0, rc.right, 1, GetSysColor(COLOR_BTNSHADOW));
        dc->FillSolidRect(0, 1, rc.right, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        dc->FillSolidRect(0, rc.bottom - 2, rc.right, 1, GetSysColor(COLOR_BTNSHADOW));
        dc->FillSolidRect(0, rc.bottom - 1, rc.right, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
}

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    DrawBackground(&dc);
    DrawItems(&dc);
}

BOOL CControlBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CControlBar::PostNcDestroy()
{
    if (CFrameWnd* frame = GetDockingFrame())
        frame->RemoveControlBar(this);
    m_pDockSite = nullptr;
    // The small window it floated in is its parent, gone with it: a bar made again (the program started anew in
    // one process) would otherwise be floated by moving that dead window, and show inside the frame instead.
    m_hWndFloat = nullptr;
    if (m_bAutoDelete)
        delete this;
}

BOOL CControlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_IDLEUPDATECMDUI:
        if (IsVisible()) {
            // The frame routes the updates on (to its active child frame, view and document first).
            CFrameWnd* target = GetDockingFrame();
            if (target)
                OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
        }
        if (result)
            *result = 0;
        return TRUE;
    case WM_SETFONT:
        m_hFont = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            Invalidate();
        if (result)
            *result = 0;
        return TRUE;
    case WM_GETFONT:
        if (result)
            *result = reinterpret_cast<LRESULT>(m_hFont);
        return TRUE;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}
