#include "views/CTimeRulerView.h"

#include <algorithm>
#include <cmath>

#include "foundation/MulDivTrunc.h"
#include "platform/gdi/CDC.h"

IMPLEMENT_DYNCREATE(CTimeRulerView, CSplitterView)

void CTimeRulerView::SetPixelsPerQuarter(int pixels)
{
    m_nPixelsPerQuarter = std::clamp(pixels, kMinScale, kMaxScale);
    // The note view and the controller lane below read the scale: the whole column is drawn again.
    if (m_hWnd != nullptr) {
        Invalidate();
        if (CWnd* splitter = GetParent()) {
            splitter->Invalidate();
        }
    }
}

int32_t CTimeRulerView::Snap(int32_t time) const
{
    if (!IsSnapOn() || m_nGrid <= 0) {
        return time;
    }
    const int64_t t = static_cast<int64_t>(time) + m_nGrid / 2 - 1;
    return static_cast<int32_t>(t - t % m_nGrid);
}

int32_t CTimeRulerView::TicksToPixels(int32_t ticks) const
{
    return MulDivTrunc(ticks, m_nPixelsPerQuarter, kTicksPerQuarter);
}

int32_t CTimeRulerView::PixelsToTicks(int32_t pixels) const
{
    return MulDivTrunc(pixels, kTicksPerQuarter, m_nPixelsPerQuarter);
}

void CTimeRulerView::ZoomIn(bool shift)
{
    if (!CanZoomIn()) {
        return;
    }
    const int next = shift ? kMaxScale : static_cast<int>(std::ceil(std::min(m_nPixelsPerQuarter * 1.25, 1000.0)));
    SetPixelsPerQuarter(next);
}

void CTimeRulerView::ZoomOut(bool shift)
{
    if (!CanZoomOut()) {
        return;
    }
    const int next = shift ? kMinScale : static_cast<int>(std::floor(std::max(m_nPixelsPerQuarter * 0.8, 1.0)));
    SetPixelsPerQuarter(next);
}

void CTimeRulerView::OnInitialUpdate()
{
    m_nOrigin = 0;
    m_nMarker = 0;
    CSplitterView::OnInitialUpdate();
}

void CTimeRulerView::OnDraw(CDC* dc)
{
    if (dc == nullptr) {
        return;
    }
    RECT clip {};
    dc->GetClipBox(&clip);
    dc->FillSolidRect(&clip, GetSysColor(COLOR_BTNFACE));
}
