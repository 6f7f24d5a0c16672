/*
 * Scales points by the resolution over 72 and hands the dots to CArtist; what CArtist measures
 * goes the other way. Base calls are written with CArtist:: so that values already in dots do not
 * pass through an override here and get scaled twice. Notation is placed with head and stem widths
 * kept in dots, because widths rounded to points would miss by a dot or more. CalcNoteMetrics
 * stores those widths, so it must run after the resolution and font are set and before heads,
 * stems or beams are drawn.
 */
#include "draw/CPrArtist.h"

#include "draw/CFontMap.h"
#include "draw/DrawSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>

namespace {

constexpr int kPrinterStemGlyph = 107;
// Beams print in a colour just off black.
constexpr COLORREF kBeamColor = 0x000004;

// Keeps resolutions usable as divisors and measured widths from vanishing: 0 and negative values
// become 1.
int AtLeastOne(int v)
{
    return v > 1 ? v : 1;
}

} // namespace

// PointsX and PointsY divide by these values, hence the lower bound. The stored head and stem
// widths are not recomputed here, so a new resolution needs a new CalcNoteMetrics.
void CPrArtist::SetResolution(int dpiX, int dpiY)
{
    m_dpiX = AtLeastOne(dpiX);
    m_dpiY = AtLeastOne(dpiY);
}

// MulDiv rounds to the nearest dot: at 600 dpi, 10 points are 83.33 and give 83, and PointsX(83)
// returns 10 again.
int CPrArtist::DeviceX(int v) const
{
    return MulDiv(v, m_dpiX, 72);
}

int CPrArtist::DeviceY(int v) const
{
    return MulDiv(v, m_dpiY, 72);
}

int CPrArtist::PointsX(int v) const
{
    return MulDiv(v, 72, m_dpiX);
}

int CPrArtist::PointsY(int v) const
{
    return MulDiv(v, 72, m_dpiY);
}

// Edges are converted one by one, so rectangles sharing an edge in points still share it in dots.
// A width can therefore differ from its own conversion: at 600 dpi, 1 to 2 becomes 8 to 17, which
// is 9 dots, while DeviceX(1) is 8.
RECT CPrArtist::ConvertRect(const RECT& r) const
{
    return RECT { DeviceX(r.left), DeviceY(r.top), DeviceX(r.right), DeviceY(r.bottom) };
}

RECT CPrArtist::ConvertRectBack(const RECT& r) const
{
    return RECT { PointsX(r.left), PointsY(r.top), PointsX(r.right), PointsY(r.bottom) };
}

/// Text

void CPrArtist::DrawCharAt(int x, int y, int ch)
{
    CArtist::DrawChar(DeviceX(x), DeviceY(y), ch);
}

void CPrArtist::DrawChar(int x, int y, int ch)
{
    CArtist::DrawChar(DeviceX(x), DeviceY(y), ch);
}

void CPrArtist::DrawTextLeft(int x, int y, const char* text)
{
    CArtist::DrawTextLeft(DeviceX(x), DeviceY(y), text);
}

void CPrArtist::DrawTextCentered(int x, int y, const char* text)
{
    CArtist::DrawTextCentered(DeviceX(x), DeviceY(y), text);
}

void CPrArtist::DrawTextRight(int x, int y, const char* text)
{
    CArtist::DrawTextRight(DeviceX(x), DeviceY(y), text);
}

void CPrArtist::DrawRotatedText(const char* text, int x, int y, int angle)
{
    CArtist::DrawRotatedText(text, DeviceX(x), DeviceY(y), angle);
}

/// Lines and shapes

void CPrArtist::MoveTo(int x, int y)
{
    CArtist::MoveTo(DeviceX(x), DeviceY(y));
}

void CPrArtist::LineTo(int x, int y)
{
    CArtist::LineTo(DeviceX(x), DeviceY(y));
}

// Bypasses this class's MoveTo and LineTo, which would scale the dots again.
void CPrArtist::DrawDeviceLine(int x1, int y1, int x2, int y2)
{
    CArtist::MoveTo(x1, y1);
    CArtist::LineTo(x2, y2);
}

