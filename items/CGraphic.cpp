/*
 * Draws, hit-tests and drags the free figures of a measure: rectangles, rounded rectangles, ovals,
 * lines and curves. The base class keeps two ends in the record, and GetEndPoints turns them into
 * pixels for drawing and hit testing alike. HitTestHandle stores the part it found in the shared
 * hit state; BeginDrag and DragMove then read it and change the matching fields, so the part
 * numbers must agree among the three. The derived classes replace the filling, or the drawing,
 * points and hit test where a box does not suit them.
 */
#include "items/CGraphic.h"

#include <algorithm>
#include <cstdlib>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "draw/DrawHelpers.h"
#include "draw/DrawSettings.h"
#include "foundation/Geometry.h"
#include "foundation/ModifierKeys.h"
#include "items/ItemDrawing.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

// Each drawing method puts the pen back to this width after using the figure's own.
constexpr int kGraphicNormalPen = 20;
// Number of steps the curve is cut into for hit testing; the sample array holds one point more.
constexpr int kCurveSamples = 10;

void Normalize(CRect& r)
{
    r.NormalizeRect();
}

} // namespace

CGraphic::CGraphic()
{
    SetType(kGraphicItem);
    SetSize(static_cast<int16_t>(GraphicRecord::kPlainSize + ItemRecord::kObjectWord));
}

// Out of line: the record lies beyond the item object, which the optimiser cannot see through an inlined store.
[[gnu::noinline]] void CGraphic::SetField(int offset, int value)
{
    // The value is cut to 16 bits, the size of a record field.
    StoreI16(Rec() + offset, static_cast<int16_t>(value));
}

void CGraphic::SetOption(BYTE bit, bool on)
{
    const BYTE options = GetOptions();
    StoreU8(Rec() + GraphicRecord::kOptions, static_cast<BYTE>(on ? options | bit : options & ~bit));
}

void CGraphic::SetArrows(bool start, bool end)
{
    SetOption(GraphicRecord::kStartArrow, start);
    SetOption(GraphicRecord::kEndArrow, end);
}

void CGraphic::SetControl(int i, int16_t fraction, int16_t yOffset)
{
    // An index other than 0 means the second control point. The two points' fields are
    // neighbouring 16-bit words, hence the step of 2 bytes.
    const int which = i == 0 ? 0 : 1;
    SetField(GraphicRecord::kFraction1 + 2 * which, fraction);
    SetField(GraphicRecord::kControl1Y + 2 * which, yOffset);
}

void CGraphic::SetEnd(int16_t endBar, uint16_t endPos)
{
    SetField(GraphicRecord::kEndBar, endBar);
    SetEndPos(endPos);
}

bool CGraphic::IsDragging() const
{
    // Either sign of a drag counts; drawing then leaves out fill and handles.
    return GetDrawFlags().dragFeedback || GetItemDrawState().dragInProgress;
}

bool CGraphic::WholeFigureKey()
{
    return GetModifierKeys().alt || GetModifierKeys().ctrl;
}

// The stored end is corrected on the way, so even drawing may change the record. Without score,
// track measure, staff or line both points are (0, 0).
void CGraphic::GetEndPoints(CPoint* start, CPoint* end)
{
    const CurrentContext& c = Current();
    CPoint s(0, 0);
    CPoint e(0, 0);
    if (c.score != nullptr && c.trkBar != nullptr && c.staff != nullptr && c.line != nullptr) {
        CScore* score = c.score;
        const int startBar = c.trkBar->GetMeasure();
        // A negative end bar is stored back as 0, which keeps the end from lying in a measure
        // before the start's.
        if (GetEndBar() < 0) {
            SetEnd(0, GetEndPos());
        }
        if (startBar + GetEndBar() >= score->GetBarCount()) {
            // An end past the last measure is pulled back to the end of the score.
            SetEnd(static_cast<int16_t>(score->GetBarCount() - 1 - startBar), 1023);
        }
        if (startBar < score->GetBarCount()) {
            // Positions count 1024 to a measure: an end bar of 2 with position 256 is a span of
            // 2304 from the start of the first measure.
            const int32_t span = static_cast<int32_t>(GetEndBar()) * 1024 + GetEndPos();
            const SpanXs xs = SpanRowXs(score, startBar, GetPos(), GetField(GraphicRecord::kStartX), span,
                                        GetField(GraphicRecord::kEndX));
            // The end may hang on another staff, given as a distance in tracks from the figure's
            // own. Where the line has no such staff, the own staff serves instead.
            const CStaff* endStaff = c.line->GetStaff(c.trkBar->GetTrackIndex() + GetField(GraphicRecord::kEndStaff));
            s = CPoint(xs.start, c.staff->OffsetToY(GetField(GraphicRecord::kStartY)));
            e = CPoint(xs.end, (endStaff != nullptr ? endStaff : c.staff)->OffsetToY(GetField(GraphicRecord::kEndY)));
        }
    }
    if (start != nullptr) {
        *start = s;
    }
    if (end != nullptr) {
        *end = e;
    }
}

