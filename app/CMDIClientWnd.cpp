/*
 * Catches WM_MDIDESTROY before the ordinary dispatch, hides the child if its handle is still a
 * window, then leaves the destruction to default processing.
 */
#include "app/CMDIClientWnd.h"

#include "platform/win/Window.h"

LRESULT CMDIClientWnd::OnMDIDestroy(WPARAM wParam, LPARAM lParam)
{
    if (HWND child = reinterpret_cast<HWND>(wParam); ::IsWindow(child))
        ::ShowWindow(child, SW_HIDE);
    return DefWindowProc(WM_MDIDESTROY, wParam, lParam);
}

LRESULT CMDIClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MDIDESTROY)
        return OnMDIDestroy(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}
