#pragma once
// Records for scores that are played or written as MIDI in tests: notes with the fields playback reads (key,
// play length, ties, performance offset, trill), jumpers, controllers and dynamics.

#include <cstdint>

#include "tests/support/ItemBuilders.h"

namespace fixture::play {

constexpr BYTE kWhole = 1;
constexpr BYTE kHalf = 2;
constexpr BYTE kQuarter = 3;
constexpr BYTE kEighth = 4;

struct NoteAt {
    int16_t time { 0 };
    BYTE key { 60 };
    int32_t length { 1920 };
    BYTE value { kWhole };
    uint16_t pos { 0 };
    BYTE ties { 0 };
    int16_t offset { 0 };
    int trillRate { 0 };
    int trillStep { 0 };
    bool auxFirst { false };
};

// A one-head note, velocity 100, release velocity 64.
Bytes MakeNote(const NoteAt& n);
Bytes Jumper(BYTE kind, BYTE passes, int16_t target);
Bytes Controller(int16_t time, BYTE number, BYTE value);
Bytes Dynamic(int16_t time, int mark, BYTE volume);

} // namespace fixture::play
