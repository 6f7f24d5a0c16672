/*
 * Keeps one input's event queue and settings and works out what thru sends on. Keep turns absolute
 * ticks into deltas that Read hands out oldest first, while ThruMessage only builds the echo and
 * leaves sending to its caller. Nothing here locks, so the owner must guard it.
 */
#include "platform/midi/MidiPortState.h"

#include <algorithm>

void MidiInputState::Start(int64_t tick)
{
    started = true;
    received.clear();
    lastTick = tick;
}

void MidiInputState::Stop()
{
    started = false;
    received.clear();
}

bool MidiInputState::Read(MIDIEVENT* event)
{
    if (received.empty())
        return false;
    *event = received.front();
    received.pop_front();
    return true;
}

void MidiInputState::SetThru(DWORD output, DWORD mode, int channel, int transposition)
{
    thruOutput = output;
    thruMode = mode;
    thruChannel = channel;
    thruTransposition = transposition;
}

void MidiInputState::Keep(int64_t stamp, BYTE status, BYTE data1, BYTE data2)
{
    // A stamp behind the last one gives delta 0 and leaves lastTick alone: after 100, a stamp of
    // 90 is kept with delta 0.
    const int64_t delta = std::max<int64_t>(0, stamp - lastTick);
    lastTick = std::max(stamp, lastTick);
    received.push_back(MIDIEVENT { static_cast<int32_t>(delta), status, data1, data2, 0 });
}

DWORD MidiInputState::ThruMessage(BYTE status, BYTE data1, BYTE data2, BYTE message[3]) const
{
    if (!(thruMode & MIDI_THRU_ON) || thruOutput == 0 || status < 0x80 || status >= 0xF0)
        return 0;
    const BYTE kind = status & 0xF0;
    // A thru channel outside 0..15 keeps the message's own channel.
    const BYTE channel =
        thruChannel >= 0 && thruChannel <= 15 ? static_cast<BYTE>(thruChannel) : static_cast<BYTE>(status & 0x0F);
    int note = data1;
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0) {
        note += thruTransposition;
        if (note < 0 || note > 127)
            return 0;
    }
    message[0] = static_cast<BYTE>(kind | channel);
    message[1] = static_cast<BYTE>(note);
    message[2] = data2;
    return static_cast<DWORD>(MidiMessageLength(message[0]));
}
