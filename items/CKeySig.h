#pragma once
// A key change at the start of a measure of a track (type 23): the key shown on the staff, the key it cancels,
// the sounding key, how the previous key is cancelled and the clef that places the accidentals.

#include "items/KeySigRecord.h"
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

    /// Operations of the bar item
    // The shown key.
    int16_t GetValue() override { return static_cast<int16_t>(GetKey()); }
    // Sets the shown key; a key outside the table is refused.
    void SetValue(int16_t key) override;
    void SetVoice(BYTE voice) override;
    int16_t GetXOffset() override { return LoadI16(Rec() + KeySigRecord::kXOffset); }
    void SetXOffset(int16_t offset) override { StoreI16(Rec() + KeySigRecord::kXOffset, offset); }
    // Marks every key signature of the current track measure at this one's position removed.
    void Delete() override;
    // From the track measure's measure to the last one the change governs.
    void GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar) override;
};
