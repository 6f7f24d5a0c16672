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

    /// Drawing and moving
    // The symbol through the chord library at the measure's x of the position, on the staff's chord-symbol line
    // moved by the vertical offset; a framed handle at that point while selected.
    void DrawShape() override;
    // The symbol's box in the library's root font: as wide as it is drawn, as high as the font.
    void GetRect(CRect* rect) override;
    // Horizontally to the next position whose x differs; vertically one offset step at a time until y changes.
    void MoveBy(int16_t dx, int16_t dy) override;
    // Moved by the base; a symbol dropped on another staff keeps the height it was dropped at, counted from that
    // staff's chord-symbol line.
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;

private:
    // x and y of the symbol's baseline start in the current context.
    bool GetAnchor(int32_t* x, int32_t* y);
};
