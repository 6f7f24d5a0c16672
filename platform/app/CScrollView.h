#pragma once
// The framework's scrolling view: a total size, a page and a line size, scroll bars kept in step with the
// client size, scrolling by bar, keys or wheel, and a device context prepared with the scroll offset. Sizes
// are device units (the text mapping mode); a scale-to-fit view shows its whole size in the client area.

#include "platform/app/CView.h"

// Mapping modes of a scroll view (only the text mode, one logical unit per pixel, is drawn by the DCs).
constexpr int MM_TEXT = 1;

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView() = default;

    static const SIZE sizeDefault;

    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
    void SetScaleToFitSize(SIZE total);
    CPoint GetScrollPosition() const;
    CPoint GetDeviceScrollPosition() const;
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;
    void ScrollToPosition(POINT position);
    void FillOutsideRect(CDC* dc, COLORREF color);
    void SetCenter(BOOL center) { m_bCenter = center; }

    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder) override;

protected:
    void UpdateBars();
    BOOL GetTrueClientSize(CSize& client, CSize& barSizes);
    void GetScrollBarSizes(CSize& barSizes);
    void GetScrollBarState(CSize client, CSize& needBars, CSize& range, CPoint& move, BOOL insideClient);
    void ScrollToDevicePosition(POINT position);
    BOOL DoMouseWheel(UINT flags, short delta, CPoint point);

    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

    int m_nMapMode { 0 };
    CSize m_totalLog;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    BOOL m_bCenter { FALSE };
    BOOL m_bInsideUpdate { FALSE };
};