void CPrArtist::DrawDeviceLines(const std::vector<POINT>& ends)
{
    CDC* dc = DC();
    if (!dc || ends.size() < 2)
        return;
    // One count of 2 per pair of ends, so an odd last point is ignored: five points give two
    // lines.
    const std::vector<DWORD> counts(ends.size() / 2, 2);
    dc->PolyPolyline(ends.data(), counts.data(), static_cast<int>(counts.size()));
}

void CPrArtist::DrawArc(const RECT& rect, POINT start, POINT end)
{
    CArtist::DrawArc(ConvertRect(rect), ConvertPoint(start), ConvertPoint(end));
}

void CPrArtist::DrawDashedLine(int x1, int y1, int x2, int y2, int kind)
{
    if (kind == 0) {
        CArtist::DrawLine(x1, y1, x2, y2);
        return;
    }
    CArtist::DrawDashedLine(DeviceX(x1), DeviceY(y1), DeviceX(x2), DeviceY(y2), kind);
}

void CPrArtist::FrameRect(const RECT& rect)
{
    // The extra unit is added in points, before scaling: at 600 dpi a right edge of 10 becomes 11
    // and then dot 92, not 83 plus one.
    const RECT framed { rect.left, rect.top, rect.right + 1, rect.bottom + 1 };
    CArtist::DrawRect(ConvertRect(framed));
}

void CPrArtist::FillRect(const RECT& rect)
{
    CArtist::FillRect(ConvertRect(rect));
}

void CPrArtist::FillRectColor(const RECT& rect, int index)
{
    CArtist::FillRectColor(ConvertRect(rect), index);
}

void CPrArtist::EmptyRectOp(const RECT& rect, int, int)
{
    (void)ConvertRect(rect);
}

void CPrArtist::DrawRect(const RECT& rect)
{
    CArtist::DrawRect(ConvertRect(rect));
}

void CPrArtist::DrawRoundRect(const RECT& rect, int cornerWidth, int cornerHeight)
{
    CArtist::DrawRoundRect(ConvertRect(rect), DeviceX(cornerWidth), DeviceY(cornerHeight));
}

void CPrArtist::DrawOval(const RECT& rect)
{
    CArtist::DrawEllipse(ConvertRect(rect));
}

void CPrArtist::DrawCurve(const POINT pts[4], int thickness, bool repeat, int style)
{
    if (!pts)
        return;
    const POINT device[4] = { ConvertPoint(pts[0]), ConvertPoint(pts[1]), ConvertPoint(pts[2]), ConvertPoint(pts[3]) };
    CArtist::DrawCurve(device, DeviceY(thickness), repeat, style);
}

void CPrArtist::DrawTie(const POINT pts[3], int thickness, int style)
{
    // The base builds the control points and draws through DrawCurve, which converts.
    CArtist::DrawTie(pts, thickness, style);
}

void CPrArtist::DrawArrowHead(int x1, int y1, int x2, int y2, int size)
{
    CArtist::DrawArrowHead(DeviceX(x1), DeviceY(y1), DeviceX(x2), DeviceY(y2), DeviceX(size));
}

void CPrArtist::DrawShape(const RECT& rect, int kind, int width, int style, int corner)
{
    CArtist::DrawShape(ConvertRect(rect), kind, DeviceX(width), style, DeviceX(corner));
}

/// Clip and origin

void CPrArtist::SetClipRect(const RECT& rect)
{
    CArtist::SetClipRect(ConvertRect(rect));
}

void CPrArtist::SetOrigin(int x, int y)
{
    CArtist::SetOrigin(DeviceX(x), DeviceY(y));
}

CRect CPrArtist::GetClipBox()
{
    return CRect(ConvertRectBack(CArtist::GetClipBox()));
}

/// Measuring, fonts and pens

int CPrArtist::GetCharWidth(int ch)
{
    return PointsX(CArtist::GetCharWidth(ch));
}

int CPrArtist::GetTextWidth(const char* text)
{
    return PointsX(CArtist::GetTextWidth(text));
}

