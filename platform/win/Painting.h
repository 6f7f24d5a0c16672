#pragma once
// Drawing on windows. Every window keeps a persistent image of its client area; every screen device context
// (paint, client or window) draws into it, and the screen only shows it. So drawing outside painting, inverted
// (XOR/NOT) feedback, reading pixels back and scrolling pixels work on the image itself.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

struct PAINTSTRUCT {
    HDC hdc { nullptr };
    BOOL fErase { FALSE };
    RECT rcPaint;
    BOOL fRestore { FALSE };
    BOOL fIncUpdate { FALSE };
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// A context over the window's client image, clipped to the invalid region, which becomes valid. The background
// is erased first (WM_ERASEBKGND) when the invalidation asked for it; fErase says the erase is still to do.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// A context over the window's client image; ReleaseDC ends it and shows what was drawn.
HDC GetDC(HWND hwnd);
// The same image addressed in window coordinates (the client area starts at its frame's inside corner).
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// The window whose client image a paint or client context draws into; null for any other context.
HWND WindowFromDC(HDC dc);

// Moves the client image's pixels (and, without a scroll rectangle, the child windows) by dx, dy; what is
// uncovered becomes invalid. With SW_INVALIDATE / SW_ERASE as ScrollWindowEx asks.
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect, HRGN updateRegion,
                   RECT* updateRect, UINT flags);

// Test support: the colour of a pixel of the window's client image (CLR_INVALID outside it).
COLORREF GetWindowImagePixel(HWND hwnd, int x, int y);

// Test support for real displays: pumps the window system until the window's top-level window is on screen,
// at most maxRounds event rounds; then writes what the screen shows of it (with its frame) as a PNG file.
bool WaitUntilShownOnScreen(HWND hwnd, int maxRounds);
bool SaveScreenshot(HWND hwnd, const char* pngPath);
