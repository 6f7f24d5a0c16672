#pragma once
// What every backend keeps for an open output and an open input: the handle and sync clock, the output's running
// tick, the input's received events and its thru settings; and the look-ups and thru echo they share.

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/midi/MidiDriver.h"

struct MidiOutputState {
    DWORD handle { 0 }; // 0 while closed
    DWORD sync { 0 };
    int64_t previousTick { 0 }; // what the next send's delta adds to
};

struct MidiInputState {
    DWORD handle { 0 }; // 0 while closed
    DWORD sync { 0 };
    bool started { false };
    int64_t lastTick { 0 }; // what the next received event's delta counts from
    std::deque<MIDIEVENT> received;
    DWORD thruOutput { 0 };
    DWORD thruMode { 0 };
    int thruChannel { 0 };
    int thruTransposition { 0 };

    // A start begins a new timeline at the tick: nothing older is delivered.
    void Start(int64_t tick);
    // Drops what was received and keeps nothing more.
    void Stop();
    // Takes the oldest received event; false when none is waiting.
    bool Read(MIDIEVENT* event);
    void SetThru(DWORD output, DWORD mode, int channel, int transposition);
    // Keeps a message stamped at the tick, timed from the previous one (never backwards).
    void Keep(int64_t stamp, BYTE status, BYTE data1, BYTE data2);
    // The echo of a channel message arriving here: on the thru channel, its note transposed. Its length, with the
    // bytes in `message`; 0 when thru is off, the message is no channel message or the note moves out of 0..127.
    DWORD ThruMessage(BYTE status, BYTE data1, BYTE data2, BYTE message[3]) const;
};

// The open device with this handle, or null (handle 0 finds nothing).
template <class State> State* FindMidiPortState(std::vector<State>& states, DWORD handle)
{
    for (State& state : states) {
        if (handle != 0 && state.handle == handle)
            return &state;
    }
    return nullptr;
}

// Inputs echoing to a closing output stop echoing.
template <class Input> void ForgetThruOutput(std::vector<Input>& inputs, DWORD output)
{
    for (Input& in : inputs) {
        if (in.thruOutput == output)
            in.thruOutput = 0;
    }
}
