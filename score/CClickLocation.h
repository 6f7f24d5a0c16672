#pragma once
// Where the user clicked or dropped in a measure, as tools and page clicks build it: the voice, the position on the
// measure's 0..1024 scale, the time in ticks and the staff line, with what a note made there would be.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CScoreItem;
class CStaff;

struct CClickLocation {
    // Bit 3 the pitch is fixed by the location, bit 4 the line was chosen by the click, bit 5 rhythmic slash
    // heads, bit 6 the second slash kind, bit 7 grace note.
    BYTE flags { 0 };
    uint16_t voice { 0 };
    uint16_t position { 0 };
    // Ticks from the measure's start; an item made here takes it truncated toward zero.
    double time { 0.0 };
    int16_t line { 0 };
    uint16_t pitch { 0 };
    uint16_t noteValue { 0 };
    uint16_t dots { 0 };
    uint16_t tupletCount { 0 };
    uint16_t tupletNormal { 0 };
    uint16_t accidental { 0 };
    int16_t playLength { 0 };
    uint16_t velocity { 0 };
    uint16_t velocity2 { 0 };
    uint16_t stemMode { 0 };
    // The note tool's entry: the staff the note goes to relative to the clicked one (-1, 0, +1), and whether the
    // entered note may still sound (cleared when the press replaced a whole-measure rest or the note went to a
    // neighbouring staff).
    int16_t staffOffset { 0 };
    bool play { false };
    // The item whose area is redrawn, and the staff clicked on (not owned).
    CScoreItem* item { nullptr };
    CStaff* staff { nullptr };
};
