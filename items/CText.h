#pragma once
// Free text of a score (type 29): lines of text in one or more fonts in its own box, placed at a measure position
// with an offset. One record form serves measure texts, system texts, rehearsal marks and page texts.

#include "items/TextRecord.h"
#include "score/CBarItem.h"

class CText : public CBarItem {
public:
    // The fixed part of a text record; the task that creates a text completes it.
    CText();

    BYTE GetKind() const { return LoadU8(Rec() + TextRecord::kTextFlags) >> TextRecord::kKindShift; }
    bool IsSingleRun() const { return (LoadU8(Rec() + TextRecord::kTextFlags) & TextRecord::kSingleRun) != 0; }
    int16_t GetTextLength() const { return LoadI16(Rec() + TextRecord::kTextLength); }
    // The text area, and the font area behind it.
    BYTE* GetText() { return Rec() + TextRecord::kText; }
    BYTE* GetFontArea() { return GetText() + GetTextLength(); }
    // Copies a font spec into the single-run font area.
    void SetFont(const BYTE* spec);
    // Calls visit for the font number field of every font spec the record holds, never past the record's end.
    template <class Visit> void ForEachFontNumber(Visit visit);

    void ResolveFonts(CFontArray* table) override;
    // Texts always stand in voice 0.
    void SetVoice(BYTE) override { CBarItem::SetVoice(0); }
    BOOL IsInTrack() override
    {
        return GetKind() == TextRecord::kMeasureText || GetKind() == TextRecord::kPageTextKind;
    }
};

template <class Visit> void CText::ForEachFontNumber(Visit visit)
{
    const int storedSize = GetSize() - ItemRecord::kObjectWord;
    const int area = TextRecord::kText + GetTextLength();
    if (GetTextLength() < 0 || area > storedSize) {
        return;
    }
    if (IsSingleRun()) {
        if (area + FontSpecRecord::kSize <= storedSize) {
            visit(Rec() + area + FontSpecRecord::kNumber);
        }
        return;
    }
    if (area + TextRecord::kRuns > storedSize) {
        return;
    }
    const int runs = LoadI16(Rec() + area + TextRecord::kRunCount);
    for (int i = 0; i < runs; ++i) {
        const int spec = area + TextRecord::kRuns + TextRecord::kRunSize * i + TextRecord::kRunFont;
        if (spec + FontSpecRecord::kSize > storedSize) {
            break;
        }
        visit(Rec() + spec + FontSpecRecord::kNumber);
    }
}
