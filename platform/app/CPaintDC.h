#pragma once
// Device contexts of a window, the framework way: CPaintDC for WM_PAINT (BeginPaint/EndPaint), CClientDC for
// drawing on the client area at any time, CWindowDC for the whole window. Each draws into the window's
// persistent client image and shows the result when it ends.

#include "platform/gdi/CDC.h"
#include "platform/win/Painting.h"

class CWnd;

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd { nullptr };
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd { nullptr };
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd { nullptr };
};
