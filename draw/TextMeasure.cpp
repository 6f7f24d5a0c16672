#include "draw/TextMeasure.h"

#include <cstring>

#include "draw/AppFontTable.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

namespace {
constexpr int kMagnify = 10;
} // namespace

TextExtent MeasureTextTwips(const FontSpec& font, const char* text)
{
    TextExtent extent;
    if (font.face < 0 || font.face >= GetAppFontCount() || font.size < 1 || text == nullptr) {
        return extent;
    }
    CDC dc;
    if (!dc.CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        return extent;
    }
    HFONT made = CreateAppFont(font.face, font.size * kMagnify, 0, font.style);
    if (made == nullptr) {
        return extent;
    }
    HGDIOBJ old = dc.SelectObject(made);
    const int length = static_cast<int>(std::strlen(text));
    const CSize size = length > 0 ? dc.GetTextExtent(text, length) : CSize(0, 0);
    TEXTMETRIC tm {};
    const bool metrics = dc.GetTextMetrics(&tm) && tm.tmHeight > 0;
    dc.SelectObject(old);
    DeleteObject(made);
    // Twips of the font at its own size: a pixel of the magnified font is 20 / kMagnify twips.
    extent.width = static_cast<int32_t>(size.cx) * 20 / kMagnify;
    if (metrics) {
        // The artist's metrics: the point size shared out in the proportions of the font's cell.
        const int32_t twips = font.size * 20;
        extent.ascent = MulDiv(twips, tm.tmAscent + tm.tmInternalLeading, tm.tmHeight);
        extent.descent = MulDiv(twips, tm.tmDescent, tm.tmHeight);
    }
    extent.measured = true;
    return extent;
}