FontMetrics CPrArtist::GetFontMetrics()
{
    FontMetrics m = CArtist::GetFontMetrics();
    m.ascent = static_cast<int16_t>(PointsY(m.ascent));
    m.descent = static_cast<int16_t>(PointsY(m.descent));
    m.width = static_cast<int16_t>(PointsX(m.width));
    m.externalLeading = static_cast<int16_t>(PointsY(m.externalLeading));
    return m;
}

// Gives the size back in the points SetFont takes, so a caller can read it, change it and restore
// it, as CalcNoteMetrics does. RawFontSpec is what the dot methods read instead.
FontSpec CPrArtist::GetFontSpec()
{
    FontSpec spec = CArtist::GetFontSpec();
    spec.size = static_cast<int16_t>(PointsY(spec.size));
    return spec;
}

void CPrArtist::SetFont(int face, int size, int style)
{
    CArtist::SetFont(face, DeviceY(size), style);
}

CPoint CPrArtist::GetPenPosition()
{
    return CPoint(ConvertPointBack(CArtist::GetPenPosition()));
}

int CPrArtist::GetPenWidth()
{
    // A pen of one dot at 600 dpi would round to 0 points, so 1 is the least answered.
    return AtLeastOne(PointsX(CArtist::GetPenWidth()));
}

void CPrArtist::SetPenWidth(int width)
{
    CArtist::SetPenWidth(DeviceX(width));
}

/// Notation in dots

int CPrArtist::GetSymbolWidthDevice(int code)
{
    if (!CFontMap::GetCurrent())
        return CArtist::GetCharWidth(code);
    const int previousFace = RawFontSpec().face;
    FontMapEntry entry;
    int width = 0;
    if (MapSymbol(code, entry))
        width = entry.code <= 0xFF ? CArtist::GetCharWidth(entry.code) : 0;
    else
        width = CArtist::GetCharWidth(code);
    // Reached on both paths, so the lookup leaves the caller's face selected.
    SelectFaceKeepingSize(previousFace);
    return width;
}

void CPrArtist::DrawSymbolDevice(int x, int y, int code)
{
    if (!CFontMap::GetCurrent()) {
        CArtist::DrawChar(x, y, code);
        return;
    }
    const int previousFace = RawFontSpec().face;
    FontMapEntry entry;
    if (MapSymbol(code, entry)) {
        // Map offsets are in 96ths of the font size, here in dots: size 200 with dx 12 gives (2400
        // + 24) / 96 = 25 dots to the right. A positive dy is subtracted and so moves the glyph
        // up.
        const int s = RawFontSpec().size;
        if (entry.dx != 0)
            x += (s * entry.dx + 24) / 96;
        if (entry.dy != 0)
            y -= (s * entry.dy + 24) / 96;
        if (entry.code <= 0xFF)
            CArtist::DrawChar(x, y, entry.code);
    } else {
        CArtist::DrawChar(x, y, code);
    }
    SelectFaceKeepingSize(previousFace);
}

// Measures at the given size, where 0 means the current one, and puts the font size back before
// returning. Either output pointer may be null. The result is the thickness scaled from a 24-point
// font: 20 at 12 points gives 10.
int CPrArtist::CalcNoteMetrics(SHORT* headOut, SHORT* stemOut, int thickness, int size)
{
    const int s = GetFontSpec().size;
    const bool changed = size != 0 && size != s;
    if (changed)
        SetFontSize(size);
    // Kept in dots beside the rounded points: a head of 57 dots at 600 dpi is 7 points, which
    // would convert back to 58.
    m_deviceHead = AtLeastOne(GetSymbolWidthDevice(kFilledHead));
    m_deviceStem = AtLeastOne(GetSymbolWidthDevice(kPrinterStemGlyph));
    const int t = MulDiv(thickness, s, 24);
    m_headWidth = static_cast<int16_t>(AtLeastOne(PointsX(m_deviceHead)));
    m_stemWidth = static_cast<int16_t>(AtLeastOne(PointsX(m_deviceStem)));
    if (headOut)
        *headOut = m_headWidth;
    if (stemOut)
        *stemOut = m_stemWidth;
    if (changed)
        SetFontSize(s);
    return t;
}

