#pragma once
// A key change at the start of a measure of a track (type 23): the key shown on the staff, the key it cancels,
// the sounding key, how the previous key is cancelled and the clef that places the accidentals.

#include <vector>

#include "items/KeySigRecord.h"
#include "items/KeySigSymbols.h"
#include "score/CBarItem.h"

class CKeySig : public CBarItem {
public:
    // A change to C major with no cancellation.
    CKeySig();

    /// Record fields
    int GetKey() const { return LoadU8(Rec() + KeySigRecord::kKey); }
    int GetPreviousKey() const { return LoadU8(Rec() + KeySigRecord::kPrevious); }
    void SetPreviousKey(int key);
    int GetSoundingKey() const { return LoadU8(Rec() + KeySigRecord::kSounding); }
    void SetSoundingKey(int key);
    BYTE GetOptions() const { return LoadU8(Rec() + KeySigRecord::kOptions); }
    void SetOptions(BYTE options) { StoreU8(Rec() + KeySigRecord::kOptions, options); }
    int GetCancellation() const;
    void SetCancellation(int mode);
    int GetClefKind() const { return LoadU8(Rec() + KeySigRecord::kClef); }
    void SetClefKind(int kind);
    int GetWidth() const { return LoadU8(Rec() + KeySigRecord::kWidth); }
    void SetWidth(int spaces) { StoreU8(Rec() + KeySigRecord::kWidth, static_cast<BYTE>(spaces)); }

    /// Symbol counts of the change (naturals included), for the staff's drawing
    int GetSymbolCount() const;
    int GetNaturalCount() const;

    // The symbols of the change in the clef it keeps, for a placement.
    std::vector<KeySigSymbol> GetSymbols(int placement, bool beforeBarline) const;
    // Spaces the item itself draws from its x (its naturals included unless they stand before the barline).
    int CalcWidth() const;
    // x where the signature starts: the measure's left + the offset + the start barline's room + one space.
    int32_t GetSignatureX() const;

    /// Operations of the bar item
    // The shown key.
    int16_t GetValue() override { return static_cast<int16_t>(GetKey()); }
    // Sets the shown key; a key outside the table is refused.
    void SetValue(int16_t key) override;
    void SetVoice(BYTE voice) override;
    int16_t GetXOffset() override { return LoadI16(Rec() + KeySigRecord::kXOffset); }
    void SetXOffset(int16_t offset) override { StoreI16(Rec() + KeySigRecord::kXOffset, offset); }
    // Marks every key signature of the current track measure at this one's position removed, then works the
    // measure's accidentals and its room for key changes out again.
    void Delete() override;
    // Nothing when it is not drawn or the staff shows no keys; else its area cleared (and its staff lines drawn
    // again) and the change drawn by the staff.
    void DrawShape() override;
    // Whether the change is drawn: not when flagged so, on a staff that shows no keys, or where the system's start
    // shows its key already.
    bool IsDrawn();
    // From one space right of the measure's left (plus the offset) across its width, over the staff; empty when
    // the change is not drawn (nothing there to click).
    void GetRect(CRect* rect) override;
    // Sends Set Key for the cursor placed on this change's measure and track.
    void Edit() override;
    // From the track measure's measure to the last one the change governs.
    void GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar) override;
};
