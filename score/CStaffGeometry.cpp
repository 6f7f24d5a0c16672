// Staff positions to y and back, space fractions in pixels, the scaled pen and ledger lines.

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "platform/core/MulDiv.h"
#include "score/CStaff.h"

namespace {

constexpr int kUnitsPerStep = 60;

// Floor division by 2, so that positions below the reference line round the same way as those above.
int32_t HalfFloor(int32_t v)
{
    return v >> 1;
}

} // namespace

int32_t CStaff::StaffPosToY(int pos) const
{
    const int32_t halfPixels = static_cast<int32_t>(pos) * GetSpace();
    if (CArtist* artist = Current().artist) {
        artist->SetRoundHint(static_cast<int16_t>(halfPixels & 1));
    }
    return GetReferenceY() - HalfFloor(halfPixels);
}

int32_t CStaff::StaffPosOffsetToY(int pos, int offset) const
{
    return StaffPosToY(pos) + UnitsToPixels(offset);
}

int16_t CStaff::YToStaffPosOffset(int32_t y, int16_t* offset) const
{
    const int32_t units = PixelsToUnits(GetReferenceY() - y);
    // Nearest step; halves go away from the reference line.
    const int32_t pos =
        units >= 0 ? (units + kUnitsPerStep / 2) / kUnitsPerStep : -((-units + kUnitsPerStep / 2) / kUnitsPerStep);
    if (offset != nullptr) {
        *offset = static_cast<int16_t>(pos * kUnitsPerStep - units);
    }
    return static_cast<int16_t>(std::clamp<int32_t>(pos, -32768, 32767));
}

int32_t CStaff::QuarterSpacesToPixels(int32_t quarters) const
{
    return MulDiv(quarters, GetSpace(), 4);
}

int32_t CStaff::HalfSpacesToPixels(int32_t halves) const
{
    return MulDiv(halves, GetSpace(), 2);
}

int32_t CStaff::SetScaledPenWidth(int32_t width) const
{
    const int32_t scaled = width * (6 - (6 - GetSpace()) / 2) / 6;
    if (CArtist* artist = Current().artist) {
        artist->SetPenWidth(scaled);
    }
    return scaled;
}

void CStaff::DrawLedgerLines(int32_t x, int pos) const
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || (pos > -6 && pos < 6)) {
        return;
    }
    const int head = artist->GetHeadWidth() != 0 ? artist->GetHeadWidth() : GetDrawMetrics().headWidth;
    artist->DrawLedgerLines(x, GetReferenceY(), pos, GetSpace(), head);
}

int16_t CStaff::GetFixedLine() const
{
    // Lines count from the reference line, a position is half a line: the middle of the top and bottom lines.
    return static_cast<int16_t>(GetTopLine() + GetBottomLine());
}

int32_t CStaff::GetStemHitMargin() const
{
    return std::max(1, GetSpace() / 4);
}
