#pragma once
// Drawn figures (type 32) placed in a track measure: rectangle, rounded rectangle, oval, line (with arrow heads)
// and cubic curve. The start is anchored like any bar item; the end may lie measures later and staves lower. The
// factory builds the shape's class over the record by its shape byte.

#include "items/GraphicRecord.h"
#include "platform/core/CRect.h"
#include "score/CBarItem.h"

class CGraphic : public CBarItem {
public:
    CGraphic();

    // Hit parts: corners 0-3 (0 left-bottom, 1 start, 2 right-top, 3 end), edges 5-8 (left, right, top, bottom),
    // the curve's points 0-3 and its body 4, the whole figure kWholeItemPart.
    static constexpr int16_t kLeftEdgePart = 5;
    static constexpr int16_t kRightEdgePart = 6;
    static constexpr int16_t kTopEdgePart = 7;
    static constexpr int16_t kBottomEdgePart = 8;
    static constexpr int16_t kCurveBodyPart = 4;

    /// Record fields
    BYTE GetShape() const { return LoadU8(Rec() + GraphicRecord::kShape); }
    BYTE GetOptions() const { return LoadU8(Rec() + GraphicRecord::kOptions); }
    int16_t GetField(int offset) const { return LoadI16(Rec() + offset); }
    void SetField(int offset, int value);
    void SetFilled(bool on) { SetOption(GraphicRecord::kFilled, on); }
    void SetArrows(bool start, bool end);
    void SetFreeEnd(bool on) { SetOption(GraphicRecord::kFreeEnd, on); }
    void SetRadius(int16_t radius) { SetField(GraphicRecord::kRadius, radius); }
    // Control point i (0 or 1) of a curve: its place along the chord in 1/1024 and its height from the start's.
    void SetControl(int i, int16_t fraction, int16_t yOffset);
    void SetLineStyle(int16_t style) { SetField(GraphicRecord::kLineStyle, style); }
    void SetLineWidth(int16_t width) { SetField(GraphicRecord::kLineWidth, width); }

    /// Own virtual operations
    // Fills the figure's area; shapes without an inside fill nothing.
    virtual void FillFigure(const RECT&) {}
    // Start, (end x, start y), (start x, end y), end; a curve gives start, its two control points, end.
    virtual void GetPoints(POINT points[4]);

    /// Operations of the item base
    // Left/top the start, right/bottom the end (not normalised); a flat line is a pixel high, an upright one a
    // pixel wide; a dotted rectangle's left edge is on an even pixel and its right on an odd one.
    void GetRect(CRect* rect) override;
    // References the drag to the edge that moves, then marks the figure as dragged.
    void BeginDrag(CDragState* state) override;
    void DragMove(CDragState* state) override;
    void MoveBy(int16_t dx, int16_t dy) override;
    // Rectangle, rounded rectangle and oval: fill (not while dragged), outline, corner handles when selected.
    void DrawShape() override;
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    uint16_t GetEndPos() override { return LoadU16(Rec() + GraphicRecord::kEndPos); }
    int16_t GetXOffset() override { return GetField(GraphicRecord::kStartX); }
    int16_t GetYOffset() override { return GetField(GraphicRecord::kStartY); }
    int16_t GetEndBar() override { return GetField(GraphicRecord::kEndBar); }
    void SetEndPos(uint16_t pos) override { StoreU16(Rec() + GraphicRecord::kEndPos, pos); }
    void SetXOffset(int16_t v) override { SetField(GraphicRecord::kStartX, v); }
    void SetYOffset(int16_t v) override { SetField(GraphicRecord::kStartY, v); }
    void SetEndXOffset(int16_t v) override { SetField(GraphicRecord::kEndX, v); }
    void SetEndYOffset(int16_t v) override { SetField(GraphicRecord::kEndY, v); }
    void SetEnd(int16_t endBar, uint16_t endPos) override;
    // Start and end in pixels on the row of the measure drawn now; an end past the score's last measure is pulled
    // back to the end of the score.
    void GetEndPoints(CPoint* start, CPoint* end) override;
    // A figure without the free-end bit ends in its own measure after the move.
    CBarItem* Relocate(const CScoreCursor& from, const CScoreCursor& to) override;

protected:
    void SetOption(BYTE bit, bool on);
    // The line width at the staff's size and the view's zoom.
    int ZoomedLineWidth() const { return ScaleToView(GetField(GraphicRecord::kLineWidth)); }
    bool IsDragging() const;
    void AddToField(int offset, int delta) { SetField(offset, GetField(offset) + delta); }
    // Both end points moved by the same amounts: the whole figure.
    void ShiftEnds(int dx, int dy);
    // Whether Alt or Ctrl asks for the whole figure.
    static bool WholeFigureKey();
};

class CGrRect : public CGraphic {
public:
    void FillFigure(const RECT& rect) override;
};

class CGrRndRect : public CGraphic {
public:
    void FillFigure(const RECT& rect) override;
};

class CGrOval : public CGraphic {
public:
    void FillFigure(const RECT& rect) override;
};

class CGrLine : public CGraphic {
public:
    // Arrow heads as long as the staff's zoomed size of (line width / 10 + 5); a line shorter than its heads is
    // drawn whole under them.
    void DrawShape() override;
    // The end handles (1, 3), else the whole line within its tolerance.
    BOOL HitTestHandle(int32_t x, int32_t y) override;
};

class CGrCurve : public CGraphic {
public:
    void GetPoints(POINT points[4]) override;
    // The union of the boxes of consecutive control points, a pixel wider all round.
    void GetRect(CRect* rect) override;
    void DrawShape() override;
    BOOL HitTestHandle(int32_t x, int32_t y) override;
    // Moving the start keeps the control points where they are; the control points move by the drag's position
    // change along the chord and its vertical change.
    void DragMove(CDragState* state) override;
};
