#pragma once
// The guitar bend mark (arrows, lines or a wavy line from a note, with amounts written beside them), and the base
// of the other multi-point marks: barres, pedals and groups. It adds a kind, an end amount and a list of
// intermediate points to the spanner fields.

#include <string>

#include "items/CTieType.h"

struct CClickLocation;

class CBend : public CTieType {
public:
    // Music-font glyphs of the wavy kinds come from the symbol table from this kind on.
    static constexpr int kFirstWavyKind = 7;
    static constexpr int kLastWavyKind = 13;
    // A record made at a location needs room for this many points.
    static constexpr int kMaxInitPoints = 2;

    CBend();

    BYTE GetKind() const { return LoadU8(Rec() + BendRecord::kKind); }
    void SetKind(BYTE kind) { StoreU8(Rec() + BendRecord::kKind, kind); }
    int GetAmount() const { return static_cast<int8_t>(LoadU8(Rec() + BendRecord::kAmount)); }
    void SetAmount(int amount) { StoreU8(Rec() + BendRecord::kAmount, static_cast<BYTE>(amount)); }
    // The number of intermediate points, never more than the record holds.
    int GetPointCount() const;
    // Point i's amount, y offset and text offsets.
    int GetPointAmount(int i) { return static_cast<int8_t>(LoadU8(GetPoint(i) + BendRecord::kPointAmount)); }
    int16_t GetPointY(int i) { return LoadI16(GetPoint(i) + BendRecord::kPointY); }
    // The text of an amount in quarter tones, "-" in front of a negative one; an amount beyond +-12 reads as 12.
    static std::string AmountText(int amount);
    // A point count a stored record of this size can hold: n >= 0 and 38 + 10 n within the size.
    static bool PointCountFits(int count, int storedSize);

    /// Virtual operations added by the bend (slot order)
    virtual BYTE* GetPoint(int i);
    virtual int16_t GetPointValue(int i) { return LoadI16(GetPoint(i) + BendRecord::kPointPos); }
    virtual void SetPointValue(int i, int16_t v) { StoreI16(GetPoint(i) + BendRecord::kPointPos, v); }
    // Changes the value the handle word names by a vertical drag: one step per 2 units, held within -12..12.
    virtual void DragPoint(CDragState* state);

    /// Operations of the bases
    // The segments through the points, a one-space box for every amount text, widened by 2.
    void GetRect(CRect* rect) override;
    void DragMove(CDragState* state) override;
    // Needs room for kMaxInitPoints points: kinds 2-6 add one, kinds 4 and 5 two. The kind byte is the tool's,
    // written before the call.
    void InitAtLocation(const CClickLocation* location) override;
    // The points as handles 0..n+1, then the end amount box (-1), then each point's amount box (-2 - i).
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    BOOL HasEndMark(CBarItem* note, int16_t head) override;
    BOOL HasStartMark(CBarItem* note, int16_t head) override;
    void SetEndMark(CBarItem* note, BOOL on, int16_t head) override;
    void SetStartMark(CBarItem* note, BOOL on, int16_t head) override;
    // A bend dragged as a whole may land on another staff.
    BOOL KeepsTrack() override;
    void DrawCurve(const POINT* points, int count) override;
    // Start, the intermediate points, end.
    int GetPoints(POINT* points) override;
    int PointCapacity() override { return GetPointCount() + 4; }

protected:
    // The one-space boxes of the amount texts: the end's (index -1) and the points' (index i).
    bool AmountBox(int index, const POINT* points, int count, RECT* box);
    // Draws the amount texts in the default text face at 8 points.
    void DrawAmounts(const POINT* points, int count);
    // The moves of a bend drag that pedals share.
    void DragBend(CDragState* state, bool pedal);
    // Steps a value by a vertical drag and holds it within -12..12.
    static int StepAmount(int value, int dy);
};
