#pragma once
// The notification-area (tray) icon: added, changed (icon, tip) and removed from any thread; the window system
// shows it when it has a tray, and the platform always records it, so tests and trayless desktops see the same
// state. Clicks come back to the owner window as its callback message (lParam the mouse message).

#include <string>

#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATA {
    DWORD cbSize { sizeof(NOTIFYICONDATA) };
    HWND hWnd { nullptr };
    UINT uID { 0 };
    UINT uFlags { 0 };
    UINT uCallbackMessage { 0 };
    HICON hIcon { nullptr };
    char szTip[64] {};
};

// FALSE for adding an icon that is there, or changing or removing one that is not.
BOOL Shell_NotifyIcon(DWORD message, NOTIFYICONDATA* data);

// Test support: the recorded state of the icon (hwnd, id); false when there is none.
struct TrayIconState {
    HICON icon { nullptr };
    std::string tip;
    UINT callbackMessage { 0 };
    int changes { 0 };
};
bool GetTrayIconState(HWND hwnd, UINT id, TrayIconState* state);
