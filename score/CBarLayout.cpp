#include <algorithm>

#include "items/CKeySig.h"
#include "items/KeyClefTables.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"

void CBar::SetHidden(bool hidden)
{
    const BYTE flags = GetFlagsB();
    SetFlagsB(hidden ? (flags | BarRecord::kHidden) : (flags & ~BarRecord::kHidden));
}

int16_t CBar::GetEndKeyWidth() const
{
    CScore* score = GetScore();
    const int next = static_cast<int16_t>(GetLink()) + 1;
    if (score == nullptr || next <= 0 || next >= score->GetBarCount()) {
        return 0;
    }
    int accidentals = 0;
    for (int t = 0; t < score->GetTrackCount(); ++t) {
        CTrkBar* trkBar = score->GetTrackBar(t, next);
        for (CBarItem* rec : trkBar->LiveItems()) {
            if (!rec->IsKeySig() || rec->GetSignedTime() != 0) {
                continue;
            }
            const int key = static_cast<CKeySig*>(rec)->GetKey();
            accidentals = std::max<int>(accidentals, GetKeyRecord(key).accidentalCount);
        }
    }
    return static_cast<int16_t>(60 * accidentals);
}

void CBar::ExchangeItems(CBar* other)
{
    if (other == nullptr || other == this) {
        return;
    }
    const uint32_t mine = LoadU32(Rec() + BarRecord::kItems);
    StoreU32(Rec() + BarRecord::kItems, LoadU32(other->Rec() + BarRecord::kItems));
    StoreU32(other->Rec() + BarRecord::kItems, mine);
    RelinkItems();
    other->RelinkItems();
}
