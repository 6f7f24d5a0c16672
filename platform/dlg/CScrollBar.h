#pragma once
// Scroll-bar controls: a horizontal or vertical bar with a 32-bit range, a page and a position, which reports the
// user's every action to its parent as WM_HSCROLL or WM_VSCROLL (line, page, thumb track and position, top,
// bottom, end) with its own handle; the parent moves the position. The framework's CScrollBar over them.

#include "platform/app/CWnd.h"

// Window class of scroll-bar controls.
constexpr const char* kScrollBarClassName = "ScrollBar";

// Scroll-bar styles.
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_TOPALIGN = 0x0002;
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    // The largest position the thumb can reach (the maximum less the page).
    int GetScrollLimit() const;
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
};
