#pragma once
// Base of the mouse tools of the piano roll and the controller view: while a tool is current it receives the
// view's mouse events, shows its own cursor and lets go of the view's mouse capture when a drag ends.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

class CWnd;

class CTool {
public:
    // The cursor is shared: the tool never frees it; null shows no cursor of its own.
    explicit CTool(HCURSOR cursor) : m_cursor(cursor) {}
    // Gives the arrow back only when this tool's cursor is the one showing.
    virtual ~CTool();
    CTool(const CTool&) = delete;
    CTool& operator=(const CTool&) = delete;

    virtual void OnLButtonDown(CWnd* view, UINT flags, CPoint point);
    virtual void OnLButtonDblClk(CWnd* view, UINT flags, CPoint point);
    virtual void OnMouseMove(CWnd* view, UINT flags, CPoint point);
    virtual void OnLButtonUp(CWnd* view, UINT flags, CPoint point);
    virtual void CancelTracking(CWnd* view);
    // Ctrl went down or up while the view had the keyboard.
    virtual void OnCtrlKey(CWnd* view, BOOL down);
    // A timer the tool started on its view fired.
    virtual void OnTimer(CWnd* view, UINT_PTR id);

    void SetToolCursor();
    // An inverted rectangle outline in the view's client area (drawn twice it is gone), for rubber bands.
    static void InvertOutline(CWnd* view, const CRect& rect, int style, int width);
    HCURSOR GetToolCursor() const { return m_cursor; }

private:
    // Releases the capture only when the view holds it; another window's capture is left alone.
    static void ReleaseViewCapture(CWnd* view);

    HCURSOR m_cursor { nullptr };
};
