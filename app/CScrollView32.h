#pragma once
// The scrolling base of the score view: its own scroll model over the plain view, with scroll positions that go
// past 32767 (a dragged thumb is then placed from the mouse, not from the 16-bit message), every scroll ending in
// ScrollDevicePosition (which the score view overrides to move its page panes), and a device context whose
// origin scrolling never moves.

#include <cstdint>

#include "platform/app/CScrollView.h"
#include "platform/app/CView.h"
#include "platform/core/CRect.h"

class CScrollView32 : public CView {
    DECLARE_DYNAMIC(CScrollView32)
public:
    // No thumb drag under way.
    static constexpr int32_t kNoThumbDrag = 32767;
    // Width (height) of the bar's ends within which a dragged thumb goes to the minimum (maximum).
    static constexpr int kThumbMargin = 16;
    static constexpr int kScaleToFit = -1;

    CScrollView32() = default;

    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE {}, SIZE line = SIZE {});
    void SetScaleToFitSize(SIZE total);
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const;
    void SetCenter(BOOL center) { m_center = center; }
    int GetMapMode() const { return m_mapMode; }
    CSize GetTotalSize() const { return m_totalLog; }
    CSize GetPageSize() const { return m_pageDev; }
    CSize GetLineSize() const { return m_lineDev; }
    // Recomputes which bars show, their ranges and pages; the page size becomes the visible client size.
    void UpdateBars();

    /// Slots
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder) override;
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;
    // Sets the mapping mode only: the origin is never moved by the scroll position.
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    virtual void ScrollToPosition(POINT position);
    // Where every scroll ends: the base sets both bars and scrolls the window contents.
    virtual void ScrollDevicePosition(POINT position);

    BOOL DoMouseWheel(UINT flags, short delta, CPoint point);
    // The position a thumb dragged over a range above 32767 takes from the mouse (client coordinate along the
    // bar, the client extent along it, the bar's range); a client extent of 32 or less gives the minimum.
    static int32_t ThumbPositionFromMouse(int32_t mouse, int32_t clientExtent, int32_t minimum, int32_t maximum);

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

    void GetScrollBarSizes(CSize& barSizes);
    BOOL GetTrueClientSize(CSize& client, CSize& barSizes);
    void GetScrollBarState(CSize client, CSize& needBars, CSize& range, CPoint& move, BOOL insideClient);
    // Thumb tracking of one bar (SB_HORZ or SB_VERT): the position the scroll should go to.
    int32_t TrackThumb(int bar, UINT code, UINT pos);

    int32_t m_mapMode { 0 };
    int32_t m_thumbOffsetX { kNoThumbDrag };
    int32_t m_thumbOffsetY { kNoThumbDrag };
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    int32_t m_center { 0 };
    int32_t m_insideUpdate { 0 };
};

// Lines scrolled per wheel notch: the platform's setting, read once (force reads it again).
UINT GetMouseScrollLines(bool force = false);