void CPrArtist::DrawSymbolRight(int x, int y, int code)
{
    const int X = DeviceX(x);
    // The width is subtracted after conversion, so the glyph's right edge falls on the dot of x
    // without a second rounding.
    DrawSymbolDevice(X - GetSymbolWidthDevice(code), DeviceY(y) + DeviceY(m_glyphDrop) / 2, code);
}

// Side 0 ends the glyph one stem width right of x, side 2 ends it where a filled head at x would
// end, side 3 moves it right by a head less a stem, and other values start it at x. With head 58,
// stem 4 and a glyph of 70 dots the shifts are -66, -12 and +54.
void CPrArtist::DrawNoteHead(int x, int y, int code, int side)
{
    int X = DeviceX(x);
    const int Y = DeviceY(y) + DeviceY(m_glyphDrop) / 2;
    switch (side) {
    case 0:
        X += m_deviceStem - GetSymbolWidthDevice(code);
        break;
    case 2:
        X += m_deviceHead - GetSymbolWidthDevice(code);
        break;
    case 3:
        X += m_deviceHead - m_deviceStem;
        break;
    default:
        break;
    }
    DrawSymbolDevice(X, Y, code);
}

void CPrArtist::DrawHeadSymbol(int x, int y, int code, bool align)
{
    CArtist::DrawHeadSymbol(x, y, code, align);
}

// Draws from the head at y1 to the far end y2. For an up stem the head's width in points is taken
// off x and its width in dots added back, so the line meets the printed head.
void CPrArtist::DrawStem(int x, int y1, int y2, bool up)
{
    const DrawMetrics& metrics = GetDrawMetrics();
    const int T = metrics.stemThickness;
    const int D = DeviceY(m_glyphDrop);
    if (up)
        x -= metrics.headWidth - metrics.stemWidth;
    int X = DeviceX(x);
    const int Y1 = DeviceY(y1);
    const int Y2 = DeviceY(y2);
    SetPenWidth(T);
    // Half the pen's width in dots, rounded up. The far end is pulled toward the head by this and
    // one more dot: a 4-dot pen gives q = 2 and stops 3 dots short of Y2.
    const int q = (CArtist::GetPenWidth() + 1) / 2;
    int end = Y2 - (q + 1);
    if (up) {
        // Thickness is in twentieths of a point and is scaled before dividing to keep the
        // fraction: 10 at 600 dpi gives 83 / 20 = 4 dots, where dividing first would give 0.
        X += m_deviceHead - DeviceX(T) / 20;
        end = Y2 + q + 1;
    }
    DrawDeviceLine(X + q, Y1 + D / 2, X + q, end);
    SetPenWidth(20);
}

void CPrArtist::DrawBarline(int x, int y1, int y2, int style, int align)
{
    CArtist::DrawBarline(DeviceX(x), DeviceY(y1), DeviceY(y2), style, align);
}

