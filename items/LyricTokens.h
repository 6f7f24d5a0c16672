#pragma once
// Cutting a typed lyric line into syllable tokens, and finding the font run of a character.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

// The next token of text[0..length) from *pos: "_" is an extender token (kind 1), "-" a hyphen token (kind 2), a
// space or CR a skip token (kind 3) when it stands alone; other characters (LF included) make up syllables (kind
// 0). A space or CR after a syllable is consumed with it; "_" and "-" after one become the next token. False
// when *pos has reached the length.
bool NextLyricToken(const char* text, int length, int* pos, int* start, int* end, BYTE* kind);

// The index of the run holding character `index`: the last run whose start is not greater (the last run when the
// index lies beyond every start). `runs` points at the run count of a run table (count, then 8-byte runs).
int FindLyricRun(const BYTE* runs, int index);

// What a lyric line holds besides its syllables.
struct LyricLineSpec {
    int voice { 0 };
    int verse { 0 };
    int firstBar { 0 };
    int track { 0 };
    std::string name;
    std::string text;
    // Font runs: the first character of each and its 6-byte font spec; the first run starts at 0.
    struct Run {
        int16_t start;
        BYTE font[6];
    };
    std::vector<Run> runs;
};

// The stored record of a line: its settings, text, runs and the syllables the tokenizer cuts (a skip token right
// after an extender token is dropped), widths still unmeasured. The buffer is sized from the counts; empty when
// the record would pass 32767 bytes or a text has no run.
std::vector<BYTE> BuildLyricLine(const LyricLineSpec& spec);
