// CArtist: music symbols through the font map, note metrics, heads, stems, beams, staff and ledger lines,
// barlines, braces, wavy lines and glissandos.
#include "draw/CArtist.h"

#include "draw/CFontMap.h"
#include "draw/DrawSettings.h"
#include "foundation/Geometry.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Draws notation from font characters, filled rectangles and pen lines. Symbol methods turn a code
// into a face, a character and an offset through MapSymbol, draw with DrawChar and then select the
// earlier face again. CalcNoteMetrics stores head and stem widths in the object, and DrawStem and
// DrawBeam read that stem width later, so it has to run before them. Methods that set a pen width
// finish by setting 20. Wavy lines and glissandos repeat one segment character, with a straight
// line for the cases that have no step to repeat by.
constexpr int kGlyphBufferSize = 1024;

// Map offsets are 96ths of the font size, rounded by adding a quarter of that unit.
int MapOffset(int size, int offset)
{
    // Positive results round up only from three quarters of a unit: size 24 with offset 11 gives
    // 288 / 96 = 3, while offset 10 gives 264 / 96 = 2.
    return (size * offset + 24) / 96;
}

// A mapped character beyond the 8-bit codes cannot be drawn in 8-bit text.
int DrawableCode(const FontMapEntry& entry)
{
    // Callers test the result with >= 0; on -1 they draw nothing, and GetSymbolWidth reports a
    // width of 0.
    return entry.code <= 0xFF ? entry.code : -1;
}

} // namespace

/// Symbols through the font map

bool CArtist::MapSymbol(int code, FontMapEntry& entry)
{
    const CFontMap* map = CFontMap::GetCurrent();
    // Without a current map neither the entry nor the font changes, so the caller goes on in the
    // face it already has.
    if (!map)
        return false;
    entry = map->GetEntry(code);
    if (entry.mapped) {
        // The mapped face stays selected on return because the caller must draw or measure in it.
        // Putting the old face back is the caller's job.
        SelectFaceKeepingSize(entry.face);
        return true;
    }
    // A code without a mapping is drawn unchanged, in the default music face.
    SelectFaceKeepingSize(GetDefaultFonts().music.face);
    return false;
}

void CArtist::DrawSymbol(int x, int y, int code)
{
    if (!CFontMap::GetCurrent()) {
        DrawChar(x, y, code);
        return;
    }
    // Saved before MapSymbol, which may change the selected face.
    const int previousFace = m_font.face;
    FontMapEntry entry;
    if (MapSymbol(code, entry)) {
        const int s = GetFontSpec().size;
        if (entry.dx != 0)
            x += MapOffset(s, entry.dx);
        // A positive dy moves the symbol towards smaller y, which is up the page.
        if (entry.dy != 0)
            y -= MapOffset(s, entry.dy);
        if (DrawableCode(entry) >= 0)
            DrawChar(x, y, DrawableCode(entry));
    } else {
        DrawChar(x, y, code);
    }
    SelectFaceKeepingSize(previousFace);
}

// Measures in the same face DrawSymbol would draw in, then selects the earlier face again. The
// map's dx shift is not part of the width.
int CArtist::GetSymbolWidth(int code)
{
    if (!CFontMap::GetCurrent())
        return GetCharWidth(code);
    const int previousFace = m_font.face;
    FontMapEntry entry;
    int width = 0;
    if (MapSymbol(code, entry))
        width = DrawableCode(entry) >= 0 ? GetCharWidth(DrawableCode(entry)) : 0;
    else
        width = GetCharWidth(code);
    SelectFaceKeepingSize(previousFace);
    return width;
}

/// Note metrics, heads and stems

int CArtist::CalcNoteMetrics(SHORT* headOut, SHORT* stemOut, int thickness, int size)
{
    const int s = GetFontSpec().size;
    int head = 0;
    // Size 0 stands for the current size. Another size is selected just for the measurement, while
    // the stem below still scales with the current size s.
    if (size == 0 || size == s) {
        head = GetSymbolWidth(kFilledHead);
    } else {
        SetFontSize(size);
        head = GetSymbolWidth(kFilledHead);
        SetFontSize(s);
    }
    // Thickness is given for size 24, so 20 becomes 40 at size 48. This scaled value is returned,
    // and its pixel width is what gets stored.
    const int t = MulDiv(thickness, s, 24);
    const int stem = PenPixels(t);
    m_headWidth = static_cast<int16_t>(head);
    m_stemWidth = static_cast<int16_t>(stem);
    if (headOut)
        *headOut = m_headWidth;
    if (stemOut)
        *stemOut = m_stemWidth;
    return t;
}

