#pragma once
// The time ruler above the piano roll: it owns the horizontal scale of the note column (pixels per quarter note,
// 1..1000), the time at its left edge and the Snap to Grid setting, which the note view reads. Zooming in multiplies
// the scale by 1.25 (rounded up), zooming out by 0.8 (rounded down); Shift goes to the end of the range. Dragging
// in the number band selects a time span of the insertion cursor's track.

#include <cstdint>

#include "platform/core/CRect.h"

#include "views/CSplitterView.h"

class CTimeRulerView : public CSplitterView {
    DECLARE_DYNCREATE(CTimeRulerView)
public:
    static constexpr int kTicksPerQuarter = 480;
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 1000;
    static constexpr DWORD kAutoScrollDelay = 100;

    CTimeRulerView() = default;

    /// Scale, origin and snap
    int GetPixelsPerQuarter() const { return m_nPixelsPerQuarter; }
    // Stores the scale, held to 1..1000, and repaints the column's panes.
    void SetPixelsPerQuarter(int pixels);
    int32_t GetOrigin() const { return m_nOrigin; }
    int32_t GetMarker() const { return m_nMarker; }
    bool IsSnapOn() const { return (m_bSnap & 0xFF) != 0; }
    void SetSnap(bool on) { m_bSnap = on ? 1 : 0; }
    int32_t GetGrid() const { return m_nGrid; }
    // A grid of at least one tick.
    void SetGrid(int32_t ticks) { m_nGrid = ticks > 0 ? ticks : 1; }
    // With snap on, the nearest grid point, an exact half rounding down; otherwise the time itself.
    int32_t Snap(int32_t time) const;

    /// Conversions of lengths and offsets (a time t lies at TicksToPixels(t - origin))
    int32_t TicksToPixels(int32_t ticks) const;
    int32_t PixelsToTicks(int32_t pixels) const;

    /// Zoom (the tool bar's zoom buttons)
    // shift: straight to the end of the range. The left edge time stays.
    void ZoomIn(bool shift);
    void ZoomOut(bool shift);
    bool CanZoomIn() const { return m_nPixelsPerQuarter < kMaxScale; }
    bool CanZoomOut() const { return m_nPixelsPerQuarter > kMinScale; }

    /// Scrolling the column (quarter notes are the scroll units)
    // Horizontal code in the low byte (0xFF: none): line, page, thumb and end scrolls of the left edge time.
    // With doScroll FALSE only answers whether it would scroll.
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE) override;
    // The column's scroll bar: 0 .. score length + one pane width in quarters, at the left edge's quarter.
    void UpdateScrollBars();
    // The marker moves to a time; outside the view the column pages there unless Scroll Lock is on.
    void MoveMarker(int32_t time);
    // Measures labelled by one number: enough that "0000" fits between numbers.
    int GetLabelStep(CDC* dc) const;

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    // Cmd::kViewCursorTime moves the marker (the value in the hint object's pointer); every other hint updates the
    // scroll range.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // The zoom buttons (103 in, 104 out, acting on each press and repeat step) and Snap to Grid (33197).
    BOOL OnCmdMsg(UINT id, int code, void* extra, CCmdHandlerInfo* handlerInfo) override;

    bool IsSelectingSpan() const { return m_nDragState == 1; }

protected:
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    // A press in the number band starts a span; the release selects it (a click only clears the selection).
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    void OnSize(UINT type, int cx, int cy) override;
    // The drawing fills the whole clip box; the cursor is left as it is.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    BOOL OnSetCursor(CWnd*, UINT, UINT) override { return TRUE; }

private:
    int32_t ClientWidthTicks() const;
    // The column's shared horizontal bar; null outside a splitter.
    HWND ColumnScrollBar() const;
    // Scrolls this column through the splitter (the other panes follow), or this pane alone without one.
    void ScrollColumn(UINT code, UINT pos);
    void DrawMarker(CDC* dc, int32_t time);
    // The time under an x of the pane (snapped when asked).
    int32_t TimeAt(int x) const { return Snap(m_nOrigin + PixelsToTicks(x)); }
    // Inverts the dragged span in the number band; twice removes it.
    void InvertSpan();
    // Repaints the number band.
    void InvalidateNumbers();
    // Ends a drag: capture released, the band repainted, the frame given the keys back.
    void EndSpan();

    uint16_t m_bSnap { 0 };
    int32_t m_nGrid { 120 };
    int32_t m_nOrigin { 0 };
    int32_t m_nMarker { 0 };
    int32_t m_nPixelsPerQuarter { 10 };
    int m_nDragState { 0 }; // 1 while a span is dragged
    CRect m_rcDrag;         // left: the anchor's x, right: the pointer's x
};
