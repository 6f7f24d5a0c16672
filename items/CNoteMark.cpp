/*
 * Maps the code of a note mark to its drawing descriptor and builds the byte record in which a
 * mark is stored. GetMarkDesc chooses one of five constant tables by code range and lets Pick
 * check the row. GetMarkSettings gathers the user's fonts and symbols, with defaults where none is
 * chosen, and its result is handed to Init. Init wipes the record, fills in what the code needs
 * and finally stores the code and size. Two codes exist only as choices: Init turns them into a
 * text mark or a fingering letter, so they are not found in the finished record.
 */
#include "items/CNoteMark.h"

#include <cstring>
#include <iterator>

#include "draw/DrawSettings.h"
#include "score/CPreferences.h"

namespace {

// Descriptors in five tables by code range; an all-zero row has no descriptor.
constexpr MarkDesc kOrnaments[] = {
    // 0-14: trills, mordents, turn, fingering digits, trill accidentals
    { 2, 33, 161, 161, 4, 1 }, { 2, 33, 160, 160, 4, 1 }, { 2, 33, 162, 162, 2, 1 }, { 2, 33, 163, 163, 4, 1 },
    { 2, 33, 165, 165, 4, 1 }, { 2, 33, 164, 164, 4, 1 }, { 2, 33, 166, 166, 2, 2 }, { 2, 0, 241, 241, 4, 1 },
    { 2, 0, 242, 242, 4, 1 },  { 2, 0, 243, 243, 4, 1 },  { 2, 0, 244, 244, 4, 1 },  { 2, 0, 245, 245, 4, 1 },
    { 2, 33, 44, 44, 2, 1 },   { 2, 33, 43, 43, 2, 1 },   { 2, 33, 45, 45, 2, 1 },
};
// A row's place is its code minus 15, so code 24 reads row 9. A row put in the middle would shift
// the codes after it.
constexpr MarkDesc kArticulations[] = {
    // 15-47: accents, staccato, tenuto, bowings, arpeggio, tremolos, harmonics, fermatas, pedals
    { 0, 33, 192, 192, 5, 1 },  { 0, 35, 193, 193, 5, 1 }, { 0, 33, 214, 214, 5, 1 }, { 2, 33, 194, 196, 6, 1 },
    { 2, 35, 195, 197, 6, 1 },  { 2, 33, 215, 215, 7, 1 }, { 3, 33, 196, 194, 7, 1 }, { 3, 35, 197, 195, 7, 1 },
    { 0, 33, 198, 198, 4, 1 },  { 0, 19, 199, 199, 1, 1 }, { 0, 19, 200, 200, 2, 1 }, { 2, 33, 204, 204, 7, 1 },
    { 2, 33, 205, 205, 7, 1 },  { 3, 33, 206, 206, 7, 1 }, { 3, 33, 207, 207, 7, 1 }, { 4, 0, 172, 172, 10, 1 },
    { 1, 3, 168, 168, 4, 0 },   { 1, 3, 169, 169, 6, 0 },  { 1, 3, 170, 170, 8, 0 },  { 1, 3, 171, 171, 10, 0 },
    { 0, 17, 201, 201, 2, 1 },  { 0, 17, 202, 202, 2, 1 }, { 0, 33, 203, 203, 2, 2 }, { 2, 33, 178, 179, 6, 0 },
    { 3, 33, 179, 178, 0, 6 },  { 3, 33, 208, 208, 8, 1 }, { 3, 33, 209, 209, 7, 1 }, { 2, 33, 185, 185, 1, 2 },
    { 2, 33, 186, 186, 6, 1 },  { 3, 33, 210, 210, 7, 1 }, { 3, 33, 211, 211, 7, 1 }, { 3, 33, 212, 212, 10, 1 },
    { 3, 33, 213, 213, 10, 1 },
};
constexpr MarkDesc kJazz[] = {
    // 70-81: the lines 70-75 have no glyph of their own
    { 0, 0, 0, 0, 0, 0 },     { 0, 0, 0, 0, 0, 0 },     { 0, 0, 0, 0, 0, 0 },     { 0, 0, 0, 0, 0, 0 },
    { 0, 0, 0, 0, 0, 0 },     { 0, 0, 0, 0, 0, 0 },     { 2, 0, 219, 219, 4, 0 }, { 2, 1, 232, 232, 4, 0 },
    { 2, 1, 216, 216, 4, 0 }, { 2, 1, 217, 217, 4, 0 }, { 0, 1, 218, 218, 4, 0 }, { 2, 1, 233, 233, 4, 0 },
};
constexpr MarkDesc kLetters[] = {
    // 240-247: p i m a c T H P
    { 2, 33, 112, 112, 4, 0 }, { 2, 33, 105, 105, 4, 0 }, { 2, 33, 109, 109, 4, 0 }, { 2, 33, 97, 97, 4, 0 },
    { 2, 33, 99, 99, 4, 0 },   { 2, 33, 84, 84, 4, 0 },   { 2, 33, 72, 72, 4, 0 },   { 2, 33, 80, 80, 4, 0 },
};
constexpr MarkDesc kCharacters[] = {
    // 250-253: the glyph is the mark's own character
    { 2, 1, 0, 0, 4, 1 },
    { 3, 1, 0, 0, 4, 1 },
    { 0, 1, 0, 0, 4, 1 },
    { 1, 3, 0, 0, 4, 0 },
};

// The table size comes from the array itself, so an added row is in range at once. An index
// outside the table, negative ones included, gives false and leaves the descriptor alone.
template <size_t N> bool Pick(const MarkDesc (&table)[N], int index, MarkDesc* desc, bool glyphless = false)
{
    if (index < 0 || index >= static_cast<int>(N)) {
        return false;
    }
    const MarkDesc& d = table[index];
    // With glyphless set, a row of zeros counts as a real descriptor instead of a gap.
    if (!glyphless && d.mode == 0 && d.flags == 0 && d.above == 0 && d.ascent == 0) {
        return false;
    }
    *desc = d;
    return true;
}

// Init indexes this by the sub-choice, so kFingeringLetters must not exceed the number of letters
// here.
constexpr char kLetterChars[] = "pimacTHP";
constexpr int kStringGlyphs = 220;

} // namespace