void CArtist::DrawSymbolRight(int x, int y, int code)
{
    // The drop depends on the size in whole steps: sizes 37 to 84 move down by 1, smaller ones by
    // 0.
    if (m_glyphDrop != 0)
        y += (GetFontSpec().size + 11) / 48;
    DrawSymbol(x - GetSymbolWidth(code), y, code);
}

void CArtist::DrawHeadSymbol(int x, int y, int code, bool align)
{
    // The shift is the stored full head width less the filled head's width at the current size, so
    // a smaller head ends at the same right edge as a full one.
    if (align)
        x += GetDrawMetrics().headWidth - GetSymbolWidth(kFilledHead);
    DrawSymbol(x, y, code);
}

void CArtist::DrawNoteHead(int x, int y, int code, int side)
{
    const int previousFace = m_font.face;
    FontMapEntry entry;
    int drawn = code;
    const bool mapped = MapSymbol(code, entry);
    // The face chosen here must stay selected until DrawChar. The GetSymbolWidth calls below save
    // and restore it, so they do not disturb it.
    if (mapped) {
        drawn = DrawableCode(entry);
        const int s = GetFontSpec().size;
        if (entry.dx != 0)
            x += MapOffset(s, entry.dx);
        if (entry.dy != 0)
            y -= MapOffset(s, entry.dy);
    }
    const DrawMetrics& metrics = GetDrawMetrics();
    // With head and symbol 10 wide and a stem of 1, side 0 moves x by -9 (head left of the stem),
    // side 3 by +9 (right of it). Side 2 aligns the right edge with a full head, and other values
    // keep x.
    switch (side) {
    case 0:
        x += metrics.stemWidth - GetSymbolWidth(code);
        break;
    case 2:
        x += metrics.headWidth - GetSymbolWidth(code);
        break;
    case 3:
        x += metrics.headWidth - metrics.stemWidth;
        break;
    default:
        break;
    }
    if (m_glyphDrop != 0)
        y += (GetFontSpec().size + 11) / 48;
    if (drawn >= 0)
        DrawChar(x, y, drawn);
    SelectFaceKeepingSize(previousFace);
}

void CArtist::DrawStem(int x, int y1, int y2, bool up)
{
    // The pen is centred on its line, so x + w / 2 makes the stroke start near x. The y2 end moves
    // by half the width rounded up: for w = 3 that is 2, towards larger y when up is set.
    const int w = m_stemWidth;
    int e = (w + 1) / 2;
    if (!up)
        e = -e;
    DrawThickLine(x + w / 2, y1, x + w / 2, y2 + e, GetDrawMetrics().stemThickness);
}

/// Lines of the staff

void CArtist::DrawStaffLines(int x1, int y, int x2, int mask, int spacing)
{
    SetPenWidth(GetDrawMetrics().staffLineThickness);
    // Both ends are drawn in by half the pen width so the stroke does not stick out beyond x1 and
    // x2.
    const int h = (CArtist::GetPenWidth() + 1) / 2;
    for (int i = 0; i < 16; ++i)
        if (mask & (1 << i)) {
            // Bit 8 is the line at y itself and higher bits lie above it. With spacing 8, bit 6 is
            // at y + 16 and bit 10 at y - 16, so mask 0x7C0 gives five lines.
            const int ly = y + (8 - i) * spacing;
            DrawLine(x1 + h, ly, x2 - h, ly);
        }
    SetPenWidth(20);
}

