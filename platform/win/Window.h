#pragma once
// The window table: window classes, creation and destruction, the parent/child tree with its z-order,
// identity (ids, styles, text, properties, extra bytes), geometry in screen and client coordinates,
// visibility, enabling, focus and activation, invalid regions, and the window procedures.
// A window handle stays invalid for good once its window is destroyed; no handle value is reused.

#include <vector>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"

// Classes.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(LPVOID instance, LPCSTR className, WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, LPVOID instance);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// Creation and destruction. WM_NCCREATE and WM_CREATE are sent during creation; a FALSE (-1) answer destroys
// the window again and creation answers null. Destruction hides the window, sends WM_DESTROY to it and then to
// its children (parents first), then WM_NCDESTROY (children first), and drops its queued messages and timers.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, LPVOID instance, LPVOID createParam);
inline HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                         HWND parent, HMENU menuOrId, LPVOID instance, LPVOID createParam)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance,
                          createParam);
}
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// Window procedures.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The tree. Children are kept in z-order, topmost first.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
inline HWND GetNextWindow(HWND hwnd, UINT relation)
{
    return GetWindow(hwnd, relation);
}
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// Visits every descendant, depth first in z-order; stops when the callback answers FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data);
// Top-level windows by class and/or title (null matches any); case-insensitive.
HWND FindWindow(LPCSTR className, LPCSTR windowName);

// Identity.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE value);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

// Showing and enabling.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// The top-level windows a modal dialog of `owner` blocks besides the owner itself (its tool windows and floating
// bars): each enabled one owned by it, however deep, is disabled and returned, to be enabled again when the dialog
// ends. While they take no input the window system cannot hand them the activation either: it goes to the dialog.
std::vector<HWND> DisableOwnedWindows(HWND owner);
void EnableWindows(const std::vector<HWND>& windows);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);

// Geometry. Child windows are placed in their parent's client coordinates, others in screen coordinates.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// The deepest visible, enabled window under a screen point.
HWND WindowFromPoint(POINT screenPoint);
// The child of parent (or parent itself) under a point in parent's client coordinates; hidden children count.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

// Focus and activation (per GUI thread).
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();

// Invalid regions. A window with a non-empty update region gets WM_PAINT when its queue has nothing else.
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, LPVOID region, UINT flags);
// WM_SETREDRAW state: while off, invalidation is kept but no WM_PAINT is produced.
BOOL IsRedrawEnabled(HWND hwnd);

// Scroll bars that belong to a window (WS_HSCROLL / WS_VSCROLL).
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows);
