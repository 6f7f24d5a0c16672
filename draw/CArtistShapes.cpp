// CArtist: straight lines, dashes, rectangles, ellipses, arcs, curves, graphic shapes, arrows and handles.
#include "draw/CArtist.h"

#include "draw/DrawSettings.h"
#include "foundation/Geometry.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <cmath>
#include <cstdlib>

namespace {

// Floor division and its remainder, so that dash patterns stay anchored to multiples of the period on both
// sides of 0.
int FloorDiv(int a, int b)
{
    // Plain division rounds towards 0, so a remainder with differing signs takes off 1:
    // FloorDiv(-5, 14) is -1, while FloorDiv(-14, 14) stays -1 without it. b must not be 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Selects a brush for one call and puts the previous one back.
class BrushScope {
public:
    // The context must not be null and must outlive the scope. The brush is not owned, so whoever
    // created it has to keep it alive until the scope has ended.
    BrushScope(CDC* dc, HGDIOBJ brush) : m_dc(dc), m_old(dc->SelectObject(brush)) {}
    ~BrushScope() { m_dc->SelectObject(m_old); }
    // A copy would select the old brush a second time, at a moment nobody expects.
    BrushScope(const BrushScope&) = delete;
    BrushScope& operator=(const BrushScope&) = delete;

private:
    CDC* m_dc;
    HGDIOBJ m_old;
};

} // namespace

void CArtist::MoveTo(int x, int y)
{
    // Without a context the drawing methods do nothing, so callers need no check of their own.
    if (CDC* dc = DC())
        dc->MoveTo(x, y);
}

void CArtist::LineTo(int x, int y)
{
    if (CDC* dc = DC())
        dc->LineTo(x, y);
}

void CArtist::DrawArc(const RECT& rect, POINT start, POINT end)
{
    if (CDC* dc = DC())
        dc->Arc(&rect, start, end);
}

void CArtist::DrawLine(int x1, int y1, int x2, int y2)
{
    // Only the pen's style bits decide. Any style but solid is handed on as the dash kind, so
    // PS_DASH arrives as 1 and gives long dashes, and PS_DOT arrives as 2 and gives dots.
    const UINT style = GetPenInfo().lopnStyle & PS_STYLE_MASK;
    if (style == PS_SOLID) {
        MoveTo(x1, y1);
        LineTo(x2, y2);
    } else {
        DrawDashedLine(x1, y1, x2, y2, static_cast<int>(style));
    }
}

void CArtist::DrawLine2(int x1, int y1, int x2, int y2)
{
    DrawLine(x1, y1, x2, y2);
}

void CArtist::DrawThickLine(int x1, int y1, int x2, int y2, int width)
{
    SetPenWidth(width);
    DrawLine(x1, y1, x2, y2);
    // The width always ends at 20, whatever it was before the call. A caller using another width
    // has to set it again.
    SetPenWidth(20);
}

void CArtist::DrawGreyLine(int x1, int y1, int x2, int y2)
{
    SetGreyPen();
    DrawLine(x1, y1, x2, y2);
    // The pen ends up black, even if the caller had another colour selected.
    SetBlackPen();
}

void CArtist::DrawDashedLine2(int x1, int y1, int x2, int y2, int kind)
{
    DrawDashedLine(x1, y1, x2, y2, kind);
}

void CArtist::DrawDashedLine(int x1, int y1, int x2, int y2, int kind)
{
    CDC* dc = DC();
    if (!dc)
        return;
    const int p = CArtist::GetPenWidth();
    // Flat ends keep each dash at its computed length; caps that stick out would eat into the
    // gaps. Each path begun here must reach EndPenPath, also on the early return below.
    BeginPenPath(PS_ENDCAP_FLAT);
    if (kind == 0) {
        dc->MoveTo(x1, y1);
        dc->LineTo(x2, y2);
        EndPenPath();
        return;
    }
    // 64 bits, because the squares here and the products a * dx further down can outgrow an int on
    // long lines.
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const int length = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    // The pattern grows with the pen width p. With p = 1, kind 1 gives 8 on and 6 off, a period of
    // 14; other kinds give 2 on and 4 off.
    const int dash = kind == 1 ? 8 * p : 2 * p;
    const int gap = kind == 1 ? 6 * p : 4 * p;
    const int period = dash + gap;
    // The pattern starts at a multiple of the period, not at x1. For x1 = 100 and period 14, s is
    // 98, so the first dash runs from 98 to 106 and only its last 6 units are drawn. Lines with
    // the same x1 therefore share a phase.
    int s = FloorDiv(x1, period) * period;
    const int end = (FloorDiv(x1 + length - 1, period) + 1) * period;
    // A dash that ends before x1 is skipped: for x1 = 108 the dash from 98 to 106 is over, and s
    // moves on to 112.
    if (s + dash <= x1)
        s += period;
    if (length == 0) {
        // A line of no length still shows its one point.
        dc->MoveTo(x1, y1);
        dc->LineTo(x1 + 1, y1);
    } else {
        for (; s < end; s += period) {
            // a and b are distances along the line, cut to its two ends. With x1 = 100 and length
            // 30 the last dash, 126 to 134, becomes 26 to 30.
            const long long a = std::max(s, x1) - x1;
            const long long b = std::min(x1 + length, s + dash) - x1;
            if (b < a)
                continue;
            // Turns a distance into a point by its share of the length. With dx = 30, dy = 40 and
            // length 50, a distance of 10 lands at (+6, +8).
            dc->MoveTo(static_cast<int>(x1 + a * dx / length), static_cast<int>(y1 + a * dy / length));
            dc->LineTo(static_cast<int>(x1 + b * dx / length), static_cast<int>(y1 + b * dy / length));
        }
    }
    EndPenPath();
}

/// Rectangles and ellipses

void CArtist::FrameRect(const RECT& rect)
{
    // Both the right and the bottom edge lie inside the frame.
    const RECT framed { rect.left, rect.top, rect.right + 1, rect.bottom + 1 };
    // Rectangle leaves out the right and bottom edges of what it is given, which is why the
    // enlarged copy is passed.
    DrawRect(framed);
}

void CArtist::FrameRectWidth(const RECT& rect, int width)
{
    SetPenWidth(width);
    FrameRect(rect);
    SetPenWidth(20);
}

void CArtist::FrameRectDotted(const RECT& rect)
{
    SetPenStyle(PS_DOT);
    FrameRect(rect);
    // Later lines would come out dotted if the solid style were not set again.
    SetPenStyle(PS_SOLID);
}

void CArtist::DrawRect(const RECT& rect)
{
    if (CDC* dc = DC()) {
        // The null brush leaves the inside untouched, so only the outline is drawn.
        BrushScope brush(dc, GetStockObject(NULL_BRUSH));
        dc->Rectangle(&rect);
    }
}

void CArtist::DrawRoundRect(const RECT& rect, int cornerWidth, int cornerHeight)
{
    if (CDC* dc = DC()) {
        BrushScope brush(dc, GetStockObject(NULL_BRUSH));
        dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight);
    }
}

