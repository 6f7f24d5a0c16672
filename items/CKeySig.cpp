#include "items/CKeySig.h"

#include "items/KeyClefTables.h"
#include "items/KeySigSymbols.h"
#include "score/CTrkBar.h"
#include "score/CurrentContext.h"
#include "score/ItemTypes.h"

CKeySig::CKeySig()
{
    SetType(kKeySigItem);
    SetSize(static_cast<int16_t>(KeySigRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CKeySig::SetPreviousKey(int key)
{
    if (IsValidKey(key))
        StoreU8(Rec() + KeySigRecord::kPrevious, static_cast<BYTE>(key));
}

void CKeySig::SetSoundingKey(int key)
{
    if (IsValidKey(key))
        StoreU8(Rec() + KeySigRecord::kSounding, static_cast<BYTE>(key));
}

int CKeySig::GetCancellation() const
{
    return (GetOptions() & KeySigRecord::kCancelMask) >> KeySigRecord::kCancelShift;
}

void CKeySig::SetCancellation(int mode)
{
    if (mode < kCancelNone || mode > kCancelChanged)
        return;
    SetOptions(static_cast<BYTE>((GetOptions() & ~KeySigRecord::kCancelMask) | (mode << KeySigRecord::kCancelShift)));
}

void CKeySig::SetClefKind(int kind)
{
    if (IsValidClefKind(kind))
        StoreU8(Rec() + KeySigRecord::kClef, static_cast<BYTE>(kind));
}

int CKeySig::GetSymbolCount() const
{
    return GetKeyChangeSymbolCount(GetPreviousKey(), GetKey(), GetCancellation());
}

int CKeySig::GetNaturalCount() const
{
    return GetKeyChangeNaturalCount(GetPreviousKey(), GetKey(), GetCancellation());
}

void CKeySig::SetValue(int16_t key)
{
    if (IsValidKey(key))
        StoreU8(Rec() + KeySigRecord::kKey, static_cast<BYTE>(key));
}

void CKeySig::SetVoice(BYTE)
{
    SetFlags(GetFlags() & ~BarItemRecord::kVoiceMask);
}

void CKeySig::Delete()
{
    CBarItem::Delete();
    CTrkBar* bar = Current().trkBar;
    if (!bar || !bar->GetItemBuffer())
        return;
    for (CBarItem* rec : bar->LiveItems())
        if (rec->GetType() == kKeySigItem && rec->GetPos() == GetPos())
            rec->CBarItem::Delete();
}

void CKeySig::GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar)
{
    if (trkBar == nullptr) {
        CBarItem::GetBarRange(first, last, trkBar);
        return;
    }
    if (first != nullptr)
        *first = static_cast<int16_t>(trkBar->GetMeasure());
    if (last != nullptr)
        *last = trkBar->FindChangeEnd(GetType(), GetPos());
}