void CGraphic::GetPoints(POINT points[4])
{
    CPoint s;
    CPoint e;
    GetEndPoints(&s, &e);
    // The corners come in the order start, end's x at start's height, start's x at end's height,
    // end.
    points[0] = s;
    points[1] = POINT { e.x, s.y };
    points[2] = POINT { s.x, e.y };
    points[3] = e;
}

// The rectangle runs from start to end and may be inside out when the end lies left of or above
// the start; drawing and hit testing normalize it first.
void CGraphic::GetRect(CRect* rect)
{
    CPoint s;
    CPoint e;
    GetEndPoints(&s, &e);
    rect->SetRect(s.x, s.y, e.x, e.y);
    // A flat or upright figure gets one pixel of thickness, so its rectangle is not empty.
    if (s.y == e.y) {
        rect->bottom = rect->top + 1;
    }
    if (s.x == e.x) {
        rect->right = rect->left + 1;
    }
    const BYTE shape = GetShape();
    if ((shape == GraphicRecord::kRectangle || shape == GraphicRecord::kRoundRect) &&
        GetField(GraphicRecord::kLineStyle) == GraphicRecord::kDottedStyle) {
        // Dots line up on both sides when the smaller x is even and the larger odd.
        LONG& low = rect->left <= rect->right ? rect->left : rect->right;
        LONG& high = rect->left <= rect->right ? rect->right : rect->left;
        // Sides at 101 and 200 become 100 and 201: the left one moves outward to an even x, the
        // right one outward to an odd x.
        low &= ~1L;
        high |= 1L;
    }
}

void CGraphic::DrawShape()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || Current().staff == nullptr) {
        return;
    }
    CRect r;
    GetRect(&r);
    Normalize(r);
    if (r.Width() == 0) {
        r.right = r.left + 1;
    }
    if (r.Height() == 0) {
        r.bottom = r.top + 1;
    }
    const bool dragging = IsDragging();
    // While dragging the fill is left out and just the outline follows the pointer.
    if ((GetOptions() & GraphicRecord::kFilled) != 0 && !dragging) {
        FillFigure(r);
    }
    // A figure with line width 0 has no outline of its own, but gets one during a drag, as it
    // would otherwise be invisible without its fill.
    if (GetField(GraphicRecord::kLineWidth) != 0 || dragging) {
        // The record's radius counts for the rounded rectangle alone; the other shapes pass 0.
        const int radius = GetShape() == GraphicRecord::kRoundRect ? GetField(GraphicRecord::kRadius) : 0;
        artist->DrawShape(r, GetShape(), ZoomedLineWidth(), GetField(GraphicRecord::kLineStyle), radius);
        artist->SetPenWidth(kGraphicNormalPen);
    }
    if ((GetFlags() & BarItemRecord::kSelected) != 0 && !dragging && !GetDrawFlags().printing) {
        artist->DrawHandle(r.left, r.top, true);
        artist->DrawHandle(r.right, r.top, true);
        artist->DrawHandle(r.left, r.bottom, true);
        artist->DrawHandle(r.right, r.bottom, true);
    }
}