void CArtist::DrawEllipse(const RECT& rect)
{
    if (CDC* dc = DC()) {
        BrushScope brush(dc, GetStockObject(NULL_BRUSH));
        dc->Ellipse(&rect);
    }
}

void CArtist::DrawOval(const RECT& rect)
{
    CArtist::DrawEllipse(rect);
}

void CArtist::FillRect(const RECT& rect)
{
    if (CDC* dc = DC()) {
        // The fill colour is the context's background colour. Callers choose it by setting that
        // colour first, as FillRectBkHighlight and DrawDot do.
        CBrush brush(dc->GetBkColor());
        dc->FillRect(&rect, &brush);
    }
}

void CArtist::FillRectHighlight(const RECT& rect)
{
    if (CDC* dc = DC()) {
        CBrush brush(GetSysColor(COLOR_HIGHLIGHT));
        dc->FillRect(&rect, &brush);
    }
}

void CArtist::FillRectColor(const RECT& rect, int index)
{
    if (CDC* dc = DC()) {
        CBrush brush(GetColorValue(index));
        dc->FillRect(&rect, &brush);
    }
}

void CArtist::FillEllipse(const RECT& rect)
{
    CDC* dc = DC();
    if (!dc)
        return;
    CBrush brush(dc->GetBkColor());
    // The null pen keeps an outline from being added to the filled area.
    const HGDIOBJ oldPen = dc->SelectObject(GetStockObject(NULL_PEN));
    {
        // The inner block ends the scope before the CBrush is destroyed: a GDI brush must not be
        // deleted while it is selected.
        BrushScope selected(dc, brush.GetSafeHandle());
        dc->Ellipse(&rect);
    }
    dc->SelectObject(oldPen);
}

