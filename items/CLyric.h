#pragma once
// A placed lyric syllable (type 24): it points into a lyric line of the score by line and syllable index, is
// centred under its note and draws the hyphen or extender line that joins it to the next syllable.

#include <string>

#include "items/LyricRecord.h"
#include "score/CBarItem.h"

class CLyricLine;

class CLyric : public CBarItem {
public:
    CLyric();

    BYTE GetLyricFlags() const { return LoadU8(Rec() + LyricRecord::kFlags); }
    void SetLyricFlags(BYTE flags) { StoreU8(Rec() + LyricRecord::kFlags, flags); }
    int16_t GetLineIndex() const { return LoadI16(Rec() + LyricRecord::kLine); }
    int16_t GetSyllableIndex() const { return LoadI16(Rec() + LyricRecord::kSyllable); }
    int16_t GetVerse() const { return LoadI16(Rec() + LyricRecord::kVerse); }
    int16_t GetHyphenShift() const { return LoadI16(Rec() + LyricRecord::kHyphenShift); }
    void SetLyric(int16_t line, int16_t syllable, int16_t verse);
    void SetHyphenShift(int16_t shift) { StoreI16(Rec() + LyricRecord::kHyphenShift, shift); }

    // x of the note the connector runs to, -32767 when there is none.
    int32_t GetNextNoteX();

    /// Operations of the item base
    void DrawShape() override;
    // The syllable's width centred under the note (under the hyphen for a hyphen item), the font's height.
    void GetRect(CRect* rect) override;
    void DragMove(CDragState* state) override;
    // Each offset steps to the next pixel of the staff.
    void MoveBy(int16_t dx, int16_t dy) override;
    int16_t GetXOffset() override { return LoadI16(Rec() + LyricRecord::kXOffset); }
    int16_t GetYOffset() override { return LoadI16(Rec() + LyricRecord::kYOffset); }
    void SetXOffset(int16_t v) override { StoreI16(Rec() + LyricRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + LyricRecord::kYOffset, v); }

private:
    // The syllable as it can be trusted: start, length and run inside the line. False (and the item marked
    // removed) when the line, its text or the syllable is gone.
    struct Syllable {
        CLyricLine* line { nullptr };
        BYTE* entry { nullptr };
        int start { 0 };
        int length { 0 };
        int run { 0 };
        int runCount { 0 };
        BYTE kind { 0 };
    };
    bool FindSyllable(Syllable& s);
    const BYTE* RunFont(const Syllable& s, int run) const;
    int RunStart(const Syllable& s, int run) const;
    std::string TextOf(const Syllable& s) const;
    // The stored width, measured (in the syllable's font, selected) and kept in the line when still 0.
    int WidthOf(const Syllable& s);
    // The anchor x and baseline y on the current staff; x for a hyphen item lies between the notes.
    bool Anchor(int32_t& x, int32_t& y);
    int32_t HyphenX(int32_t x);
};
