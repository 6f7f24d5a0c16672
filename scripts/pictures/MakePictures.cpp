// Draws the picture strips of the palettes and tool bars (resources/bitmap<id>.png) from the music font, a text
// face and a few lines, each symbol centred in its cell on light grey (C0C0C0, the see-through colour). Run by
// hand after a change to a picture, with the resources folder as argument; the PNG files it writes are kept in the
// repository:  cmake --build build --target brevano_make_pictures && build/brevano_make_pictures resources
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/AppFontTable.h"
#include "items/HeadShape.h"
#include "platform/app/PlatformInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"

namespace {

// The icon fills its corners with this constant; the strips write the same shade straight into
// their pixels as 0xC0C0C0, since 192 is 0xC0. Change one and the other has to follow.
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kInk = RGB(0, 0, 0);
// Pure white doubles as "no ink": Ink() ignores it and WriteStrip() doesn't copy it. A shape that
// has to look white in a strip therefore uses RGB(255, 255, 254), one step away from this value.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kScratch = 200;
// The origin sits in the middle of the scratch square, so a symbol has about 100 pixels of room on
// each side, negative offsets included. Whatever falls outside the bitmap is cut off and Ink()
// cannot measure it.
constexpr int kOrigin = 100;

// The three faces are indexes that main() looks up before any strip is drawn. The cells read them
// when they run, not when they are built.
int g_musicFace = 0;
int g_textFace = 0;
int g_labelFace = 0;

// A scratch canvas: a cell's symbol is drawn around (kOrigin, kOrigin) in ink on white, then cut out by its ink.
class Canvas {
public:
    // The bitmap has to exist before the device context that draws on it. The constructor does not
    // paint a background, so a user calls Clear() before the first drawing.
    Canvas()
    {
        m_bitmap = CreateImageBitmap(kScratch, kScratch);
        m_dc.Attach(CreateImageDC(m_bitmap));
        m_dc.SetBkMode(TRANSPARENT);
    }
    // The device context goes first, because the bitmap is still selected in it and a bitmap
    // should not be deleted while a context holds it.
    ~Canvas()
    {
        m_dc.DeleteDC();
        DeleteObject(m_bitmap);
    }
    // A copy would share the bitmap handle, and both destructors would then delete it.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Each size tried needs a clean sheet. Ink left from a larger try would stay in the bounding
    // box, and the smaller symbol would never be found to fit.
    void Clear() { m_dc.FillSolidRect(0, 0, kScratch, kScratch, kWhite); }
    // Music code at (dx, dy) from the origin, baseline at dy.
    void Glyph(int code, int size, int dx = 0, int dy = 0)
    {
        // The code becomes a single byte of text, so it must lie between 0 and 255. Codes above
        // 127, such as 254, may turn negative as a char but keep the same byte.
        Text(std::string(1, static_cast<char>(code)), g_musicFace, size, 0, dx, dy);
    }
    void Text(const std::string& text, int face, int size, int style, int dx = 0, int dy = 0, COLORREF colour = kInk)
    {
        // A font is made and thrown away for each call, as the size changes with nearly every try.
        // It is deselected before it is deleted, since a context must not be left holding a
        // deleted font.
        HFONT font = CreateAppFont(face, size, 0, style);
        HGDIOBJ old = m_dc.SelectObject(font);
        m_dc.SetTextColor(colour);
        // With baseline and left alignment the point given is the start of the baseline, so texts
        // and glyphs of different sizes line up when they share the same dy.
        m_dc.SetTextAlign(TA_BASELINE | TA_LEFT);
        m_dc.TextOut(kOrigin + dx, kOrigin + dy, text.c_str(), static_cast<int>(text.size()));
        m_dc.SelectObject(old);
        DeleteObject(font);
    }
    void Line(int x1, int y1, int x2, int y2, int width = 1, int style = PS_SOLID, COLORREF colour = kInk)
    {
        // The pen lives only for this call, so the old one is put back before the pen goes out of
        // scope.
        CPen pen(style, width, colour);
        HGDIOBJ old = m_dc.SelectObject(&pen);
        m_dc.MoveTo(kOrigin + x1, kOrigin + y1);
        m_dc.LineTo(kOrigin + x2, kOrigin + y2);
        m_dc.SelectObject(old);
    }
    void Box(int l, int t, int r, int b, COLORREF colour = kInk)
    {
        // Right and bottom are left out: Box(3, 0, 7, 5) fills 4 columns and 5 rows, with the last
        // at column 6 and row 4.
        m_dc.FillSolidRect(kOrigin + l, kOrigin + t, r - l, b - t, colour);
    }
    void Frame(int l, int t, int r, int b, COLORREF colour = kInk)
    {
        // The frame takes the same edges as Box(), so Frame(0, 0, 10, 14) runs along the outermost
        // pixels of Box(0, 0, 10, 14). Each side starts where the one before ended, which covers
        // the corner even if a line leaves out its last point.
        Line(l, t, r - 1, t, 1, PS_SOLID, colour);
        Line(r - 1, t, r - 1, b - 1, 1, PS_SOLID, colour);
        Line(r - 1, b - 1, l, b - 1, 1, PS_SOLID, colour);
        Line(l, b - 1, l, t, 1, PS_SOLID, colour);
    }
    void Oval(int l, int t, int r, int b, bool filled, COLORREF colour = kInk)
    {
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(filled ? colour : kWhite);
        HGDIOBJ oldPen = m_dc.SelectObject(&pen);
        // A hollow oval uses the null brush, so whatever was drawn inside it earlier stays
        // visible. Either way the brush that was selected before comes back and is restored below.
        HGDIOBJ oldBrush = filled ? m_dc.SelectObject(&brush) : m_dc.SelectStockObject(NULL_BRUSH);
        m_dc.Ellipse(kOrigin + l, kOrigin + t, kOrigin + r, kOrigin + b);
        m_dc.SelectObject(oldPen);
        m_dc.SelectObject(oldBrush);
    }
    void Poly(std::vector<POINT> points, COLORREF colour = kInk)
    {
        // The points arrive by value, so shifting them to the canvas origin leaves the caller's
        // list alone.
        for (POINT& p : points) {
            p.x += kOrigin;
            p.y += kOrigin;
        }
        // The outline has the colour of the filling, so the edge pixels belong to the shape. The
        // polygon closes itself from the last point to the first; callers don't repeat the
        // starting point.
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(colour);
        HGDIOBJ oldPen = m_dc.SelectObject(&pen);
        HGDIOBJ oldBrush = m_dc.SelectObject(&brush);
        m_dc.Polygon(points.data(), static_cast<int>(points.size()));
        m_dc.SelectObject(oldPen);
        m_dc.SelectObject(oldBrush);
    }
    // An arc through three points: a curve bowing up (negative bow) or down over a width.
    void Curve(int x1, int x2, int y, int bow, int width = 1, int style = PS_SOLID)
    {
        // The curve is a chain of 24 short lines, each starting at the rounded end of the one
        // before, so rounding cannot open gaps in a solid curve.
        const int steps = 24;
        int px = x1, py = y;
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = x1 + static_cast<int>(std::lround((x2 - x1) * t));
            // The parabola 4t(1 - t) is 0 at both ends and 1 in the middle, so bow is the greatest
            // distance from y. With y 0 and bow 3 the ends stay at 0 and step 12 (t = 0.5) reaches
            // 3; y grows downwards, so a positive bow hangs.
            const int yy = y + static_cast<int>(std::lround(4.0 * bow * t * (1 - t)));
            // A broken curve leaves out whole segments and draws the others with a solid pen: 1,
            // then 4 and 5, 8 and 9, and so on. A segment is only about half a pixel long in a
            // curve 13 wide, too short for a pen pattern to show.
            if (style == PS_SOLID || (i % 4) < 2)
                Line(px, py, x, yy, width);
            px = x;
            py = yy;
        }
    }
    void Staff(int x1, int x2, int top, int gap, int lines = 5)
    {
        // The lines lie at top, top + gap and so on, so a staff at 2 with gap 2 has its five lines
        // at 2, 4, 6, 8 and 10. Symbols placed on a staff count on these positions.
        for (int i = 0; i < lines; ++i)
            Line(x1, top + i * gap, x2, top + i * gap);
    }