void CArtist::FillRoundRect(const RECT& rect, int cornerWidth, int cornerHeight)
{
    CDC* dc = DC();
    if (!dc)
        return;
    CBrush brush(dc->GetBkColor());
    const HGDIOBJ oldPen = dc->SelectObject(GetStockObject(NULL_PEN));
    {
        // As in FillEllipse, the brush has to leave the context before its CBrush goes out of
        // scope.
        BrushScope selected(dc, brush.GetSafeHandle());
        dc->RoundRect(rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight);
    }
    dc->SelectObject(oldPen);
}

void CArtist::InvertRect(const RECT& rect)
{
    if (CDC* dc = DC())
        dc->InvertRect(&rect);
}

void CArtist::InvertRectHighlight(const RECT& rect)
{
    CDC* dc = DC();
    if (!dc)
        return;
    PushBkColor();
    dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    InvertRect(rect);
    PopBkColor();
}

void CArtist::FillRectBkHighlight(const RECT& rect)
{
    CDC* dc = DC();
    if (!dc)
        return;
    // FillRect takes its colour from the context, so the background is changed for that one call
    // and put back afterwards.
    PushBkColor();
    dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
    FillRect(rect);
    PopBkColor();
}

/// Curves

void CArtist::DrawCurve(const POINT pts[4], int thickness, bool repeat, int style)
{
    CDC* dc = DC();
    if (!dc || !pts)
        return;
    SetPenStyle(style);
    SetPenWidth(0);
    // Each 20 of thickness adds a pass to the first stroke. With repeat, a thickness of 60 gives
    // four curves, shifted by 0 to 3.
    const int passes = thickness / 20;
    POINT curve[4] = { pts[0], pts[1], pts[2], pts[3] };
    for (int i = 0;; ++i) {
        // Only the two inner control points move. The ends stay fixed, so the curves spread in the
        // middle and taper to a point at both ends.
        curve[1].y = pts[1].y + i;
        curve[2].y = pts[2].y + i;
        dc->PolyBezier(curve, 4);
        if (!repeat || i >= passes)
            break;
    }
    SetPenWidth(20);
    SetPenStyle(PS_SOLID);
}

void CArtist::DrawTie(const POINT pts[3], int thickness, int style)
{
    if (!pts)
        return;
    const POINT s = pts[0];
    const POINT a = pts[1];
    const POINT e = pts[2];
    // Both control points lie at the height of a, halfway in x towards each end. From (0, 0) over
    // (50, -20) to (100, 0) they are (25, -20) and (75, -20), and the curve itself peaks at three
    // quarters of that height, -15.
    const POINT curve[4] = { s, { s.x + (a.x - s.x) / 2, a.y }, { e.x - (e.x - a.x) / 2, a.y }, e };
    DrawCurve(curve, thickness, true, style);
}

