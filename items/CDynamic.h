#pragma once
// A dynamic mark (type 20): one music-font glyph, pp to fp, at a place in a measure.

#include "foundation/CommandIds.h"
#include "items/DynamicRecord.h"
#include "score/CBarItem.h"

class CDynamic : public CBarItem {
public:
    // The document command that edits a dynamic.
    static constexpr UINT kEditCommand = Cmd::kEditDynamic;

    CDynamic();

    // The mark 0-13 of the record; a stored 14 or 15 has no glyph.
    int GetMark() const { return LoadU8(Rec() + DynamicRecord::kMark) >> DynamicRecord::kMarkShift; }
    void SetMark(int mark);
    // A silent dynamic is drawn but does not play.
    bool IsSilent() const { return (GetFlags() & DynamicRecord::kSilent) != 0; }
    void SetSilent(bool on)
    {
        SetFlags(static_cast<BYTE>(on ? GetFlags() | DynamicRecord::kSilent : GetFlags() & ~DynamicRecord::kSilent));
    }
    // The glyph of a mark, 0 for one outside the table; the staff half-spaces the glyph reaches above and below
    // its line; the string naming the mark.
    static int GlyphOf(int mark);
    static int ExtentAbove(int mark);
    static int ExtentBelow(int mark);
    static UINT NameStringOf(int mark) { return 1800 + static_cast<UINT>(mark); }

    /// Operations of the bases
    void DrawShape() override;
    void Edit() override;
    void GetRect(CRect* rect) override;
    void DragMove(CDragState* state) override;
    int16_t GetValue() override { return LoadU8(Rec() + DynamicRecord::kValue); }
    void SetValue(int16_t value) override { StoreU8(Rec() + DynamicRecord::kValue, static_cast<BYTE>(value)); }
    int16_t GetXOffset() override { return LoadI16(Rec() + DynamicRecord::kXOffset); }
    int16_t GetYOffset() override { return LoadI16(Rec() + DynamicRecord::kYOffset); }
    void SetXOffset(int16_t v) override { StoreI16(Rec() + DynamicRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + DynamicRecord::kYOffset, v); }
    // The mark drops with its glyph's foot on the drop point, and then stands at the note or rest of its voice
    // nearest to it.
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;
};