    // The ink's bounding box in canvas pixels (empty when nothing was drawn).
    RECT Ink() const
    {
        const BitmapPixels px = GetBitmapPixels(m_bitmap);
        // The box starts inside out, so the first ink pixel sets all four edges and a blank canvas
        // comes back with right below left. WriteStrip() tests for exactly that.
        RECT r { kScratch, kScratch, 0, 0 };
        // The whole canvas is scanned, and the alpha byte is masked off so that only the colour
        // decides. Right and bottom are stored one past the last ink pixel, which makes right -
        // left the width.
        for (int y = 0; y < kScratch; ++y)
            for (int x = 0; x < kScratch; ++x)
                if ((px.bits[y * px.stride + x] & 0xFFFFFFu) != 0xFFFFFFu) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    // The position is in canvas pixels, as Ink() returns it, not relative to the origin as in the
    // drawing methods. Nothing checks the range, so callers must stay within 0 to 199.
    uint32_t Pixel(int x, int y) const
    {
        const BitmapPixels px = GetBitmapPixels(m_bitmap);
        return px.bits[y * px.stride + x];
    }

private:
    HBITMAP m_bitmap { nullptr };
    CDC m_dc;
};

// One cell: draws at a size (points of the main glyph or text); sizes are tried from the largest down until the
// ink fits the cell with a pixel to spare on each side. Cells that draw nothing stay blank.
using Cell = std::function<void(Canvas&, int size)>;

// One picture file: cells side by side, all of one width and height in pixels. The field order
// matters, because Strips() fills the struct by position.
struct Strip {
    int id { 0 };
    int width { 16 };
    int height { 16 };
    // The first and largest size tried. WriteStrip() counts down from here to 5, so a value below
    // 5 would leave no size to try and the strip would fail.
    int maxSize { 24 };
    // A cell's place in this list is its image number in the strip. An empty cell keeps its number
    // and stays grey.
    std::vector<Cell> cells;
};

// A copy four times as large, eight cells to a row, for people to look at the symbols.
void WritePreview(HBITMAP strip, int cellWidth, const std::string& path)
{
    const BitmapPixels in = GetBitmapPixels(strip);
    const int cells = in.width / cellWidth, perRow = 8, zoom = 4, gap = 4;
    // Rounded up, so a last row that is not full still gets its space: 33 cells in rows of 8 give
    // (33 + 7) / 8 = 5 rows.
    const int rows = (cells + perRow - 1) / perRow;
    const int cw = cellWidth * zoom + gap, ch = in.height * zoom + gap;
    HBITMAP big = CreateImageBitmap(perRow * cw, rows * ch);
    const BitmapPixels out = GetBitmapPixels(big);
    // Dividing by the zoom repeats each source pixel 4 times across and down. With cells 16 wide,
    // cell 9 goes to row 1, column 1, and its pixel x = 5 is read from source column 9 * 16 + 5 /
    // 4 = 145. The gaps between cells are not written here.
    for (int i = 0; i < cells; ++i)
        for (int y = 0; y < in.height * zoom; ++y)
            for (int x = 0; x < cellWidth * zoom; ++x)
                out.bits[((i / perRow) * ch + y) * out.stride + (i % perRow) * cw + x] =
                    in.bits[(y / zoom) * in.stride + i * cellWidth + x / zoom];
    SaveBitmapAsPng(big, path.c_str());
    DeleteObject(big);
}

// Empty means no previews. main() sets it from the optional second argument before the first strip
// is written.
std::string g_previewFolder;

// Draws each cell on the scratch canvas, shrinks it until it fits, and copies its ink into the
// middle of its place in the strip. The file is saved only after the last cell, so a cell that
// does not fit leaves an existing picture on disk as it was. Returns false for such a cell or for
// a failed save.
bool WriteStrip(const Strip& strip, const std::string& folder)
{
    const int count = static_cast<int>(strip.cells.size());
    HBITMAP out = CreateImageBitmap(strip.width * count, strip.height);
    const BitmapPixels px = GetBitmapPixels(out);
    // The whole strip starts as opaque grey, which is what blank cells and the surroundings of
    // each symbol keep.
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width * count; ++x)
            px.bits[y * px.stride + x] = 0xFF000000u | 0xC0C0C0u;
    // One canvas serves all cells of the strip, so each try has to clear it first.
    Canvas canvas;
    for (int i = 0; i < count; ++i) {
        // An empty std::function must not be called, as that throws, so None() cells are passed
        // over and also give no "no ink" message.
        if (!strip.cells[static_cast<size_t>(i)])
            continue;
        RECT ink {};
        bool fits = false;
        // The loop stops at the first size that fits, so the canvas and the ink box still hold
        // that very drawing when the pixels are copied below. Cells made by Draw() ignore the
        // size: if they are too large once, they fail at every size down to 5.
        for (int size = strip.maxSize; size >= 5 && !fits; --size) {
            canvas.Clear();
            strip.cells[static_cast<size_t>(i)](canvas, size);
            ink = canvas.Ink();
            // A blank drawing counts as fitting, because smaller sizes would not give it ink.
            // Otherwise a cell of 16 by 16 takes ink of at most 14 by 14, which leaves the spare
            // pixel on each side.
            fits = ink.right <= ink.left ||
                   (ink.right - ink.left <= strip.width - 2 && ink.bottom - ink.top <= strip.height - 2);
        }
        // A cell that draws nothing is reported but tolerated and stays grey; one that does not
        // fit even at size 5 fails the whole strip.
        if (!fits || ink.right <= ink.left) {
            std::fprintf(stderr, "strip %d cell %d: %s\n", strip.id, i, fits ? "no ink" : "does not fit");
            if (!fits)
                return false;
            continue;
        }
        const int w = ink.right - ink.left, h = ink.bottom - ink.top;
        // An odd remainder goes to the right and bottom. Ink 13 wide in cell 3 of a strip with
        // cells of 16 starts at 48 + (16 - 13) / 2 = 49, with one free column before it and two
        // after.
        const int x0 = i * strip.width + (strip.width - w) / 2;
        const int y0 = (strip.height - h) / 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only ink is copied. White canvas pixels leave the strip's grey in place, also
                // inside hollow shapes, so the see-through colour shows there.
                const uint32_t p = canvas.Pixel(ink.left + x, ink.top + y);
                if ((p & 0xFFFFFFu) != 0xFFFFFFu)
                    px.bits[(y0 + y) * px.stride + x0 + x] = 0xFF000000u | (p & 0xFFFFFFu);
            }
    }
    const std::string path = folder + "/bitmap" + std::to_string(strip.id) + ".png";
    const bool ok = SaveBitmapAsPng(out, path.c_str());
    // The preview is made from the finished bitmap, so this has to come before the bitmap is
    // deleted. Its outcome does not enter the return value.
    if (!g_previewFolder.empty())
        WritePreview(out, strip.width, g_previewFolder + "/preview" + std::to_string(strip.id) + ".png");
    DeleteObject(out);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

/// Cell makers
Cell G(int code)
{
    // The code is captured by value, because the cell is called long after this function has
    // returned. The size comes from WriteStrip(), so such a cell shrinks until it fits.
    return [code](Canvas& c, int s) { c.Glyph(code, s); };
}
// Music codes side by side, each after the previous one's advance in quarter sizes.
Cell Gs(std::vector<int> codes, int gapPercent = 45)
{
    // The step between codes is a percentage of the size, not the glyph's own width: 45 percent at
    // size 24 moves each next code 10 pixels on. The whole row thus shrinks together with its
    // glyphs.
    return [codes, gapPercent](Canvas& c, int s) {
        int x = 0;
        for (int code : codes) {
            c.Glyph(code, s, x, 0);
            x += s * gapPercent / 100;
        }
    };
}
// Face -1 stands for the text face and -2 for the label face; zero and above are taken as a face
// index. The choice is made inside the cell, when the globals have been set.
Cell T(const std::string& text, int style = 0, int face = -1)
{
    return [text, style, face](Canvas& c, int s) {
        c.Text(text, face == -2 ? g_labelFace : face < 0 ? g_textFace : face, s, style);
    };
}
// Label cells use style 1 unless told otherwise, while T() starts from style 0.
Cell L(const std::string& text, int style = 1)
{
    return T(text, style, -2);
}
// For pictures laid out in fixed pixels. The size is dropped, so the shape has to fit as written:
// at most 14 by 14 pixels in a cell of 16 by 16.
Cell Draw(std::function<void(Canvas&)> f)
{
    return [f](Canvas& c, int) { f(c); };
}
// An empty function, which WriteStrip() recognises and skips. It holds a place so that the cells
// after it keep their image numbers.
Cell None()
{
    return Cell();
}

