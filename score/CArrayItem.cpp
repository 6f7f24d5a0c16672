/*
 * Treats array records as blocks of varying size laid end to end: a record's own size leads to the
 * next one, and a flag in the last one ends the walk.
 */
#include "score/CArrayItem.h"

CArrayItem::CArrayItem()
{
    SetType(0);
    SetSize(static_cast<int16_t>(ArrayItemRecord::kHeaderSize + ItemRecord::kObjectWord));
}

void CArrayItem::SetLastRecord(bool last)
{
    BYTE flags = LoadU8(Rec() + ArrayItemRecord::kFlags);
    flags = last ? (flags | ArrayItemRecord::kLastRecord) : (flags & ~ArrayItemRecord::kLastRecord);
    StoreU8(Rec() + ArrayItemRecord::kFlags, flags);
}

CArrayItem* CArrayItem::GetNext()
{
    if (IsLastRecord()) {
        return nullptr;
    }
    return reinterpret_cast<CArrayItem*>(reinterpret_cast<BYTE*>(this) + GetSize());
}

BOOL CArrayItem::CopyTo(void* dest)
{
    BYTE* d = StoredPart(dest);
    // The link and the last-record flag belong to dest's place in its array, so they are saved
    // before the base copy overwrites them and put back afterwards.
    const uint16_t link = LoadU16(d + ArrayItemRecord::kLink);
    const BYTE last = LoadU8(d + ArrayItemRecord::kFlags) & ArrayItemRecord::kLastRecord;
    CScoreItem::CopyTo(dest);
    StoreU16(d + ArrayItemRecord::kLink, link);
    const BYTE flags = (LoadU8(d + ArrayItemRecord::kFlags) & ~ArrayItemRecord::kLastRecord) | last;
    StoreU8(d + ArrayItemRecord::kFlags, flags);
    return TRUE;
}
