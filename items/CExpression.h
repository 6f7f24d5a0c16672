#pragma once
// An expression (type 37): a text marking in a track measure that may act when played (set the tempo, change the
// patch or send a controller value) and may carry an extension line, with an end hook, to a later point.

#include <cstdint>
#include <string>

#include "foundation/CommandIds.h"
#include "items/ExpressionRecord.h"
#include "score/CBarItem.h"

class CExpression : public CBarItem {
public:
    // The document command that edits an expression.
    static constexpr UINT kEditCommand = Cmd::kEditExpression;
    // The end handle's hit part.
    static constexpr int16_t kEndHandle = 1;
    // Words shown without an own text, by kind.
    static constexpr UINT kKindWordString = 6202;

    CExpression();

    BYTE GetExprFlags() const { return LoadU8(Rec() + ExpressionRecord::kFlags); }
    void SetExprFlags(BYTE flags) { StoreU8(Rec() + ExpressionRecord::kFlags, flags); }
    BYTE GetOptions() const { return LoadU8(Rec() + ExpressionRecord::kOptions); }
    void SetOptions(BYTE options) { StoreU8(Rec() + ExpressionRecord::kOptions, options); }
    int GetKind() const { return GetExprFlags() >> ExpressionRecord::kKindShift; }
    int GetLineStyle() const { return (GetOptions() & ExpressionRecord::kStyleMask) >> ExpressionRecord::kStyleShift; }
    int GetHook() const { return (GetOptions() & ExpressionRecord::kHookMask) >> ExpressionRecord::kHookShift; }
    int16_t GetTimeOffset() const { return LoadI16(Rec() + ExpressionRecord::kTimeOffset); }
    void SetTimeOffset(int16_t v) { StoreI16(Rec() + ExpressionRecord::kTimeOffset, v); }
    int16_t GetEndXOffset() const { return LoadI16(Rec() + ExpressionRecord::kEndXOffset); }
    int16_t GetEndYOffset() const { return LoadI16(Rec() + ExpressionRecord::kEndYOffset); }
    // The 4-byte value.
    uint32_t GetRawValue() const { return LoadU32(Rec() + ExpressionRecord::kValue); }

    // Kind and value, time offset 0, no own text, not copied nor printed, the text face at 9 points, 3 spaces above
    // the reference line, ending where it starts, a dashed line without a hook.
    void Setup(int kind, uint32_t value);
    // The own text, read no further than the record (empty without one).
    std::string GetText() const;
    // What the expression shows: its own text, else its kind's word.
    std::string GetDisplayText() const;
    // The record size (in memory) the expression needs for an own text of a length; -1: none.
    static int16_t MemorySizeFor(int textLength)
    {
        return static_cast<int16_t>(ExpressionRecord::StoredSizeFor(textLength) + ItemRecord::kObjectWord);
    }
    // Writes an own text into a record already sized for it (MemorySizeFor); an empty text clears the own-text bit.
    void StoreText(const char* text);

    /// Operations of the bases
    void Edit() override;
    void GetRect(CRect* rect) override;
    // The playback time: the time plus the offset, never before the measure's start.
    uint16_t GetTime() override;
    void DragMove(CDragState* state) override;
    void EndDrag(CDragState* state) override;
    // Tempo, patch or controller through the MIDI engine, each kept to its range.
    void SendMidi(int16_t port, int16_t channel) override;
    void ResolveFonts(CFontArray* table) override;
    void DrawShape() override;
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    uint16_t GetEndPos() override { return LoadU16(Rec() + ExpressionRecord::kEndPos); }
    // Tempo: beats per minute; controller: its value; others -1.
    int16_t GetValue() override;
    int16_t GetXOffset() override { return LoadI16(Rec() + ExpressionRecord::kXOffset); }
    int16_t GetYOffset() override { return LoadI16(Rec() + ExpressionRecord::kYOffset); }
    int16_t GetEndBar() override { return LoadI16(Rec() + ExpressionRecord::kEndBar); }
    void SetEndPos(uint16_t pos) override { StoreU16(Rec() + ExpressionRecord::kEndPos, pos); }
    void SetXOffset(int16_t v) override { StoreI16(Rec() + ExpressionRecord::kXOffset, v); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + ExpressionRecord::kYOffset, v); }
    void SetEndXOffset(int16_t v) override { StoreI16(Rec() + ExpressionRecord::kEndXOffset, v); }
    void SetEnd(int16_t endBar, uint16_t endPos) override;
    // The start and end in the current context; the end never left of the text's end.
    void GetEndPoints(CPoint* start, CPoint* end) override;

private:
    // Measures the display text in the expression's font: its width in pixels, and ascent and descent.
    int32_t MeasureText(int32_t* ascent = nullptr, int32_t* descent = nullptr);
    // Whether the line has room: the end a space past the text's end, or in a later measure.
    bool HasLine(const CPoint& start, const CPoint& end, int32_t textWidth);
};