void CArtist::DrawShape(const RECT& rect, int kind, int width, int style, int corner)
{
    CDC* dc = DC();
    if (!dc)
        return;
    // The rectangle and widths are already in this surface's units: only base forms are called.
    CArtist::SetPenWidth(width);
    const int l = rect.left;
    const int t = rect.top;
    const int r = rect.right;
    const int b = rect.bottom;
    if (style == 0) {
        SetPenStyle(PS_SOLID);
        if (kind == 0)
            CArtist::DrawRect(rect);
        else if (kind == 1)
            CArtist::DrawRoundRect(rect, corner, corner);
        else
            CArtist::DrawEllipse(rect);
        SetPenStyle(PS_SOLID);
    } else if (kind == 0) {
        // Each edge is its own dashed line, running round the rectangle, so the dash pattern
        // starts anew at every corner.
        CArtist::DrawDashedLine(l, t, r, t, style);
        CArtist::DrawDashedLine(r, t, r, b, style);
        CArtist::DrawDashedLine(r, b, l, b, style);
        CArtist::DrawDashedLine(l, b, l, t, style);
    } else if (kind == 1) {
        const int c = corner;
        // The straight edges stop a corner's length short, and the curves below join their ends.
        // Control points halfway along the corner give the rounding.
        const int h = c / 2;
        CArtist::DrawDashedLine(l + c, t, r - c, t, style);
        CArtist::DrawDashedLine(r, t + c, r, b - c, style);
        CArtist::DrawDashedLine(r - c, b, l + c, b, style);
        CArtist::DrawDashedLine(l, b - c, l, t + c, style);
        const POINT corners[4][4] = {
            { { l, t + c }, { l, t + c - h }, { l + c - h, t - 1 }, { l + c, t - 1 } },
            { { r - c, t - 1 }, { r - c + h, t - 1 }, { r, t + c - h }, { r, t + c } },
            { { r, b - c }, { r, b - c + h }, { r - c + h, b }, { r - c, b } },
            { { l + c, b }, { l + c - h, b }, { l, b - c + h }, { l, b - c } },
        };
        BeginPenPath(PS_ENDCAP_SQUARE);
        for (const auto& curve : corners)
            dc->PolyBezier(curve, 4);
        EndPenPath();
    } else {
        const int cx = (l + r) / 2;
        const int cy = (t + b) / 2;
        const int w = r - l;
        const int h = b - t;
        // Thirteen points make four joined Bezier curves, each sharing its end with the next one's
        // start. The last point repeats the first to close the outline.
        const POINT outline[13] = {
            { cx, t },         { r - w / 4, t }, { r, t + h / 4 }, { r, cy },        { r, cy + h / 4 },
            { r - w / 4, b },  { cx, b },        { l + w / 4, b }, { l, b - h / 4 }, { l, cy },
            { l, cy - h / 4 }, { l + w / 4, t }, { cx, t },
        };
        CArtist::SetPenStyle(style);
        dc->BeginPath();
        dc->PolyBezier(outline, 13);
        dc->EndPath();
        dc->WidenPath();
        dc->StrokePath();
        SetPenStyle(PS_SOLID);
    }
    SetPenWidth(20);
}

/// Arrows

void CArtist::DrawArrowHead(int x1, int y1, int x2, int y2, int size)
{
    CDC* dc = DC();
    if (!dc)
        return;
    const int p = CArtist::GetPenWidth();
    const double half = size / 2.0;
    // The head is size wide and 1.25 times size long: size 8 gives a half width of 4 and a length
    // of 10.
    const double length = half * 2.5;
    int d = PointDistance(x1, y1, x2, y2);
    // The distance is a divisor below. Two equal points give a head shrunk to a single point
    // instead of a division by 0.
    if (d < 2)
        d = 2;
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // Shifts the head by half the pen width across the direction of the line.
    const int sx = x1 + (p / 2) * std::abs(y2 - y1) / d;
    const int sy = y1 + (p / 2) * std::abs(x2 - x1) / d;
    const POINT tip { static_cast<LONG>(sx + dx), static_cast<LONG>(sy + dy) };
    // The base lies length units back from the tip, with half the width on either side. From (0,
    // 0) to (100, 0) with size 8 and a thin pen the tip is (100, 0) and the corners are (90, -4)
    // and (90, 4).
    const POINT corner1 { sx + static_cast<int>((d - length) * dx + half * dy) / d,
                          sy + static_cast<int>((d - length) * dy - half * dx) / d };
    const POINT corner2 { sx + static_cast<int>((d - length) * dx - half * dy) / d,
                          sy + static_cast<int>((d - length) * dy + half * dx) / d };
    const POINT polygon[4] = { tip, corner1, corner2, tip };
    BrushScope brush(dc, GetStockObject(BLACK_BRUSH));
    dc->Polygon(polygon, 4);
}

