#include "items/CClef.h"

#include "items/KeyClefTables.h"
#include "score/CTrkBar.h"
#include "score/CurrentContext.h"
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

void CClef::Delete()
{
    CBarItem::Delete();
    if (CTrkBar* bar = Current().trkBar)
        bar->ApplyClefChange(GetPos(), GetKind());
}

void CClef::GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar)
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
