#include "items/CTieType.h"

namespace {
int16_t SignExtend3Bits(int bits)
{
    return static_cast<int16_t>((bits & 4) ? (bits & 7) - 8 : (bits & 7));
}
} // namespace

void CTieType::SetPairId(BYTE id)
{
    BYTE* p = Rec() + SpannerRecord::kKeyByte;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & SpannerRecord::kFixedLine) | (id << SpannerRecord::kPairShift)));
}

int16_t CTieType::GetStartStaffOffset()
{
    return SignExtend3Bits(LoadU8(Rec() + SpannerRecord::kFlags) >> SpannerRecord::kStartStaffShift);
}

int16_t CTieType::GetEndStaffOffset()
{
    return SignExtend3Bits(LoadU8(Rec() + SpannerRecord::kFlags) >> SpannerRecord::kEndStaffShift);
}

void CTieType::SetStaffBits(int shift, int16_t offset)
{
    BYTE* p = Rec() + SpannerRecord::kFlags;
    const BYTE mask = static_cast<BYTE>(7 << shift);
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~mask) | ((offset & 7) << shift)));
}

void CTieType::SetStartStaffOffset(int16_t offset)
{
    SetStaffBits(SpannerRecord::kStartStaffShift, offset);
}

void CTieType::SetEndStaffOffset(int16_t offset)
{
    SetStaffBits(SpannerRecord::kEndStaffShift, offset);
}

void CTieType::SetEnd(int16_t endBar, uint16_t endPos)
{
    StoreI16(Rec() + SpannerRecord::kEndBar, endBar);
    StoreU16(Rec() + SpannerRecord::kEndPos, endPos);
}
