#pragma once
// The paper a document is laid out on: the whole page and its margins, in twips.

#include <cstdint>

#include "platform/core/CRect.h"

class CPaper {
public:
    // Letter paper with half-inch margins.
    CPaper() = default;

    int32_t GetWidthTwips() const { return m_width; }
    int32_t GetHeightTwips() const { return m_height; }
    void SetSize(int32_t width, int32_t height);
    // Margins in twips.
    const RECT& GetMargins() const { return m_margins; }
    void SetMargins(const RECT& margins) { m_margins = margins; }
    // Page width and height in points.
    int32_t GetWidth() const { return m_width / 20; }
    int32_t GetHeight() const { return m_height / 20; }
    // The printable area in points: left, top, width less the right margin, height less the bottom margin.
    void GetPrintableRect(RECT& rect) const;

private:
    int32_t m_width { 12240 };
    int32_t m_height { 15840 };
    RECT m_margins { 720, 720, 720, 720 };
};