// Tells whether a code has a descriptor and copies it out. A null desc just asks the question. The
// output is cleared first, so a failed call leaves zeros and not an earlier result.
bool GetMarkDesc(int code, MarkDesc* desc)
{
    MarkDesc none;
    MarkDesc* out = desc != nullptr ? desc : &none;
    *out = MarkDesc {};
    // The limits are tested in rising order and gaps between tables are left to Pick: code 50
    // gives index 35 in a table of 33 rows and is refused. Negative codes land here and fail the
    // same way.
    if (code < 15) {
        return Pick(kOrnaments, code, out);
    }
    if (code < 70) {
        return Pick(kArticulations, code - 15, out);
    }
    if (code < 240) {
        // The jazz lines have a descriptor of zeros: they draw lines, not glyphs.
        return Pick(kJazz, code - 70, out, code <= 75);
    }
    if (code < 250) {
        return Pick(kLetters, code - 240, out);
    }
    return Pick(kCharacters, code - 250, out);
}

MarkSettings GetMarkSettings()
{
    const CPreferences& prefs = GetPreferences();
    const DefaultFonts& fonts = GetDefaultFonts();
    MarkSettings s;
    // Fonts not yet chosen read as the music font (string glyphs) and the default text font.
    s.fingeringFont = prefs.GetFingeringFont();
    // A size of zero or less is the sign that no font was chosen.
    if (s.fingeringFont.size <= 0) {
        s.fingeringFont = fonts.music;
    }
    s.textMarkFont = prefs.GetTextMarkFont();
    if (s.textMarkFont.size <= 0) {
        s.textMarkFont = fonts.text;
    }
    // The character has its own default: a stored 0 becomes a plus sign, whichever font was
    // chosen.
    s.textMarkChar = prefs.GetTextMarkChar() != 0 ? prefs.GetTextMarkChar() : static_cast<BYTE>('+');
    s.defaultTextFace = fonts.text.face;
    s.jazzWavy = prefs.GetJazzWavySymbol();
    return s;
}

FontSpec CNoteMark::GetFont() const
{
    FontSpec f;
    f.face = LoadI16(m_rec + MarkRecord::kFontFace);
    f.size = LoadI16(m_rec + MarkRecord::kFontSize);
    f.style = LoadU8(m_rec + MarkRecord::kFontStyle);
    return f;
}

