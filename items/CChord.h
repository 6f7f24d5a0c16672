#pragma once
// A chord symbol above a staff (type 17): a root and an optional bass, each a letter with an accidental, and the
// chord-library entry whose suffix is written after the root. Respelling and transposition change its letters.

#include "items/ChordRecord.h"
#include "items/ChordSymbolSpelling.h"
#include "score/CBarItem.h"

class CChord : public CBarItem {
public:
    // A C chord of library entry 0 without a bass.
    CChord();

    /// Record fields
    SpelledNote GetRoot() const;
    void SetRoot(const SpelledNote& root);
    SpelledNote GetBass() const;
    void SetBass(const SpelledNote& bass);
    bool HasBass() const { return (LoadU8(Rec() + ChordRecord::kBits) & ChordRecord::kHasBass) != 0; }
    void SetHasBass(bool on);
    bool IsBassHidden() const { return (LoadU8(Rec() + ChordRecord::kBits) & ChordRecord::kBassHidden) != 0; }
    int16_t GetEntry() const { return LoadI16(Rec() + ChordRecord::kEntry); }
    void SetEntry(int16_t entry) { StoreI16(Rec() + ChordRecord::kEntry, entry); }
    ChordSpelling GetSpelling() const;
    void SetSpelling(const ChordSpelling& spelling);

    /// Operations of the bar item
    int16_t GetYOffset() override { return LoadI16(Rec() + ChordRecord::kYOffset); }
    // Stores the vertical offset, kept within -2880..2880 steps.
    void SetYOffset(int16_t offset) override;
    void Respell() override;
    // Transposes with the key in force at the symbol in the current track measure.
    void Transpose(int16_t amount, int16_t mode) override;
    void TransposeSemitones(int16_t oldKey, int16_t newKey, int16_t clef, int16_t semitones) override;
    // The same with the key given.
    void TransposeInKey(int16_t amount, int16_t mode, int key);
};
