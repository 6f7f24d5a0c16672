#pragma once
// The engraving values the system and page layout reads: the vertical distances between staves, systems and
// bracket groups (twips) and the widths at the start of a system (1/120 staff space). They come from the engraving
// settings in force for a score: its document's, or the preferences' defaults for a score without one.

#include <cstdint>

class CScore;

struct LayoutSettings {
    int16_t staffDistance { 0 };
    int16_t systemDistance { 0 };
    int16_t groupDistance { 0 };
    int16_t startWidth { 0 };
    int16_t clefAlone { 0 };
    int16_t clefWithOther { 0 };
    int16_t keyWithoutTime { 0 };
    int16_t keyWithTime { 0 };
    int16_t timeGap { 0 };
    int16_t noTime { 0 };
};

LayoutSettings GetLayoutSettings(const CScore* score);