// A note value of the palette (0 double whole ... 8 the 128th): head, stem up and flags, put together from the
// music face's heads and flags, which place themselves against the head.
void Note(Canvas& c, int value, int size)
{
    // Double whole, whole and half notes have a head of their own; from the quarter (3) on all
    // share code 116 and differ only in their flags. Values below 2 are finished after the head,
    // as they have no stem.
    const int head = value == 0 ? 64 : value == 1 ? 65 : value == 2 ? 124 : 116;
    c.Glyph(head, size);
    if (value < 2)
        return;
    // The stem stands a little over a quarter of the size to the right of the head's origin: 0.265
    // * 16 rounds to 4.
    const int stemX = static_cast<int>(std::lround(0.265 * size));
    // The stem is 3.5 quarter sizes long, plus one for each value beyond 5 to make room for more
    // flags. At size 16 an eighth (4) reaches up to -14 and a 128th (8) to -26, so the short
    // values end up at smaller sizes in the same cell.
    const int stemTop = -static_cast<int>(std::lround((3.5 + std::max(0, value - 5)) * size / 4.0));
    c.Line(stemX, -1, stemX, stemTop);
    // Flags drawn as strokes: the face's own flags vanish at the size of a cell.
    const int step = std::max(2, size / 6);
    // One flag for the eighth (4) up to five for the 128th (8); for quarters and halves the count
    // is zero or negative and the loop does not run. The strokes go down from the top of the stem,
    // at least 2 pixels apart, so that they don't run together at small sizes.
    for (int i = 0; i < value - 3; ++i)
        c.Line(stemX, stemTop + i * step, stemX + size / 4, stemTop + i * step + size / 4);
}
// Where a dot or a tuplet figure goes beside a note of the value: past the head, and past the flags.
int Beside(int value, int size)
{
    // Flagged notes need another quarter of the size, the width of a flag stroke. At size 16 the
    // place is 9 for a whole note, 6 for a half or quarter and 10 for an eighth or shorter.
    return value == 1 ? size / 2 + 1 : size * 2 / 5 + (value >= 4 ? size / 4 : 0);
}
Cell N(int value)
{
    return [value](Canvas& c, int size) { Note(c, value, size); };
}

// Dots of the dot buttons.
Cell Dots(int n)
{
    // Squares of 2 by 2 pixels, 4 apart, so three dots are 10 wide. WriteStrip() centres the
    // group, which is why every group can start at 0.
    return Draw([n](Canvas& c) {
        for (int i = 0; i < n; ++i)
            c.Box(i * 4, 0, i * 4 + 2, 2);
    });
}
// The code stands between codes 254 and 255 with steps of 30 percent: at size 20 the three start
// at 0, 6 and 12.
Cell Caution(int code)
{
    return Gs({ 254, code, 255 }, 30);
}
Cell Arrow(int x1, int y1, int x2, int y2, int head = 3)
{
    return Draw([=](Canvas& c) {
        c.Line(x1, y1, x2, y2);
        const double a = std::atan2(y2 - y1, x2 - x1);
        for (double side : { 2.5, -2.5 }) {
            const int hx = x2 - static_cast<int>(std::lround(head * std::cos(a + side)));
            const int hy = y2 - static_cast<int>(std::lround(head * std::sin(a + side)));
            c.Line(x2, y2, hx, hy);
        }
    });
}