void CArtist::DrawLedgerLines(int x, int y, int pos, int spacing, int headWidth)
{
    SetPenWidth(GetDrawMetrics().staffLineThickness);
    if (!GetDrawFlags().printing)
        headWidth -= GetDrawMetrics().stemWidth;
    // The overhang on each side is about a third of the head: a width of 11 gives 4.
    const int e = (headWidth + 1) / 3;
    // One pos step is half a spacing, counted from y, and negative is below. Position -9 draws two
    // lines (at -9 and -7 the test holds, at -5 it ends); -5 to 5 draw none.
    if (pos <= -6) {
        for (int ly = y + 3 * spacing; pos <= -6; ly += spacing, pos += 2)
            DrawLine(x - e, ly, x + headWidth + e, ly);
    } else if (pos >= 6) {
        for (int ly = y - 3 * spacing; pos >= 6; ly -= spacing, pos -= 2)
            DrawLine(x - e, ly, x + headWidth + e, ly);
    }
    SetPenWidth(20);
}

/// Barlines, beams and braces

void CArtist::DrawBarline(int x, int y1, int y2, int style, int align)
{
    static constexpr bool kStyleDraws[9] = { true, true, true, true, true, false, false, true, true };
    // The range test must come before the table lookup. Styles 5 and 6 draw nothing.
    if (style < 0 || style > 8 || !kStyleDraws[style])
        return;
    const bool onePixel = GetDrawFlags().printPreview && GetDrawMetrics().barlineWidth <= 20;
    if (style == 0 && onePixel) {
        SetPenWidth(20);
        DeviceLine(x, y1, x, y2);
        return;
    }
    // FillRect leaves out the bottom row, so 1 is added to include y2.
    RECT r { x, y1, x, y2 + 1 };
    SetPenWidth(GetDrawMetrics().barlineWidth);
    const int w = CArtist::GetPenWidth();
    // The heavy bar is as wide as its glyph in the selected font, so the caller has to select the
    // music font and size first.
    const int heavy = CArtist::GetCharWidth(kHeavyBarline);
    const int g = (heavy + 1) / 2;
    // r is captured by reference: each call draws the rectangle as it stands at that moment.
    auto thin = [&]() {
        if (onePixel)
            DeviceLine(r.left, r.top, r.left, r.bottom);
        else
            CArtist::FillRectColor(r, kBlack);
    };
    switch (style) {
    case 0:
        if (align == 1)
            r.left -= (w + 1) / 2;
        else if (align == 2)
            r.left -= w;
        r.right = r.left + w;
        CArtist::FillRectColor(r, kBlack);
        break;
    case 8:
        if (align == 2)
            r.left -= heavy;
        else
            r.right += heavy;
        CArtist::FillRectColor(r, kBlack);
        break;
    case 2:
    case 7:
        // For x = 100, heavy = 6 and w = 1 the heavy bar covers 100 to 106, the gap g is 3 and the
        // thin bar covers 109 to 110. Styles 3 and 4 mirror this to the left of x.
        r.right += heavy;
        CArtist::FillRectColor(r, kBlack);
        r.left = r.right + g;
        r.right = r.left + w;
        thin();
        break;
    case 3:
    case 4:
        r.left -= heavy;
        CArtist::FillRectColor(r, kBlack);
        r.right = r.left - g;
        r.left = r.right - w;
        thin();
        break;
    case 1:
        // Two thin bars and the gap take g + 2 * w, so with align 2 the second bar ends at x.
        if (align == 2)
            r.left -= g + 2 * w;
        r.right = r.left + w;
        thin();
        r.left = r.right + g;
        r.right = r.left + w;
        thin();
        break;
    default:
        break;
    }
    SetPenWidth(20);
}

void CArtist::DrawBeam(POINT p1, POINT p2, POINT q1, POINT q2, int count, bool upStart, bool)
{
    CDC* dc = DC();
    if (!dc)
        return;
    const int h = CArtist::GetPenWidth() / 2;
    // The q points may cut the beam shorter than the p points. The slanted lines are then drawn in
    // full and clipped in x, with 1000 units of room above and below.
    const bool clipped = q1.x != p1.x || q2.x != p2.x;
    if (clipped) {
        RECT clip {};
        MakeNormalizedRect(q1.x, q1.y - 1000, q2.x + h, q2.y + 1000, clip);
        CArtist::SetClipRect(clip);
    }
    if (upStart) {
        q1.y += h;
        q2.y += h;
    }
    const int right = p2.x + (m_stemWidth + 1) / 2;
    // The beam is built from count lines, each one unit lower. Their x range comes from the p
    // points and the heights from the q points.
    for (int i = 0; i < count; ++i)
        CArtist::DrawLine(p1.x, q1.y + i, right, q2.y + i);
    // A null region removes clipping altogether; it does not bring back an earlier region.
    if (clipped)
        dc->SelectClipRgn(static_cast<HRGN>(nullptr));
}

