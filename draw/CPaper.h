#pragma once
// The paper a document is laid out on: the whole page and its margins, in twips (1/1440 inch), with their
// conversions to points (twips / 20, truncating) and the scaling for a print percentage.

#include <cstdint>

#include "platform/core/CRect.h"

class CPaper {
public:
    // Letter paper with half-inch margins.
    CPaper() = default;

    /// Twips
    int32_t GetWidthTwips() const { return m_width; }
    int32_t GetHeightTwips() const { return m_height; }
    void SetSize(int32_t width, int32_t height);
    // Margins in twips: left, top, right, bottom.
    const RECT& GetMargins() const { return m_margins; }
    void SetMargins(const RECT& margins) { m_margins = margins; }
    void SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void GetPageRectTwips(RECT& rect) const;
    void GetPrintableRectTwips(RECT& rect) const;
    void GetMarginsTwips(RECT& rect) const { rect = m_margins; }

    /// Points
    int32_t GetWidth() const { return m_width / 20; }
    int32_t GetHeight() const { return m_height / 20; }
    int32_t GetLeftMargin() const { return m_margins.left / 20; }
    int32_t GetTopMargin() const { return m_margins.top / 20; }
    int32_t GetPrintableWidth() const { return (m_width - m_margins.right - m_margins.left) / 20; }
    int32_t GetPrintableHeight() const { return (m_height - m_margins.bottom - m_margins.top) / 20; }
    void GetPageRect(RECT& rect) const;
    // The printable area in points: left, top, width less the right margin, height less the bottom margin.
    void GetPrintableRect(RECT& rect) const;
    void GetMarginsPoints(RECT& rect) const;

    // Brings the page and its printable area back from a print percentage (each coordinate x 100 / percent),
    // then takes the size and margins from them. A percentage of 0 or less changes nothing.
    void ScaleForPercent(int percent);

private:
    int32_t m_width { 12240 };
    int32_t m_height { 15840 };
    RECT m_margins { 720, 720, 720, 720 };
};