// Corners are tried before edges, because an edge's strip also covers its corners. On a miss the
// shared hit state keeps its old part, so callers must go by the result.
BOOL CGraphic::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    CRect r;
    GetRect(&r);
    Normalize(r);
    const POINT p { x, y };
    int16_t part = -1;
    // The reach on either side of an edge grows with the line: a zoomed width of 20 gives 2, one
    // of 80 gives 6.
    const int t = (ZoomedLineWidth() / 40 + 1) * 2;
    // With Alt or Ctrl down the whole inside takes the hit, ahead of the corners; without them the
    // inside is no target.
    if (WholeFigureKey() && r.PtInRect(p)) {
        part = kWholeItemPart;
    } else if (HitHandle(p, r.left, r.top)) {
        part = 1;
    } else if (HitHandle(p, r.right, r.bottom)) {
        part = 3;
    } else if (HitHandle(p, r.left, r.bottom)) {
        part = 0;
    } else if (HitHandle(p, r.right, r.top)) {
        part = 2;
    } else if (y >= r.top && y <= r.bottom && std::abs(x - r.left) <= t) {
        part = kLeftEdgePart;
    } else if (y >= r.top && y <= r.bottom && std::abs(x - r.right) <= t) {
        part = kRightEdgePart;
    } else if (x >= r.left && x <= r.right && std::abs(y - r.top) <= t) {
        part = kTopEdgePart;
    } else if (x >= r.left && x <= r.right && std::abs(y - r.bottom) <= t) {
        part = kBottomEdgePart;
    }
    if (part == -1) {
        return FALSE;
    }
    GetHitState().part = part;
    GetHitState().level = 0;
    return TRUE;
}

void CGraphic::BeginDrag(CDragState* state)
{
    const int16_t part = GetHitState().part;
    if (state != nullptr && part != kWholeItemPart && !state->ctrl && !state->alt) {
        // The drag counts from the edge that moves, so the edge follows the pointer exactly.
        CPoint s;
        CPoint e;
        GetEndPoints(&s, &e);
        // These are the parts for which DragMove changes the end's x; the next test lists those
        // that change the end's y. Part 2 moves the end's x and the start's y, so it appears here
        // alone.
        if (part == 2 || part == 3 || part == kRightEdgePart) {
            state->point.x = e.x - 1;
        }
        if (part == 0 || part == 3 || part == kBottomEdgePart) {
            state->point.y = e.y - 1;
        }
    }
    CBarItem::BeginDrag(state);
}

void CGraphic::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int dx = state->dx;
    const int dy = state->dy;
    const int16_t part = GetHitState().part;
    // Ctrl and Alt are read from the drag state at every move, so pressing one midway switches
    // from resizing to moving.
    if (part == kWholeItemPart || state->ctrl || state->alt) {
        ShiftEnds(dx, dy);
        return;
    }
    // Parts 1 and 3 move the start and the end. Parts 0 and 2 mix them: 0 takes the start's x and
    // the end's y, 2 the end's x and the start's y. An edge changes a single field.
    switch (part) {
    case 1:
        AddToField(GraphicRecord::kStartX, dx);
        AddToField(GraphicRecord::kStartY, dy);
        break;
    case 0:
        AddToField(GraphicRecord::kStartX, dx);
        AddToField(GraphicRecord::kEndY, dy);
        break;
    case 2:
        AddToField(GraphicRecord::kEndX, dx);
        AddToField(GraphicRecord::kStartY, dy);
        break;
    case 3:
        AddToField(GraphicRecord::kEndX, dx);
        AddToField(GraphicRecord::kEndY, dy);
        // With Shift, a move of 3 across and 1 down adds 4 to both of the end's offsets.
        if (GetModifierKeys().shift) {
            // Width and height both grow by dx + dy: squares and circles stay so.
            AddToField(GraphicRecord::kEndX, dy);
            AddToField(GraphicRecord::kEndY, dx);
        }
        break;
    case kLeftEdgePart:
        AddToField(GraphicRecord::kStartX, dx);
        break;
    case kRightEdgePart:
        AddToField(GraphicRecord::kEndX, dx);
        break;
    case kTopEdgePart:
        AddToField(GraphicRecord::kStartY, dy);
        break;
    case kBottomEdgePart:
        AddToField(GraphicRecord::kEndY, dy);
        break;
    default:
        break;
    }
}

