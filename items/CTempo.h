#pragma once
// The tempo mark of a measure (type 28): an optional text and metronome mark, and the playback tempo in quarter
// notes per minute that the player sends when it reaches the mark.

#include "items/TempoRecord.h"
#include "score/CBarItem.h"

class CTempo : public CBarItem {
public:
    CTempo();

    int16_t GetPlaybackTempo() const { return LoadI16(Rec() + TempoRecord::kPlaybackTempo); }

    void ResolveFonts(CFontArray* table) override;
    // The metronome number shown.
    int16_t GetValue() override { return LoadI16(Rec() + TempoRecord::kNumber); }
    // Number clamped to 10..500, and the playback tempo that follows from it and the beat note.
    void SetValue(int16_t number) override;
    BOOL IsInTrack() override { return (LoadU8(Rec() + TempoRecord::kSecondFlags) & TempoRecord::kScoreWide) == 0; }
};