// The p points give the horizontal extent of the sloped outline, the q points its heights and the
// stretch that is shown; the heights of p are not used. The count is the beam's thickness in
// points.
void CPrArtist::DrawBeam(POINT p1, POINT p2, POINT q1, POINT q2, int count, bool upStart, bool upEnd)
{
    CDC* dc = DC();
    if (!dc)
        return;
    const DrawMetrics& metrics = GetDrawMetrics();
    const int T = metrics.stemThickness;
    // Ends at up stems move to the stem's side of the head: first by the drawn head width in points...
    const int d = metrics.headWidth - metrics.stemWidth;
    if (upStart) {
        // Compared before q1 moves: an outline end that coincides with the shown end has to move
        // with it, while a separate one stays.
        if (q1.x == p1.x)
            p1.x -= d;
        q1.x -= d;
    }
    if (upEnd) {
        if (q2.x == p2.x)
            p2.x -= d;
        q2.x -= d;
    }
    p1 = ConvertPoint(p1);
    p2 = ConvertPoint(p2);
    q1 = ConvertPoint(q1);
    q2 = ConvertPoint(q2);
    const int B = DeviceY(count);
    // ...then back by the head width in dots, so the beam meets the printed stem.
    const int k = m_deviceHead - DeviceX(T) / 20;
    if (upStart) {
        if (q1.x == p1.x)
            p1.x += k;
        q1.x += k;
    }
    if (upEnd) {
        if (q2.x == p2.x)
            p2.x += k;
        q2.x += k;
    }
    SetPenWidth(T);
    const int r = (CArtist::GetPenWidth() + 1) / 2;
    // The pen was set just to read its width in dots. It goes back to 20 here, ahead of the early
    // returns below.
    SetPenWidth(20);
    // Widens the right end by half a stem and a dot, so the beam covers the last stem.
    p2.x += 1 + r;
    q2.x += 1 + r;
    const POINT outline[5] = { { p1.x, q1.y }, { p2.x, q2.y }, { p2.x, q2.y + B }, { p1.x, q1.y + B }, { p1.x, q1.y } };
    CRgn beam;
    if (!beam.CreatePolygonRgn(outline, 5, ALTERNATE))
        return;
    // When the shown stretch differs from the outline, a tall strip from q1.x to q2.x cuts the
    // shape sideways and leaves its slope unchanged. The 10000 dots above and below keep the strip
    // from trimming its height.
    if (q1.x != p1.x || q2.x != p2.x) {
        CRgn shown;
        if (!shown.CreateRectRgn(q1.x, std::min(q1.y, q2.y) - 10000, q2.x, std::max(q1.y, q2.y) + 10000))
            return;
        beam.CombineRgn(&beam, &shown, RGN_AND);
    }
    CBrush brush(kBeamColor);
    dc->FillRgn(&beam, &brush);
}

// Bit 8 of the mask is the line at y, higher bits lie above it and lower bits below: 0x7C0 sets
// bits 6 to 10, five lines from y + 2 * spacing up to y - 2 * spacing. An empty mask draws
// nothing.
void CPrArtist::DrawStaffLines(int x1, int y, int x2, int mask, int spacing)
{
    const int X1 = DeviceX(x1);
    const int X2 = DeviceX(x2);
    SetPenWidth(GetDrawMetrics().staffLineThickness);
    const int m = (CArtist::GetPenWidth() + 1) / 2;
    // The lines are one shape: a PDF strokes them once instead of once a line. They lie a space apart, so on a
    // picture of the page no two share a pixel and the page looks as it did line by line.
    std::vector<POINT> ends;
    for (int i = 0; i < 16; ++i)
        if (mask & (1 << i)) {
            const int Y = DeviceY(y + (8 - i) * spacing);
            ends.push_back(POINT { X1 + m, Y });
            ends.push_back(POINT { X2 - m, Y });
        }
    DrawDeviceLines(ends);
    SetPenWidth(20);
}

// Two steps of pos make one line space, and lines start at 6 steps either way: pos -8 draws at y +
// 3 * spacing and y + 4 * spacing, pos 7 draws one line above, and -5 to 5 draw none.
void CPrArtist::DrawLedgerLines(int x, int y, int pos, int spacing, int headWidth)
{
    SetPenWidth(GetDrawMetrics().staffLineThickness);
    const int X = DeviceX(x);
    const int W = DeviceX(headWidth);
    // Overhang on each side of the head, about a third of its width: 57 dots give 19, so the line
    // runs from X - 19 to X + 76.
    const int e = (W + 1) / 3;
    // One shape, as the staff's lines are.
    std::vector<POINT> ends;
    auto add = [&](int ly) {
        ends.push_back(POINT { X - e, DeviceY(ly) });
        ends.push_back(POINT { X + W + e, DeviceY(ly) });
    };
    if (pos <= -6) {
        for (int ly = y + 3 * spacing; pos <= -6; ly += spacing, pos += 2)
            add(ly);
    } else if (pos >= 6) {
        for (int ly = y - 3 * spacing; pos >= 6; ly -= spacing, pos -= 2)
            add(ly);
    }
    DrawDeviceLines(ends);
    // Leaves the pen at 20, not at the caller's earlier width, as the stem and staff methods also
    // do.
    SetPenWidth(20);
}