void CNoteMark::SetFont(const FontSpec& font)
{
    StoreI16(m_rec + MarkRecord::kFontFace, font.face);
    StoreI16(m_rec + MarkRecord::kFontSize, font.size);
    StoreI16(m_rec + MarkRecord::kFontStyle, font.style);
}

// Expects the code as stored. A string number has to be asked for as kTextMark, since its own code
// would give 8 and not the 16 needed for font and character.
int16_t CNoteMark::GetRecordSize(int code)
{
    if (IsTrill(code) || code == kFingeringLetter || code == kTextMark) {
        return 16;
    }
    if (code == kArpeggio) {
        return 12;
    }
    if (IsJazzMark(code)) {
        return 14;
    }
    return 8;
}

// Builds a new mark in place. A refused sub-choice returns false before anything is written, so
// the old record survives.
bool CNoteMark::Init(int code, int subChoice, const MarkSettings& settings)
{
    // A sub-choice past the letters or the string glyphs would read past "pimacTHP" or draw the wavy glyphs that
    // follow the string numbers.
    if ((code == kFingeringChoice && (subChoice < 0 || subChoice >= kFingeringLetters)) ||
        (code == kStringNumber && (subChoice < 0 || subChoice >= kStringNumbers))) {
        return false;
    }
    const BYTE keptFlags = static_cast<BYTE>(GetFlags() & MarkRecord::kPlacedAbove);
    // Clears the largest size whatever the code, so the buffer needs that much room even for an
    // 8-byte mark. Only the placed-above flag is carried across.
    std::memset(m_rec, 0, MarkRecord::kLargestSize);
    SetFlags(keptFlags);
    int finalCode = code;
    if (code == kStringNumber) {
        finalCode = kTextMark;
        SetFont(settings.fingeringFont);
        // String glyphs follow one another in the font, so sub-choice 2 gives character 222.
        SetWord(MarkRecord::kChar, static_cast<int16_t>(kStringGlyphs + subChoice));
    } else if (code == kFingeringChoice) {
        finalCode = kFingeringLetter;
        SetFont(FontSpec { settings.defaultTextFace, 9, 0, 0 });
        // The letter is taken as an unsigned byte before it is widened; sub-choice 0 stores 'p'.
        SetWord(MarkRecord::kChar, static_cast<int16_t>(static_cast<BYTE>(kLetterChars[subChoice])));
    } else if (code == kTextMark) {
        SetFont(settings.textMarkFont);
        SetWord(MarkRecord::kChar, settings.textMarkChar);
    } else if (IsJazzMark(code)) {
        BYTE style = 1;
        if (IsWavyJazz(code)) {
            // Styles 0 and 1 are used for the marks that are not wavy, so the wavy preference is
            // counted from 2.
            style = static_cast<BYTE>(settings.jazzWavy + 2);
        } else if (code == 70 || code == 73) {
            style = 0;
        }
        // Start and end offsets of the mark. Jazz codes without a branch below keep all four at
        // zero.
        struct Ends {
            int16_t x, y, endX, endY;
        } ends {};
        if (code >= 70 && code <= 72) {
            ends = { -30, 0, -180, 180 };
        } else if (code >= 73 && code <= 75) {
            ends = { 150, 0, 180, 180 };
        } else if (code == 79) {
            ends = { 180, -60, 0, 0 };
        } else if (code == 80) {
            ends = { -60, -60, -180, -120 };
            // Sets the wavy style for code 80 directly, whatever the tests above chose.
            style = static_cast<BYTE>(settings.jazzWavy + 2);
        } else if (code == 81) {
            ends = { -90, 30, 240, 0 };
        }
        StoreU8(m_rec + MarkRecord::kJazzStyle, style);
        SetXOffset(ends.x);
        SetYOffset(ends.y);
        SetWord(MarkRecord::kJazzEndX, ends.endX);
        SetWord(MarkRecord::kJazzEndY, ends.endY);
    }
    StoreU8(m_rec + MarkRecord::kCode, static_cast<BYTE>(finalCode));
    // Taken from the final code, because a choice code has a different size from the mark it turns
    // into.
    StoreI16(m_rec + MarkRecord::kSize, GetRecordSize(finalCode));
    return true;
}
