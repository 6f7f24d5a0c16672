#include "items/CChord.h"

#include <algorithm>

#include "score/CTrkBar.h"
#include "score/CurrentContext.h"
#include "score/ItemTypes.h"

namespace {

// Letters and accidentals read from a damaged record stay within their ranges.
SpelledNote ReadNote(int step, int accidental)
{
    return SpelledNote { step % 7, accidental <= kAccDoubleFlat ? accidental : kAccNone };
}

} // namespace

CChord::CChord()
{
    SetType(kChordItem);
    SetSize(static_cast<int16_t>(ChordRecord::kStoredSize + ItemRecord::kObjectWord));
}

SpelledNote CChord::GetRoot() const
{
    const BYTE bits = LoadU8(Rec() + ChordRecord::kBits);
    return ReadNote(LoadU8(Rec() + ChordRecord::kRootStep), (bits >> ChordRecord::kRootAccShift) & 7);
}

void CChord::SetRoot(const SpelledNote& root)
{
    BYTE* bits = Rec() + ChordRecord::kBits;
    StoreU8(bits, static_cast<BYTE>((LoadU8(bits) & ~(7 << ChordRecord::kRootAccShift)) |
                                    ((root.accidental & 7) << ChordRecord::kRootAccShift)));
    StoreU8(Rec() + ChordRecord::kRootStep, static_cast<BYTE>(root.step));
}

SpelledNote CChord::GetBass() const
{
    const BYTE bits = LoadU8(Rec() + ChordRecord::kBits);
    return ReadNote(LoadU8(Rec() + ChordRecord::kBassStep), (bits >> ChordRecord::kBassAccShift) & 7);
}

void CChord::SetBass(const SpelledNote& bass)
{
    BYTE* bits = Rec() + ChordRecord::kBits;
    StoreU8(bits, static_cast<BYTE>((LoadU8(bits) & ~(7 << ChordRecord::kBassAccShift)) |
                                    ((bass.accidental & 7) << ChordRecord::kBassAccShift)));
    StoreU8(Rec() + ChordRecord::kBassStep, static_cast<BYTE>(bass.step));
}

void CChord::SetHasBass(bool on)
{
    BYTE* bits = Rec() + ChordRecord::kBits;
    StoreU8(bits,
            static_cast<BYTE>(on ? (LoadU8(bits) | ChordRecord::kHasBass) : (LoadU8(bits) & ~ChordRecord::kHasBass)));
}

ChordSpelling CChord::GetSpelling() const
{
    return ChordSpelling { GetRoot(), GetBass(), HasBass() };
}

void CChord::SetSpelling(const ChordSpelling& spelling)
{
    SetRoot(spelling.root);
    if (spelling.hasBass)
        SetBass(spelling.bass);
}

void CChord::SetYOffset(int16_t offset)
{
    StoreI16(Rec() + ChordRecord::kYOffset,
             static_cast<int16_t>(std::clamp<int>(offset, -ChordRecord::kMaxYOffset, ChordRecord::kMaxYOffset)));
}

void CChord::Respell()
{
    ChordSpelling spelling = GetSpelling();
    RespellChord(spelling);
    SetSpelling(spelling);
}

void CChord::Transpose(int16_t amount, int16_t mode)
{
    int16_t clef = 0;
    int16_t key = 0;
    if (CTrkBar* bar = Current().trkBar)
        bar->GetClefAndKeyAt(GetPos(), &clef, &key);
    TransposeInKey(amount, mode, key);
}

void CChord::TransposeInKey(int16_t amount, int16_t mode, int key)
{
    ChordSpelling spelling = GetSpelling();
    TransposeChord(spelling, amount, mode, key);
    SetSpelling(spelling);
}

void CChord::TransposeSemitones(int16_t oldKey, int16_t newKey, int16_t, int16_t semitones)
{
    ChordSpelling spelling = GetSpelling();
    TransposeChordSemitones(spelling, oldKey, newKey, semitones);
    SetSpelling(spelling);
}
