#pragma once
// The program's splitter: its owner may widen the shared scroll bars and place its own controls beside them after
// every layout (the layout hook), the first row division stays where the program put it, the wheel does not
// scroll split panes, and panes sharing a row or a column scroll together with full 32-bit positions.

#include "platform/app/CSplitterWnd.h"

class CView;

class CSplitterWndEx : public CSplitterWnd {
public:
    // The owner's part in the layout: the bar sizes it wants, and a call after each layout, made while the
    // scroll bars are hidden, in which it may move them and its own controls.
    class IRecalcLayoutHook {
    public:
        virtual void OnRecalcLayout(CSplitterWndEx* splitter) = 0;
        virtual int GetHScrollHeight() = 0;
        virtual int GetVScrollWidth() = 0;

    protected:
        ~IRecalcLayoutHook() = default;
    };
    // Told the hit-test code of every double click on the splitter.
    class IDoubleClickListener {
    public:
        virtual void OnSplitterDoubleClick(int hitCode) = 0;

    protected:
        ~IDoubleClickListener() = default;
    };

    // Neither is owned; both may be null.
    explicit CSplitterWndEx(IRecalcLayoutHook* hook, IDoubleClickListener* listener = nullptr)
        : m_hook(hook), m_listener(listener)
    {
    }

    // The larger of the hook's wanted size and the system's scroll-bar size.
    int GetVScrollWidth() const;
    int GetHScrollHeight() const;
    // Shows or hides every shared scroll-bar control of the existing columns and rows.
    void ShowScrollBars(BOOL show);
    // Scrolls the view and, with the same 32-bit position, the panes of its row (vertically) and of its column
    // (horizontally); a code of -1 leaves that direction alone. TRUE when any pane moved; FALSE for a view that
    // is not one of this splitter's panes.
    BOOL SyncScroll(CView* view, int horizontalCode, int verticalCode, int position, BOOL doScroll);

    void RecalcLayout() override;
    void GetInsideRect(CRect& rect) const override;
    int HitTest(CPoint point) const override;
    void DrawAllSplitBars(CDC* dc, int insideWidth, int insideHeight) override;

protected:
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    IRecalcLayoutHook* m_hook;
    IDoubleClickListener* m_listener;
};
