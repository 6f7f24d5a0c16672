#pragma once
// Mouse and keyboard state. The asynchronous state (GetAsyncKeyState, GetCursorPos) follows input as it
// arrives; GetKeyState follows the input messages taken from the queue. Reading the mouse buttons'
// asynchronous state is how the editor's drag loops wait for the user, so it also takes in pending input
// (and the next step of a scripted input source) without dispatching any message.

#include <cstddef>

#include "platform/core/CRect.h"
#include <cstdint>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

// Mouse capture (per GUI thread). Setting or releasing capture sends WM_CANCELMODE to nobody; the window
// losing capture gets no message, as the editor's loops expect to release it themselves.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Key state: bit 0x8000 held, bit 0x0001 toggled (Caps Lock, Scroll Lock, Num Lock).
SHORT GetKeyState(int virtualKey);
// The key whose state moves with vk: the left-hand key for a generic one, the generic key for a sided one; 0 for none.
int KeyPartner(int vk);
SHORT GetAsyncKeyState(int virtualKey);
// Sleeps for the time while the user goes on: on the virtual clock a scripted user's steps are taken as the time
// passes (its Wait steps move the clock), so a key can be let go during the wait. Nothing is dispatched.
void SleepTakingInput(DWORD milliseconds);
// The cursor in screen coordinates. Where the display refuses to move the pointer the position is virtual:
// it is kept here and read back as set.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
// Double-click rules: the second press within this time (GetTickCount ms) and this box around the first.
UINT GetDoubleClickTime();

// Cursors. The show count starts at 0; the pointer is shown while it is not negative.
int ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Standard cursors by their numbers (IDC_ARROW ...) with a null instance; the program's own by resource id.
HCURSOR LoadCursor(LPVOID instance, LPCSTR name);
// Icons: the program's own by resource id, from the same picture table as its cursors.
inline HICON LoadIcon(LPVOID instance, LPCSTR name)
{
    return LoadCursor(instance, name);
}
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const LPCSTR IDC_NO = MAKEINTRESOURCE(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCE(32649);
inline const LPCSTR IDC_APPSTARTING = MAKEINTRESOURCE(32650);
// The resource id a cursor handle was loaded from, 0 for one named by text (test support: which cursor is shown).
int CursorResourceId(HCURSOR cursor);

// The program's own cursor pictures, given as text: for each cursor a line "cursor <id or name> <hot x> <hot y>",
// its rows of '.' (transparent), '#' (black), 'o' (white) and '~' (inverted screen), at most 32 by 32, and a line
// "end". A picture with a fault is skipped. Replaces the pictures registered before; handles already loaded show
// the new pictures. Cursors named by text load only when they have a picture; numbered ones load anyway and show
// as a cross while they have none.
void SetCursorTableText(const char* text, size_t size);

// A cursor's picture as 32 x 32 bitmaps the caller deletes: the mask is white where the screen shows through
// (inverted where the colour is white), black where the colour bitmap's black or white is drawn. FALSE for a
// cursor without a picture (the standard ones other than the arrow and the forbidden sign have none).
struct ICONINFO {
    BOOL fIcon { FALSE };
    DWORD xHotspot { 0 };
    DWORD yHotspot { 0 };
    HBITMAP hbmMask { nullptr };
    HBITMAP hbmColor { nullptr };
};
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// The icon's picture at its own size as 0xAARRGGBB rows, alpha 0 where it is transparent; FALSE without one.
BOOL GetIconPicture(HICON icon, std::vector<uint32_t>& pixels, int& width, int& height);
// Draws an icon's picture with its top-left corner at (x, y): its transparent pixels leave the image as it was,
// its inverted ones invert it. FALSE for an icon without a picture.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Gives a top-level window the icon the window system shows for it (title bar, task list).
BOOL SetWindowIcon(HWND hwnd, HICON icon);
