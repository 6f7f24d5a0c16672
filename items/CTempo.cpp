#include "items/CTempo.h"

#include <algorithm>

#include "items/CRawHead.h"
#include "items/TextRecord.h"
#include "score/FontRefs.h"

CTempo::CTempo()
{
    SetType(kTempoItem);
    SetSize(static_cast<int16_t>(TempoRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CTempo::ResolveFonts(CFontArray* table)
{
    ResolveFontField(table, Rec() + TempoRecord::kTextFont + FontSpecRecord::kNumber);
    ResolveFontField(table, Rec() + TempoRecord::kSecondFont + FontSpecRecord::kNumber);
}

void CTempo::SetValue(int16_t number)
{
    const int shown = std::clamp<int>(number, TempoRecord::kMinTempo, TempoRecord::kMaxTempo);
    StoreI16(Rec() + TempoRecord::kNumber, static_cast<int16_t>(shown));
    const BYTE flags = LoadU8(Rec() + TempoRecord::kMarkFlags);
    int ticks = CRawHead::GetValueTicks(flags >> TempoRecord::kBeatNoteShift);
    if (flags & TempoRecord::kDottedBeat) {
        ticks += ticks / 2;
    }
    const int tempo = std::clamp(ticks * shown / 480, TempoRecord::kMinTempo, TempoRecord::kMaxTempo);
    StoreI16(Rec() + TempoRecord::kPlaybackTempo, static_cast<int16_t>(tempo));
}
