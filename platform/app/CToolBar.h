#pragma once
// Tool bars: a row (or rows) of buttons showing cells of one image strip, with separators that may be widened
// to host other windows (combo boxes). Buttons can be pushed, checked, disabled, hidden, pressed and deleted
// through the bar's members or its TB_* messages; a click sends the button's command to the frame, and the
// frame's update handlers enable and check the buttons while the program idles.

#include <vector>

#include "platform/app/CControlBar.h"

// Button styles and states.
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_GROUP = 0x0004;
constexpr UINT TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX;
constexpr UINT TBSTATE_CHECKED = 0x01;
constexpr UINT TBSTATE_PRESSED = 0x02;
constexpr UINT TBSTATE_ENABLED = 0x04;
constexpr UINT TBSTATE_HIDDEN = 0x08;
constexpr UINT TBSTATE_INDETERMINATE = 0x10;
constexpr UINT TBSTATE_WRAP = 0x20;
// The framework's combined style word of a button (style in the low word, state in the high word).
constexpr UINT TBBS_CHECKED = TBSTATE_CHECKED << 16;
constexpr UINT TBBS_PRESSED = TBSTATE_PRESSED << 16;
constexpr UINT TBBS_DISABLED = 0x00400000; // not enabled
constexpr UINT TBBS_HIDDEN = TBSTATE_HIDDEN << 16;
constexpr UINT TBBS_INDETERMINATE = TBSTATE_INDETERMINATE << 16;
constexpr UINT TBBS_WRAPPED = TBSTATE_WRAP << 16;

// Messages of a tool bar.
constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_INDETERMINATE = WM_USER + 5;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_ISBUTTONPRESSED = WM_USER + 11;
constexpr UINT TB_ISBUTTONHIDDEN = WM_USER + 12;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_DELETEBUTTON = WM_USER + 22;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
constexpr UINT TB_SETROWS = WM_USER + 39;
constexpr UINT TB_GETROWS = WM_USER + 40;
constexpr UINT TB_CHANGEBITMAP = WM_USER + 43;
constexpr UINT TB_GETBITMAP = WM_USER + 44;

constexpr UINT ID_SEPARATOR = 0;

// The tip a bar asks for before it shows a button's tool tip: sent as WM_NOTIFY with code TTN_NEEDTEXT to the
// bar itself (idFrom is the button's command). A handler of the bar's message map answers with lpszText or
// szText (empty: no tip); unanswered, the tip is the command's string after its first line break.
constexpr UINT TTN_NEEDTEXT = 0u - 520u;
struct TOOLTIPTEXT {
    NMHDR hdr;
    LPSTR lpszText { nullptr };
    char szText[80] {};
    void* hinst { nullptr };
    UINT uFlags { 0 };
};

// The program's tool-bar resources: the command of each button (ID_SEPARATOR for a gap), the size of one image
// and the strip holding the images of the non-separator buttons in order. The strip stays the caller's.
bool RegisterToolBarResource(UINT id, const std::vector<UINT>& buttons, CSize imageSize, HBITMAP strip);

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;

    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = 0xE800);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect borders = CRect(0, 0, 0, 0), UINT id = 0xE800);
    BOOL LoadToolBar(UINT resourceId);
    // The image strip (kept by the caller) and the buttons; separators are ID_SEPARATOR.
    BOOL SetBitmap(HBITMAP strip);
    BOOL SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);

    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, LPRECT rect) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    // For a separator, image is its width (windows hosted in it take that room).
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    // Lays the buttons out in rows so that the bar has the given number of rows.
    void SetRows(int rows);
    int GetRows() const;
    // Lays the buttons out column by column instead, the given number to a column (a grid whose columns are
    // groups); 0 goes back to rows. SetRows then keeps the order and changes the column's length.
    void SetColumnLayout(int rows);

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    // Which button the mouse is over, -1 for none.
    int HitTest(POINT point) const;
    // The tool tip window while a tip is shown (null otherwise), and the tip's text.
    HWND GetToolTipWindow() const;

protected:
    struct Button {
        UINT id { 0 };
        UINT style { TBBS_BUTTON };
        UINT state { TBSTATE_ENABLED };
        int image { 0 }; // strip cell, or width for a separator
    };

    void DrawItems(CDC* dc) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void Layout(std::vector<RECT>& rects, CSize& extent) const;
    void InvalidateButton(int index);

    std::vector<Button> m_buttons;
    HBITMAP m_hbmImageWell { nullptr };
    CSize m_sizeButton { 23, 22 };
    CSize m_sizeImage { 16, 15 };
    int m_pressed { -1 };
    int m_flyBy { -1 };
    int m_columnRows { 0 }; // buttons to a column in the column layout; 0 for rows

private:
    // Tool tips: the button the mouse rests on, shown after a pause (at once when a tip is already up); a timer
    // notices the mouse leaving the bar, which hides the tip and clears the fly-by prompt.
    void TrackTip(int over);
    void ShowTip(int index);
    void HideTip();
    void CheckLeave();
    int m_tipButton { -1 };
    HWND m_hWndTip { nullptr };
    bool m_watching { false };
};
