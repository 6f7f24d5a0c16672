/*
 * Turns drawing calls into data a test can check. A call is logged through Record, and the points
 * it would touch go to Reach, which widens the bounding box and tells a measuring pass in
 * progress. Widths come from the model at the end, which reads the font size kept by the base
 * artist, so a font must be set before any call whose width matters. PutChar, PutString and LineTo
 * start at the shared pen position and move it. State setters are logged and then passed on to the
 * base class.
 */
#include "tests/support/RecordingArtist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "draw/CPartBoxes.h"

std::vector<RecordingArtist::Call> RecordingArtist::CallsOf(const std::string& op) const
{
    std::vector<Call> calls;
    for (const Call& c : m_calls)
        if (c.op == op)
            calls.push_back(c);
    return calls;
}

void RecordingArtist::Clear()
{
    // The pen position, the widths set by SetCharWidth and the base artist's font, pen and colour
    // survive a clear.
    m_calls.clear();
    m_extent = CRect();
    m_hasExtent = false;
}

void RecordingArtist::SetCharWidth(int ch, int width)
{
    // Stored one higher so that 0, the table's initial value, can mean "not set": a width of 0 is
    // kept as 1 and read back as 0. Characters and symbol codes share the table by their low eight
    // bits, so a width set for 0x41 also applies to symbol 0x41 and to code 0x141.
    m_widths[ch & 0xFF] = width + 1;
}

void RecordingArtist::Record(const char* op, std::vector<int> args, const char* text)
{
    // Calls without text pass null, which a std::string can't be built from, so it becomes an
    // empty string.
    m_calls.push_back(Call { op, std::move(args), text ? text : "" });
}

void RecordingArtist::Reach(int x, int y)
{
    // The measuring pass gets a square one unit wide, since a RECT with equal edges counts as
    // empty. The extent below takes the bare point instead.
    if (CPartBoxes* boxes = CPartBoxes::Current())
        boxes->AddInk(RECT { x, y, x + 1, y + 1 });
    // The first point replaces the initial box rather than widening it. Otherwise a lone point at
    // (50, 20) would give a box that stretches back to (0, 0).
    if (!m_hasExtent) {
        m_extent = CRect(x, y, x, y);
        m_hasExtent = true;
        return;
    }
    m_extent.left = std::min<LONG>(m_extent.left, x);
    m_extent.top = std::min<LONG>(m_extent.top, y);
    m_extent.right = std::max<LONG>(m_extent.right, x);
    m_extent.bottom = std::max<LONG>(m_extent.bottom, y);
}

void RecordingArtist::SymbolInk(int x, int y, int code)
{
    // A symbol's ink by the model: as tall as it is wide, centred on the line it is drawn at.
    const int w = GetSymbolWidth(code);
    // Goes to the measuring pass alone; the extent is left to the callers' Reach calls.
    // Subtracting the half from w keeps the full height when w is odd: with w 7 and y 100 the ink
    // runs from 97 to 104.
    if (CPartBoxes* boxes = CPartBoxes::Current())
        boxes->AddInk(RECT { x, y - w / 2, x + w, y + w - w / 2 });
}

void RecordingArtist::Reach(const RECT& rect)
{
    // Two opposite corners are enough for the extent. A measuring pass also gets just these two
    // points, not the area between them.
    Reach(rect.left, rect.top);
    Reach(rect.right, rect.bottom);
}

/// Text

void RecordingArtist::PutChar(int ch)
{
    Record("PutChar", { ch });
    // Reaches the start of the character only; its width shows up in the pen position, not in the
    // extent.
    Reach(m_position.x, m_position.y);
    m_position.x += GetCharWidth(ch);
}

void RecordingArtist::DrawCharAt(int x, int y, int ch)
{
    Record("DrawCharAt", { x, y, ch });
    Reach(x, y);
}

void RecordingArtist::DrawChar(int x, int y, int ch)
{
    Record("DrawChar", { x, y, ch });
    Reach(x, y);
    Reach(x + GetCharWidth(ch), y);
}

void RecordingArtist::PutString(const char* text)
{
    Record("PutString", {}, text);
    Reach(m_position.x, m_position.y);
    m_position.x += GetTextWidth(text);
    // Reached again after the advance, so the extent spans the whole string, which PutChar doesn't
    // do for its character.
    Reach(m_position.x, m_position.y);
}

void RecordingArtist::DrawTextLeft(int x, int y, const char* text)
{
    Record("DrawTextLeft", { x, y }, text);
    Reach(x, y);
    Reach(x + GetTextWidth(text), y);
}

