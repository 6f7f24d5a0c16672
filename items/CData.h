#pragma once
// A channel message kept in a track measure (types 170-175): key pressure, controller, patch change, channel
// pressure or pitch bend. It is not drawn in the score; playback sends it.

#include "items/MidiDataRecord.h"
#include "score/CBarItem.h"

class CData : public CBarItem {
public:
    CData();

    BYTE GetData1() const { return LoadU8(Rec() + MidiDataRecord::kData1); }
    BYTE GetData2() const { return LoadU8(Rec() + MidiDataRecord::kData2); }
    // Data bytes are held to seven bits.
    void SetData1(int value) { StoreU8(Rec() + MidiDataRecord::kData1, static_cast<BYTE>(value & 0x7F)); }
    void SetData(int data1, int data2);

    // The status byte of the message on a channel; 0 for a kind that sends nothing.
    BYTE GetStatus(int channel) const;

    /// Operations of the bases
    // Sends the message on the channel; type 175 has no channel message and sends nothing.
    void SendMidi(int16_t port, int16_t channel) override;
    // Pitch bend -8192..8191, a controller its value, the others their first data byte.
    int16_t GetValue() override;
    // Pitch bend is kept to -8192..8191, the others to 0..127.
    void SetValue(int16_t value) override;
    // The item always has voice 0.
    void SetVoice(BYTE) override { SetFlags(GetFlags() & ~BarItemRecord::kVoiceMask); }
};