// Both ends take the same step, so the figure keeps its size. A curve's control points need no
// change, as they are stored relative to the ends.
void CGraphic::ShiftEnds(int dx, int dy)
{
    AddToField(GraphicRecord::kStartX, dx);
    AddToField(GraphicRecord::kStartY, dy);
    AddToField(GraphicRecord::kEndX, dx);
    AddToField(GraphicRecord::kEndY, dy);
}

void CGraphic::MoveBy(int16_t dx, int16_t dy)
{
    const CStaff* staff = Current().staff;
    if (staff == nullptr) {
        return;
    }
    // Just the sign of dx counts: 5 moves no further than 1. Both ends step through the staff's
    // own conversion, since one pixel may be several offset units.
    if (dx != 0) {
        for (int offset : { GraphicRecord::kStartX, GraphicRecord::kEndX }) {
            SetField(offset, staff->NextPixelOffset(GetField(offset), dx > 0 ? 1 : -1));
        }
    }
    if (dy != 0) {
        // As every bar item's vertical step: the offset steps against dy.
        for (int offset : { GraphicRecord::kStartY, GraphicRecord::kEndY }) {
            SetField(offset, staff->NextPixelOffset(GetField(offset), dy > 0 ? -1 : 1));
        }
    }
}

CBarItem* CGraphic::Relocate(const CScoreCursor& from, const CScoreCursor& to)
{
    // The base may hand back null or another object than this one, so the end is corrected on the
    // returned item.
    CBarItem* moved = CBarItem::Relocate(from, to);
    if (moved != nullptr && moved->IsGraphic() &&
        (static_cast<CGraphic*>(moved)->GetOptions() & GraphicRecord::kFreeEnd) == 0) {
        // A figure drawn without the free end keeps its end in its own measure.
        auto* figure = static_cast<CGraphic*>(moved);
        // The end gets the start's measure and position; the figure's width then rests on its two
        // x offsets alone.
        figure->SetEnd(0, figure->GetPos());
    }
    return moved;
}

void CGrRect::FillFigure(const RECT& rect)
{
    if (CArtist* artist = Current().artist) {
        artist->FillRect(rect);
    }
}

void CGrRndRect::FillFigure(const RECT& rect)
{
    if (CArtist* artist = Current().artist) {
        // One radius serves both directions, so the corners are quarter circles.
        const int radius = GetField(GraphicRecord::kRadius);
        artist->FillRoundRect(rect, radius, radius);
    }
}

void CGrOval::FillFigure(const RECT& rect)
{
    if (CArtist* artist = Current().artist) {
        artist->FillEllipse(rect);
    }
}

void CGrLine::DrawShape()
{
    CArtist* artist = Current().artist;
    const CStaff* staff = Current().staff;
    if (artist == nullptr || staff == nullptr) {
        return;
    }
    CPoint s;
    CPoint e;
    GetEndPoints(&s, &e);
    const int style = GetField(GraphicRecord::kLineStyle);
    // The width is set before the heads are drawn as well as the line, and restored once both are
    // done.
    artist->SetPenWidth(ZoomedLineWidth());
    const bool startArrow = (GetOptions() & GraphicRecord::kStartArrow) != 0;
    const bool endArrow = (GetOptions() & GraphicRecord::kEndArrow) != 0;
    if (!startArrow && !endArrow) {
        artist->DrawDashedLine(s.x, s.y, e.x, e.y, style);
    } else {
        // The head grows with the line: a line width of 20 gives 20 / 10 + 5 = 7 before scaling to
        // the view.
        const int length = ScaleToView(GetField(GraphicRecord::kLineWidth) / 10 + 5);
        const int d = PointDistance(s.x, s.y, e.x, e.y);
        const int arrows = (startArrow ? 1 : 0) + (endArrow ? 1 : 0);
        CPoint from = s;
        CPoint to = e;
        // A line shorter than its heads is not shortened: the heads stand on its ends as they are.
        const bool shorten = d > 0 && d > arrows * length;
        auto along = [&](const CPoint& p, const CPoint& toward) {
            // Gives the point one head length from p toward the other: from (0, 0) toward (100, 0)
            // with length 7 it is (7, 0).
            return CPoint(p.x + (toward.x - p.x) * length / d, p.y + (toward.y - p.y) * length / d);
        };
        if (startArrow) {
            // The head needs a point to show its direction: its own base on a long line, the
            // line's far end on a short one.
            const CPoint base = shorten ? along(s, e) : e;
            artist->DrawArrowHead(base.x, base.y, s.x, s.y, length);
            if (shorten) {
                from = base;
            }
        }
        if (endArrow) {
            const CPoint base = shorten ? along(e, s) : s;
            artist->DrawArrowHead(base.x, base.y, e.x, e.y, length);
            if (shorten) {
                to = base;
            }
        }
        // On a shortened line the dashes run between the heads' bases, so the stroke does not
        // reach the tips.
        artist->DrawDashedLine(from.x, from.y, to.x, to.y, style);
    }
    artist->SetPenWidth(kGraphicNormalPen);
    if ((GetFlags() & BarItemRecord::kSelected) != 0 && !IsDragging() && !GetDrawFlags().printing) {
        artist->DrawHandle(s.x, s.y, true);
        artist->DrawHandle(e.x, e.y, true);
    }
}

