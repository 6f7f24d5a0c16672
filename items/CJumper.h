#pragma once
// Repeats, endings and text jumps (type 11): what changes the order in which measures are played. Kept in the
// measure's own item list; the score's repeat linking fills in the targets.

#include "items/JumperRecord.h"
#include "score/CBarItem.h"

class CJumper : public CBarItem {
public:
    // A repeat record.
    CJumper();

    BYTE GetKind() const { return LoadU8(Rec() + JumperRecord::kKind); }
    bool IsEndingKind() const { return GetKind() == 9 || GetKind() == 10; }
    // The marks that close a passage (to coda, D.S. and D.C. kinds, Fine) align to their measure's right end.
    bool IsClosingMark() const { return GetKind() >= 2 && GetKind() <= 7; }
    int16_t GetTarget() const { return LoadI16(Rec() + JumperRecord::kTarget); }
    void SetTarget(int16_t target) { StoreI16(Rec() + JumperRecord::kTarget, target); }
    BYTE GetPasses() const { return LoadU8(Rec() + JumperRecord::kPasses); }
};
