#include "items/CClef.h"

#include "items/KeyClefTables.h"
#include "score/ItemTypes.h"

CClef::CClef()
{
    SetType(kClefItem);
    SetSize(static_cast<int16_t>(ClefRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CClef::SetValue(int16_t kind)
{
    if (IsValidClefKind(kind))
        StoreU8(Rec() + ClefRecord::kKind, static_cast<BYTE>(kind));
}

void CClef::SetVoice(BYTE)
{
    SetFlags(GetFlags() & ~BarItemRecord::kVoiceMask);
}