void CArtist::DrawBrace(const RECT& rect)
{
    const int h = rect.bottom - rect.top;
    // Each half is drawn at a font size of a quarter of the height. For a height of 42, q is 10,
    // and since 40 < 42 the middle moves down by 1 to top + 21. The size stays selected
    // afterwards.
    const int q = (h + 1) / 4;
    const int m = rect.top + 2 * q + (4 * q < h ? 1 : 0);
    SetFontSize(q);
    DrawSymbol(rect.left, m - q, kBraceUpper);
    DrawSymbol(rect.left, m + q, kBraceLower);
}

/// Wavy lines and glissandos

void CArtist::DrawWavyLine(int x1, int y1, int x2, int y2, bool wavy)
{
    // Only level or upright lines can be built from segments; slanted ones get width 0 and so take
    // the straight path.
    const int w = wavy && (x1 == x2 || y1 == y2) ? GetSymbolWidth(kTrillSegment) : 0;
    // A font without the segment glyph measures it 0 wide: stepping by it would never end, so the line is
    // drawn straight instead.
    if (w <= 0) {
        DrawThickLine(x1, y1, x2, y2, Scale(GetDrawMetrics().trillLineWidth));
        return;
    }
    if (x1 == x2) {
        // The step comes before the drawing here, unlike in the level case. From 0 to 25 with w =
        // 10 the segments go to 10, 20 and 30.
        do {
            y1 += w;
            DrawSymbol(x1, y1, kArpeggioSegment);
        } while (y1 <= y2);
    } else {
        do {
            DrawSymbol(x1, y1, kTrillSegment);
            x1 += w;
        } while (x1 < x2);
    }
}

void CArtist::DrawGlissando(int x1, int y1, int x2, int y2, int code)
{
    if (code == 0) {
        DrawThickLine(x1, y1, x2, y2, Scale(GetDrawMetrics().trillLineWidth));
        return;
    }
    int a = LineAngleDegrees(x1, y1, x2, y2);
    // Brings the angle into one positive turn, so that -90 matches the test for 270 below.
    if (a < 0)
        a += 360;
    char glyphs[kGlyphBufferSize];
    if (a == 0 || a == 180) {
        // MapSymbol leaves the mapped face selected, so the font is saved around the whole run.
        PushFont();
        FontMapEntry entry;
        const int drawn = MapSymbol(code, entry) ? DrawableCode(entry) : code;
        if (drawn >= 0) {
            FillWithChar(glyphs, kGlyphBufferSize, std::abs(x2 - x1), drawn);
            if (x1 < x2)
                DrawTextLeft(x1, y1, glyphs);
            else
                DrawTextRight(x1, y1, glyphs);
        }
        PopFont();
        return;
    }
    if (code == kTrillSegment && (a == 90 || a == 270)) {
        const int w = GetSymbolWidth(kTrillSegment);
        if (w <= 0) {
            // No step to walk by: a straight line keeps the glissando visible and the drawing finite.
            DrawThickLine(x1, y1, x2, y2, Scale(GetDrawMetrics().trillLineWidth));
            return;
        }
        if (y1 < y2) {
            int y = y1 + 4;
            do {
                y += w;
                DrawSymbol(x1, y, kArpeggioSegment);
            } while (y < y2);
        } else {
            do {
                DrawSymbol(x2, y2, kArpeggioSegment);
                y2 -= w;
            } while (y1 + 4 < y2);
        }
        return;
    }
    // DrawRotatedText leaves a turned font in the context and asks for reselection, so PopFont
    // selects the upright font again even if face, size and style are unchanged.
    PushFont();
    FontMapEntry entry;
    const int drawn = MapSymbol(code, entry) ? DrawableCode(entry) : code;
    if (drawn >= 0) {
        FillWithChar(glyphs, kGlyphBufferSize, PointDistance(x1, y1, x2, y2), drawn);
        DrawRotatedText(glyphs, x1, y1, a);
    }
    PopFont();
}
