#pragma once
// The static splitter window: a grid of panes (views) separated by split bars that the user drags to share the
// space, with optional shared scroll-bar controls per column (ids 0xEA00 + column) and per row (0xEA10 + row).
// Layout, hit testing, bar drawing and scrolling are virtual so a program's splitter can change them.

#include <vector>

#include "platform/app/CView.h"
#include "platform/app/CWnd.h"

struct CCreateContext;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    // Hit-test codes of the split bars.
    enum HitCode { noHit = 0, hSplitterBar1 = 101, vSplitterBar1 = 201, splitterIntersection1 = 301 };
    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

    CSplitterWnd() = default;

    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // Makes the pane at (row, col) from a view (or other window) class; initSize is its wanted size.
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* viewClass, SIZE initSize, CCreateContext* context);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
    void SetRowInfo(int row, int ideal, int minimum);
    void SetColumnInfo(int col, int ideal, int minimum);
    void GetRowInfo(int row, int& current, int& minimum) const;
    void GetColumnInfo(int col, int& current, int& minimum) const;
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    BOOL IsChildPane(CWnd* wnd, int* row, int* col) const;
    virtual void SetActivePane(int row, int col, CWnd* wnd = nullptr);
    virtual CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);

    virtual void RecalcLayout();
    // The area shared by the panes and bars (the client less the splitter's own borders and scroll bars); the
    // shared scroll bars are laid in the room it leaves at the right and the bottom.
    virtual void GetInsideRect(CRect& rect) const;
    virtual int HitTest(CPoint point) const;
    virtual void DrawAllSplitBars(CDC* dc, int insideWidth, int insideHeight);
    virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
    // Scrolls the panes that share a row or column with the view.
    virtual BOOL DoScroll(CView* viewFrom, UINT scrollCode, BOOL doScroll = TRUE);
    virtual BOOL DoScrollBy(CView* viewFrom, CSize size, BOOL doScroll = TRUE);

    int m_cxSplitter { 6 };
    int m_cySplitter { 6 };
    int m_cxBorder { 2 };
    int m_cyBorder { 2 };
    int m_cxSplitterGap { 6 };
    int m_cySplitterGap { 6 };

protected:
    struct RowColInfo {
        int ideal { 0 };
        int minimum { 0 };
        int current { 0 };
    };

    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void PostNcDestroy() override {}
    // The split bar rectangle of a hit code (client coordinates).
    CRect BarRect(int hit) const;
    void DrawTracker(const CRect& rect);
    void ScrollPanesFromBar(UINT message, UINT code, UINT pos, CScrollBar* bar);

    std::vector<RowColInfo> m_rows;
    std::vector<RowColInfo> m_cols;
    int m_tracking { noHit };
    CPoint m_trackStart;
    CRect m_trackRect;
    DWORD m_splitterStyle { 0 };
};
