/*
 * Reaches a button window through a C++ object. Check and pushed state live in the window and are
 * read and changed by messages, so the object holds no copy that could go stale. Drawing runs the
 * other way: the reflected WM_DRAWITEM arrives in OnChildNotify, which passes it to the virtual
 * DrawItem.
 */
#include "platform/dlg/CButton.h"

#include "platform/dlg/ControlWindow.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Window.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    RegisterDialogControlClasses();
    return CWnd::Create(kButtonClassName, caption, style, rect, parent, id);
}

int CButton::GetCheck() const
{
    return static_cast<int>(SendMessage(BM_GETCHECK));
}

void CButton::SetCheck(int check)
{
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

UINT CButton::GetState() const
{
    return static_cast<UINT>(SendMessage(BM_GETSTATE));
}

void CButton::SetState(BOOL pushed)
{
    SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed));
}

UINT CButton::GetButtonStyle() const
{
    // The low word holds the BS_* bits, the high word the WS_* bits: 0x40000003 (WS_CHILD with
    // BS_AUTOCHECKBOX) gives 3.
    return static_cast<UINT>(GetStyle() & 0xFFFF);
}

void CButton::SetButtonStyle(UINT style, BOOL redraw)
{
    SendMessage(BM_SETSTYLE, style, MAKELPARAM(redraw ? 1 : 0, 0));
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        // The caller may pass no result; the TRUE returned below is what marks the message as
        // handled.
        if (result)
            *result = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