// Builds the list of strips without drawing anything; the cells are functions that WriteStrip()
// calls later. The order of cells within a strip is fixed by their use as numbered images, so a
// cell put in or taken out shifts all after it, while the order of the strips only decides which
// file is written first.
std::vector<Strip> Strips()
{
    std::vector<Strip> s;

    // Notes: values, tuplet, dot, rests, grace, double dots, accidentals, caution accidentals, triple dots.
    s.push_back({ 1000,
                  16,
                  16,
                  24,
                  { N(0),
                    N(1),
                    N(2),
                    N(3),
                    N(4),
                    N(5),
                    N(6),
                    N(7),
                    N(8),
                    Draw([](Canvas& c) {
                        // The bracket's hooks point down to the figure below it. Bracket and
                        // figure have fixed places, so their distance does not depend on a size.
                        c.Line(0, 0, 0, 3);
                        c.Line(0, 0, 12, 0);
                        c.Line(12, 0, 12, 3);
                        c.Text("3", g_textFace, 11, 3, 3, 13);
                    }),
                    Dots(1),
                    Draw([](Canvas& c) {
                        c.Line(0, 0, 10, 0);
                        c.Line(0, 8, 10, 8);
                        c.Box(3, 0, 7, 5);
                    }),
                    Draw([](Canvas& c) {
                        // The block hangs below the line, as in a whole rest. The next cell has
                        // the block standing on the line, as in a half rest; at this scale nothing
                        // else tells the two apart.
                        c.Line(0, 0, 11, 0);
                        c.Box(2, 1, 9, 4);
                    }),
                    Draw([](Canvas& c) {
                        c.Line(0, 4, 11, 4);
                        c.Box(2, 1, 9, 4);
                    }),
                    G(99),
                    G(100),
                    G(101),
                    G(102),
                    G(103),
                    G(104),
                    [](Canvas& c, int size) {
                        // A grace note is an eighth with a stroke across its stem. The stroke
                        // scales with the note: at size 16 it runs from (0, -4) to (8, -9) and
                        // crosses the stem at 4.
                        Note(c, 4, size);
                        c.Line(0, -size / 4, size / 2, -size * 3 / 5);
                    },
                    Dots(2),
                    G(33),
                    G(34),
                    G(35),
                    G(36),
                    G(37),
                    Caution(33),
                    Caution(34),
                    Caution(35),
                    Caution(36),
                    Caution(37),
                    Dots(3) } });

    // Groups: ties, slurs, glissandos, tuplets, ottavas, pedals, parentheses, harp pedal, brace, bracket.
    s.push_back(
        { 1100,
          16,
          16,
          20,
          { Draw([](Canvas& c) { c.Curve(0, 13, 0, 3, 1, PS_DOT); }), Draw([](Canvas& c) { c.Curve(0, 13, 0, 3); }),
            Draw([](Canvas& c) { c.Curve(0, 13, 6, -5, 1, PS_DOT); }), Draw([](Canvas& c) { c.Curve(0, 13, 6, -5); }),
            Draw([](Canvas& c) {
                c.Oval(0, 9, 4, 13, true);
                c.Line(4, 10, 10, 3);
                c.Oval(10, 0, 14, 4, true);
            }),
            Draw([](Canvas& c) {
                c.Oval(0, 9, 4, 13, true);
                for (int i = 0; i < 3; ++i) {
                    // Each turn draws one stair, 2 to the right and 2 up, starting where the last
                    // one ended: from (4, 9) by way of (6, 7) and (8, 5) to (10, 3), right at the
                    // upper head.
                    c.Line(4 + 2 * i, 9 - 2 * i, 6 + 2 * i, 9 - 2 * i);
                    c.Line(6 + 2 * i, 9 - 2 * i, 6 + 2 * i, 7 - 2 * i);
                }
                c.Oval(10, 0, 14, 4, true);
            }),
            Draw([](Canvas& c) {
                c.Line(0, 3, 0, 0);
                c.Line(0, 0, 12, 0);
                c.Line(12, 0, 12, 3);
                c.Text("3", g_textFace, 10, 2, 4, 12);
            }),
            Draw([](Canvas& c) {
                c.Line(0, 3, 0, 0);
                c.Line(0, 0, 12, 0);
                c.Line(12, 0, 12, 3);
                c.Text("?", g_textFace, 10, 1, 3, 12);
            }),
            Draw([](Canvas& c) {
                // The hook at the end points down, since this line runs above the notes it covers.
                // The next cell puts the line at the foot of the figure with the hook pointing up,
                // for the line below the notes.
                c.Text("8", g_textFace, 10, 2, 0, 8);
                c.Line(6, 1, 13, 1, 1, PS_DOT);
                c.Line(13, 1, 13, 5);
            }),
            Draw([](Canvas& c) {
                c.Text("8", g_textFace, 10, 2, 0, 12);
                c.Line(6, 11, 13, 11, 1, PS_DOT);
                c.Line(13, 11, 13, 7);
            }),
            G(208), Draw([](Canvas& c) {
                // A pedal line with a change in it: down at the left, along the bottom, a notch
                // that peaks at (8, 3), then along and up at the right.
                c.Line(0, 0, 0, 8);
                c.Line(0, 8, 5, 8);
                c.Line(5, 8, 8, 3);
                c.Line(8, 3, 11, 8);
                c.Line(11, 8, 13, 8);
                c.Line(13, 8, 13, 0);
            }),
            Gs({ 254, 116, 255 }, 30), Draw([](Canvas& c) {
                c.Line(0, 6, 13, 6);
                // One entry for each of the seven pedals, 2 pixels apart on the line at 6: 1 draws
                // the stroke up to 2, 0 draws it down to 10. The pattern is only an example of a
                // setting.
                const int up[] = { 1, 0, 1, 1, 0, 1, 0 };
                for (int i = 0; i < 7; ++i)
                    c.Line(i * 2, 6, i * 2, up[i] ? 2 : 10);
            }),
            T("{"), T("[") } });

    // Ornaments: trills, mordents, turn, fingerings, accidentals for trills.
    s.push_back({ 1200,
                  16,
                  16,
                  24,
                  { Draw([](Canvas& c) {
                        // Two glyphs of different sizes with a fixed offset, so this cell goes
                        // through Draw() and is not scaled, unlike its neighbours made by G().
                        c.Glyph(161, 14);
                        c.Glyph(162, 10, 9, -2);
                    }),
                    G(160), Gs({ 162, 162 }, 24), G(163), G(165), G(164), G(166), G(241), G(242), G(243), G(244),
                    G(245), G(44), G(43), G(45) } });

    // Articulations.
    s.push_back({ 1300,
                  16,
                  16,
                  24,
                  { G(192),
                    G(193),
                    G(214),
                    G(194),
                    G(195),
                    G(215),
                    G(196),
                    G(197),
                    G(198),
                    G(199),
                    G(200),
                    G(204),
                    G(205),
                    G(206),
                    G(207),
                    Draw([](Canvas& c) {
                        // The same glyph three times, each 4 pixels above the last. The step is
                        // fixed, so the glyph size is fixed as well.
                        for (int i = 0; i < 3; ++i)
                            c.Glyph(172, 16, 0, -i * 4);
                    }),
                    G(168),
                    G(169),
                    G(170),
                    G(171),
                    G(201),
                    G(202),
                    G(203),
                    G(178),
                    G(179),
                    G(208),
                    G(209),
                    G(185),
                    G(186),
                    G(210),
                    G(211),
                    G(212),
                    G(213) } });

    // Heads: image n shows head code n as the page draws it on an up stem, the hidden head as an outline.
    {
        // The strip's number and its cells come from the head table, so a change there changes
        // this picture, and the strip has to be made again.
        Strip heads { static_cast<int>(kHeadStrip), 16, 16, 24, {} };
        // Shapes with a negative palette cell have no picture and are passed over.
        for (const HeadShape& shape : kHeadShapes) {
            if (shape.paletteCell < 0)
                continue;
            // The table need not be in the order of the cells. The list grows up to the cell
            // wanted, and places that no shape fills stay empty and therefore grey.
            if (heads.cells.size() <= static_cast<size_t>(shape.paletteCell))
                heads.cells.resize(static_cast<size_t>(shape.paletteCell) + 1);
            // A shape without an up-stem glyph (0) gets the hollow oval. If two shapes name the
            // same cell, the later one in the table replaces the earlier.
            heads.cells[static_cast<size_t>(shape.paletteCell)] =
                shape.glyphUp != 0 ? G(shape.glyphUp) : Draw([](Canvas& c) { c.Oval(0, 0, 8, 6, false); });
        }
        s.push_back(heads);
    }

    // Tablature: the open string and frets 1 to 25, cell n reading as the number n.
    {
        // 26 cells, 0 to 25. The loop variable is captured by value, so each cell keeps its own
        // number.
        Strip tab { 1500, 16, 16, 14, {} };
        for (int n = 0; n <= 25; ++n)
            tab.cells.push_back([n](Canvas& c, int size) {
                // Two-digit numbers start at size 11, so they look alike unless one still has to
                // shrink; the tries at 14, 13 and 12 just repeat that drawing. Single digits may
                // use the full 14.
                c.Text(std::to_string(n), g_labelFace, std::min(size, n >= 10 ? 11 : 14), 1);
            });
        s.push_back(tab);
    }

    // Guitar: right-hand fingers, tap, hammer, pluck, strings 1-8, bends, tremolo, vibrato, barre, continue.
    {
        Strip g { 1600, 16, 16, 16, { T("p", 2), T("i", 2), T("m", 2), T("a", 2), T("c", 2), L("T"), L("H"), L("P") } };
        for (int n = 1; n <= 8; ++n)
            g.cells.push_back(Draw([n](Canvas& c) {
                // The circle and the digit are fixed in size, so the digit stays inside and all
                // eight circles come out equal.
                c.Oval(0, 0, 13, 13, false);
                c.Text(std::to_string(n), g_labelFace, 9, 1, 4, 10);
            }));
        g.cells.push_back(Arrow(2, 12, 2, 1));
        g.cells.push_back(Draw([](Canvas& c) {
            c.Curve(0, 9, 12, -6);
            c.Line(9, 12, 9, 1);
            c.Line(9, 1, 7, 4);
            c.Line(9, 1, 11, 4);
        }));
        g.cells.push_back(Arrow(2, 1, 2, 12));
        g.cells.push_back(Draw([](Canvas& c) {
            c.Line(1, 13, 5, 2);
            c.Line(5, 2, 9, 13);
            c.Line(9, 13, 7, 10);
            c.Line(9, 13, 11, 10);
        }));
        g.cells.push_back(Draw([](Canvas& c) {
            c.Line(2, 1, 2, 13, 1, PS_DOT);
            c.Line(2, 13, 12, 13);
            c.Line(12, 13, 9, 11);
        }));
        g.cells.push_back(Draw([](Canvas& c) {
            c.Line(1, 13, 5, 2);
            c.Line(5, 2, 13, 13);
            c.Line(13, 13, 10, 12);
        }));
        g.cells.push_back(G(169));
        g.cells.push_back(Gs({ 228, 228 }, 40));
        g.cells.push_back(Draw([](Canvas& c) {
            c.Text("B", g_labelFace, 10, 1, 0, 10);
            c.Line(8, 5, 14, 5);
            c.Line(14, 5, 14, 9);
        }));
        g.cells.push_back(Draw([](Canvas& c) { c.Line(0, 6, 14, 6, 1, PS_DASH); }));
        s.push_back(g);
    }

    // Jazz.
    s.push_back({ 1700,
                  16,
                  16,
                  24,
                  { Draw([](Canvas& c) {
                        c.Glyph(116, 14, 6, 10);
                        c.Curve(0, 6, 14, -3);
                    }),
                    Draw([](Canvas& c) {
                        c.Glyph(116, 14, 7, 4);
                        c.Line(0, 12, 6, 4);
                    }),
                    Draw([](Canvas& c) {
                        c.Glyph(116, 14, 8, 4);
                        // Three separate strokes climbing to the head: (0, 12) to (2, 10), (2, 9)
                        // to (4, 7), (4, 6) to (6, 4). The jump of one pixel between them makes
                        // the line look broken beside the straight one of the cell before.
                        for (int i = 0; i < 3; ++i)
                            c.Line(i * 2, 12 - 3 * i, i * 2 + 2, 10 - 3 * i);
                    }),
                    Draw([](Canvas& c) {
                        c.Glyph(116, 12, 0, 4);
                        c.Curve(5, 12, 4, 4);
                    }),
                    Draw([](Canvas& c) {
                        c.Glyph(116, 14, 7, 12);
                        c.Line(0, 4, 6, 12);
                    }),
                    Draw([](Canvas& c) {
                        c.Glyph(116, 14, 0, 4);
                        c.Line(6, 4, 14, 13);
                    }),
                    G(219), G(232), G(216), G(217), G(218), G(233) } });

    // Dynamics.
    s.push_back({ 1800,
                  16,
                  16,
                  22,
                  { G(147), G(146), G(145), G(144), G(148), G(153), G(149), G(150), G(151), G(152), G(154), G(155),
                    G(156), G(157), Draw([](Canvas& c) {
                        c.Line(0, 6, 13, 1);
                        c.Line(0, 6, 13, 11);
                    }),
                    Draw([](Canvas& c) {
                        // Two wedges meeting at their wide ends, 2 to 10 high at columns 6 and 7,
                        // so the sign first opens and then closes.
                        c.Line(0, 6, 6, 2);
                        c.Line(0, 6, 6, 10);
                        c.Line(7, 2, 13, 6);
                        c.Line(7, 10, 13, 6);
                    }),
                    T("cr.", 2), T("dim.", 2) } });

    // Text: measure text, system text, rehearsal mark, page text.
    s.push_back({ 1900,
                  16,
                  16,
                  16,
                  { Draw([](Canvas& c) {
                        c.Text("T", g_textFace, 12, 1, 3, 10);
                        c.Line(0, 0, 0, 13);
                        c.Line(13, 0, 13, 13);
                    }),
                    Draw([](Canvas& c) {
                        c.Text("T", g_textFace, 12, 1, 0, 9);
                        // Two lines at 11 and 13 stand for the top of a staff, with the text above
                        // them. This sets the cell apart from the one before, whose text stands
                        // between two barlines.
                        c.Staff(0, 14, 11, 2, 2);
                    }),
                    Draw([](Canvas& c) {
                        c.Frame(0, 0, 12, 13);
                        c.Text("A", g_labelFace, 10, 1, 2, 10);
                    }),
                    Draw([](Canvas& c) {
                        c.Frame(0, 0, 11, 14);
                        c.Line(8, 0, 10, 2);
                        c.Text("T", g_textFace, 9, 1, 2, 10);
                    }) } });

    // Graphics: shapes, symbol text, then the four pen choices.
    s.push_back({ 2000,
                  16,
                  16,
                  16,
                  { Draw([](Canvas& c) { c.Frame(0, 0, 14, 10); }), Draw([](Canvas& c) {
                        // The sides stop 2 pixels short of the corners, and four slanting lines
                        // join them, which reads as rounding at this scale.
                        c.Line(2, 0, 11, 0);
                        c.Line(2, 9, 11, 9);
                        c.Line(0, 2, 0, 7);
                        c.Line(13, 2, 13, 7);
                        c.Line(0, 2, 2, 0);
                        c.Line(11, 0, 13, 2);
                        c.Line(13, 7, 11, 9);
                        c.Line(2, 9, 0, 7);
                    }),
                    Draw([](Canvas& c) { c.Oval(0, 0, 14, 10, false); }), Draw([](Canvas& c) { c.Line(0, 12, 13, 0); }),
                    Draw([](Canvas& c) {
                        // Two arcs meet at (6, 6) and bow opposite ways, the first up and the
                        // second down, so together they make an S.
                        c.Curve(0, 6, 6, -5);
                        c.Curve(6, 12, 6, 5);
                    }),
                    N(4), Draw([](Canvas& c) {
                        c.Line(0, 1, 14, 1);
                        c.Line(0, 6, 14, 6, 1, PS_DASH);
                        c.Line(0, 11, 14, 11, 1, PS_DOT);
                    }),
                    Draw([](Canvas& c) {
                        // Three weights of 1, 2 and 4 pixels. The thicker ones are boxes, whose
                        // height is exact to the pixel.
                        c.Line(0, 0, 14, 0);
                        c.Box(0, 3, 14, 5);
                        c.Box(0, 8, 14, 12);
                    }),
                    Draw([](Canvas& c) {
                        c.Frame(0, 0, 10, 10);
                        c.Box(4, 4, 14, 14);
                    }),
                    Arrow(0, 11, 11, 2) } });

    // Clefs.
    s.push_back({ 2100, 16, 16, 24, { G(128), G(129), G(130), G(133), G(135), G(134), G(136), G(132), G(131) } });

    // Staves: small staves with their clef, staff groups and cross-staff barlines.
    {
        // A staff with its clef at size 8. The clef's baseline is laid on a staff line: at 4 for
        // code 129, at 8 for code 128 and in the middle at 6 for the others. These numbers depend
        // on the lines lying at 2, 4, 6, 8 and 10, and a clef of 0 gives a bare staff.
        auto staff = [](int clef, int lines = 5) {
            return Draw([clef, lines](Canvas& c) {
                c.Staff(0, 14, 2, 2, lines);
                if (clef > 0)
                    c.Glyph(clef, 8, 1, clef == 129 ? 4 : clef == 128 ? 8 : 6);
            });
        };
        Strip st { 2200, 16, 16, 16, { staff(128), staff(129), staff(130), staff(130) } };
        st.cells.push_back(Draw([](Canvas& c) {
            c.Staff(0, 14, 2, 2);
            c.Box(2, 4, 3, 9);
            c.Box(5, 4, 6, 9);
        }));
        st.cells.push_back(Draw([](Canvas& c) {
            // Six lines with a gap of 2, one more than the other staves, so the staff starts a
            // pixel higher and ends at 11.
            c.Staff(0, 14, 1, 2, 6);
            c.Text("T", g_labelFace, 7, 1, 1, 9);
        }));
        st.cells.push_back(Draw([](Canvas& c) {
            c.Line(0, 0, 0, 13);
            c.Staff(2, 14, 0, 2, 3);
            c.Staff(2, 14, 8, 2, 3);
        }));
        st.cells.push_back(Draw([](Canvas& c) {
            c.Staff(2, 14, 0, 2, 2);
            // The line at the left runs from 5 to 13 and so joins only the lower two of the three
            // staves; the upper one stays on its own.
            c.Line(0, 5, 0, 13);
            c.Staff(2, 14, 5, 2, 2);
            c.Staff(2, 14, 10, 2, 2);
        }));
        st.cells.push_back(Draw([](Canvas& c) {
            c.Line(0, 0, 0, 13);
            c.Staff(1, 14, 0, 2, 3);
            c.Staff(1, 14, 9, 2, 3);
        }));
        st.cells.push_back(Draw([](Canvas& c) {
            c.Box(0, 0, 2, 14);
            c.Line(0, 0, 4, 0);
            c.Line(0, 13, 4, 13);
            c.Staff(4, 14, 0, 2, 3);
            c.Staff(4, 14, 9, 2, 3);
        }));
        st.cells.push_back(Draw([](Canvas& c) {
            c.Text("{", g_textFace, 16, 0, 0, 11);
            c.Staff(5, 14, 0, 2, 3);
            c.Staff(5, 14, 9, 2, 3);
        }));
        st.cells.push_back(Draw([](Canvas& c) {
            c.Staff(0, 14, 0, 2, 3);
            c.Staff(0, 14, 9, 2, 3);
            c.Line(7, 0, 7, 13);
        }));
        s.push_back(st);
    }

    // Barlines.
    s.push_back({ 2300,
                  16,
                  16,
                  24,
                  { Draw([](Canvas& c) { c.Line(6, 0, 6, 14); }), Draw([](Canvas& c) {
                        c.Line(5, 0, 5, 14);
                        c.Line(8, 0, 8, 14);
                    }),
                    Draw([](Canvas& c) {
                        // Thick bar, thin line and then the dots, so the repeat opens to the
                        // right. The next cell has the same parts in mirrored order.
                        c.Box(2, 0, 4, 14);
                        c.Line(6, 0, 6, 14);
                        c.Box(8, 4, 10, 6);
                        c.Box(8, 8, 10, 10);
                    }),
                    Draw([](Canvas& c) {
                        c.Box(2, 4, 4, 6);
                        c.Box(2, 8, 4, 10);
                        c.Line(6, 0, 6, 14);
                        c.Box(8, 0, 10, 14);
                    }),
                    Draw([](Canvas& c) {
                        c.Line(4, 0, 4, 14);
                        c.Box(7, 0, 10, 14);
                    }),
                    Draw([](Canvas& c) { c.Line(6, 0, 6, 14, 1, PS_DOT); }), G(141), G(142), Draw([](Canvas& c) {
                        c.Line(0, 12, 0, 0);
                        c.Line(0, 0, 13, 0);
                        c.Text("1.", g_labelFace, 9, 1, 2, 10);
                    }),
                    Draw([](Canvas& c) {
                        c.Line(0, 12, 0, 0);
                        c.Line(0, 0, 13, 0);
                        c.Text("2.", g_labelFace, 9, 1, 2, 10);
                    }) } });

    // Expressions: scroll arrows first and last, the middle cells blank (names are written over them).
    {
        Strip ex { 2400, 48, 14, 12, {} };
        ex.cells.push_back(Draw([](Canvas& c) { c.Poly({ { 0, 6 }, { 5, 0 }, { 10, 6 } }); }));
        // The 16 blanks put the second arrow at image 17. With cells 48 wide the strip is 18 * 48
        // = 864 pixels wide.
        for (int i = 1; i <= 16; ++i)
            ex.cells.push_back(None());
        ex.cells.push_back(Draw([](Canvas& c) { c.Poly({ { 0, 0 }, { 5, 6 }, { 10, 0 } }); }));
        s.push_back(ex);
    }

    // The segno and coda pictures of the Repeats dialog.
    s.push_back({ 115, 20, 20, 24, { G(176) } });
    // Like the segno, a strip of a single cell; 20 by 20 leaves up to 18 pixels for the glyph.
    s.push_back({ 102, 20, 20, 24, { G(177) } });

    // Selection arrow and eraser.
    s.push_back({ 103,
                  16,
                  16,
                  16,
                  { Draw([](Canvas& c) {
                        c.Poly({ { 0, 0 }, { 0, 11 }, { 3, 8 }, { 6, 13 }, { 8, 12 }, { 5, 7 }, { 9, 7 } });
                    }),
                    Draw([](Canvas& c) {
                        c.Poly({ { 0, 8 }, { 7, 1 }, { 13, 7 }, { 6, 14 } }, RGB(128, 0, 0));
                        // The lower part of the eraser is painted over the red body in near-white,
                        // as pure white would be taken for no ink and show the grey. The outline
                        // comes last, or the fillings would cover it.
                        c.Poly({ { 0, 8 }, { 3, 5 }, { 9, 11 }, { 6, 14 } }, RGB(255, 255, 254));
                        c.Line(0, 8, 7, 1);
                        c.Line(7, 1, 13, 7);
                        c.Line(13, 7, 6, 14);
                        c.Line(6, 14, 0, 8);
                    }) } });

    // Line styles and thicknesses of the graphics pen (32 x 16).
    s.push_back(
        { 106,
          32,
          16,
          16,
          { Draw([](Canvas& c) { c.Line(0, 0, 27, 0); }), Draw([](Canvas& c) { c.Line(0, 0, 27, 0, 1, PS_DASH); }),
            Draw([](Canvas& c) { c.Line(0, 0, 27, 0, 1, PS_DOT); }) } });
    {
        Strip th { 120, 32, 16, 16, {} };
        for (int cell = 0; cell < 12; ++cell)
            th.cells.push_back(Draw([cell](Canvas& c) {
                // Hairlines below a point are shown as a line and a grey shade of its weight.
                if (cell < 4) {
                    // The thinnest line is the palest: cells 0 to 3 get the grey values 160, 110,
                    // 60 and 10. All four are one pixel high, the least a picture can show.
                    const int shade = 160 - cell * 50;
                    c.Line(0, 0, 27, 0, 1, PS_SOLID, RGB(shade, shade, shade));
                } else {
                    // Full weights from cell 4 on: cell - 3 gives a height of 1 pixel there and 8
                    // pixels in cell 11.
                    c.Box(0, 0, 28, cell - 3);
                }
            }));
        s.push_back(th);
    }

    // 107: the scroll arrows of menu boxes and palettes (down, up), the in-use mark of the drum tables at 3, the
    // row handle of the library tables at 10, then the expression tool at 12.
    {
        Strip arrows { 107, 16, 16, 16, {} };
        arrows.cells.push_back(Draw([](Canvas& c) { c.Poly({ { 0, 0 }, { 5, 5 }, { 10, 0 } }); }));
        arrows.cells.push_back(Draw([](Canvas& c) { c.Poly({ { 0, 5 }, { 5, 0 }, { 10, 5 } }); }));
        arrows.cells.push_back(None());
        arrows.cells.push_back(Draw([](Canvas& c) {
            // Both strokes of the tick use a pen 2 pixels wide, so it stays readable at this size.
            c.Line(0, 5, 3, 9, 2);
            c.Line(3, 9, 10, 0, 2);
        }));
        // Blank cells 4 to 9, so that the row handle lands at image 10. Another blank follows it
        // to bring the expression tool to 12.
        for (int i = 4; i < 10; ++i)
            arrows.cells.push_back(None());
        arrows.cells.push_back(Draw([](Canvas& c) {
            for (int y = 0; y <= 8; y += 4)
                c.Box(0, y, 10, y + 2);
        }));
        arrows.cells.push_back(None());
        arrows.cells.push_back(T("espr", 3));
        s.push_back(arrows);
    }

    // 116: the track list: collapsed and expanded voices, the three stem directions (automatic, up, down), mute
    // and solo.
    {
        Strip tracks { 116, 16, 16, 16, {} };
        tracks.cells.push_back(Draw([](Canvas& c) { c.Poly({ { 0, 0 }, { 4, 4 }, { 0, 8 } }); }));
        tracks.cells.push_back(Draw([](Canvas& c) { c.Poly({ { 0, 0 }, { 8, 0 }, { 4, 4 } }); }));
        tracks.cells.push_back(Draw([](Canvas& c) {
            // The automatic direction shows both stems on one head, up at the right and down at
            // the left. The two cells after it keep one of them each.
            c.Oval(0, 4, 6, 8, true);
            c.Line(5, 5, 5, 0);
            c.Line(0, 7, 0, 12);
        }));
        tracks.cells.push_back(Draw([](Canvas& c) {
            c.Oval(0, 8, 6, 12, true);
            c.Line(5, 9, 5, 0);
        }));
        tracks.cells.push_back(Draw([](Canvas& c) {
            c.Oval(0, 0, 6, 4, true);
            c.Line(0, 2, 0, 12);
        }));
        tracks.cells.push_back(Draw([](Canvas& c) {
            // The letter is drawn in pure white over the box, and white is not copied to the
            // strip, so it appears cut out of the red and shows the grey behind. The green box for
            // solo works the same way.
            c.Box(0, 0, 11, 11, RGB(200, 0, 0));
            c.Text("M", g_labelFace, 8, 1, 2, 9, kWhite);
        }));
        tracks.cells.push_back(Draw([](Canvas& c) {
            c.Box(0, 0, 11, 11, RGB(0, 128, 0));
            c.Text("S", g_labelFace, 8, 1, 2, 9, kWhite);
        }));
        s.push_back(tracks);
    }

    // Vibratos (32 x 16): widening and narrowing waves.
    {
        Strip vib { 121, 32, 16, 16, {} };
        const int codes[] = { 228, 229, 230, 231, 162, 233, 232 };
        for (int code : codes)
            vib.cells.push_back([code](Canvas& c, int size) {
                // Three copies of one wave, a third of the size apart: at size 15 they start at 0,
                // 5 and 10. The step follows the size, so the row stays joined while it shrinks to
                // the 30 pixels a 32 wide cell allows.
                for (int i = 0; i < 3; ++i)
                    c.Glyph(code, size, i * size / 3, 0);
            });
        s.push_back(vib);
    }

    // Transport: Record, From Beginning, Stop, Play, and the lit Record.
    s.push_back({ 2500,
                  16,
                  16,
                  16,
                  { Draw([](Canvas& c) { c.Oval(0, 0, 10, 10, true, RGB(128, 0, 0)); }), Draw([](Canvas& c) {
                        c.Box(0, 0, 2, 10);
                        c.Poly({ { 7, 0 }, { 2, 5 }, { 7, 10 } });
                        c.Poly({ { 12, 0 }, { 7, 5 }, { 12, 10 } });
                    }),
                    Draw([](Canvas& c) { c.Box(0, 0, 10, 10); }), Draw([](Canvas& c) {
                        c.Poly({ { 0, 0 }, { 8, 5 }, { 0, 10 } });
                    }),
                    Draw([](Canvas& c) {
                        // The yellow spot must come after the red disc, as each filled oval covers
                        // what lies beneath it.
                        c.Oval(0, 0, 12, 12, true, RGB(255, 0, 0));
                        c.Oval(3, 3, 6, 6, true, RGB(255, 255, 0));
                    }) } });

    // Thru port (a socket) and thru patch (keys).
    s.push_back({ 2605,
                  16,
                  16,
                  16,
                  { Draw([](Canvas& c) {
                        c.Oval(0, 0, 13, 13, false);
                        c.Box(3, 6, 5, 8);
                        c.Box(8, 6, 10, 8);
                        c.Box(5, 3, 8, 5);
                        c.Box(5, 9, 8, 11);
                    }),
                    Draw([](Canvas& c) {
                        c.Frame(0, 0, 14, 11);
                        for (int x = 3; x < 13; x += 3)
                            c.Line(x, 0, x, 10);
                        // Each black key is 2 pixels wide and covers a dividing line and the pixel
                        // before it: columns 2 and 3 over the line at 3, then 5 and 6 over the
                        // line at 6. It hides only the upper 6 rows, so the lines show between the
                        // white keys below.
                        for (int x = 2; x < 12; x += 3)
                            c.Box(x, 0, x + 2, 6);
                    }) } });

    // Text style bar: bold, italic, underline, three alignments, opaque; the two list places get blank cells.
    {
        auto align = [](int kind) {
            return Draw([kind](Canvas& c) {
                const int widths[] = { 13, 9, 13, 7, 11 };
                for (int i = 0; i < 5; ++i) {
                    const int w = widths[i];
                    const int x = kind == 0 ? 0 : kind == 1 ? (13 - w) / 2 : 13 - w;
                    c.Line(x, i * 3, x + w, i * 3);
                }
            });
        };
        s.push_back({ 2600,
                      16,
                      16,
                      16,
                      { T("B", 1), T("I", 2), Draw([](Canvas& c) {
                            c.Text("U", g_textFace, 13, 0, 0, 0);
                            c.Line(0, 3, 10, 3);
                        }),
                        align(0), align(1), align(2), Draw([](Canvas& c) {
                            // The near-white box makes this cell visibly filled, where the other
                            // cells let the grey through.
                            c.Box(0, 0, 14, 13, RGB(255, 255, 254));
                            c.Frame(0, 0, 14, 13);
                            c.Text("T", g_textFace, 11, 1, 3, 10);
                        }),
                        None(), None() } });
    }

    // Standard bar: New, Open, Save, Cut, Copy, Paste, Print.
    s.push_back({ 2604,
                  16,
                  16,
                  16,
                  { Draw([](Canvas& c) {
                        // Paper is near-white here and in the cells that follow, so that the
                        // sheets are copied to the strip and not taken for background.
                        c.Box(0, 0, 10, 14, RGB(255, 255, 254));
                        c.Frame(0, 0, 10, 14);
                        c.Line(7, 0, 9, 2);
                    }),
                    Draw([](Canvas& c) {
                        // The back of the folder is painted first and its brighter front over it;
                        // both end at row 12, so they share the bottom edge.
                        c.Poly({ { 0, 2 }, { 5, 2 }, { 6, 4 }, { 11, 4 }, { 11, 12 }, { 0, 12 } }, RGB(128, 128, 0));
                        c.Poly({ { 2, 7 }, { 13, 7 }, { 11, 12 }, { 0, 12 } }, RGB(255, 255, 0));
                    }),
                    Draw([](Canvas& c) {
                        c.Box(0, 0, 13, 13, RGB(0, 0, 128));
                        c.Box(3, 0, 10, 5, RGB(255, 255, 254));
                        c.Box(3, 8, 10, 13, RGB(128, 128, 128));
                    }),
                    Draw([](Canvas& c) {
                        c.Oval(0, 9, 5, 14, false);
                        c.Oval(8, 9, 13, 14, false);
                        c.Line(4, 9, 10, 0);
                        c.Line(9, 9, 3, 0);
                    }),
                    Draw([](Canvas& c) {
                        c.Box(0, 0, 8, 10, RGB(255, 255, 254));
                        c.Frame(0, 0, 8, 10);
                        // The second sheet is filled before it is framed, which hides the part of
                        // the first sheet behind it.
                        c.Box(5, 4, 13, 14, RGB(255, 255, 254));
                        c.Frame(5, 4, 13, 14);
                    }),
                    Draw([](Canvas& c) {
                        c.Box(0, 2, 12, 14, RGB(128, 64, 0));
                        c.Box(3, 0, 9, 3, RGB(64, 64, 64));
                        c.Box(5, 6, 13, 14, RGB(255, 255, 254));
                        c.Frame(5, 6, 13, 14);
                    }),
                    Draw([](Canvas& c) {
                        c.Box(3, 0, 11, 5, RGB(255, 255, 254));
                        c.Frame(3, 0, 11, 5);
                        // The body is painted over the foot of the upper sheet, and the lower
                        // sheet over the body, so paper seems to go in at the top and come out at
                        // the front.
                        c.Box(0, 5, 14, 11, RGB(128, 128, 128));
                        c.Frame(0, 5, 14, 11);
                        c.Box(3, 9, 11, 13, RGB(255, 255, 254));
                        c.Frame(3, 9, 11, 13);
                    }) } });

    // 108: the Set Meter dialog's presets: common time, cut time, 2/4 to 6/4, 3/8, 6/8, 9/8, 12/8.
    {
        Strip meters { 108, 16, 16, 14, {} };
        auto sign = [](bool cut) {
            // Letter and stroke both follow the size, so the cut sign keeps its proportions: at
            // size 14 the stroke stands at 4 and runs from -14 to 3.
            return Cell([cut](Canvas& c, int s) {
                c.Text("C", g_textFace, s, 1);
                if (cut)
                    c.Line(s / 3, -s, s / 3, s / 4);
            });
        };
        auto figures = [](const std::string& top, const std::string& bottom) {
            return Cell([top, bottom](Canvas& c, int s) {
                // A longer upper number pushes the lower one right by a quarter of the size, to
                // set the 8 about the middle under 12. With single digits both start at 0.
                const int shift = top.size() > bottom.size() ? s / 4 : 0;
                c.Text(top, g_textFace, s * 3 / 4, 1, 0, 0);
                c.Text(bottom, g_textFace, s * 3 / 4, 1, shift, s * 2 / 3);
            });
        };
        // The two signs are assigned first and so are images 0 and 1; the loops then add 2/4 to
        // 6/4 as 2 to 6 and the eighth meters as 7 to 10.
        meters.cells = { sign(false), sign(true) };
        for (const char* n : { "2", "3", "4", "5", "6" })
            meters.cells.push_back(figures(n, "4"));
        for (const char* n : { "3", "6", "9", "12" })
            meters.cells.push_back(figures(n, "8"));
        s.push_back(meters);
    }
    // 112: the Set Tempo dialog's note values, whole to 32nd, then the dot.
    {
        Strip notes { 112, 16, 16, 14, {} };
        // Value 1 is image 0 here, one less than in strip 1000, which starts with the double
        // whole. The dot follows as image 6.
        for (int value = 1; value <= 6; ++value)
            notes.cells.push_back(N(value));
        notes.cells.push_back(Draw([](Canvas& c) { c.Oval(0, 0, 4, 4, true); }));
        s.push_back(notes);
    }

    // 117: the Step Input window's entry modes: notes (an eighth), rests, slash notation, rhythm notation (a stem
    // with its flag, no head) and chord symbols.
    s.push_back({ 117,
                  23,
                  23,
                  26,
                  { N(4), G(99), Draw([](Canvas& c) {
                        // The slanted bar stands for the head, and two lines side by side make a
                        // stem 2 pixels thick, to suit this larger cell, where ink may be 21 by
                        // 21.
                        c.Poly({ { 0, 6 }, { 4, 6 }, { 10, 0 }, { 6, 0 } });
                        c.Line(9, 1, 9, -13);
                        c.Line(10, 0, 10, -13);
                    }),
                    Draw([](Canvas& c) {
                        c.Line(0, 0, 0, -16);
                        c.Line(1, 0, 1, -16);
                        c.Line(1, -16, 6, -10);
                        c.Line(1, -15, 6, -9);
                        c.Line(6, -10, 6, -6);
                    }),
                    Draw([](Canvas& c) {
                        c.Text("C", g_textFace, 16, 1, 0, 0);
                        c.Text("7", g_textFace, 11, 1, 11, -5);
                    }) } });
    // 118: the note-size palette's values: whole to sixty-fourth, their dotted forms, their triplet forms.
    {
        // Three runs of seven: value v is image v - 1 plain, v + 6 dotted and v + 13 as a triplet.
        // The runs need equal length for this to hold.
        Strip values { 118, 16, 16, 18, {} };
        for (int value = 1; value <= 7; ++value)
            values.cells.push_back(N(value));
        for (int value = 1; value <= 7; ++value)
            values.cells.push_back([value](Canvas& c, int size) {
                // The dot is placed for the size being tried, so it moves in with the shrinking
                // note, while it keeps its own 2 by 2 pixels.
                Note(c, value, size);
                c.Box(Beside(value, size), -2, Beside(value, size) + 2, 0);
            });
        for (int value = 1; value <= 7; ++value)
            values.cells.push_back([value](Canvas& c, int size) {
                // The figure keeps size 8 to stay readable while the note shrinks around it. It
                // stands beside the stem at three fifths of the size, but lower for the whole
                // note, which has no stem: at size 15 the baselines are -9 and -3.
                Note(c, value, size);
                c.Text("3", g_labelFace, 8, 1, Beside(value, size), value == 1 ? -size / 5 : -size * 3 / 5);
            });
        s.push_back(values);
    }

    // 195: the piano-roll window's tools: select (an arrow), draw (a pencil), draw line (a line between two
    // points), erase (an eraser), scrub (a loudspeaker), Snap to Grid (a note bar against grid lines).
    s.push_back({ 195,
                  16,
                  15,
                  24,
                  { Draw([](Canvas& c) { c.Poly({ { 0, 0 }, { 0, 11 }, { 3, 8 }, { 5, 12 }, { 7, 11 }, { 5, 7 }, { 9, 7 } }); }),
                    Draw([](Canvas& c) {
                        // These cells are only 15 high, so ink may take 13 rows at most; the
                        // shapes of this strip stay within rows 0 to 12.
                        c.Poly({ { 0, 12 }, { 1, 9 }, { 9, 1 }, { 11, 3 }, { 3, 11 } });
                        c.Line(0, 12, 3, 11);
                    }),
                    Draw([](Canvas& c) {
                        c.Line(1, 11, 11, 1);
                        c.Box(0, 10, 3, 13);
                        c.Box(10, 0, 13, 3);
                    }),
                    Draw([](Canvas& c) {
                        c.Poly({ { 0, 9 }, { 6, 3 }, { 12, 3 }, { 6, 9 } });
                        c.Frame(0, 9, 7, 12);
                        c.Line(6, 9, 12, 3);
                        c.Line(6, 12, 12, 6);
                        c.Line(12, 3, 12, 6);
                    }),
                    Draw([](Canvas& c) {
                        c.Box(0, 4, 3, 9);
                        c.Poly({ { 3, 4 }, { 7, 1 }, { 7, 12 }, { 3, 9 } });
                        c.Line(9, 4, 10, 6);
                        c.Line(10, 6, 9, 9);
                        c.Line(11, 2, 13, 6);
                        c.Line(13, 6, 11, 11);
                    }),
                    Draw([](Canvas& c) {
                        c.Line(0, 0, 0, 12);
                        c.Line(6, 0, 6, 12);
                        c.Line(12, 0, 12, 12);
                        // The note bar is painted after the grid lines and covers the middle one;
                        // its left end lies exactly on the first line, which is the snapping it
                        // stands for.
                        c.Box(0, 5, 9, 8);
                    }) } });
    // 205 and 206: the zoom buttons' glyphs, a plus and a minus.
    s.push_back({ 205, 12, 12, 24, { Draw([](Canvas& c) {
                                         // Two bars 2 pixels thick cross in the middle of an 8 by
                                         // 8 square. The minus uses the same level bar, so the two
                                         // buttons match.
                                         c.Box(0, 4, 8, 6);
                                         c.Box(3, 1, 5, 9);
                                     }) } });
    s.push_back({ 206, 12, 12, 24, { Draw([](Canvas& c) { c.Box(0, 4, 8, 6); }) } });

    // The main tool bar's resource: two places the tool buttons are laid over.
    s.push_back({ 128, 16, 16, 16, { None(), None() } });
    return s;
}

