#include "items/CRest.h"

namespace {
constexpr int kStaffOffsetShift = 5;
constexpr BYTE kStaffOffsetMask = 0xE0;
} // namespace

CRest::CRest()
{
    SetType(kRestItem);
    SetSize(static_cast<int16_t>(NoteRecord::kNewRestStoredSize + ItemRecord::kObjectWord));
}

int16_t CRest::GetStartStaffOffset()
{
    return SignExtend3(LoadU8(Rec() + NoteRecord::kRestLink) >> kStaffOffsetShift);
}

void CRest::SetStartStaffOffset(int16_t offset)
{
    BYTE* p = Rec() + NoteRecord::kRestLink;
    StoreU8(p, static_cast<BYTE>((LoadU8(p) & ~kStaffOffsetMask) | ((offset & 7) << kStaffOffsetShift)));
}
