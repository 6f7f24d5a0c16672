// Drawn figures over the twelve-measure score: their bounds, drawing, hit parts and drags for each shape, through
// the recording artist.
#include "tests/items/ItemPageTest.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/ModifierKeys.h"
#include "items/CGraphic.h"
#include "items/CPict.h"
#include "items/ItemShared.h"
#include "score/CDragState.h"

namespace {

using fixture::Bytes;

// The defaults give a rectangle from the start of a measure to position 512, 240 units high. Tests
// name only the fields they change, and designated initializers must follow the order of
// declaration, so moving a field here can stop them compiling.
struct FigureSpec {
    BYTE shape { GraphicRecord::kRectangle };
    uint16_t pos { 0 };
    int16_t startX { 0 };
    int16_t startY { 0 };
    // Counted in measures from the figure's own, so 0 ends it in the measure where it starts.
    int16_t endBar { 0 };
    uint16_t endPos { 512 };
    int16_t endX { 0 };
    int16_t endY { 240 };
    int16_t lineStyle { 0 };
    int16_t lineWidth { 20 };
    BYTE options { 0 };
    BYTE flags { 0 };
};

// Turns a spec into record bytes, each value at its own offset, so the tests start from a stored
// record and not from setters.
Bytes Figure(const FigureSpec& f)
{
    Bytes b = fixture::Item({ .type = kGraphicItem, .pos = f.pos, .flags = f.flags, .subtype = f.shape });
    b[GraphicRecord::kOptions] = f.options;
    StoreI16(b.data() + GraphicRecord::kLineStyle, f.lineStyle);
    StoreI16(b.data() + GraphicRecord::kLineWidth, f.lineWidth);
    StoreI16(b.data() + GraphicRecord::kStartX, f.startX);
    StoreI16(b.data() + GraphicRecord::kStartY, f.startY);
    StoreI16(b.data() + GraphicRecord::kEndBar, f.endBar);
    StoreU16(b.data() + GraphicRecord::kEndPos, f.endPos);
    StoreI16(b.data() + GraphicRecord::kEndX, f.endX);
    StoreI16(b.data() + GraphicRecord::kEndY, f.endY);
    // The radius and the curve's fields below are written only for the shape that uses them, as
    // the size of a record depends on its shape.
    if (f.shape == GraphicRecord::kRoundRect) {
        StoreI16(b.data() + GraphicRecord::kRadius, 12);
    }
    if (f.shape == GraphicRecord::kCurve) {
        StoreI16(b.data() + GraphicRecord::kFraction1, 256);
        StoreI16(b.data() + GraphicRecord::kFraction2, 768);
        // Negative offsets are upward, so both control points stand above the chord and the curve
        // bows up.
        StoreI16(b.data() + GraphicRecord::kControl1Y, -720);
        StoreI16(b.data() + GraphicRecord::kControl2Y, -720);
    }
    return b;
}

class Figures : public ItemPageTest {
protected:
    // Modifier keys are shared state and a test may end with Alt still down, so they are cleared
    // here before the base class takes down the page.
    void TearDown() override
    {
        GetModifierKeys() = ModifierKeys {};
        ItemPageTest::TearDown();
    }
    CGraphic* Put(const FigureSpec& f, int bar = 1) { return ItemPageTest::Put<CGraphic>(0, bar, Figure(f)); }
    // X and Y get the expected pixels from the same measure and staff that hold the figure, so the
    // tests need no fixed screen coordinates.
    int32_t X(int bar, int pos) { return Bar(bar)->PosToX(pos); }
    int32_t Y(int bar, int offset) { return Staff(0, bar)->OffsetToY(offset); }
    int16_t Hit(CGraphic* g, int x, int y)
    {
        // Clearing the state first keeps a part from an earlier hit out of the answer. A miss is
        // -1 because 0 is a real part, such as a rectangle's left-bottom corner.
        GetHitState() = HitState {};
        return g->HitTestHandle(x, y) ? GetHitState().part : int16_t { -1 };
    }
    void Drag(CGraphic* g, int16_t part, int dx, int dy, int dpos = 0)
    {
        // The part is set directly, without a hit test, so a drag can be tried on any part.
        // DragMove reads it from the shared state.
        GetHitState().part = part;
        CDragState state;
        state.dx = static_cast<int16_t>(dx);
        state.dy = static_cast<int16_t>(dy);
        state.dpos = static_cast<int16_t>(dpos);
        g->DragMove(&state);
    }
};

TEST_F(Figures, TheFactoryBuildsEachShapesClass)
{
    // The order is that of the shape numbers, since the loop uses the shape as the index.
    const char* names[] = { "CGrRect", "CGrRndRect", "CGrOval", "CGrLine", "CGrCurve" };
    for (BYTE shape = 0; shape < 5; ++shape) {
        CGraphic* g = Put({ .shape = shape });
        ASSERT_NE(g, nullptr);
        // The text of a type's name differs between compilers and may carry extra characters, so
        // the class name is only searched for. "CGrRect" is not contained in "CGrRndRect", so the
        // two cannot be mistaken for each other.
        const std::string name = typeid(*g).name();
        EXPECT_NE(name.find(names[shape]), std::string::npos) << name;
        EXPECT_EQ(g->GetSize(), GetMemoryItemSize(kGraphicItem, shape));
    }
}

TEST_F(Figures, BoundsFollowTheEndsWithThePixelRules)
{
    struct Case {
        const char* name;
        FigureSpec f;
        CRect want;
    };
    const int b = 1;
    // A line with no height or no width would have an empty box, so that side is made one pixel.
    // The last case ends in the other system, and RowShift brings its x into the coordinates of
    // the first.
    const Case cases[] = {
        { "rectangle", { .endY = 240 }, CRect(X(b, 0), Y(b, 0), X(b, 512), Y(b, 240)) },
        { "flat line is a pixel high",
          { .shape = GraphicRecord::kLine, .endY = 0 },
          CRect(X(b, 0), Y(b, 0), X(b, 512), Y(b, 0) + 1) },
        { "upright line is a pixel wide",
          { .shape = GraphicRecord::kLine, .endPos = 0 },
          CRect(X(b, 0), Y(b, 0), X(b, 0) + 1, Y(b, 240)) },
        { "end past the score's end",
          { .endBar = 40, .endPos = 100 },
          CRect(X(b, 0), Y(b, 0), Bar(11)->PosToX(1023) + RowShift(&Score(), 0, 1), Y(b, 240)) },
    };
    for (const Case& c : cases) {
        CGraphic* g = Put(c.f);
        CRect r;
        g->GetRect(&r);
        EXPECT_EQ(r, c.want) << c.name;
    }
    // Pulled back to the last measure's far end.
    CGraphic* g = Put({ .endBar = 40 });
    CRect r;
    g->GetRect(&r);
    // The stored end has changed as well, not only the box: the figure is in measure 1, so 10
    // measures on is measure 11, the last of the twelve, counted from 0.
    EXPECT_EQ(g->GetEndBar(), 10);
    EXPECT_EQ(g->GetEndPos(), 1023);
    // A dotted rectangle's edges stand on an even left and an odd right pixel, whichever way it was drawn.
    for (uint16_t endPos : { 511, 512 }) {
        g = Put({ .pos = 100, .endPos = endPos, .lineStyle = GraphicRecord::kDottedStyle });
        g->GetRect(&r);
        EXPECT_EQ(r.left % 2, 0) << endPos;
        EXPECT_EQ(r.right % 2, 1) << endPos;
    }
    // A curve: the union of its control points' boxes, a pixel wider.
    g = Put({ .shape = GraphicRecord::kCurve, .endY = 0 });
    g->GetRect(&r);
    // The ends are level at offset 0, so the control points set the top and the ends set the
    // bottom, left and right. The extra pixel is added on all four sides.
    EXPECT_EQ(r.top, Y(b, -720) - 1);
    EXPECT_EQ(r.bottom, Y(b, 0) + 1);
    EXPECT_EQ(r.left, X(b, 0) - 1);
    EXPECT_EQ(r.right, X(b, 512) + 1);
}

TEST_F(Figures, RectanglesDrawFillOutlineAndHandlesAsAsked)
{
    struct Case {
        const char* name;
        FigureSpec f;
        bool dragging;
        int fills, outlines, handles;
    };
    // A drag leaves out the fill but draws the outline even at width 0, so a figure without a
    // visible edge can still be followed. Four handles appear for a selected rectangle, one at
    // each corner.
    const Case cases[] = {
        { "filled, outlined", { .options = GraphicRecord::kFilled }, false, 1, 1, 0 },
        { "no fill while dragged", { .options = GraphicRecord::kFilled }, true, 0, 1, 0 },
        { "no outline without a width", { .lineWidth = 0 }, false, 0, 0, 0 },
        { "outlined while dragged", { .lineWidth = 0 }, true, 0, 1, 0 },
        { "selected: handles", { .lineWidth = 0, .flags = BarItemRecord::kSelected }, false, 0, 0, 4 },
    };
    for (const Case& c : cases) {
        CGraphic* g = Put(c.f);
        // The flag is shared, so it is set for this one drawing and cleared before the next case.
        GetDrawFlags().dragFeedback = c.dragging;
        Draw(g);
        GetDrawFlags().dragFeedback = false;
        // A handle fills its square once and its dot once.
        EXPECT_EQ(Args("FillRect").size(), static_cast<size_t>(c.fills + c.handles)) << c.name;
        EXPECT_EQ(Args("DrawShape").size(), static_cast<size_t>(c.outlines)) << c.name;
    }
}

TEST_F(Figures, HitPartsOfARectangle)
{
    CGraphic* g = Put({});
    const int l = X(1, 0), t = Y(1, 0), r = X(1, 512), bottom = Y(1, 240);
    struct Case {
        int x, y;
        int16_t part;
    };
    // Corners are numbered 0 left-bottom, 1 left-top, 2 right-top and 3 right-bottom, and they win
    // over the edges that meet there. Edges are tried one pixel inside the box, and the middle is
    // a miss.
    const Case cases[] = {
        { l, t, 1 },
        { r, bottom, 3 },
        { l, bottom, 0 },
        { r, t, 2 },
        { l + 1, (t + bottom) / 2, CGraphic::kLeftEdgePart },
        { r - 1, (t + bottom) / 2, CGraphic::kRightEdgePart },
        { (l + r) / 2, t + 1, CGraphic::kTopEdgePart },
        { (l + r) / 2, bottom - 1, CGraphic::kBottomEdgePart },
        { (l + r) / 2, (t + bottom) / 2, -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hit(g, c.x, c.y), c.part) << c.x << "," << c.y;
    }
    // With Alt down the same middle point, a miss a moment ago, takes the whole rectangle.
    GetModifierKeys().alt = true;
    EXPECT_EQ(Hit(g, (l + r) / 2, (t + bottom) / 2), kWholeItemPart);
}

TEST_F(Figures, AFlatLineIsHitWithinItsToleranceBelowIt)
{
    CGraphic* g = Put({ .shape = GraphicRecord::kLine, .endY = 0, .lineWidth = 20 });
    const int y = Y(1, 0);
    const int x = (X(1, 0) + X(1, 512)) / 2;
    // The tolerance grows with the drawn width but is at least a pixel: a scaled width of 20 gives
    // 20 / 40 + 1 = 1, and 40 gives 2.
    const int t = g->ScaleToView(20) / 40 + 1;
    EXPECT_EQ(Hit(g, x, y), kWholeItemPart);
    EXPECT_EQ(Hit(g, x, y + t), kWholeItemPart);
    EXPECT_EQ(Hit(g, x, y + t + 1), -1);
    // The tolerance of a flat line reaches down only, so one pixel above is already a miss.
    EXPECT_EQ(Hit(g, x, y - 1), -1);
    // At the two ends the handles are found before the body, with the numbers of the start and end
    // corners.
    EXPECT_EQ(Hit(g, X(1, 0), y), 1);
    EXPECT_EQ(Hit(g, X(1, 512), y), 3);
    // A slanted line: on it within the tolerance, beside it not.
    g = Put({ .shape = GraphicRecord::kLine, .endY = 480 });
    const int sx = (X(1, 0) + X(1, 512)) / 2;
    // The y is worked out from the line's own ends, so the point lies on the slanted line at any
    // scale.
    const int sy = InterpolateY(X(1, 0), Y(1, 0), X(1, 512), Y(1, 480), sx);
    EXPECT_EQ(Hit(g, sx, sy), kWholeItemPart);
    EXPECT_EQ(Hit(g, sx, sy + 6), -1);
}

TEST_F(Figures, DragsMoveTheOffsetsOfTheirPart)
{
    struct Case {
        const char* name;
        BYTE shape;
        int16_t part;
        bool shift;
        int startX, startY, endX, endY; // the changes
    };
    // Every case drags by 10 across and 20 down, and the four numbers are the changes expected. A
    // corner can split the move: the left-bottom one gives its x to the start and its y to the
    // end. With Shift both end offsets change by 10 + 20 = 30, so neither runs ahead of the other.
    const Case cases[] = {
        { "start corner", GraphicRecord::kRectangle, 1, false, 10, 20, 0, 0 },
        { "left-bottom corner", GraphicRecord::kRectangle, 0, false, 10, 0, 0, 20 },
        { "right-top corner", GraphicRecord::kRectangle, 2, false, 0, 20, 10, 0 },
        { "end corner", GraphicRecord::kRectangle, 3, false, 0, 0, 10, 20 },
        { "Shift keeps an oval round", GraphicRecord::kOval, 3, true, 0, 0, 30, 30 },
        { "right edge", GraphicRecord::kRoundRect, CGraphic::kRightEdgePart, false, 0, 0, 10, 0 },
        { "bottom edge", GraphicRecord::kRectangle, CGraphic::kBottomEdgePart, false, 0, 0, 0, 20 },
        { "whole line", GraphicRecord::kLine, kWholeItemPart, false, 10, 20, 10, 20 },
    };
    for (const Case& c : cases) {
        CGraphic* g = Put({ .shape = c.shape });
        // Shift is held only during the drag, so it cannot affect the next case.
        GetModifierKeys().shift = c.shift;
        Drag(g, c.part, 10, 20);
        GetModifierKeys().shift = false;
        EXPECT_EQ(g->GetField(GraphicRecord::kStartX), c.startX) << c.name;
        EXPECT_EQ(g->GetField(GraphicRecord::kStartY), c.startY) << c.name;
        EXPECT_EQ(g->GetField(GraphicRecord::kEndX), c.endX) << c.name;
        // The end's y starts at 240, the spec's default, while the other three offsets start at 0.
        EXPECT_EQ(g->GetField(GraphicRecord::kEndY), 240 + c.endY) << c.name;
    }
}

TEST_F(Figures, ACurvesControlPointsStayWhenItsStartMoves)
{
    CGraphic* g = Put({ .shape = GraphicRecord::kCurve, .endY = 0 });
    POINT before[4];
    g->GetPoints(before);
    // For a curve the parts are indexes into its four points: 0 is the start, 1 and 2 are the
    // control points, 3 is the end.
    Drag(g, 0, 0, 60);
    POINT after[4];
    g->GetPoints(after);
    EXPECT_EQ(after[0].y, Y(1, 60));
    EXPECT_EQ(after[1].y, before[1].y);
    EXPECT_EQ(after[2].y, before[2].y);
    // A control point moves along the chord and up or down.
    Drag(g, 1, 0, 12, 64);
    EXPECT_EQ(g->GetField(GraphicRecord::kFraction1), 256 + 64);
    // The first control point's y is stored relative to the start. When the start went down by 60
    // the offset became -780 to keep the point in place, and this drag of 12 makes it -768.
    EXPECT_EQ(g->GetField(GraphicRecord::kControl1Y), -720 - 60 + 12);
    // Its body and handles are hit.
    g->GetPoints(after);
    EXPECT_EQ(Hit(g, after[3].x, after[3].y), 3);
    EXPECT_EQ(Hit(g, after[1].x, after[1].y), 1);
}

TEST_F(Figures, ArrowHeadsShortenTheLineUnlessItIsTooShort)
{
    CGraphic* g = Put({ .shape = GraphicRecord::kLine,
                        .endY = 0,
                        .lineWidth = 20,
                        .options = GraphicRecord::kStartArrow | GraphicRecord::kEndArrow });
    Draw(g);
    // The head's length comes from the line width, 20 / 10 + 5 = 7, and is then scaled to the
    // view.
    const int length = g->ScaleToView(20 / 10 + 5);
    const int y = Y(1, 0);
    // Each head is given as its base, its tip and its length, with the tip on the line's end.
    EXPECT_EQ(Args("DrawArrowHead"),
              (std::vector<std::vector<int>> { { X(1, 0) + length, y, X(1, 0), y, length },
                                               { X(1, 512) - length, y, X(1, 512), y, length } }));
    // The line runs only from base to base, so its stroke does not show through the tips; the 0 is
    // the line style.
    EXPECT_EQ(Args("DrawDashedLine"),
              (std::vector<std::vector<int>> { { X(1, 0) + length, y, X(1, 512) - length, y, 0 } }));
    // A line of length 0: heads on its ends and the line as it is, nothing divided by its length.
    g = Put({ .shape = GraphicRecord::kLine,
              .endPos = 0,
              .endY = 0,
              .options = GraphicRecord::kStartArrow | GraphicRecord::kEndArrow });
    Draw(g);
    // Both heads are still drawn although start and end are the same pixel.
    EXPECT_EQ(Args("DrawArrowHead").size(), 2u);
    EXPECT_EQ(Args("DrawDashedLine"), (std::vector<std::vector<int>> { { X(1, 0), y, X(1, 0), y, 0 } }));
}

TEST_F(Figures, APicturePlaceholderShowsADottedFrameOnlyWhileSelected)
{
    Bytes b = fixture::Item({ .type = kPictItem, .pos = 256 });
    StoreI16(b.data() + PictRecord::kYOffset, -120);
    auto* pict = ItemPageTest::Put<CPict>(0, 2, b);
    ASSERT_NE(pict, nullptr);
    // The frame does not depend on any picture: its width and height are constants in staff units,
    // measured from the item's position and y offset.
    const CRect box(X(2, 256), Y(2, -120), X(2, 256) + Staff(0, 2)->UnitsToPixels(PictRecord::kWidth),
                    Y(2, -120) + Staff(0, 2)->UnitsToPixels(PictRecord::kHeight));
    CRect r;
    pict->GetRect(&r);
    EXPECT_EQ(r, box);
    Draw(pict);
    // Nothing at all is recorded here, not even a call that would draw an empty frame.
    EXPECT_TRUE(m_recorder.Calls().empty());
    pict->Select();
    Draw(pict);
    EXPECT_EQ(Args("FrameRectDotted"),
              (std::vector<std::vector<int>> { { box.left, box.top, box.right, box.bottom } }));
    GetDrawFlags().dragFeedback = true;
    Draw(pict);
    EXPECT_TRUE(Args("FrameRectDotted").empty()) << "the drag image frames it instead";
    // DrawDragImage is called directly and not through Draw, so the recorder is emptied by hand to
    // count this frame alone.
    m_recorder.Clear();
    pict->DrawDragImage();
    EXPECT_EQ(Args("FrameRectDotted").size(), 1u);
    GetDrawFlags().dragFeedback = false;
    CDragState state;
    state.dy = 30;
    state.dpos = 100;
    pict->DragMove(&state);
    // The drag adds dy to the y offset, -120 + 30 = -90, and dpos to the position, 256 + 100 =
    // 356; dx was left alone.
    EXPECT_EQ(pict->GetYOffset(), -90);
    EXPECT_EQ(pict->GetPos(), 356);
}

} // namespace
