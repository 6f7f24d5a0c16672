#pragma once
// The octave-transposition sign: a music-font text followed by a dashed or dotted line and an end hook, over one or
// more measures. An ottava over several measures is a chain of records, one in each measure's track measure, tied
// together by a chain number and vertical offset: the first carries the text, the last the hook, and every record
// draws its own measure's piece of the line.

#include "foundation/CommandIds.h"
#include "items/OttavaRecord.h"
#include "score/CBarItem.h"

class CTrkBar;

class COttava : public CBarItem {
public:
    // The document command that edits the ottava.
    static constexpr uint32_t kEditCommand = Cmd::kEditOttava;
    // Parts of GetPartRect.
    static constexpr int16_t kTextPart = 1;
    static constexpr int16_t kHookPart = 2;
    static constexpr int16_t kLinePart = -32767;
    // Music-font glyphs by kind (0 up, 1 down, 2 two up): long and short texts.
    static constexpr int kLongGlyphs[3] = { 180, 181, 182 };
    static constexpr int kShortGlyphs[3] = { 183, 183, 184 };

    COttava();

    BYTE GetOttavaFlags() const { return LoadU8(Rec() + OttavaRecord::kFlags); }
    void SetOttavaFlags(BYTE flags) { StoreU8(Rec() + OttavaRecord::kFlags, flags); }
    // The kind 0-2; the unused kind 3 reads as 0.
    int GetKind() const;
    bool Starts() const { return (GetOttavaFlags() & OttavaRecord::kStarts) != 0; }
    bool Ends() const { return (GetOttavaFlags() & OttavaRecord::kEnds) != 0; }
    int16_t GetContinuation() const { return LoadI16(Rec() + OttavaRecord::kContinuationOffset); }
    int16_t GetTransposition() const { return LoadI16(Rec() + OttavaRecord::kTransposition); }
    // The text glyph the flags and the kind choose.
    int GetGlyph() const;
    // The area of a part in the current context: the text, the end hook or (any other part) the line.
    int GetPartRect(CRect* rect, int16_t part) override;

    /// Operations of the bases
    void GetRect(CRect* rect) override { GetPartRect(rect, kLinePart); }
    void Edit() override;
    // The start record records the line's band on every measure of the chain.
    void Invalidate() override;
    void BeginDrag(CDragState* state) override;
    void DragMove(CDragState* state) override;
    void EndDrag(CDragState* state) override;
    void DrawDragImage() override;
    void DrawShape() override;
    // Removes this record and the records of the chain that follow it.
    void Delete() override;
    // The text (handle 1) in the start record, the hook (handle 2) in the end record, else the line as a whole.
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    BOOL IntersectsRect(const RECT* rect) override;
    // This measure to the measure of the chain's end record (or the score's last).
    void GetBarRange(int16_t* first, int16_t* last, CTrkBar* trkBar) override;
    uint16_t GetEndPos() override { return static_cast<uint16_t>(LoadI16(Rec() + OttavaRecord::kEndPos)); }
    int16_t GetYOffset() override { return LoadI16(Rec() + OttavaRecord::kYOffset); }
    void SetEndPos(uint16_t pos) override { StoreI16(Rec() + OttavaRecord::kEndPos, static_cast<int16_t>(pos)); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + OttavaRecord::kYOffset, v); }

private:
    // The y of the line's base in the current context: the vertical offset, plus the continuation offset on a
    // system the ottava continues onto.
    int32_t BaseY();
};
