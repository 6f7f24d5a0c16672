#pragma once
// The controller lane's value tools: each turns mouse gestures in the lane into edits of the shown values. The
// lane owns one current tool, passes it every mouse message and replaces it when the frame's tool commands ask.
// A gesture runs from the press (the lane takes the capture) to the release or a cancel; a release with the cancel
// flags ends it without changing the score. The draw tool draws freehand (Shift held at the press: a ramp), the
// line tool draws ramps, the eraser removes a time range's events, the select tool picks events by a click or a
// band of time and value; the scrub tool draws as the draw tool does.

#include <cstdint>
#include <vector>

#include "app/CTool.h"

class CControllerView;

class CValueTool : public CTool {
public:
    static constexpr UINT kCancelFlags = 0xFFFE;
    static constexpr UINT kDeleteFlags = 0xFFFF;
    // A point's coordinate that stands for no point yet.
    static constexpr int kNone = INT32_MIN;

    using CTool::CTool;

    static bool IsCancel(UINT flags) { return flags == kCancelFlags || flags == kDeleteFlags; }
    void CancelTracking(CWnd* view) override;
    // The 2-pixel inverted feedback line of a ramp (drawn twice it is gone); nothing when `to` is no point.
    static void InvertLine(CControllerView* lane, CPoint from, CPoint to);

protected:
    static CControllerView* Lane(CWnd* wnd);
    static bool Captured(CWnd* wnd);
    // The lowest y a value can be drawn at: the range's height or the lane's, whichever is smaller.
    static int LaneBottom(CControllerView* lane);
};

class CValueToolDraw : public CValueTool {
public:
    static constexpr int kCursor = 202;
    CValueToolDraw();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override;

    bool IsLineMode() const { return m_bLineMode; }

private:
    int m_nFirstDirty { 0 };
    int m_nLastDirty { -1 };
    int m_nBottom { 0 };
    CPoint m_last { kNone, kNone };
    CPoint m_anchor;
    // One entry a column of the lane: 0 where the pointer did not pass, else the drawn y + 1.
    std::vector<int32_t> m_columns;
    bool m_bLineMode { false };
};

class CValueToolLine : public CValueTool {
public:
    CValueToolLine();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override;

private:
    int m_nBottom { 0 };
    CPoint m_last { kNone, kNone };
    CPoint m_anchor;
};

class CValueToolErase : public CValueTool {
public:
    static constexpr int kCursor = 200;
    static constexpr int kNotHereCursor = 201;
    CValueToolErase();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override;

private:
    HCURSOR m_hNotHere { nullptr };
    int m_nFirstDirty { 0 };
    int m_nLastDirty { -1 };
    int m_nLastX { kNone };
};

class CValueToolSelect : public CValueTool {
public:
    CValueToolSelect();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override;
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override;
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override;

    // A held band scrolls the lane a step every tenth of a second past an edge.
    static constexpr DWORD kAutoScrollDelay = 100;

private:
    static void InvertBand(CControllerView* lane, const CRect& band);
    // A point past an edge is brought to it and the lane scrolls a line that way; the band's anchor keeps its
    // time and value. Whether it scrolled.
    bool AutoScroll(CControllerView* lane, CPoint& point);

    CRect m_band;
};

class CValueToolScrub : public CValueTool {
public:
    CValueToolScrub();

    void OnLButtonDown(CWnd* view, UINT flags, CPoint point) override { m_draw.OnLButtonDown(view, flags, point); }
    void OnMouseMove(CWnd* view, UINT flags, CPoint point) override { m_draw.OnMouseMove(view, flags, point); }
    void OnLButtonUp(CWnd* view, UINT flags, CPoint point) override { m_draw.OnLButtonUp(view, flags, point); }
    void CancelTracking(CWnd* view) override { m_draw.CancelTracking(view); }

private:
    CValueToolDraw m_draw;
};
