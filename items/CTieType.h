#pragma once
// Common base of the two-ended items that hang between notes: where the item starts and ends, on which staff
// and with which fine offsets. The kinds say how many points they have and how they draw them.

#include "items/SpannerRecord.h"
#include "score/CBarItem.h"

class CTieType : public CBarItem {
public:
    CTieType() = default;

    int16_t GetStartLine() const { return LoadI16(Rec() + SpannerRecord::kStartLine); }
    int16_t GetEndLine() const { return LoadI16(Rec() + SpannerRecord::kEndLine); }
    void SetStartLine(int16_t line) { StoreI16(Rec() + SpannerRecord::kStartLine, line); }
    void SetEndLine(int16_t line) { StoreI16(Rec() + SpannerRecord::kEndLine, line); }
    // The pair identifier: the key of the head at the start (0 when not known).
    BYTE GetPairId() const { return LoadU8(Rec() + SpannerRecord::kKeyByte) >> SpannerRecord::kPairShift; }
    void SetPairId(BYTE id);

    /// Operations of the bar item answered from the spanner fields
    uint16_t GetEndPos() override { return LoadU16(Rec() + SpannerRecord::kEndPos); }
    // Part 0 is the start line, any other part the end line.
    int16_t GetPartLine(int16_t part) override { return part == 0 ? GetStartLine() : GetEndLine(); }
    int16_t GetEndBar() override { return LoadI16(Rec() + SpannerRecord::kEndBar); }
    int16_t GetStartStaffOffset() override;
    int16_t GetEndStaffOffset() override;
    void SetEndPos(uint16_t pos) override { StoreU16(Rec() + SpannerRecord::kEndPos, pos); }
    void SetStartStaffOffset(int16_t offset) override;
    void SetEndStaffOffset(int16_t offset) override;
    void SetXOffset(int16_t v) override { StoreI16(Rec() + SpannerRecord::kStartX, v); }
    void SetYOffset(int16_t v) override { StoreI16(Rec() + SpannerRecord::kStartY, v); }
    void SetEndXOffset(int16_t v) override { StoreI16(Rec() + SpannerRecord::kEndX, v); }
    void SetEndYOffset(int16_t v) override { StoreI16(Rec() + SpannerRecord::kEndY, v); }
    void SetEnd(int16_t endBar, uint16_t endPos) override;
    BOOL HasStaffOffset() override { return GetStartStaffOffset() != 0 || GetEndStaffOffset() != 0; }

    /// Virtual operations added by the spanner base (slot order)
    virtual BOOL IsUpward() { return (LoadU8(Rec() + SpannerRecord::kFlags) & SpannerRecord::kUpward) != 0; }
    virtual BOOL CanMoveEnd() { return TRUE; }
    virtual BOOL CanMoveEndLine() { return TRUE; }

private:
    void SetStaffBits(int shift, int16_t offset);
};
