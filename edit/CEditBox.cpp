/*
 * Runs an in-place edit from creation to self-deletion. CreateBox must come first, since it makes
 * the window and records the limits that ScrollBy tests. Parking is kept in no flag: it is read
 * from the window's position, so a negative left edge means parked.
 */
#include "edit/CEditBox.h"

#include <cstring>

#include "draw/DrawContext.h"
#include "platform/gdi/CDC.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

BOOL CEditBox::CreateBox(CWnd* parent, const RECT& cell, const RECT& limits)
{
    if (!Create(WS_CHILD | ES_AUTOHSCROLL, cell, parent, 0))
        return FALSE;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_SHOWWINDOW);
    m_limits = limits;
    if (CDC* dc = GetDrawDC())
        if (HGDIOBJ font = dc->GetCurrentObject(OBJ_FONT))
            SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetFocus();
    return TRUE;
}

void CEditBox::SetText(const char* text)
{
    SetWindowText(text);
}

void CEditBox::GetText(char* buffer)
{
    GetWindowText(buffer, kTextSize);
}

void CEditBox::Close()
{
    SetSel(0, 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    DestroyWindow();
    // The object is gone after this, so neither this method nor the caller may touch it again.
    delete this;
}

void CEditBox::ForwardChar(UINT character, UINT keyData)
{
    SetFocus();
    SendMessage(WM_CHAR, character, keyData);
}

bool CEditBox::IsParked() const
{
    RECT rect {};
    GetWindowRect(&rect);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    return rect.left < 0;
}

void CEditBox::ScrollBy(int dy)
{
    CWnd* parent = GetParent();
    if (parent == nullptr)
        return;
    RECT rect {};
    GetWindowRect(&rect);
    parent->ScreenToClient(&rect);
    const bool wasParked = rect.left < 0;
    if (wasParked)
        ::OffsetRect(&rect, kParkDistance, kParkDistance);
    ::OffsetRect(&rect, 0, dy);
    // With a bottom limit of 310, a box at (40, 300) scrolled by 20 would have its top at 320, so
    // it is parked at (-8960, -8680). The next call adds 9000 to both before it scrolls, which
    // keeps the cell's place exact.
    if (rect.bottom <= m_limits.top || rect.top >= m_limits.bottom)
        ::OffsetRect(&rect, -kParkDistance, -kParkDistance);
    SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (wasParked && rect.left >= 0) {
        // Back in view: its selection is shown again.
        int start = 0;
        int end = 0;
        GetSel(start, end);
        SetSel(start, end);
        Invalidate(TRUE);
        UpdateWindow();
    }
}
