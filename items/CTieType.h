#pragma once
// Common base of the two-ended items that hang between notes: where the item starts and ends, on which staff
// and with which fine offsets. The kinds say how many points they have and how they draw them; the base gives
// them their area, marquee and handle tests, handles, deletion, emptiness test, nudge and re-anchoring after a drag.

#include <array>
#include <vector>

#include "items/SpannerRecord.h"
#include "platform/core/CRect.h"
#include "score/CBarItem.h"

class CTieType : public CBarItem {
public:
    // The points of every kind but the bend family fit in this many.
    static constexpr int kMaxPoints = 8;
    // The handle word of a drag that moves the whole item.
    static constexpr int16_t kWholeItem = -32767;

    CTieType() = default;

    // Whether a type code is one of the spanner kinds built on this base.
    static bool IsSpannerType(BYTE type)
    {
        return type == kGlissandoItem || type == kSlurItem || type == kTieItem || type == kTupletItem ||
               (type >= kBendItem && type <= kGroupItem);
    }

    int16_t GetStartLine() const { return LoadI16(Rec() + SpannerRecord::kStartLine); }
    int16_t GetEndLine() const { return LoadI16(Rec() + SpannerRecord::kEndLine); }
    void SetStartLine(int16_t line) { StoreI16(Rec() + SpannerRecord::kStartLine, line); }
    void SetEndLine(int16_t line) { StoreI16(Rec() + SpannerRecord::kEndLine, line); }
    int16_t GetStartX() const { return LoadI16(Rec() + SpannerRecord::kStartX); }
    int16_t GetStartY() const { return LoadI16(Rec() + SpannerRecord::kStartY); }
    int16_t GetEndX() const { return LoadI16(Rec() + SpannerRecord::kEndX); }
    int16_t GetEndY() const { return LoadI16(Rec() + SpannerRecord::kEndY); }
    BYTE GetSpanFlags() const { return LoadU8(Rec() + SpannerRecord::kFlags); }
    void SetSpanFlags(BYTE flags) { StoreU8(Rec() + SpannerRecord::kFlags, flags); }
    bool HasStyle() const { return (GetSpanFlags() & SpannerRecord::kStyle) != 0; }
    void SetUpwardFlag(bool on);
    bool IsOnFixedLine() const { return (LoadU8(Rec() + SpannerRecord::kKeyByte) & SpannerRecord::kFixedLine) != 0; }
    // The pair identifier: the key of the head at the start (0 when not known).
    BYTE GetPairId() const { return LoadU8(Rec() + SpannerRecord::kKeyByte) >> SpannerRecord::kPairShift; }
    void SetPairId(BYTE id);

    /// Operations of the item base
    // The rectangle through the item's points: the first pair's widened by 1, united with every later pair's.
    void GetRect(CRect* rect) override;
    void EndDrag(CDragState* state) override;
    // Nudge: both ends' offsets step to the next pixel, unless a head at either end is selected (the notes carry
    // the item then).
    void MoveBy(int16_t dx, int16_t dy) override;

    /// Operations of the bar item answered from the spanner fields
    void DrawShape() override;
    void Delete() override;
    // The first point within the handle size becomes the handle-hit word.
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    // True when a point of the item lies inside the marquee.
    BOOL IntersectsRect(const RECT* rect) override;
    uint16_t GetEndPos() override { return LoadU16(Rec() + SpannerRecord::kEndPos); }
    // Part 0 is the start line, any other part the end line; on a one-line staff the staff's fixed line.
    int16_t GetPartLine(int16_t part) override;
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
    // The anchor points in drawing coordinates, the context set to the item's track measure. An end beyond the
    // score's last measure is folded back to position 1023 of the start measure (the record changes).
    void GetEndPoints(CPoint* start, CPoint* end) override;
    BOOL HasStaffOffset() override { return GetStartStaffOffset() != 0 || GetEndStaffOffset() != 0; }

    /// Virtual operations added by the spanner base (slot order)
    // Draws the item from its points; the base draws nothing.
    virtual void DrawCurve(const POINT*, int) {}
    // Fills the item's points (room for PointCapacity) and answers their count: start and end for the base.
    virtual int GetPoints(POINT* points);
    // True when no live note or raw note of the item's voice stands from its start to its end position (both
    // included); with remove set the item is then deleted.
    virtual BOOL RemoveIfEmpty(BOOL remove);
    virtual BOOL IsUpward() { return (GetSpanFlags() & SpannerRecord::kUpward) != 0; }
    virtual BOOL CanMoveEnd() { return TRUE; }
    virtual BOOL CanMoveEndLine() { return TRUE; }
    // Room GetPoints needs.
    virtual int PointCapacity() { return kMaxPoints; }

protected:
    // A point buffer on the stack for up to kMaxPoints, else on the heap.
    class PointBuffer {
    public:
        explicit PointBuffer(int capacity);
        POINT* Data() { return m_heap.empty() ? m_fixed.data() : m_heap.data(); }

    private:
        std::array<POINT, kMaxPoints> m_fixed {};
        std::vector<POINT> m_heap;
    };
    // The normalised rectangle through a run of points, as GetRect builds it.
    static CRect RectThrough(const POINT* points, int count);
    // The staff `offset` staves from the track's staff on the current system (the track's own when none is there).
    static class CStaff* StaffAt(int16_t offset);
    // The tie and glissando mark bits (HeadRecord) of head `head` of a note: whether `bit` is set, and setting or
    // clearing it. An item that is no note, or has no such head, has none set and takes no change.
    static bool HasHeadMark(CBarItem* note, int16_t head, BYTE bit);
    static void SetHeadMark(CBarItem* note, int16_t head, BYTE bit, BOOL on);

private:
    void SetStaffBits(int shift, int16_t offset);
};
