#pragma once
// The MDI child frame of the program's own tool windows: made once, hidden rather than closed (its contents stay),
// shown again with MDI activation, held within size limits, and turning keys into characters for OnWndChar (or
// for the number entry under way).

#include "platform/app/CMDIFrameWnd.h"

class CStdWnd : public CMDIChildWnd {
    DECLARE_DYNAMIC(CStdWnd)
public:
    // Child, caption, system menu, sizing frame, minimize and maximize boxes.
    static constexpr DWORD kStyle = 0x40CF0000;
    static constexpr int kTitleSize = 64;
    // Characters the navigation keys, the arrows and Delete become.
    static constexpr UINT kCharHome = 1;
    static constexpr UINT kCharEnd = 4;
    static constexpr UINT kCharPageUp = 11;
    static constexpr UINT kCharPageDown = 12;
    static constexpr UINT kCharDelete = 8;
    static constexpr UINT kCharLeft = 28;
    static constexpr UINT kCharRight = 29;
    static constexpr UINT kCharUp = 30;
    static constexpr UINT kCharDown = 31;

    // The tracking limits: left and top the minimum width and height, right and bottom the maximum ones; empty
    // means none.
    using SizeLimits = RECT;

    CStdWnd() = default;

    // Creates the window hidden in rect, inside the main frame, titled by the string titleStringId.
    virtual BOOL CreateWnd(UINT titleStringId, int ignored, const RECT& rect);
    // Restores and hides the window, activating the next document window.
    virtual void HideWnd();
    // Activates the window among the document windows and shows it.
    virtual void ShowWnd();
    virtual BOOL IsOpen();
    // A character typed in the window or its view, or a navigation key made into one.
    virtual void OnWndChar(UINT character, UINT flags);
    virtual void OnMouseMoveAt(int x, int y, UINT flags);
    // Sets the size limits: at least 100 x 100, at most the maximized size less 24 in height.
    virtual void InitPlacement();

    void RecalcLayout(BOOL notify = TRUE) override;
    const SizeLimits& GetSizeLimits() const { return m_sizeLimits; }

protected:
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnClose() override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnMouseMove(UINT flags, CPoint point) override;

    SizeLimits m_sizeLimits {};

private:
    void HandleChar(UINT character, UINT flags);
};