BOOL CGrLine::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    CPoint s;
    CPoint e;
    GetEndPoints(&s, &e);
    const POINT p { x, y };
    // A zoomed line width of 80 gives a reach of 3.
    const int t = ZoomedLineWidth() / 40 + 1;
    int16_t part = -1;
    if (HitHandle(p, s.x, s.y)) {
        part = 1;
    } else if (HitHandle(p, e.x, e.y)) {
        part = 3;
    } else {
        CRect r(s.x, s.y, e.x, e.y);
        r.NormalizeRect();
        bool on = false;
        // Upright lines are tested apart: their x range is a single column, so there is no height
        // to interpolate at a given x. Here and for level lines the reach extends to one side,
        // right or down.
        if (s.x == e.x) {
            on = y >= r.top && y <= r.bottom && x >= r.left && x <= r.left + t;
        } else if (s.y == e.y) {
            on = x >= r.left && x <= r.right && y >= r.top && y <= r.top + t;
        } else if (x > r.left && x < r.right) {
            // On a line from (0, 0) to (100, 50) the height at x 40 is 20, so a reach of 1 accepts
            // y from 19 to 21.
            const int lineY = InterpolateY(s.x, s.y, e.x, e.y, x);
            on = std::abs(lineY - y) <= t;
        }
        // A hit between the ends counts as the whole item, so dragging the line by its middle
        // shifts both ends.
        part = on ? kWholeItemPart : -1;
    }
    if (part == -1) {
        return FALSE;
    }
    GetHitState().part = part;
    GetHitState().level = 0;
    return TRUE;
}

void CGrCurve::GetPoints(POINT points[4])
{
    CPoint s;
    CPoint e;
    GetEndPoints(&s, &e);
    const CStaff* staff = Current().staff;
    const int startY = GetField(GraphicRecord::kStartY);
    points[0] = s;
    for (int i = 0; i < 2; ++i) {
        // A control point's x is a share of the way from start to end in 1024ths: with ends at 100
        // and 300, a fraction of 256 gives 150. It therefore moves along when either end is
        // dragged.
        const int fraction = GetField(GraphicRecord::kFraction1 + 2 * i);
        // The control point's height is stored relative to the start's offset and needs the staff
        // to become a y; without a staff the start's own y is used.
        const int rise = GetField(GraphicRecord::kControl1Y + 2 * i);
        points[1 + i] =
            POINT { s.x + (e.x - s.x) * fraction / 1024, staff != nullptr ? staff->OffsetToY(startY + rise) : s.y };
    }
    points[3] = e;
}

