#pragma once
// Free text of a score (type 29): lines of text in one or more fonts in its own box, placed at a measure position
// with an offset. One record form serves measure texts, system texts, rehearsal marks and page texts.

#include <functional>
#include <vector>

#include "items/TextRecord.h"
#include "score/CBarItem.h"

struct RECT;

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

    BYTE GetTextFlags() const { return LoadU8(Rec() + TextRecord::kTextFlags); }
    int GetAlignment() const { return (GetTextFlags() >> TextRecord::kAlignShift) & 3; }
    bool IsFramed() const { return (GetTextFlags() & TextRecord::kFramed) != 0; }
    bool IsOpaque() const { return (GetTextFlags() & TextRecord::kOpaque) != 0; }
    bool IsRehearsalMark() const { return GetKind() == TextRecord::kRehearsalMark; }
    bool IsPageTextKind() const { return GetKind() == TextRecord::kPageTextKind; }
    int32_t GetBoxXOffset() const { return LoadI32(Rec() + TextRecord::kXOffset); }
    int32_t GetBoxYOffset() const { return LoadI32(Rec() + TextRecord::kYOffset); }
    int32_t GetBoxWidth() const { return LoadI32(Rec() + TextRecord::kWidth); }
    int32_t GetBoxHeight() const { return LoadI32(Rec() + TextRecord::kHeight); }

    // The font runs and lines of the multi-run form as far as they can be trusted: starts inside the text and
    // ascending; anything else in the record is left out. The text's length stops at its NUL or the area's end.
    struct Run {
        int start;
        const BYTE* font;
    };
    struct Line {
        int start;
        int16_t width;
        int16_t height;
        int16_t ascent;
    };
    struct Layout {
        int length { 0 };
        std::vector<Run> runs;
        std::vector<Line> lines;
    };
    Layout ReadLayout();

    /// Operations of the item base
    // Draws the text in its form; a framed text's frame when it is not selected, the selection box when it is.
    void DrawShape() override;
    // The box: the position plus the horizontal offset, the vertical offset on the staff, the width and height.
    void GetRect(CRect* rect) override;
    // Handles 1, 3, 0, 2, then the edges 5-8, else the body (0x8001); the part goes to the shared handle word.
    BOOL HitTest(int32_t x, int32_t y) override;
    // The box moves by the drag's accumulated offsets, or the frame's margins grow by them while the frame is
    // dragged.
    void DragMove(CDragState* state) override;
    void BeginDrag(CDragState* state) override;
    // Measure texts alone may be dragged to another place.
    BOOL CanDragElsewhere() override { return GetKind() == TextRecord::kMeasureText ? TRUE : FALSE; }
    int16_t GetXOffset() override { return static_cast<int16_t>(GetBoxXOffset()); }
    int16_t GetYOffset() override { return static_cast<int16_t>(GetBoxYOffset()); }
    // Sign-extended into the 32-bit offsets.
    void SetXOffset(int16_t v) override { StoreI32(Rec() + TextRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { StoreI32(Rec() + TextRecord::kYOffset, v); }
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;
    // Shows the text's kind on the text tool's button (2 for a page text) and opens it for editing in place.
    void Edit() override;
    void ResolveFonts(CFontArray* table) override;
    // Texts always stand in voice 0.
    void SetVoice(BYTE) override { CBarItem::SetVoice(0); }
    BOOL IsInTrack() override
    {
        return GetKind() == TextRecord::kMeasureText || GetKind() == TextRecord::kPageTextKind;
    }

    // Set by the shell: the tool button's image (tool, image) and the page pane's in-place editing of a text.
    // Unset, editing a text does nothing.
    static std::function<void(int, int)> s_setToolButtonImage;
    static std::function<void(CText*)> s_beginTextEdit;
    static constexpr int kTextTool = 913;

    // The hit part of the body.
    static constexpr int16_t kBodyPart = static_cast<int16_t>(0x8001);

protected:
    // Makes the width and height non-negative in the record.
    void NormalizeBox();
    // Draws the text in its form inside the box; answers the ink rectangle.
    RECT DrawText(const RECT& box);

private:
    RECT DrawMultiRun(const RECT& box);
    RECT DrawSingleRun(const RECT& box);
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