void CArtist::DrawBendArrow(int x1, int y1, int x2, int y2, bool straight, int size)
{
    const int w = x2 - x1;
    const int v = std::abs(y2 - y1);
    int hx = x1;
    int hy = y1;
    if (!straight && w != 0 && v != 0) {
        // A curved shaft arrives steeply, so the head is aimed from a point close to x2. From (0,
        // 100) to (120, 40) that point is (110, 70), not the start.
        hx = x2 - w / 12;
        hy = y2 < y1 ? y2 + v / 2 : y2 - v / 2;
    }
    DrawArrowHead(hx, hy, x2, y2, size * 3 / 5);
    // Level ends would make the quarter arc's ellipse flat and the shaft vanish: it is drawn straight.
    if (straight || x1 == x2 || y1 == y2) {
        DrawLine2(x1, y1, x2, y2);
        return;
    }
    if (y2 < y1) {
        // The rectangle is twice the quarter's size, so its centre is (x1, y2). From (0, 100) to
        // (120, 40) the centre is (0, 40), and the arc runs from its lowest point to its
        // rightmost.
        if (x1 < x2)
            DrawArc(RECT { 2 * x1 - x2, 2 * y2 - y1, x2 + 1, y1 + 1 }, POINT { x1, y1 }, POINT { x2 - 1, y2 + 1 });
        else
            DrawArc(RECT { x2 + 1, 2 * y2 - y1, 2 * x1 - x2, y1 + 1 }, POINT { x2, y2 }, POINT { x1, y1 });
    } else {
        // GDI arcs run counterclockwise by default, so going down to the right the points are
        // swapped: the arc starts at the arrow's end.
        if (x1 < x2)
            DrawArc(RECT { 2 * x1 - x2, y1, x2, 2 * y2 - y1 }, POINT { x2, y2 }, POINT { x1, y1 });
        else
            DrawArc(RECT { x2 + 1, y1, 2 * x1 - x2, 2 * y2 - y1 }, POINT { x1, y1 }, POINT { x2, y2 });
    }
}

/// Handles and small marks

void CArtist::DrawHandle(int x, int y, bool filled)
{
    if (GetDrawFlags().printing)
        return;
    const int h = Scale(2);
    RECT square { x - h, y - h, x + h, y + h };
    // Clears the square's background first, except during a drag redraw.
    if (!GetDrawFlags().dragRedraw)
        FillRect(square);
    if (filled) {
        // FillRect leaves out the right and bottom edges. One more unit makes the filled handle
        // cover the same area as the framed one.
        ++square.right;
        ++square.bottom;
        FillRectColor(square, kBlack);
    } else {
        FrameRect(square);
    }
}

void CArtist::DrawDot(int x, int y, bool on, bool highlighted)
{
    // The right and bottom edges are not drawn, so the dot is 7 units wide and centred on x and y.
    const RECT square { x - 3, y - 3, x + 4, y + 4 };
    PushBkColor();
    // FillEllipse paints in the background colour, so the state of the dot is chosen through it.
    // Push and pop keep the caller's colour.
    SetBkColorIndex(highlighted ? (on ? 11 : 10) : (on ? kBlack : kWhite));
    FillEllipse(square);
    if (on)
        DrawEllipse(square);
    PopBkColor();
}

void CArtist::DrawSmallDash(int x, int y)
{
    // Two strokes, one directly below the other, give a dash two units thick just above y.
    DrawLine(x - 1, y - 5, x + 1, y - 5);
    DrawLine(x - 1, y - 4, x + 1, y - 4);
}

void CArtist::DrawCellEdge(int left, int top, int right, int bottom)
{
    CDC* dc = DC();
    if (!dc)
        return;
    RECT edge { left, top, right, bottom };
    // The right side is left out of the raised edge. The lines drawn afterwards go over its top
    // and left sides in the current pen.
    dc->DrawEdge(&edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_BOTTOM);
    DrawLine(left, top, right, top);
    DrawLine(left, top, left, bottom);
}
