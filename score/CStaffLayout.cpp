/*
 * Sizes a staff for a zoom, derives its rectangle from the lines it shows, and converts lengths
 * between staff and view. ScaleToZoom turns zoom and staff size into the whole-pixel space between
 * lines; SetGeometry multiplies that space, so it must be set first. Conversions without a zoom
 * argument take the current document's zoom, or 100 when there is none.
 */
#include <algorithm>

#include "draw/CurrentContext.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ViewScale.h"

namespace {

constexpr int kStaffLayoutReferenceBit = 8;
constexpr int kStaffLayoutMaskBits = 15;

int CurrentZoom()
{
    const CVesDoc* doc = Current().doc;
    return doc != nullptr && doc->GetZoom() > 0 ? doc->GetZoom() : 100;
}

} // namespace

void CStaff::ScaleToZoom(int zoom)
{
    // Adding 0.5 makes the cast round to nearest: zoom 150 at size 75 gives 6.75, then 7.25, so 7.
    // The clamp to 1..255 keeps the space above zero and within a BYTE.
    const double space = static_cast<double>(zoom) * GetScale() / 10000.0 * 24.0 / 4.0 + 0.5;
    const int whole = std::max(1, static_cast<int>(space));
    SetSpace(static_cast<BYTE>(std::min(whole, 255)));
    SetPenWidth(static_cast<int16_t>(4 * GetSpace()));
}

void CStaff::SetScale(int16_t percent, int zoom)
{
    CScoreItem::SetScale(percent);
    ScaleToZoom(zoom);
}

int32_t CStaff::ScaleToView(int32_t value, int zoom) const
{
    const int size = GetScale();
    if (size == 100) {
        return ScaleToViewAt(value, zoom);
    }
    return static_cast<int32_t>(static_cast<int64_t>(value) * size * zoom / 10000);
}

int32_t CStaff::ScaleToView(int32_t value) const
{
    return ScaleToView(value, CurrentZoom());
}

int32_t CStaff::ScaleFromView(int32_t value) const
{
    const int size = GetScale();
    if (size == 100) {
        return ScaleFromViewAt(value, CurrentZoom());
    }
    // The size and the zoom together act as one percentage of a percentage.
    const int64_t scale = static_cast<int64_t>(size) * CurrentZoom();
    // Half the divisor less 1 sends an exact half of a positive value down: 2 at size 80 and zoom
    // 100 is 2.5 and gives 2.
    return static_cast<int32_t>((static_cast<int64_t>(value) * 10000 + scale / 2 - 1) / scale);
}

void CStaff::SetGeometry(int32_t left, int32_t referenceY, int32_t width)
{
    SetReferenceY(static_cast<int16_t>(referenceY));
    const int32_t space = GetSpace();
    int32_t top;
    int32_t bottom;
    const uint16_t mask = GetLineMask();
    if (mask == StaffRecord::kFiveLines) {
        top = referenceY - 2 * space;
        bottom = referenceY + 2 * space;
    } else {
        int highest = 7;
        int lowest = 7;
        for (int bit = kStaffLayoutMaskBits - 1; bit >= 0; --bit) {
            if (mask & (1u << bit)) {
                highest = bit;
                break;
            }
        }
        for (int bit = 0; bit < kStaffLayoutMaskBits; ++bit) {
            if (mask & (1u << bit)) {
                lowest = bit;
                break;
            }
        }
        // Each mask bit is one line and bit 8 lies on the reference line: bits 6 to 10 put the top
        // two spaces above it and the bottom two below.
        top = referenceY - (highest - kStaffLayoutReferenceBit) * space;
        bottom = referenceY + (kStaffLayoutReferenceBit - lowest) * space;
    }
    // A single line would leave a rectangle without height.
    if (top == bottom) {
        top -= 2 * space;
        bottom += 2 * space;
    }
    SetRect(RECT { left, top, left + width, bottom });
}

int16_t CStaff::NextPixelOffset(int16_t offset, int direction) const
{
    if (direction == 0) {
        return offset;
    }
    const int step = direction > 0 ? 1 : -1;
    const int32_t start = UnitsToPixels(offset);
    int32_t value = offset;
    // One pixel is at most 120 units at the smallest space.
    for (int i = 0; i < 240 && UnitsToPixels(value) == start; ++i) {
        value += step;
    }
    return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767));
}