// The program's icon (resource 128, the main frame's icon): a white sheet with a staff and an eighth note.
bool WriteIcon(const std::string& folder)
{
    // The icon does not go through WriteStrip(), which would cut it out by its ink, centre it and
    // turn its white sheet grey. It is laid out on a fixed square of 32 pixels from the canvas
    // origin.
    constexpr int kSize = 32;
    Canvas canvas;
    canvas.Clear();
    // Painted from back to front: grey ground, white sheet, frame, staff, then the note. Each step
    // covers part of what came before, so the order has to stay.
    canvas.Box(0, 0, kSize, kSize, kGrey);
    canvas.Box(4, 1, kSize - 4, kSize - 1, kWhite);
    canvas.Frame(4, 1, kSize - 4, kSize - 1);
    canvas.Staff(6, kSize - 6, 8, 4);
    // An eighth note across the staff: its head in the third space, stem up and a flag.
    canvas.Oval(12, 19, 18, 23, true);
    canvas.Line(17, 21, 17, 5);
    canvas.Line(17, 5, 22, 10);
    canvas.Line(17, 6, 22, 11);
    HBITMAP out = CreateImageBitmap(kSize, kSize);
    const BitmapPixels px = GetBitmapPixels(out);
    // Each pixel of the square is copied, white ones too, and gets full alpha. Pixel() counts from
    // the canvas corner, hence the added origin.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            px.bits[y * px.stride + x] = 0xFF000000u | (canvas.Pixel(kOrigin + x, kOrigin + y) & 0xFFFFFFu);
    const std::string path = folder + "/icon128.png";
    const bool ok = SaveBitmapAsPng(out, path.c_str());
    DeleteObject(out);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
    return ok;
}

