#pragma once
// The time ruler above the piano roll: it owns the horizontal scale of the note column (pixels per quarter note,
// 1..1000), the time at its left edge and the Snap to Grid setting, which the note view reads. Zooming in multiplies
// the scale by 1.25 (rounded up), zooming out by 0.8 (rounded down); Shift goes to the end of the range.

#include <cstdint>

#include "views/CSplitterView.h"

class CTimeRulerView : public CSplitterView {
    DECLARE_DYNCREATE(CTimeRulerView)
public:
    static constexpr int kTicksPerQuarter = 480;
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 1000;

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

    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;

private:
    uint16_t m_bSnap { 0 };
    int32_t m_nGrid { 120 };
    int32_t m_nOrigin { 0 };
    int32_t m_nMarker { 0 };
    int32_t m_nPixelsPerQuarter { 10 };
};
