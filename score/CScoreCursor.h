#pragma once
// A place in the score: page, system, staff, measure and track, with the voice being worked on. The document's
// insertion cursor is one; tasks, tools and the transport keep their own.

#include <cstdint>

struct CScoreCursor {
    int16_t page { 0 };
    int16_t line { 0 };
    int16_t staff { 0 };
    int16_t bar { 0 };
    int16_t track { 0 };
    int16_t voice { 0 };
    // Every voice is being worked on at once.
    bool allVoices { false };
    // The point in the measure: position on its 0..1024 scale, time in ticks, staff line and vertical offset (1/120
    // staff space). Drags put the dropped point here.
    uint16_t position { 0 };
    int16_t time { 0 };
    int16_t lineOnStaff { 0 };
    int16_t yOffset { 0 };
    // State bits: the show options of the open document.
    static constexpr uint8_t kShowHandles = 0x04;        // endings and spanners show their handles
    static constexpr uint8_t kShowChordPositions = 0x10; // at most one of the three position displays is on
    static constexpr uint8_t kShowLyricPositions = 0x20;
    static constexpr uint8_t kShowSlashPositions = 0x40;
    static constexpr uint8_t kPositionDisplays = kShowChordPositions | kShowLyricPositions | kShowSlashPositions;
    uint8_t state { 0 };

    // What step entry puts at the cursor. The exact time keeps the fractions of tuplet steps that the tick time
    // drops; flags bit 5 rhythm heads, bit 6 slash heads.
    struct Entry {
        double time { 0.0 };
        uint8_t flags { 0 };
        int16_t pitch { 60 };
        uint8_t noteValue { 3 };
        bool dotted { false };
        uint16_t tupletCount { 0 };
        uint16_t tupletNormal { 0 };
        // 0 by key, 1 sharps, 2 flats.
        int16_t accidental { 0 };
        int32_t playLength { 0 };
        // 0 the voice's own, 1 up, 2 down.
        int16_t stemMode { 0 };
    } entry;
};