// A picture drawn pixel by pixel: rectangles filled or framed.
class Pixels {
public:
    Pixels(int width, int height, uint32_t background) : m_bitmap(CreateImageBitmap(width, height)), m_width(width), m_height(height)
    {
        // The background fills the whole bitmap, so no pixel is left undefined. Fill() relies on
        // the width and height set in the initialiser list.
        Fill(0, 0, width, height, background);
    }
    ~Pixels() { DeleteObject(m_bitmap); }
    // The object owns its bitmap, and a copy would lead to its being deleted twice.
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    // Right and bottom edges left out, as rectangles are filled.
    void Fill(int l, int t, int r, int b, uint32_t colour)
    {
        // The rectangle is clipped to the bitmap, so edges outside it do no harm, and an empty or
        // reversed one paints nothing. The colour comes without alpha, which is set here; the
        // values used in this program are greys, whose three colour bytes are equal, so their
        // order does not show.
        const BitmapPixels px = GetBitmapPixels(m_bitmap);
        for (int y = std::max(t, 0); y < std::min(b, m_height); ++y)
            for (int x = std::max(l, 0); x < std::min(r, m_width); ++x)
                px.bits[y * px.stride + x] = 0xFF000000u | colour;
    }
    void Frame(int l, int t, int r, int b, uint32_t colour)
    {
        // The four sides lie inside the rectangle, on the outermost pixels that Fill() would paint
        // with the same edges. The corners are painted twice in the same colour.
        Fill(l, t, r, t + 1, colour);
        Fill(l, b - 1, r, b, colour);
        Fill(l, t, l + 1, b, colour);
        Fill(r - 1, t, r, b, colour);
    }
    // The file name follows the same pattern as the strips, so the id must not be that of a strip,
    // or one file would overwrite the other.
    bool Save(const std::string& folder, int id)
    {
        const std::string path = folder + "/bitmap" + std::to_string(id) + ".png";
        const bool ok = SaveBitmapAsPng(m_bitmap, path.c_str());
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.c_str());
        return ok;
    }