// A Bezier curve lies within the hull of its four points, so the boxes round the three legs
// between them are joined instead of following the curve itself.
void CGrCurve::GetRect(CRect* rect)
{
    POINT p[4];
    GetPoints(p);
    rect->SetRectEmpty();
    for (int i = 0; i < 3; ++i) {
        CRect part(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
        part.NormalizeRect();
        if (i == 0) {
            *rect = part;
        } else {
            rect->UnionRect(*rect, part);
        }
    }
    rect->InflateRect(1, 1);
}

void CGrCurve::DrawShape()
{
    CArtist* artist = Current().artist;
    if (artist == nullptr || Current().staff == nullptr) {
        return;
    }
    POINT p[4];
    GetPoints(p);
    artist->DrawCurve(p, ZoomedLineWidth(), false, GetField(GraphicRecord::kLineStyle));
    artist->SetPenWidth(kGraphicNormalPen);
    if ((GetFlags() & BarItemRecord::kSelected) != 0 && !IsDragging() && !GetDrawFlags().printing) {
        // The two control points get handles too, as they are dragged like the ends.
        for (const POINT& point : p) {
            artist->DrawHandle(point.x, point.y, true);
        }
    }
}

BOOL CGrCurve::HitTestHandle(int32_t x, int32_t y)
{
    Current().handleHit = 0;
    POINT p[4];
    GetPoints(p);
    const POINT at { x, y };
    int16_t part = -1;
    // The point's index is the part number DragMove expects. Where handles overlap, the lower
    // index wins, so the start goes before the control points.
    for (int i = 0; i < 4 && part < 0; ++i) {
        if (HitHandle(at, p[i].x, p[i].y)) {
            part = static_cast<int16_t>(i);
        }
    }
    if (part < 0) {
        // Away from the handles the curve is taken as a chain of short straight pieces and the
        // pointer's height compared with the piece at its x.
        POINT16 samples[kCurveSamples + 1];
        const int n = EvalBezier(p, samples, kCurveSamples);
        for (int i = 0; i + 1 < n && part < 0; ++i) {
            const int x1 = std::min(samples[i].x, samples[i + 1].x);
            const int x2 = std::max(samples[i].x, samples[i + 1].x);
            // A piece that does not span the pointer's x cannot be hit; the curve may run back on
            // itself, so the later ones are still tried.
            if (x < x1 || x > x2) {
                continue;
            }
            // A piece with no width has no slope to interpolate, so its first sample's height
            // stands for it.
            const int lineY = x1 == x2
                                  ? samples[i].y
                                  : InterpolateY(samples[i].x, samples[i].y, samples[i + 1].x, samples[i + 1].y, x);
            if (std::abs(lineY - y) <= 1) {
                part = kCurveBodyPart;
            }
        }
    }
    if (part < 0) {
        return FALSE;
    }
    GetHitState().part = part;
    GetHitState().level = 0;
    return TRUE;
}

void CGrCurve::DragMove(CDragState* state)
{
    if (state == nullptr) {
        return;
    }
    const int dx = state->dx;
    const int dy = state->dy;
    const int16_t part = GetHitState().part;
    if (state->ctrl || state->alt) {
        ShiftEnds(dx, dy);
        return;
    }
    switch (part) {
    case 0:
        // The control points hang from the start's height: they stay where they are.
        AddToField(GraphicRecord::kStartX, dx);
        AddToField(GraphicRecord::kStartY, dy);
        // Moving the start's offset from 100 to 130 turns a control height of 50 into 20, and the
        // sum stays at 150.
        AddToField(GraphicRecord::kControl1Y, -dy);
        AddToField(GraphicRecord::kControl2Y, -dy);
        break;
    case 1:
    case 2:
        // Part 1 picks the first control point's pair of fields, part 2 the second's. Sideways the
        // fraction takes the drag's position step, not dx, as it is no page offset.
        AddToField(GraphicRecord::kFraction1 + 2 * (part - 1), state->dpos);
        AddToField(GraphicRecord::kControl1Y + 2 * (part - 1), dy);
        break;
    case 3:
        AddToField(GraphicRecord::kEndX, dx);
        AddToField(GraphicRecord::kEndY, dy);
        break;
    // Dragging the curve's body bends it: both control points shift together while the ends stay.
    // Moving the whole curve takes Ctrl or Alt.
    case kCurveBodyPart:
        AddToField(GraphicRecord::kFraction1, state->dpos);
        AddToField(GraphicRecord::kFraction2, state->dpos);
        AddToField(GraphicRecord::kControl1Y, dy);
        AddToField(GraphicRecord::kControl2Y, dy);
        break;
    default:
        break;
    }
}
