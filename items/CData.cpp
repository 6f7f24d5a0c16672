/*
 * Turns a stored item into a channel MIDI message: the item type supplies the message kind, the
 * two data bytes live in the record, and GetValue and SetValue map them to and from one signed
 * number.
 */
#include "items/CData.h"

#include <algorithm>

#include "score/ItemTypes.h"
#include "score/MidiSend.h"

CData::CData()
{
    SetType(kKeyPressureItem);
    SetSize(static_cast<int16_t>(MidiDataRecord::kStoredSize + ItemRecord::kObjectWord));
}

void CData::SetData(int data1, int data2)
{
    SetData1(data1);
    StoreU8(Rec() + MidiDataRecord::kData2, static_cast<BYTE>(data2 & 0x7F));
}

BYTE CData::GetStatus(int channel) const
{
    const BYTE type = GetType();
    if (type < kKeyPressureItem || type > kPitchBendItem) {
        return 0;
    }
    // The type's low four bits are the MIDI message number: type 170 is 0xAA, so channel 3 gives
    // status 0xA3.
    return static_cast<BYTE>(((type & 0x0F) << 4) | (channel & 0x0F));
}

void CData::SendMidi(int16_t port, int16_t channel)
{
    const BYTE status = GetStatus(channel);
    if (status == 0) {
        return;
    }
    // Patch change and channel pressure are two-byte messages.
    const bool twoBytes = (status & 0xE0) == 0xC0;
    MidiSendShort(port, status, GetData1() & 0x7F, twoBytes ? 0 : (GetData2() & 0x7F));
}

int16_t CData::GetValue()
{
    switch (GetType()) {
    case kPitchBendItem:
        return static_cast<int16_t>((GetData2() & 0x7F) * 128 + (GetData1() & 0x7F) - MidiDataRecord::kBendCentre);
    case kControllerItem:
        return GetData2();
    default:
        return GetData1();
    }
}

void CData::SetValue(int16_t value)
{
    switch (GetType()) {
    case kPitchBendItem: {
        // Clamping before the centre is added keeps the sum within 14 bits. Bend 0 becomes 8192,
        // stored as low byte 0 and high byte 64.
        const int v =
            std::clamp<int>(value, MidiDataRecord::kBendMin, MidiDataRecord::kBendMax) + MidiDataRecord::kBendCentre;
        SetData(v & 0x7F, v >> 7);
        break;
    }
    case kControllerItem:
        SetData(GetData1(), std::clamp<int>(value, 0, 127));
        break;
    default:
        SetData1(std::clamp<int>(value, 0, 127));
        break;
    }
}
