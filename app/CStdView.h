#pragma once
// The scrolling view of the program's own tool windows: placed at a fixed spot inside its frame, it paints
// through DrawArea and hears clicks through OnClick, both in content coordinates (the scroll position added),
// scrolls by the page keys, and hands characters (arrows and Delete made into characters) to its frame.

#include <cstdint>

#include "platform/app/CScrollView.h"

class CStdView : public CScrollView {
    DECLARE_DYNAMIC(CStdView)
public:
    CStdView() = default;

    // Stores the placement (a width or height of 0 leaves that edge to the frame's layout), sets 16 x 16 lines
    // and creates the view as the parent's visible first pane.
    virtual BOOL CreateChildPane(CWnd* parent, int x, int y, int width, int height);
    // Paints the part of the content inside update (content coordinates) on the current drawing context.
    virtual void DrawArea(const RECT& update);
    // A left press or double click at a content point, with the label font selected on the drawing context.
    virtual void OnClick(int x, int y, UINT flags);
    // Moves the contents by (dx, dy) pixels after the scroll position changed.
    virtual void ScrollBy(int dx, int dy);

    void SetLineSize(int dx, int dy);
    // The content's extent; the scroll sizes follow it.
    void SetContentRect(const RECT& rect);
    const RECT& GetContentRect() const { return m_contentRect; }
    void ScrollToPoint(POINT point);
    void GetScrollPoint(POINT* point) const;
    void InvalidateAll();
    // A content rectangle made invalid (erased); null invalidates the whole view.
    void InvalidateDocRect(RECT* rect);

    void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder) override;
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    void OnDraw(CDC*) override {}

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    void Click(UINT flags, CPoint point);

    RECT m_contentRect {};
    int32_t m_x { 0 };
    int32_t m_y { 0 };
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    SIZE m_lineSize { 16, 16 };
};
