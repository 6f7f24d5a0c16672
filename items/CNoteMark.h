#pragma once
// One mark record kept inside a note or rest record (an articulation, ornament, fingering, jazz mark or character):
// its kind by code, its size, the descriptor that places and draws it, and the defaults of a new mark.

#include <cstdint>

#include "draw/FontSpec.h"
#include "items/NoteRecord.h"

// How a mark code is placed and drawn: placement mode (0 head side, 1 stem side, 2 always above, 3 always below,
// 4 below), placement flags (bit 0 centre on the head, bit 1 centre on the stem on the stem side, bits 4-7 class:
// 1 between the staff lines, 2 outside the staff), the glyphs above and below, and the glyph's ascent and descent
// in quarter spaces.
struct MarkDesc {
    BYTE mode { 0 };
    BYTE flags { 0 };
    BYTE above { 0 };
    BYTE below { 0 };
    BYTE ascent { 0 };
    BYTE descent { 0 };

    int Class() const { return flags >> 4; }
};

// The descriptor of a code; codes without one (48-69, 82-239, 248, 249, 254, 255) answer false and an all-zero
// descriptor.
bool GetMarkDesc(int code, MarkDesc* desc);

// The settings a new mark takes its defaults from.
struct MarkSettings {
    FontSpec fingeringFont;
    FontSpec textMarkFont;
    BYTE textMarkChar { 0 };
    int16_t defaultTextFace { -1 };
    BYTE jazzWavy { 6 };
};
// The preferences' mark settings and the default text face.
MarkSettings GetMarkSettings();

class CNoteMark {
public:
    // Codes of the marks the items treat by name.
    static constexpr BYTE kMajorTrill = 0;
    static constexpr BYTE kMinorTrill = 1;
    static constexpr BYTE kTrillSection = 2;
    static constexpr BYTE kFirstFinger = 7;
    static constexpr BYTE kArpeggio = 30;
    static constexpr BYTE kFirstTremolo = 31;
    static constexpr BYTE kLastTremolo = 34;
    static constexpr BYTE kStringNumber = 231;
    static constexpr BYTE kFingeringChoice = 230;
    static constexpr BYTE kFingeringLetter = 240;
    static constexpr BYTE kTextMark = 250;
    // Sub-choices beyond these have no letter or string glyph.
    static constexpr int kFingeringLetters = 8;
    static constexpr int kStringNumbers = 8;

    explicit CNoteMark(BYTE* record) : m_rec(record) {}

    BYTE* Rec() const { return m_rec; }
    int16_t GetSize() const { return LoadI16(m_rec + MarkRecord::kSize); }
    BYTE GetCode() const { return LoadU8(m_rec + MarkRecord::kCode); }
    BYTE GetFlags() const { return LoadU8(m_rec + MarkRecord::kFlags); }
    void SetFlags(BYTE flags) { StoreU8(m_rec + MarkRecord::kFlags, flags); }
    bool IsHidden() const { return (GetFlags() & MarkRecord::kHidden) != 0; }
    bool IsFlipped() const { return (GetFlags() & MarkRecord::kFlipped) != 0; }
    bool IsPlacedAbove() const { return (GetFlags() & MarkRecord::kPlacedAbove) != 0; }
    int16_t GetXOffset() const { return LoadI16(m_rec + MarkRecord::kXOffset); }
    void SetXOffset(int16_t v) { StoreI16(m_rec + MarkRecord::kXOffset, v); }
    int16_t GetYOffset() const { return LoadI16(m_rec + MarkRecord::kYOffset); }
    void SetYOffset(int16_t v) { StoreI16(m_rec + MarkRecord::kYOffset, v); }
    int16_t GetWord(int offset) const { return LoadI16(m_rec + offset); }
    void SetWord(int offset, int16_t v) { StoreI16(m_rec + offset, v); }
    // The font of a character mark (fingering letters, text marks).
    FontSpec GetFont() const;
    void SetFont(const FontSpec& font);

    /// Kinds
    static bool IsTrill(int code) { return code >= 0 && code <= 2; }
    static bool IsTrillWithAuxiliary(int code) { return code == 0 || code == 1; }
    static bool IsArpeggio(int code) { return code == kArpeggio; }
    static bool IsTremolo(int code) { return code >= kFirstTremolo && code <= kLastTremolo; }
    static bool IsJazzMark(int code) { return code >= 70 && code <= 89; }
    static bool IsJazzLine(int code) { return (code >= 70 && code <= 75) || code == 80 || code == 81; }
    static bool IsWavyJazz(int code) { return code == 72 || code == 75 || code == 81; }
    static bool IsFingeringLetter(int code) { return code == kFingeringLetter; }
    static bool IsTextMark(int code) { return code == kTextMark; }
    // Record size by kind: 16 trills, fingering letters and text marks; 12 the arpeggio; 14 jazz marks; else 8.
    static int16_t GetRecordSize(int code);

    // The record that follows.
    BYTE* GetNext() const { return m_rec + GetSize(); }

    // Fills a new mark (at least MarkRecord::kLargestSize bytes) for a code: a guitar-palette string number (231)
    // becomes a text mark with its string glyph, a right-hand fingering (230) a fingering letter; sub-choice picks
    // which. False, with the record left as it was, for a sub-choice that names no letter or string glyph.
    bool Init(int code, int subChoice, const MarkSettings& settings);

private:
    BYTE* m_rec;
};
