#include "platform/font/MusicGlyphTable.h"

#include <algorithm>
#include <array>

namespace {

// Staff spaces in ems: one em of the music face is four staff spaces.
constexpr float kSpace = 0.25f;
// Where a stem stands against a filled head: the head's width less the stem's thickness.
constexpr float kUpStemX = 0.295f - 0.03f;

// One entry per code, in code order. Corrections are in ems (y downward); scale 1 and the glyph's own advance
// unless stated.
constexpr MusicGlyph kTable[] = {
    // Tuplet digits 0-9: the numbers of tuplets and beamed tuplet groups, lighter and smaller than the time
    // signature's digits. Codes 14 to 23, clear of the controls a text run may treat as breaks or tabs.
    { 14, { 0xE880 } },
    { 15, { 0xE881 } },
    { 16, { 0xE882 } },
    { 17, { 0xE883 } },
    { 18, { 0xE884 } },
    { 19, { 0xE885 } },
    { 20, { 0xE886 } },
    { 21, { 0xE887 } },
    { 22, { 0xE888 } },
    { 23, { 0xE889 } },

    // Space: tempo marks and group brackets measure it for their gaps.
    { 32, { 0x0020 }, 0, 0, 1, 0.25f },

    // Accidentals, sharp flat natural double-sharp double-flat; then the same in parentheses.
    { 33, { 0xE262 } },
    { 34, { 0xE260 } },
    { 35, { 0xE261 } },
    { 36, { 0xE263 } },
    { 37, { 0xE264 } },
    { 38, { 0xE26A, 0xE262, 0xE26B } },
    { 39, { 0xE26A, 0xE260, 0xE26B } },
    { 40, { 0xE51A } }, // opening parenthesis (around ottava texts)
    { 41, { 0xE51B } }, // closing parenthesis
    { 42, { 0xE26A, 0xE264, 0xE26B } },
    // Small accidentals above trills: sharp, flat, natural.
    { 43, { 0xE262 }, 0, 0, 0.6f },
    { 44, { 0xE260 }, 0, 0, 0.6f },
    { 45, { 0xE261 }, 0, 0, 0.6f },
    // Dot of the tuplet ratio colon.
    { 46, { 0xE1E7 } },

    // Digits 0-9: time signatures; 1-5 also serve as fingering at a smaller size.
    { 48, { 0xE080 } },
    { 49, { 0xE081 } },
    { 50, { 0xE082 } },
    { 51, { 0xE083 } },
    { 52, { 0xE084 } },
    { 53, { 0xE085 } },
    { 54, { 0xE086 } },
    { 55, { 0xE087 } },
    { 56, { 0xE088 } },
    { 57, { 0xE089 } },
    // Time-signature signs: common time and cut time, centred on their line as the digits are.
    { 58, { 0xE08A } },
    { 59, { 0xE08B } },

    // Brace for a system: the upper half draws the whole brace (the lower half then draws nothing). Drawn at
    // the half's baseline one quarter of the brace above its middle, the brace spans four ems at four times
    // the size, so it is moved down by three of the requested ems.
    { 62, { 0xE000 }, 0, 3.0f, 4.0f },

    // Notes of tempo marks: double whole, whole, then half to 128th with stems up. 64 and 65 are also the
    // double whole and whole heads.
    { 64, { 0xE0A0 } },
    { 65, { 0xE0A2 } },
    { 66, { 0xE1D3 } },
    { 67, { 0xE1D5 } },
    { 68, { 0xE1D7 } },
    { 69, { 0xE1D9 } },
    { 70, { 0xE1DB } },
    { 71, { 0xE1DD } },
    { 72, { 0xE1DF } },

    // Flags on up stems, eighth to 128th: drawn from the head's left at the head's line, they hang from the
    // stem's end 3.5 spaces up (one space more for each value from the 32nd on).
    { 73, { 0xE240 }, kUpStemX, -3.5f * kSpace },
    { 74, { 0xE242 }, kUpStemX, -3.5f * kSpace },
    { 75, { 0xE244 }, kUpStemX, -4.5f * kSpace },
    { 76, { 0xE246 }, kUpStemX, -5.5f * kSpace },
    { 77, { 0xE248 }, kUpStemX, -6.5f * kSpace },

    // Rhythm heads: closed and open rhythm, rhythmic slash, percussion. The closed rhythm head is the short
    // slash, so that it stays apart from the rhythmic slash wherever a head is shown or chosen.
    { 78, { 0xE105 } },
    { 79, { 0xE103 } },
    { 80, { 0xE101 } },
    { 81, { 0xE0A9 } },

    // Flags on down stems, eighth to 128th: the same, standing on the stem's end below the head.
    { 89, { 0xE241 }, 0, 3.5f * kSpace },
    { 90, { 0xE243 }, 0, 3.5f * kSpace },
    { 91, { 0xE245 }, 0, 4.5f * kSpace },
    { 92, { 0xE247 }, 0, 5.5f * kSpace },
    { 93, { 0xE249 }, 0, 6.5f * kSpace },

    // Slash heads, closed and open.
    { 94, { 0xE100 } },
    { 95, { 0xE102 } },

    // Rests, whole-measure rest to 128th. A whole rest drawn at its line hangs from the line one space above;
    // the shorter rests are drawn at their default lines (1, -1, -1, -3, -4 half spaces) and sit as SMuFL
    // places them on the middle line.
    { 96, { 0xE4E3 }, 0, -kSpace },
    { 97, { 0xE4E3 }, 0, -kSpace },
    { 98, { 0xE4E4 } },
    { 99, { 0xE4E5 } },
    { 100, { 0xE4E6 }, 0, 0.5f * kSpace },
    { 101, { 0xE4E7 }, 0, -0.5f * kSpace },
    { 102, { 0xE4E8 }, 0, -0.5f * kSpace },
    { 103, { 0xE4E9 }, 0, -1.5f * kSpace },
    { 104, { 0xE4EA }, 0, -2.0f * kSpace },

    // A stem: its width is the printer's stem width, the stem thickness of SMuFL (0.12 space); the glyph itself
    // stands centred on its origin, so it is moved right by half of that.
    { 107, { 0xE210 }, 0.015f, 0, 1, 0.12f * kSpace },
    // Grace-note slash across the stem.
    { 111, { 0xE564 } },

    // Shape-note heads, closed then open: do, re, mi, fa (up stem), sol, la, ti, fa (down stem).
    { 112, { 0xE1BB } },
    { 113, { 0xE1BD } },
    { 114, { 0xE1B9 } },
    { 115, { 0xE1B5 } },
    { 116, { 0xE0A4 } }, // the filled head: head width and alignment reference
    { 117, { 0xE1B3 } },
    { 118, { 0xE1BF } },
    { 119, { 0xE1B7 } },
    { 120, { 0xE1BA } },
    { 121, { 0xE1BC } },
    { 122, { 0xE1B8 } },
    { 123, { 0xE1B4 } },
    { 124, { 0xE0A3 } }, // the half head
    { 125, { 0xE1B2 } },
    { 126, { 0xE1BE } },
    { 127, { 0xE1B6 } },

    // Clefs, drawn at their reference line: treble, bass, C, two percussion clefs, treble an octave up and
    // down, bass an octave up and down, tablature.
    { 128, { 0xE050 } },
    { 129, { 0xE062 } },
    { 130, { 0xE05C } },
    { 131, { 0xE069 } },
    { 132, { 0xE06A } },
    { 133, { 0xE053 } },
    { 134, { 0xE052 } },
    { 135, { 0xE065 } },
    { 136, { 0xE064 } },
    { 137, { 0xE06D } },

    // Measure repeat signs, one and two measures.
    { 141, { 0xE500 } },
    { 142, { 0xE501 } },

    // Dynamics: p pp ppp pppp mp f ff fff ffff mf sf fz sfz fp.
    { 144, { 0xE520 } },
    { 145, { 0xE52B } },
    { 146, { 0xE52A } },
    { 147, { 0xE529 } },
    { 148, { 0xE52C } },
    { 149, { 0xE522 } },
    { 150, { 0xE52F } },
    { 151, { 0xE530 } },
    { 152, { 0xE531 } },
    { 153, { 0xE52D } },
    { 154, { 0xE536 } },
    { 155, { 0xE535 } },
    { 156, { 0xE539 } },
    { 157, { 0xE534 } },

    // Ornaments: minor and major trill, trill-line segment (also the step of wavy lines), inverted short
    // mordent, short mordent, inverted long mordent, turn.
    { 160, { 0xE566 } },
    { 161, { 0xE566 } },
    { 162, { 0xEAA4 } },
    { 163, { 0xE56C } },
    { 164, { 0xE56D } },
    { 165, { 0xE56E } },
    { 166, { 0xE567 } },

    // Tremolo strokes, one to four.
    { 168, { 0xE220 } },
    { 169, { 0xE221 } },
    { 170, { 0xE222 } },
    { 171, { 0xE223 } },
    // Vertical wavy segment of arpeggios: an arpeggio wiggle turned upright, rising from its origin, scaled so
    // that its length is the trill segment's step (0.237 em) and moved right onto its origin.
    { 172, { 0xEAA9 }, 0.11f, 0, 0.93f, 0.12f, 90.0f },

    // Segno and coda; fermata above and below.
    { 176, { 0xE047 } },
    { 177, { 0xE048 } },
    { 178, { 0xE4C0 } },
    { 179, { 0xE4C1 } },

    // Ottava texts: long 8va, 8vb, 15ma; short 8 and 15.
    { 180, { 0xE511 } },
    { 181, { 0xE51C } },
    { 182, { 0xE515 } },
    { 183, { 0xE510 } },
    { 184, { 0xE514 } },

    // Pause and grand pause.
    { 185, { 0xE4CE } },
    { 186, { 0xE4D1 } },
    // A heavy barline: its width is the heavy line's thickness.
    { 188, { 0xE034 } },

    // Articulations: accent, accent with dot, marcato above, marcato with dot above, marcato below, marcato
    // with dot below, staccatissimo, staccato dot (also the augmentation dot), tenuto, natural and artificial
    // harmonic, plus sign, bowings up, down and turned, piano pedal down and up, toe, heel, toe to heel, heel
    // to toe, heavy and heavier attack.
    { 192, { 0xE4A0 } },
    { 193, { 0xE4B0 } },
    { 194, { 0xE4AC } },
    { 195, { 0xE4AE } },
    { 196, { 0xE4AD } },
    { 197, { 0xE4AF } },
    { 198, { 0xE4A6 } },
    { 199, { 0xE1E7 } },
    { 200, { 0xE4A4 } },
    { 201, { 0xE614 } },
    { 202, { 0xE0D9 }, 0, 0, 0.6f },
    { 203, { 0xE633 } },
    { 204, { 0xE612 } },
    { 205, { 0xE610 } },
    { 206, { 0xE613 } },
    { 207, { 0xE611 } },
    { 208, { 0xE650 } },
    { 209, { 0xE655 } },
    { 210, { 0xE664 } },
    { 211, { 0xE661 } },
    { 212, { 0xE675 } },
    { 213, { 0xE674 } },
    { 214, { 0xE4B4 } },
    { 215, { 0xE4BC } },

    // Jazz marks: bend, doit, plop, flip.
    { 216, { 0xE5E3 } },
    { 217, { 0xE5D5 } },
    { 218, { 0xE5E0 } },
    { 219, { 0xE5E1 } },

    // String numbers 0-7 (circled digits).
    { 220, { 0xE833 } },
    { 221, { 0xE834 } },
    { 222, { 0xE835 } },
    { 223, { 0xE836 } },
    { 224, { 0xE837 } },
    { 225, { 0xE838 } },
    { 226, { 0xE839 } },
    { 227, { 0xE83A } },

    // Wavy-line segments of bends and jazz lines, small symbols 0-5 (symbol 6 is the trill segment 162);
    // 232 is also the smear mark and 233 the shake.
    { 228, { 0xEAA2 } },
    { 229, { 0xEAB0 } },
    { 230, { 0xEAA6 } },
    { 231, { 0xEAAF } },
    { 232, { 0xE5E2 } },
    { 233, { 0xEAB1 } },

    // Chord-symbol qualities: diminished circle, half-diminished (slashed) circle, major triangle.
    { 237, { 0xE870 } },
    { 238, { 0xE871 } },
    { 239, { 0xE873 } },

    // Fingering digits 1-5.
    { 241, { 0xED11 } },
    { 242, { 0xED12 } },
    { 243, { 0xED13 } },
    { 244, { 0xED14 } },
    { 245, { 0xED15 } },

    // Group marks: brace and bracket around a chord.
    { 250, { 0xE000 } },
    { 251, { 0xE002 } },
    // Parentheses around one head, then around several heads.
    { 252, { 0xE0F5 } },
    { 253, { 0xE0F6 } },
    { 254, { 0xE26A } },
    { 255, { 0xE26B } },
};

} // namespace

const MusicGlyph* FindMusicGlyph(BYTE code)
{
    const MusicGlyph* begin = std::begin(kTable);
    const MusicGlyph* end = std::end(kTable);
    const MusicGlyph* found =
        std::lower_bound(begin, end, code, [](const MusicGlyph& g, BYTE c) { return g.code < c; });
    return (found != end && found->code == code) ? found : nullptr;
}

const MusicGlyph* MusicGlyphTableBegin()
{
    return std::begin(kTable);
}

size_t MusicGlyphTableSize()
{
    return std::size(kTable);
}