private:
    HBITMAP m_bitmap;
    int m_width;
    int m_height;
};

// 2606: the chord dialog's keyboard, four octaves of 70 pixels, C to B: white keys 10 pixels wide, black keys 7
// wide and 40 deep at the dialog's key positions, middle C (the third octave's C) boxed below its mark.
bool WriteKeyboard(const std::string& folder)
{
    // An octave is seven white keys of 10 pixels. The picture is one pixel wider than four
    // octaves, 281, because each key draws only its left edge and the last one needs a closing
    // line at 280.
    constexpr int kOctave = 70;
    constexpr int kHeight = 60;
    constexpr int kWhiteX[] = { 0, 10, 20, 30, 40, 50, 60 };
    // Left edges within the octave. The keys are not centred on the dividing lines: the first
    // covers columns 7 to 13 around the line at 10, the second 19 to 25 around the line at 20. The
    // dialog's key positions have to agree with these.
    constexpr int kBlackX[] = { 7, 19, 37, 48, 59 };
    Pixels keys(4 * kOctave + 1, kHeight, 0xFFFFFF);
    for (int octave = 0; octave < 4; ++octave) {
        const int left = octave * kOctave;
        for (int x : kWhiteX)
            keys.Fill(left + x, 0, left + x + 1, kHeight, 0);
        // The black keys come after the white edges and cover them down to row 39, so below that
        // only the lines remain.
        for (int x : kBlackX)
            keys.Fill(left + x, 0, left + x + 7, 40, 0);
    }
    keys.Fill(4 * kOctave, 0, 4 * kOctave + 1, kHeight, 0);
    keys.Fill(0, 0, 4 * kOctave + 1, 1, 0);
    keys.Fill(0, kHeight - 1, 4 * kOctave + 1, kHeight, 0);
    // The third octave starts at 140, so the box covers columns 142 to 148 and rows 51 to 56. That
    // keeps it within the first white key, between the lines at 140 and 150 and clear of the black
    // keys.
    keys.Frame(2 * kOctave + 2, 51, 2 * kOctave + 9, 57, 0);
    return keys.Save(folder, 2606);
}