void RecordingArtist::DrawTextCentered(int x, int y, const char* text)
{
    Record("DrawTextCentered", { x, y }, text);
    const int w = GetTextWidth(text);
    // The half is rounded down on both sides: a width of 7 centred on 100 reaches 97 and 103.
    Reach(x - w / 2, y);
    Reach(x + w / 2, y);
}

void RecordingArtist::DrawTextRight(int x, int y, const char* text)
{
    Record("DrawTextRight", { x, y }, text);
    Reach(x - GetTextWidth(text), y);
    Reach(x, y);
}

void RecordingArtist::DrawNumberLeft(int x, int y, SHORT n)
{
    // The number forms reach the anchor alone, whatever their alignment, so the width of the
    // digits never enters the extent.
    Record("DrawNumberLeft", { x, y, n });
    Reach(x, y);
}

void RecordingArtist::DrawNumberCentered(int x, int y, SHORT n)
{
    Record("DrawNumberCentered", { x, y, n });
    Reach(x, y);
}

void RecordingArtist::DrawNumberRight(int x, int y, SHORT n)
{
    Record("DrawNumberRight", { x, y, n });
    Reach(x, y);
}

void RecordingArtist::DrawTextAligned(int x, int y, const char* text, UINT align)
{
    Record("DrawTextAligned", { x, y, static_cast<int>(align) }, text);
    // The alignment flags are logged but not interpreted, so only the anchor point is reached.
    Reach(x, y);
}

void RecordingArtist::DrawRotatedText(const char* text, int x, int y, int angle)
{
    Record("DrawRotatedText", { x, y, angle }, text);
    Reach(x, y);
}

/// Lines and shapes

void RecordingArtist::MoveTo(int x, int y)
{
    Record("MoveTo", { x, y });
    // Moving the pen draws nothing, so nothing is reached here. LineTo reaches this point once a
    // line leaves it.
    m_position = CPoint(x, y);
}

void RecordingArtist::LineTo(int x, int y)
{
    Record("LineTo", { x, y });
    Reach(m_position.x, m_position.y);
    Reach(x, y);
    m_position = CPoint(x, y);
}

void RecordingArtist::DrawArc(const RECT& rect, POINT start, POINT end)
{
    Record("DrawArc", { rect.left, rect.top, rect.right, rect.bottom, start.x, start.y, end.x, end.y });
    // The whole rectangle counts, even when start and end select a small part of the ellipse.
    Reach(rect);
}

