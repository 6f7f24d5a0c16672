#pragma once
// Control bars: strips docked along a frame's edges (tool bars, the status bar). A bar knows its size
// (CalcFixedLayout), takes its place when the frame lays itself out, repaints its buttons or panes, and brings
// them up to date through the frame's update handlers while the program idles.

#include "platform/app/CCmdUI.h"
#include "platform/app/CWnd.h"
#include "platform/core/CRect.h"

class CFrameWnd;

// Bar styles.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_FLOAT_MULTI = 0x0040;
constexpr DWORD CBRS_BORDER_3D = 0x0080;
constexpr DWORD CBRS_HIDE_INPLACE = 0x0008;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_FLOATING = 0x0001;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
constexpr DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;

// CalcDynamicLayout modes.
constexpr DWORD LM_STRETCH = 0x01;
constexpr DWORD LM_HORZ = 0x02;
constexpr DWORD LM_MRUWIDTH = 0x04;
constexpr DWORD LM_HORZDOCK = 0x08;
constexpr DWORD LM_VERTDOCK = 0x10;
constexpr DWORD LM_LENGTHY = 0x20;
constexpr DWORD LM_COMMIT = 0x40;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    // Applies the update handlers of target to the bar's items.
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;

    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style);
    void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0);
    CRect GetBorders() const { return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder); }
    // The sides of the frame the bar may dock on.
    void EnableDocking(DWORD style) { m_dwDockStyle = style & CBRS_ALIGN_ANY; }
    BOOL IsFloating() const { return m_hWndFloat != nullptr; }
    BOOL IsVisible() const;
    int GetCount() const;
    CFrameWnd* GetDockingFrame() const;

    // Where the frame placed the bar: its row along its edge and its offset within the row.
    int m_nDockRow { 0 };
    int m_nDockPos { 0 };
    // The frame the bar docks in, also while it floats in its own small window (m_hWndFloat).
    CFrameWnd* m_pDockSite { nullptr };
    HWND m_hWndFloat { nullptr };
    DWORD m_dwDockStyle { 0 };

protected:
    // Registers the bar with its frame (creating the window is the subclass's work).
    void AttachToFrame();
    // Fills the background; subclasses draw their items on top.
    virtual void DrawBackground(CDC* dc);
    virtual void DrawItems(CDC* dc) = 0;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void PostNcDestroy() override;

    DWORD m_dwStyle { 0 };
    int m_cxLeftBorder { 6 };
    int m_cxRightBorder { 6 };
    int m_cyTopBorder { 2 };
    int m_cyBottomBorder { 2 };
    int m_nCount { 0 };
    HFONT m_hFont { nullptr };
    BOOL m_bAutoDelete { FALSE };
};