// 2607: the trash can elements and library cells are dropped on, on the see-through grey.
bool WriteTrash(const std::string& folder)
{
    // Handle, lid and body are painted from top to bottom on the grey ground, which stays
    // see-through around the can.
    Pixels can(32, 32, 0xC0C0C0);
    can.Fill(13, 3, 19, 4, 0);
    can.Fill(12, 4, 13, 6, 0);
    can.Fill(19, 4, 20, 6, 0);
    can.Fill(6, 6, 26, 9, 0x404040);
    // The body is filled first and framed afterwards, so the black edge stays on top. The three
    // ribs are then drawn inside it, one pixel wide.
    can.Fill(8, 10, 24, 29, 0xFFFFFF);
    can.Frame(8, 9, 24, 29, 0);
    for (int x : { 12, 16, 20 })
        can.Fill(x, 12, x + 1, 27, 0x808080);
    return can.Save(folder, 2607);
}

} // namespace

// Returns 2 for a missing argument, 1 when the platform or a face is missing or a picture failed,
// and 0 when all went well, so a build script can test the outcome.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources folder> [folder for enlarged previews]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (argc > 2)
        g_previewFolder = argv[2];
    // Only the program's name is passed on to the platform; the two folders stay out of its
    // reading of the arguments.
    int qtArgc = 1;
    if (!StartPlatformGui(qtArgc, argv))
        return 1;
    // The font table has to be set up before a face can be looked up in it, and the platform has
    // to be running before either.
    CreateAppFontTable();
    CollectAppFonts();
    g_musicFace = FindAppFont("Merlune", false);
    g_textFace = FindAppFont("Times New Roman", false);
    g_labelFace = FindAppFont("MS Sans Serif", false);
    // A negative index means the face was not found. Going on would draw with some other face or
    // none, and would overwrite good pictures, so the program stops before writing anything.
    if (g_musicFace < 0 || g_textFace < 0 || g_labelFace < 0) {
        std::fprintf(stderr, "the music, text or label face is missing\n");
        return 1;
    }
    int failures = 0;
    // The list made by Strips() lives until the loop ends. A strip that fails is counted and the
    // others are still written, so one run reports all the strips that need work.
    for (const Strip& strip : Strips())
        if (!WriteStrip(strip, folder))
            ++failures;
    if (!WriteIcon(folder))
        ++failures;
    // The two pictures count as one failure at most, since the trash can is drawn only after the
    // keyboard has succeeded. Only zero or not zero matters for the result.
    if (!WriteKeyboard(folder) || !WriteTrash(folder))
        ++failures;
    // The platform is stopped last. The canvases and pixel pictures are local to the functions
    // above, so they have given back their contexts and bitmaps by now.
    StopPlatformGui();
    return failures == 0 ? 0 : 1;
}