// Defines the line calls that carry four coordinates and nothing else. #Name logs each under its
// method's own name, which is the string to pass to CallsOf.
#define RECORD_LINE(Name)                                                                                              \
    void RecordingArtist::Name(int x1, int y1, int x2, int y2)                                                         \
    {                                                                                                                  \
        Record(#Name, { x1, y1, x2, y2 });                                                                             \
        Reach(x1, y1);                                                                                                 \
        Reach(x2, y2);                                                                                                 \
    }
RECORD_LINE(DrawLine)
RECORD_LINE(DrawLine2)
RECORD_LINE(DrawGreyLine)
#undef RECORD_LINE

void RecordingArtist::DrawThickLine(int x1, int y1, int x2, int y2, int width)
{
    // The width is logged only; the extent follows the line's two end points and isn't widened by
    // the pen.
    Record("DrawThickLine", { x1, y1, x2, y2, width });
    Reach(x1, y1);
    Reach(x2, y2);
}

void RecordingArtist::DrawDashedLine(int x1, int y1, int x2, int y2, int kind)
{
    Record("DrawDashedLine", { x1, y1, x2, y2, kind });
    Reach(x1, y1);
    Reach(x2, y2);
}

void RecordingArtist::DrawDashedLine2(int x1, int y1, int x2, int y2, int kind)
{
    Record("DrawDashedLine2", { x1, y1, x2, y2, kind });
    Reach(x1, y1);
    Reach(x2, y2);
}

// The same pattern for calls that take just a rectangle. Fills and inversions widen the extent
// exactly as frames do.
#define RECORD_RECT(Name)                                                                                              \
    void RecordingArtist::Name(const RECT& rect)                                                                       \
    {                                                                                                                  \
        Record(#Name, { rect.left, rect.top, rect.right, rect.bottom });                                               \
        Reach(rect);                                                                                                   \
    }
RECORD_RECT(FrameRect)
RECORD_RECT(FrameRectDotted)
RECORD_RECT(DrawEllipse)
RECORD_RECT(FillRect)
RECORD_RECT(FillRectHighlight)
RECORD_RECT(FillEllipse)
RECORD_RECT(InvertRect)
RECORD_RECT(DrawRect)
RECORD_RECT(DrawOval)
RECORD_RECT(InvertRectHighlight)
RECORD_RECT(FillRectBkHighlight)
RECORD_RECT(DrawBrace)
#undef RECORD_RECT

void RecordingArtist::FrameRectWidth(const RECT& rect, int width)
{
    Record("FrameRectWidth", { rect.left, rect.top, rect.right, rect.bottom, width });
    Reach(rect);
}

void RecordingArtist::FillRectColor(const RECT& rect, int index)
{
    Record("FillRectColor", { rect.left, rect.top, rect.right, rect.bottom, index });
    Reach(rect);
}

void RecordingArtist::FillRoundRect(const RECT& rect, int cornerWidth, int cornerHeight)
{
    Record("FillRoundRect", { rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight });
    Reach(rect);
}

void RecordingArtist::DrawRoundRect(const RECT& rect, int cornerWidth, int cornerHeight)
{
    Record("DrawRoundRect", { rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight });
    Reach(rect);
}

void RecordingArtist::DrawShape(const RECT& rect, int kind, int width, int style, int corner)
{
    Record("DrawShape", { rect.left, rect.top, rect.right, rect.bottom, kind, width, style, corner });
    Reach(rect);
}

void RecordingArtist::DrawCurve(const POINT pts[4], int thickness, bool repeat, int style)
{
    // The log is flat: x and y of the four points in order, then thickness, repeat as 0 or 1, and
    // style, eleven values in all.
    std::vector<int> args;
    for (int i = 0; i < 4; ++i) {
        args.push_back(pts[i].x);
        args.push_back(pts[i].y);
        // Every given point is reached, whether or not the drawn curve would pass through it.
        Reach(pts[i].x, pts[i].y);
    }
    args.insert(args.end(), { thickness, repeat ? 1 : 0, style });
    Record("DrawCurve", args);
}

void RecordingArtist::DrawTie(const POINT pts[3], int thickness, int style)
{
    // Laid out like DrawCurve's log but with three points and no repeat flag, so thickness is at
    // index 6 and style at 7.
    std::vector<int> args;
    for (int i = 0; i < 3; ++i) {
        args.push_back(pts[i].x);
        args.push_back(pts[i].y);
        Reach(pts[i].x, pts[i].y);
    }
    args.insert(args.end(), { thickness, style });
    Record("DrawTie", args);
}

void RecordingArtist::DrawArrowHead(int x1, int y1, int x2, int y2, int size)
{
    Record("DrawArrowHead", { x1, y1, x2, y2, size });
    Reach(x1, y1);
    Reach(x2, y2);
}

void RecordingArtist::DrawBendArrow(int x1, int y1, int x2, int y2, bool straight, int size)
{
    Record("DrawBendArrow", { x1, y1, x2, y2, straight ? 1 : 0, size });
    Reach(x1, y1);
    Reach(x2, y2);
}

/// Notation

void RecordingArtist::DrawSymbolRight(int x, int y, int code)
{
    Record("DrawSymbolRight", { x, y, code });
    // Here x is the right edge, so the left edge is x less the symbol's width. SymbolInk expects
    // that left edge.
    Reach(x - GetSymbolWidth(code), y);
    Reach(x, y);
    SymbolInk(x - GetSymbolWidth(code), y, code);
}

void RecordingArtist::DrawBarline(int x, int y1, int y2, int style, int align)
{
    Record("DrawBarline", { x, y1, y2, style, align });
    Reach(x, y1);
    Reach(x, y2);
}

void RecordingArtist::DrawBeam(POINT p1, POINT p2, POINT q1, POINT q2, int count, bool upStart, bool upEnd)
{
    Record("DrawBeam", { p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y, count, upStart ? 1 : 0, upEnd ? 1 : 0 });
    // Only q1 and q2 are reached, while p1 and p2 are just logged. The beam count is added to the
    // second y: q2.y 40 with a count of 2 reaches 42.
    Reach(q1.x, q1.y);
    Reach(q2.x, q2.y + count);
}

void RecordingArtist::DrawNoteHead(int x, int y, int code, int side)
{
    Record("DrawNoteHead", { x, y, code, side });
    Reach(x, y);
    Reach(x + GetSymbolWidth(code), y);
    SymbolInk(x, y, code);
}

void RecordingArtist::DrawWavyLine(int x1, int y1, int x2, int y2, bool wavy)
{
    Record("DrawWavyLine", { x1, y1, x2, y2, wavy ? 1 : 0 });
    Reach(x1, y1);
    Reach(x2, y2);
}

void RecordingArtist::DrawHeadSymbol(int x, int y, int code, bool align)
{
    Record("DrawHeadSymbol", { x, y, code, align ? 1 : 0 });
    Reach(x, y);
    Reach(x + GetSymbolWidth(code), y);
    SymbolInk(x, y, code);
}

void RecordingArtist::DrawGlissando(int x1, int y1, int x2, int y2, int code)
{
    Record("DrawGlissando", { x1, y1, x2, y2, code });
    Reach(x1, y1);
    Reach(x2, y2);
}

void RecordingArtist::DrawStaffLines(int x1, int y, int x2, int mask, int spacing)
{
    Record("DrawStaffLines", { x1, y, x2, mask, spacing });
    for (int i = 0; i < 16; ++i)
        if (mask & (1 << i)) {
            // Bit 8 of the mask is the line at y itself; higher bits lie above it and lower bits
            // below. With a spacing of 8, bit 10 is at y - 16 and bit 6 at y + 16.
            Reach(x1, y + (8 - i) * spacing);
            Reach(x2, y + (8 - i) * spacing);
        }
}

void RecordingArtist::DrawLedgerLines(int x, int y, int pos, int spacing, int headWidth)
{
    Record("DrawLedgerLines", { x, y, pos, spacing, headWidth });
    // The lines the surface would draw: from three spaces out, one a space further per two positions.
    for (int ly = y + 3 * spacing; pos <= -6; ly += spacing, pos += 2) {
        Reach(x, ly);
        Reach(x + headWidth, ly);
    }
    // With pos 8, y 100 and spacing 8 this reaches 76 and 68, then stops at pos 4. An odd pos adds
    // no extra line: 7 gives one, as 6 does. Positions from -5 to 5 enter neither loop.
    for (int ly = y - 3 * spacing; pos >= 6; ly -= spacing, pos -= 2) {
        Reach(x, ly);
        Reach(x + headWidth, ly);
    }
}

void RecordingArtist::DrawStem(int x, int y1, int y2, bool up)
{
    Record("DrawStem", { x, y1, y2, up ? 1 : 0 });
    Reach(x, y1);
    Reach(x, y2);
}

void RecordingArtist::DrawSymbol(int x, int y, int code)
{
    Record("DrawSymbol", { x, y, code });
    Reach(x, y);
    Reach(x + GetSymbolWidth(code), y);
    SymbolInk(x, y, code);
}

/// State

void RecordingArtist::SetColor(int index)
{
    Record("SetColor", { index });
    CArtist::SetColor(index);
}

void RecordingArtist::SetPenWidth(int width)
{
    Record("SetPenWidth", { width });
    CArtist::SetPenWidth(width);
}

void RecordingArtist::SetPenStyle(int style)
{
    Record("SetPenStyle", { style });
    CArtist::SetPenStyle(style);
}

void RecordingArtist::SetDrawMode(int mode)
{
    Record("SetDrawMode", { mode });
    CArtist::SetDrawMode(mode);
}

void RecordingArtist::SetClipRect(const RECT& rect)
{
    // The clip is logged and kept but never applied to Reach, so points outside it still widen the
    // extent.
    Record("SetClipRect", { rect.left, rect.top, rect.right, rect.bottom });
    CArtist::SetClipRect(rect);
}

void RecordingArtist::SetFont(int face, int size, int style)
{
    Record("SetFont", { face, size, style });
    // The base class must receive the font, because the width model reads the size back through
    // GetFontSpec.
    CArtist::SetFont(face, size, style);
}

/// Measuring

int RecordingArtist::GetCharWidth(int ch)
{
    // 0 means no width was set, and half the font size is used, rounded down: 12 for size 24 or
    // 25. A set width ignores the font size.
    const int set = m_widths[ch & 0xFF];
    return set ? set - 1 : GetFontSpec().size / 2;
}

int RecordingArtist::GetTextWidth(const char* text)
{
    int width = 0;
    // Null and empty text both measure 0. The cast hands over bytes from 0x80 up as 128 to 255
    // rather than as negative numbers.
    for (const char* p = text; p && *p; ++p)
        width += GetCharWidth(static_cast<unsigned char>(*p));
    return width;
}

int RecordingArtist::GetSymbolWidth(int code)
{
    const int set = m_widths[code & 0xFF];
    // Multiplying first matters in integer arithmetic: size 24 gives 72 / 10 = 7, whereas 3 / 10
    // on its own would be 0.
    return set ? set - 1 : GetFontSpec().size * 3 / 10;
}

FontMetrics RecordingArtist::GetFontMetrics()
{
    const int s = GetFontSpec().size;
    FontMetrics m;
    // Each part is rounded down by itself: size 24 gives 18 and 6, but size 10 gives 7 and 2, one
    // short of the size.
    m.ascent = static_cast<int16_t>(s * 3 / 4);
    m.descent = static_cast<int16_t>(s / 4);
    m.width = static_cast<int16_t>(s);
    return m;
}
