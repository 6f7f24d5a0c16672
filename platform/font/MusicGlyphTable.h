#pragma once
// The music face's character set: for each 8-bit music code the editor draws, the SMuFL glyphs that draw it and
// the corrections that put them where the layout expects them. One em of the music face is four staff spaces,
// as in SMuFL; codes without an entry draw nothing and are 0 wide.

#include "platform/core/WinTypes.h"

#include <cstddef>

struct MusicGlyph {
    BYTE code { 0 };
    // Up to three SMuFL code points drawn one after the other (unused ones 0).
    char32_t codePoints[3] {};
    // Origin correction in ems of the requested size: x to the right, y downward.
    float dx { 0.0f };
    float dy { 0.0f };
    // Size of the drawn glyphs relative to the requested size.
    float scale { 1.0f };
    // Advance width in ems of the requested size; negative: the glyphs' own advance (after scaling).
    float advance { -1.0f };
    // Turn of the glyphs about the corrected origin, degrees counter-clockwise.
    float rotation { 0.0f };
};

// The entry of a code, or null when the code has none.
const MusicGlyph* FindMusicGlyph(BYTE code);
// All entries, in code order.
const MusicGlyph* MusicGlyphTableBegin();
size_t MusicGlyphTableSize();
