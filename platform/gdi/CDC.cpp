#include "platform/gdi/CDC.h"
#include "platform/gdi/SystemPrinters.h"

#include "platform/core/Ansi.h"
#include "platform/font/FontService.h"
#include "platform/font/MusicGlyphTable.h"
#include "platform/gdi/GdiObjectData.h"
#include "platform/kernel/RunPhase.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// DeviceContext, which the headers name, holds these: they stay outside the anonymous namespace.
enum class DcKind { Image, Memory, Info, Printer };

// Drawing state that SaveDC keeps and RestoreDC gives back.
struct DcState {
    HPEN pen { nullptr };
    HBRUSH brush { nullptr };
    HFONT font { nullptr };
    COLORREF textColor { RGB(0, 0, 0) };
    COLORREF bkColor { RGB(255, 255, 255) };
    int bkMode { OPAQUE };
    int rop2 { R2_COPYPEN };
    UINT textAlign { TA_TOP | TA_LEFT };
    int polyFill { ALTERNATE };
    QPoint windowOrg;
    QPoint viewportOrg;
    QPoint position; // logical
    bool clipped { false };
    QPainterPath clip; // device units
};

namespace {

constexpr int kScreenDpi = 96;

void Retain(HGDIOBJ object, int delta)
{
    if (GdiObjectState* state = GdiStateOf(object))
        state->selectCount += delta;
}

void RetainState(const DcState& state, int delta)
{
    Retain(state.pen, delta);
    Retain(state.brush, delta);
    Retain(state.font, delta);
}

} // namespace

struct DeviceContext {
    DcKind kind { DcKind::Memory };
    DcState s;
    std::vector<DcState> saved;
    BitmapData* target { nullptr };
    HBITMAP defaultBitmap { nullptr };

    enum class PathMode { None, Building, Ready };
    PathMode pathMode { PathMode::None };
    QPainterPath path; // device units

    PrinterPageSetup setup;
    std::string pdfPath;
    // A system printer's name; empty for the PDF file printer.
    std::string systemPrinter;
    std::unique_ptr<QPagedPaintDevice> writer;
    int resolution { 0 };
    std::unique_ptr<QPainter> painter;
    // The clip the printer's painter was last given for the context's own (`PreparePrinterPainter`); cleared when
    // a drawing narrows the painter's clip for itself.
    bool printerPrepared { false };
    bool preparedClipped { false };
    QPainterPath preparedClip;
    // Music glyphs drawn one after another on a printer with one font and colour, not yet handed to the painter:
    // drawn as one run when anything else is drawn or the clip changes, a PDF states their font and colour once.
    struct PendingGlyphs {
        QRawFont font;
        QColor color;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    PendingGlyphs glyphs;
    // The glyph sources of the text faces printed so far, by the face at its size.
    QHash<QFont, QRawFont> textRawFonts;
    // The painter's pen for the last pen the printer drew lines with: a score's lines come a few pens at a time.
    struct PrinterPenMade {
        bool made { false };
        UINT style { 0 };
        UINT endCap { 0 };
        UINT join { 0 };
        bool geometric { false };
        int width { 0 };
        QColor colour;
        QPen pen;
    };
    PrinterPenMade printerPen;
    bool docOpen { false };
    bool pageOpen { false };
    int pages { 0 };
    // The pixels of the last clip asked for (`ClipRegion`): every drawing asks, and a page's drawings share few clips.
    struct ClipPixels {
        bool valid { false };
        QPainterPath clip;
        QRect bounds;
        QRegion region;
    };
    mutable ClipPixels clipPixels;
    // Bounds accumulation (SetBoundsRect): the device pixels drawings would ink while it is on.
    bool accumulateBounds { false };
    QRect bounds;
};

namespace {

std::mutex g_dcLock;
std::unordered_set<const DeviceContext*>& LiveDCs()
{
    static std::unordered_set<const DeviceContext*> dcs;
    return dcs;
}

// Contexts deleted so far: a thread's last context found live stays live while none has been deleted since, so
// the many calls a drawing makes on one context skip the lock and the lookup (an address used again by a new
// context comes after a deletion, so it is looked up afresh).
std::atomic<uint64_t> g_dcDeletions { 0 };
thread_local const DeviceContext* t_lastLive = nullptr;
thread_local uint64_t t_lastLiveDeletions = 0;

DeviceContext* Live(HDC dc)
{
    if (!dc)
        return nullptr;
    const uint64_t deletions = g_dcDeletions.load(std::memory_order_acquire);
    if (dc == t_lastLive && deletions == t_lastLiveDeletions)
        return dc;
    std::lock_guard<std::mutex> lock(g_dcLock);
    if (!LiveDCs().count(dc))
        return nullptr;
    t_lastLive = dc;
    t_lastLiveDeletions = deletions;
    return dc;
}

HDC RegisterDC(std::unique_ptr<DeviceContext> dc)
{
    dc->s.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    dc->s.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    dc->s.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    RetainState(dc->s, 1);
    std::lock_guard<std::mutex> lock(g_dcLock);
    LiveDCs().insert(dc.get());
    return dc.release();
}

template <typename T> T* DataOf(HGDIOBJ object)
{
    return IsLiveGdiObject(object) ? dynamic_cast<T*>(object) : nullptr;
}

bool IsRaster(const DeviceContext& dc)
{
    return dc.kind != DcKind::Printer && dc.target;
}
bool IsPrinter(const DeviceContext& dc)
{
    return dc.kind == DcKind::Printer && dc.painter;
}

QPoint DeviceOffset(const DeviceContext& dc)
{
    return dc.s.viewportOrg - dc.s.windowOrg;
}
QPoint ToDevice(const DeviceContext& dc, int x, int y)
{
    return QPoint(x, y) + DeviceOffset(dc);
}

QImage TargetImage(const DeviceContext& dc)
{
    BitmapData* b = dc.target;
    return QImage(reinterpret_cast<uchar*>(b->pixels.data()), b->width, b->height, b->width * 4, QImage::Format_RGB32);
}

QRect TargetBounds(const DeviceContext& dc)
{
    return QRect(0, 0, dc.target->width, dc.target->height);
}

// Two outlines made of the same points in the same order, exactly (QPainterPath's own comparison is fuzzy).
bool SameOutline(const QPainterPath& a, const QPainterPath& b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element ea = a.elementAt(i);
        const QPainterPath::Element eb = b.elementAt(i);
        if (ea.type != eb.type || ea.x != eb.x || ea.y != eb.y)
            return false;
    }
    return true;
}

// The pixels a clip outline covers: those whose centres lie inside it.
QRegion ClipRegion(const DeviceContext& dc)
{
    if (!dc.s.clipped)
        return QRegion(TargetBounds(dc));
    DeviceContext::ClipPixels& known = dc.clipPixels;
    if (known.valid && known.bounds == TargetBounds(dc) && SameOutline(known.clip, dc.s.clip))
        return known.region;
    QRegion region;
    for (const QPolygonF& polygon : dc.s.clip.toFillPolygons()) {
        QPolygon rounded;
        for (const QPointF& p : polygon)
            rounded << QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
        region = region.united(QRegion(rounded, dc.s.clip.fillRule()));
    }
    known.valid = true;
    known.clip = dc.s.clip;
    known.bounds = TargetBounds(dc);
    known.region = region.intersected(known.bounds);
    return known.region;
}

uint32_t ApplyRop2(int rop, uint32_t pen, uint32_t dst)
{
    uint32_t r = dst;
    switch (rop) {
    case R2_BLACK:
        r = 0;
        break;
    case R2_NOTMERGEPEN:
        r = ~(pen | dst);
        break;
    case R2_MASKNOTPEN:
        r = ~pen & dst;
        break;
    case R2_NOTCOPYPEN:
        r = ~pen;
        break;
    case R2_MASKPENNOT:
        r = pen & ~dst;
        break;
    case R2_NOT:
        r = ~dst;
        break;
    case R2_XORPEN:
        r = pen ^ dst;
        break;
    case R2_NOTMASKPEN:
        r = ~(pen & dst);
        break;
    case R2_MASKPEN:
        r = pen & dst;
        break;
    case R2_NOTXORPEN:
        r = ~(pen ^ dst);
        break;
    case R2_NOP:
        r = dst;
        break;
    case R2_MERGENOTPEN:
        r = ~pen | dst;
        break;
    case R2_COPYPEN:
        r = pen;
        break;
    case R2_MERGEPENNOT:
        r = pen | ~dst;
        break;
    case R2_MERGEPEN:
        r = pen | dst;
        break;
    case R2_WHITE:
        r = 0xFFFFFF;
        break;
    default:
        r = pen;
        break;
    }
    return (r & 0x00FFFFFFu) | 0xFF000000u;
}

// A ternary raster operation: bit i of the code is the result for pattern, source, destination bits
// (i >> 2, i >> 1, i) & 1.
uint32_t ApplyRop3(BYTE code, uint32_t pattern, uint32_t source, uint32_t dest)
{
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(code & (1 << i)))
            continue;
        r |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? dest : ~dest);
    }
    return (r & 0x00FFFFFFu) | 0xFF000000u;
}

// The pixels one drawing operation covers, over a rectangle of the image.
class Coverage {
public:
    explicit Coverage(QRect rect) : m_rect(rect)
    {
        if (!m_rect.isEmpty())
            m_bits.assign(static_cast<size_t>(m_rect.width()) * static_cast<size_t>(m_rect.height()), 0);
    }
    QRect Rect() const { return m_rect; }
    bool Empty() const { return m_rect.isEmpty(); }
    void Set(int x, int y, uint8_t value = 1)
    {
        if (m_rect.contains(x, y))
            m_bits[Index(x, y)] = value;
    }
    bool Get(int x, int y) const { return m_rect.contains(x, y) && m_bits[Index(x, y)] != 0; }
    // The marks of one row from the given column on; both must lie inside the rectangle.
    const uint8_t* RowFrom(int x, int y) const { return m_bits.data() + Index(x, y); }
    void FillPath(const QPainterPath& devicePath)
    {
        if (Empty() || devicePath.isEmpty())
            return;
        QImage mask(m_rect.size(), QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 255));
            // Qt's aliased fill samples a pixel at its top-left corner; the pixel rules sample at its centre.
            p.translate(QPointF(-m_rect.left() - 0.5, -m_rect.top() - 0.5));
            p.drawPath(devicePath);
        }
        for (int y = 0; y < m_rect.height(); ++y) {
            const uchar* line = mask.constScanLine(y);
            for (int x = 0; x < m_rect.width(); ++x)
                if (line[x] >= 128)
                    m_bits[static_cast<size_t>(y) * m_rect.width() + x] = 1;
        }
    }
    // Takes the pixels of an 8-bit mask of the rectangle's size that are at least half covered.
    void FillFromMask(const QImage& mask)
    {
        // The sizes are read once: asked for each pixel they cost more than the pixel.
        const int rows = std::min(mask.height(), m_rect.height());
        const int columns = std::min(mask.width(), m_rect.width());
        const size_t stride = static_cast<size_t>(m_rect.width());
        for (int y = 0; y < rows; ++y) {
            const uchar* line = mask.constScanLine(y);
            uint8_t* bits = m_bits.data() + static_cast<size_t>(y) * stride;
            for (int x = 0; x < columns; ++x)
                if (line[x] >= 128)
                    bits[x] = 1;
        }
    }
    void Subtract(const Coverage& other)
    {
        const QRect common = m_rect.intersected(other.m_rect);
        for (int y = common.top(); y <= common.bottom(); ++y)
            for (int x = common.left(); x <= common.right(); ++x)
                if (other.Get(x, y))
                    m_bits[Index(x, y)] = 0;
    }

private:
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y - m_rect.top()) * static_cast<size_t>(m_rect.width()) +
               static_cast<size_t>(x - m_rect.left());
    }
    QRect m_rect;
    std::vector<uint8_t> m_bits;
};

// The rectangle an operation may touch: its bounds within the image and the clip.
QRect WorkRect(const DeviceContext& dc, QRect bounds)
{
    QRect r = bounds.intersected(TargetBounds(dc));
    if (dc.s.clipped)
        r = r.intersected(ClipRegion(dc).boundingRect());
    return r;
}

void ApplyCoverage(DeviceContext& dc, const Coverage& cover, COLORREF color, int rop)
{
    if (cover.Empty() || rop == R2_NOP)
        return;
    const uint32_t pen = ColorToPixel(color);
    uint32_t* bits = dc.target->pixels.data();
    const int stride = dc.target->width;
    const QRegion visible = ClipRegion(dc).intersected(cover.Rect());
    // The visible parts lie inside the coverage: its rows are read straight, and a plain copy needs no mixing. A
    // mark is 1 and no mark 0, so the unmarked stretches between runs of marks (the inside of a frame, the most of
    // a dashed pen's gaps) are passed over by a search for the next mark.
    for (const QRect& r : visible)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const uint8_t* marks = cover.RowFrom(r.left(), y);
            uint32_t* row = bits + static_cast<size_t>(y) * stride + r.left();
            const size_t width = static_cast<size_t>(r.width());
            size_t i = 0;
            while (i < width) {
                const void* next = std::memchr(marks + i, 1, width - i);
                if (next == nullptr)
                    break;
                i = static_cast<size_t>(static_cast<const uint8_t*>(next) - marks);
                for (; i < width && marks[i] != 0; ++i)
                    row[i] = rop == R2_COPYPEN ? pen : ApplyRop2(rop, pen, row[i]);
            }
        }
}

// Cosmetic pen patterns in pixels, on and off alternately.
std::vector<int> CosmeticPattern(UINT style)
{
    switch (style) {
    case PS_DASH:
        return { 18, 6 };
    case PS_DOT:
        return { 3, 3 };
    case PS_DASHDOT:
        return { 9, 6, 3, 6 };
    case PS_DASHDOTDOT:
        return { 9, 3, 3, 3, 3, 3 };
    case PS_ALTERNATE:
        return { 1, 1 };
    default:
        return {};
    }
}

// Walks the pixels of one-pixel lines through device points, leaving out the last point of the whole run,
// and keeps the place in the pen's pattern across the segments. Only the pixels inside the coverage are
// visited, so a line however long costs no more than its visible part.
class CosmeticStroke {
public:
    CosmeticStroke(UINT style, Coverage& on, Coverage& off) : m_pattern(CosmeticPattern(style)), m_on(on), m_off(off)
    {
        for (int run : m_pattern)
            m_period += run;
    }
    void Run(const std::vector<QPoint>& points, bool closed)
    {
        if (points.empty())
            return;
        std::vector<QPoint> pts = points;
        if (closed && pts.front() != pts.back())
            pts.push_back(pts.front());
        for (size_t i = 1; i < pts.size(); ++i)
            Segment(pts[i - 1], pts[i]);
        if (pts.size() == 1 && closed)
            Plot(pts[0].x(), pts[0].y(), 0);
    }

private:
    void Segment(QPoint a, QPoint b)
    {
        const int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
        const int64_t adx = std::abs(dx), ady = std::abs(dy);
        const int64_t steps = std::max(adx, ady);
        if (steps == 0)
            return;
        const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        const bool xMajor = adx >= ady;
        // Steps whose major coordinate lies inside the coverage.
        const QRect r = m_on.Rect();
        const int64_t lo = xMajor ? r.left() : r.top(), hi = xMajor ? r.right() : r.bottom();
        const int64_t start = xMajor ? a.x() : a.y();
        const int s = xMajor ? sx : sy;
        int64_t k0 = s > 0 ? lo - start : start - hi;
        int64_t k1 = s > 0 ? hi - start : start - lo;
        k0 = std::max<int64_t>(k0, 0);
        k1 = std::min<int64_t>(k1, steps - 1);
        const int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
        for (int64_t k = k0; k <= k1; ++k) {
            const int64_t m = (2 * k * minor + major) / (2 * major);
            const int64_t x = xMajor ? a.x() + k * sx : a.x() + m * sx;
            const int64_t y = xMajor ? a.y() + m * sy : a.y() + k * sy;
            Plot(x, y, k);
        }
        m_phase = m_period ? (m_phase + steps) % m_period : 0;
    }
    void Plot(int64_t x, int64_t y, int64_t step)
    {
        bool on = true;
        if (m_period) {
            int64_t phase = (m_phase + step) % m_period;
            size_t run = 0;
            while (phase >= m_pattern[run]) {
                phase -= m_pattern[run];
                ++run;
            }
            on = (run % 2) == 0;
        }
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            (on ? m_on : m_off).Set(static_cast<int>(x), static_cast<int>(y));
    }
    std::vector<int> m_pattern;
    int64_t m_period { 0 };
    int64_t m_phase { 0 };
    Coverage& m_on;
    Coverage& m_off;
};

Qt::PenCapStyle CapOf(const PenData& pen)
{
    if (pen.endCap == PS_ENDCAP_FLAT)
        return Qt::FlatCap;
    if (pen.endCap == PS_ENDCAP_SQUARE)
        return Qt::SquareCap;
    return Qt::RoundCap;
}

Qt::PenJoinStyle JoinOf(const PenData& pen)
{
    if (pen.join == PS_JOIN_BEVEL)
        return Qt::BevelJoin;
    if (pen.join == PS_JOIN_MITER)
        return Qt::MiterJoin;
    return Qt::RoundJoin;
}

Qt::PenStyle QtStyleOf(UINT style)
{
    switch (style) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_DASHDOT:
        return Qt::DashDotLine;
    case PS_DASHDOTDOT:
        return Qt::DashDotDotLine;
    case PS_NULL:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The outline a geometric pen covers along a device path through pixel centres.
QPainterPath WideOutline(const PenData& pen, const QPainterPath& devicePath)
{
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(1, pen.width));
    stroker.setCapStyle(CapOf(pen));
    stroker.setJoinStyle(JoinOf(pen));
    stroker.setDashPattern(QtStyleOf(pen.style == PS_INSIDEFRAME ? PS_SOLID : pen.style));
    return stroker.createStroke(devicePath.translated(0.5, 0.5));
}

std::vector<std::vector<QPoint>> Polylines(const QPainterPath& devicePath)
{
    std::vector<std::vector<QPoint>> lines;
    for (const QPolygonF& polygon : devicePath.toSubpathPolygons()) {
        std::vector<QPoint> points;
        for (const QPointF& p : polygon) {
            const QPoint q(static_cast<int>(std::floor(p.x() + 0.5)), static_cast<int>(std::floor(p.y() + 0.5)));
            if (points.empty() || points.back() != q)
                points.push_back(q);
        }
        if (!points.empty())
            lines.push_back(std::move(points));
    }
    return lines;
}

QRect PathBounds(const QPainterPath& path, int margin)
{
    const QRectF b = path.boundingRect();
    return QRect(
        QPoint(static_cast<int>(std::floor(b.left())) - margin, static_cast<int>(std::floor(b.top())) - margin),
        QPoint(static_cast<int>(std::ceil(b.right())) + margin, static_cast<int>(std::ceil(b.bottom())) + margin));
}

// Printer pens: one-pixel pens are one device dot wide.
QPen PrinterPen(const PenData& pen)
{
    if (pen.style == PS_NULL)
        return QPen(Qt::NoPen);
    QPen p(ToQColor(pen.color));
    p.setWidthF(pen.geometric ? pen.width : 1.0);
    p.setCapStyle(pen.geometric ? CapOf(pen) : Qt::FlatCap);
    p.setJoinStyle(pen.geometric ? JoinOf(pen) : Qt::MiterJoin);
    p.setStyle(QtStyleOf(pen.style == PS_INSIDEFRAME ? PS_SOLID : pen.style));
    return p;
}

// Text takes only the pen's colour: the pen the lines left is kept with that colour, so that a PDF does not get
// a new line width, cap and join around every character drawn between lines.
void UsePenColour(QPainter& p, const QColor& c)
{
    if (p.pen().style() == Qt::NoPen || p.pen().color() != c || p.pen().brush().style() != Qt::SolidPattern) {
        QPen pen = p.pen();
        pen.setStyle(Qt::SolidLine);
        pen.setBrush(c);
        p.setPen(pen);
    }
}

// A render hint set on a painter marks its state changed even when it already has that value, and the PDF writer
// then works through its whole state again before the next drawing: set only a change.
void SetAntialiasing(QPainter& p, bool on)
{
    if (p.testRenderHint(QPainter::Antialiasing) != on)
        p.setRenderHint(QPainter::Antialiasing, on);
}

void FlushGlyphs(DeviceContext& dc)
{
    DeviceContext::PendingGlyphs& g = dc.glyphs;
    if (g.indexes.isEmpty())
        return;
    if (dc.painter) {
        QGlyphRun run;
        run.setRawFont(g.font);
        run.setGlyphIndexes(g.indexes);
        run.setPositions(g.positions);
        UsePenColour(*dc.painter, g.color);
        dc.painter->drawGlyphRun(QPointF(0, 0), run);
    }
    g.indexes.clear();
    g.positions.clear();
}

// keepGlyphs: what the caller draws may come after the waiting glyphs (music text that joins them, a line of their
// colour: black over black is the same in either order), so they wait while the clip and transform stay.
void PreparePrinterPainter(DeviceContext& dc, bool keepGlyphs = false)
{
    QPainter& p = *dc.painter;
    const double scale = static_cast<double>(dc.resolution);
    QTransform device;
    device.scale(scale / dc.setup.dpiX, scale / dc.setup.dpiY);
    // Device (0, 0) of a printer is the top-left of the printable area.
    device.translate(dc.setup.offsetX, dc.setup.offsetY);
    // Only a change is set: every new transform or clip closes and reopens a save/restore block in a PDF and
    // states the pen again, which for a score's thousands of small drawings made most of the file.
    const bool sameClip = dc.printerPrepared && dc.preparedClipped == dc.s.clipped &&
                          (!dc.s.clipped || dc.preparedClip == dc.s.clip) && p.hasClipping() == dc.s.clipped;
    const bool change = !sameClip || p.worldTransform() != device;
    if (!keepGlyphs || change)
        FlushGlyphs(dc);
    if (change) {
        p.setClipping(false);
        p.setWorldTransform(device);
        if (dc.s.clipped)
            p.setClipPath(dc.s.clip);
        dc.printerPrepared = true;
        dc.preparedClipped = dc.s.clipped;
        dc.preparedClip = dc.s.clipped ? dc.s.clip : QPainterPath();
    }
    SetAntialiasing(p, true);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

COLORREF PrinterRopColor(int rop, COLORREF color)
{
    if (rop == R2_WHITE)
        return RGB(255, 255, 255);
    if (rop == R2_BLACK)
        return RGB(0, 0, 0);
    if (rop == R2_NOTCOPYPEN)
        return color ^ 0x00FFFFFFu;
    return color;
}

// The pixels a filled path can ink: those whose centres its bounding box holds, as raster fills sample them. A
// box taken to the path's outer pixels instead reaches a pixel beyond a wide line's flat end.
QRect InkBounds(const QPainterPath& path)
{
    const QRectF b = path.boundingRect();
    const QPoint first(static_cast<int>(std::ceil(b.left() - 0.5)), static_cast<int>(std::ceil(b.top() - 0.5)));
    const QPoint last(static_cast<int>(std::floor(b.right() - 0.5)), static_cast<int>(std::floor(b.bottom() - 0.5)));
    return last.x() < first.x() || last.y() < first.y() ? QRect() : QRect(first, last);
}

// Adds what a shape inks to the context's accumulated bounds: the pen's stroke (a wide pen's outline, a one-pixel
// pen's pixels) and the fill.
void AddShapeBounds(DeviceContext& dc, const QPainterPath& outlinePath, const PenData* pen, const QPainterPath* fill)
{
    if (pen) {
        if (pen->geometric) {
            dc.bounds |= InkBounds(WideOutline(*pen, outlinePath));
        } else {
            for (const auto& line : Polylines(outlinePath))
                for (const QPoint& p : line)
                    dc.bounds |= QRect(p, QSize(1, 1));
        }
    }
    if (fill)
        dc.bounds |= InkBounds(*fill);
}

// Draws a shape: fillPath with the brush (when given), outline with the pen. On images the outline's pixels
// are left out of the fill, so every pixel is changed once.
void DrawShape(DeviceContext& dc, const QPainterPath& outlinePath, const QPainterPath* fillPath, bool closedOutline)
{
    const PenData* pen = DataOf<PenData>(dc.s.pen);
    const BrushData* brush = DataOf<BrushData>(dc.s.brush);
    const bool drawPen = pen && pen->style != PS_NULL;
    const bool drawBrush = fillPath && brush && brush->style != BS_NULL;
    if (dc.s.rop2 == R2_NOP || (!drawPen && !drawBrush))
        return;
    if (dc.accumulateBounds)
        AddShapeBounds(dc, outlinePath, drawPen ? pen : nullptr, drawBrush ? fillPath : nullptr);
    if (IsPrinter(dc)) {
        const QColor penColour = drawPen ? ToQColor(PrinterRopColor(dc.s.rop2, pen->color)) : QColor();
        PreparePrinterPainter(dc, !drawBrush && (dc.glyphs.indexes.isEmpty() || dc.glyphs.color == penColour));
        QPainter& p = *dc.painter;
        if (drawBrush)
            p.fillPath(*fillPath, ToQColor(PrinterRopColor(dc.s.rop2, brush->color)));
        if (drawPen) {
            DeviceContext::PrinterPenMade& made = dc.printerPen;
            if (!made.made || made.style != pen->style || made.endCap != pen->endCap || made.join != pen->join ||
                made.geometric != pen->geometric || made.width != pen->width || made.colour != penColour) {
                made.made = true;
                made.style = pen->style;
                made.endCap = pen->endCap;
                made.join = pen->join;
                made.geometric = pen->geometric;
                made.width = pen->width;
                made.colour = penColour;
                made.pen = PrinterPen(*pen);
                made.pen.setColor(penColour);
            }
            // The pen stays selected: lines drawn one after another with one pen state it once in a PDF.
            p.setPen(made.pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(outlinePath);
        }
        return;
    }
    if (!IsRaster(dc))
        return;
    const int margin = (pen && pen->geometric) ? pen->width + 2 : 2;
    QRect bounds = PathBounds(outlinePath, margin);
    if (fillPath)
        bounds = bounds.united(PathBounds(*fillPath, 1));
    const QRect work = WorkRect(dc, bounds);
    if (work.isEmpty())
        return;
    Coverage on(work), off(work);
    if (drawPen) {
        if (pen->geometric) {
            on.FillPath(WideOutline(*pen, outlinePath));
        } else {
            CosmeticStroke stroke(pen->style, on, off);
            for (const auto& line : Polylines(outlinePath))
                stroke.Run(line, closedOutline);
        }
    }
    if (drawBrush) {
        Coverage fill(work);
        fill.FillPath(*fillPath);
        fill.Subtract(on);
        fill.Subtract(off);
        ApplyCoverage(dc, fill, brush->color, dc.s.rop2);
    }
    if (drawPen) {
        ApplyCoverage(dc, on, pen->color, dc.s.rop2);
        if (dc.s.bkMode == OPAQUE && !pen->geometric)
            ApplyCoverage(dc, off, dc.s.bkColor, dc.s.rop2);
    }
}

// Fills device pixels [rect) with a colour by a ternary raster code whose pattern is the colour.
void FillDeviceRect(DeviceContext& dc, QRect rect, COLORREF color, BYTE rop3)
{
    if (dc.accumulateBounds)
        dc.bounds |= rect;
    if (IsPrinter(dc)) {
        PreparePrinterPainter(dc);
        QPainter& p = *dc.painter;
        SetAntialiasing(p, false);
        if (rop3 == 0xF0)
            p.fillRect(QRectF(rect), ToQColor(color));
        else if (rop3 == 0x00)
            p.fillRect(QRectF(rect), Qt::black);
        else if (rop3 == 0xFF)
            p.fillRect(QRectF(rect), Qt::white);
        return;
    }
    if (!IsRaster(dc))
        return;
    const QRegion visible = ClipRegion(dc).intersected(rect);
    const uint32_t pattern = ColorToPixel(color);
    uint32_t* bits = dc.target->pixels.data();
    const int stride = dc.target->width;
    // An operation whose every bit comes out the same over a clear and a set destination ignores the destination:
    // the rows are filled with that one pixel.
    const uint32_t overClear = ApplyRop3(rop3, pattern, 0, 0);
    if (overClear == ApplyRop3(rop3, pattern, 0, 0xFFFFFFFFu)) {
        for (const QRect& r : visible)
            for (int y = r.top(); y <= r.bottom(); ++y) {
                uint32_t* row = bits + static_cast<size_t>(y) * stride + r.left();
                std::fill(row, row + r.width(), overClear);
            }
        return;
    }
    for (const QRect& r : visible)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t& d = bits[static_cast<size_t>(y) * stride + x];
                d = ApplyRop3(rop3, pattern, 0, d);
            }
}

QRect DeviceRect(const DeviceContext& dc, const RECT& r)
{
    const QPoint tl = ToDevice(dc, r.left, r.top);
    const QPoint br = ToDevice(dc, r.right, r.bottom);
    if (br.x() <= tl.x() || br.y() <= tl.y())
        return QRect();
    return QRect(tl, QSize(br.x() - tl.x(), br.y() - tl.y()));
}

/// Fonts

// Loaded once and kept while the GUI side that holds its font lasts (`DropFontObjects`).
std::unique_ptr<QRawFont> g_musicBase;
bool g_musicBaseTried = false;

const QRawFont* MusicRawFont()
{
    if (!g_musicBaseTried && QGuiApplication::instance()) {
        g_musicBaseTried = true;
        // Taken from the font database, where the face keeps its file: a PDF then embeds the glyphs it uses as a
        // font. A raw font read from the file's bytes has no file behind it, and the PDF writer draws every glyph
        // as an outline path instead (five times the size, slower to write and to view).
        if (LoadMusicFont()) {
            QFont face(QString::fromStdString(ResolveFontFamily(kMusicFaceName)));
            face.setPixelSize(100);
            face.setHintingPreference(QFont::PreferNoHinting);
            face.setKerning(false);
            auto raw = std::make_unique<QRawFont>(QRawFont::fromFont(face));
            if (raw->isValid())
                g_musicBase = std::move(raw);
        }
    }
    return g_musicBase.get();
}

struct ResolvedFont {
    bool music { false };
    QFont font;
    double em { 16.0 };   // character height in device units
    double angle { 0.0 }; // degrees counter-clockwise
};

constexpr double kMusicDescent = 0.25; // ems below the baseline the music face reports

ResolvedFont Resolve(HFONT handle)
{
    ResolvedFont r;
    const FontData* data = DataOf<FontData>(handle);
    LOGFONT lf = data ? data->logFont : LOGFONT {};
    r.angle = lf.lfEscapement / 10.0;
    r.music = IsMusicFace(lf.lfFaceName);
    if (r.music) {
        if (lf.lfHeight < 0)
            r.em = -lf.lfHeight;
        else if (lf.lfHeight > 0)
            r.em = lf.lfHeight / (1.0 + kMusicDescent);
        else
            r.em = 16.0;
        return r;
    }
    QFont font(QString::fromStdString(ResolveFontFamily(lf.lfFaceName)));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    font.setWeight(QFont::Weight(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    double em = 16.0;
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight);
    } else {
        // A positive height is the cell height (ascent + descent).
        const double cell = lf.lfHeight > 0 ? lf.lfHeight : 16.0;
        QFont probe = font;
        probe.setPixelSize(1000);
        const QFontMetricsF m(probe);
        em = cell * 1000.0 / std::max(1.0, m.ascent() + m.descent());
    }
    r.em = std::max(1.0, std::round(em));
    font.setPixelSize(static_cast<int>(r.em));
    r.font = font;
    return r;
}

// A music code as drawn: its glyphs at their size and place, and its advance in device units.
struct MusicCode {
    const MusicGlyph* glyph { nullptr };
    QRawFont raw;
    QList<quint32> indexes;
    QList<QPointF> positions;
    int advance { 0 };
    // Where the glyphs' ink may lie, in pixels from the point they are drawn at (before the glyph's own turn).
    QRectF ink;
    // The glyphs' outlines alone, in the same units: what a drawing at that place inks.
    QRectF outline;
};

QRawFont MusicRawFontAt(const QRawFont& base, double pixelSize);

MusicCode ShapeMusicCode(BYTE code, double em)
{
    MusicCode m;
    const MusicGlyph* glyph = FindMusicGlyph(code);
    const QRawFont* base = MusicRawFont();
    if (!glyph || !base)
        return m;
    const double pixelSize = std::max(0.5, em * glyph->scale);
    // Measured on an engine of its own, as every code always was: an engine shared with drawing can answer its
    // boxes from glyphs cached for the drawing, and the layout would then depend on what was drawn before.
    QRawFont raw = *base;
    raw.setPixelSize(pixelSize);
    QString text;
    for (char32_t cp : glyph->codePoints)
        if (cp)
            text.append(QString::fromUcs4(&cp, 1));
    QList<quint32> indexes = raw.glyphIndexesForString(text);
    // A code whose glyphs the font lacks draws nothing rather than a box.
    if (indexes.isEmpty() || std::find(indexes.begin(), indexes.end(), 0u) != indexes.end())
        return m;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
    double x = 0;
    for (const QPointF& a : advances) {
        m.positions.append(QPointF(x, 0));
        x += a.x();
    }
    // The outlines' bounds and the engine's own boxes together: rendered glyphs are fitted to the pixel grid.
    for (qsizetype i = 0; i < indexes.size(); ++i) {
        const QRectF path = raw.pathForGlyph(indexes[i]).boundingRect();
        const QRectF outline = path | raw.boundingRect(indexes[i]);
        m.ink |= outline.translated(m.positions[i]);
        m.outline |= path.translated(m.positions[i]);
    }
    m.glyph = glyph;
    m.raw = MusicRawFontAt(*base, pixelSize);
    m.indexes = indexes;
    m.advance = static_cast<int>(std::lround(glyph->advance >= 0 ? glyph->advance * em : x));
    return m;
}

// Fonts are measured once for the run. Layout asks for the same few faces, sizes and styles thousands of times,
// each time through a new font handle; resolving the Qt font, its metrics, its character widths and the music
// codes' shapes afresh every time was most of an import's time. Everything measured is kept here until the set of
// fonts changes (`DropFontMeasurements`); a generation number keeps a measurement started before a drop from being
// stored after it.
std::mutex g_measureLock;
// Read without the lock only by a thread checking that its own table of widths is still of this generation.
std::atomic<uint64_t> g_measureGeneration { 0 };
std::atomic<uint64_t> g_engineQueries { 0 };

struct MusicShapeKey {
    double em;
    BYTE code;
    bool operator<(const MusicShapeKey& o) const { return em != o.em ? em < o.em : code < o.code; }
};
std::map<MusicShapeKey, std::shared_ptr<const MusicCode>> g_musicShapes;
// One music font a size to draw with: the codes of a size share its engine, so a printer draws glyphs of several
// codes in one run.
std::map<double, QRawFont> g_musicFontSizes;

QRawFont MusicRawFontAt(const QRawFont& base, double pixelSize)
{
    {
        std::lock_guard<std::mutex> lock(g_measureLock);
        const auto found = g_musicFontSizes.find(pixelSize);
        if (found != g_musicFontSizes.end())
            return found->second;
    }
    QRawFont raw = base;
    raw.setPixelSize(pixelSize);
    std::lock_guard<std::mutex> lock(g_measureLock);
    return g_musicFontSizes.emplace(pixelSize, raw).first->second;
}

std::shared_ptr<const MusicCode> ShapedMusicCode(BYTE code, double em)
{
    uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(g_measureLock);
        const auto found = g_musicShapes.find({ em, code });
        if (found != g_musicShapes.end())
            return found->second;
        generation = g_measureGeneration;
    }
    ++g_engineQueries;
    auto shaped = std::make_shared<const MusicCode>(ShapeMusicCode(code, em));
    std::lock_guard<std::mutex> lock(g_measureLock);
    if (generation == g_measureGeneration)
        g_musicShapes.emplace(MusicShapeKey { em, code }, shaped);
    return shaped;
}

int MusicCodeWidth(BYTE code, double em)
{
    return ShapedMusicCode(code, em)->advance;
}

struct FontMetricsInfo {
    int ascent { 0 };
    int descent { 0 };
    int internalLeading { 0 };
    int externalLeading { 0 };
    int averageWidth { 0 };
    int maxWidth { 0 };
};

// The widths (average and widest character) are only worked out when asked for.
FontMetricsInfo MetricsOf(const ResolvedFont& f, bool withWidths = false)
{
    FontMetricsInfo m;
    if (f.music) {
        const int em = static_cast<int>(std::lround(f.em));
        m.ascent = em;
        m.descent = static_cast<int>(std::lround(f.em * kMusicDescent));
        m.internalLeading = m.ascent + m.descent - em;
        if (withWidths) {
            m.averageWidth = MusicCodeWidth(116, f.em);
            for (size_t i = 0; i < MusicGlyphTableSize(); ++i)
                m.maxWidth = std::max(m.maxWidth, MusicCodeWidth(MusicGlyphTableBegin()[i].code, f.em));
        }
        return m;
    }
    const QFontMetrics qm(f.font);
    m.ascent = qm.ascent();
    m.descent = qm.descent();
    m.internalLeading = std::max(0, m.ascent + m.descent - static_cast<int>(f.em));
    m.externalLeading = std::max(0, qm.leading());
    m.averageWidth = qm.averageCharWidth();
    m.maxWidth = qm.maxWidth();
    return m;
}

// What of a LOGFONT the resolution reads: handles equal in these are one font.
struct FontKey {
    LONG height { 0 };
    LONG escapement { 0 };
    LONG weight { 0 };
    BYTE italic { 0 };
    BYTE underline { 0 };
    BYTE strikeOut { 0 };
    std::string face;
    bool operator==(const FontKey&) const = default;
};

struct FontKeyHash {
    size_t operator()(const FontKey& k) const
    {
        size_t h = std::hash<std::string>()(k.face);
        for (const long v : { long(k.height), long(k.escapement), long(k.weight),
                              long(k.italic | k.underline << 8 | k.strikeOut << 16) })
            h = h * 1000003u ^ std::hash<long>()(v);
        return h;
    }
};

// One font as measured so far: resolved at once, its metrics and 8-bit code widths the first time each is asked.
struct MeasuredFont {
    ResolvedFont font;
    std::optional<FontMetricsInfo> metrics;
    std::optional<FontMetricsInfo> metricsWithWidths;
    std::array<int, 256> advances;
    MeasuredFont() { advances.fill(-1); }
};

std::unordered_map<FontKey, std::shared_ptr<MeasuredFont>, FontKeyHash> g_measuredFonts;

FontKey KeyOf(HFONT handle)
{
    const FontData* data = DataOf<FontData>(handle);
    const LOGFONT lf = data ? data->logFont : LOGFONT {};
    FontKey key;
    key.height = lf.lfHeight;
    key.escapement = lf.lfEscapement;
    key.weight = lf.lfWeight;
    key.italic = lf.lfItalic;
    key.underline = lf.lfUnderline;
    key.strikeOut = lf.lfStrikeOut;
    key.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    return key;
}

std::shared_ptr<MeasuredFont> Measured(HFONT handle)
{
    FontData* data = DataOf<FontData>(handle);
    uint64_t generation = 0;
    FontKey key;
    {
        std::lock_guard<std::mutex> lock(g_measureLock);
        if (data && data->measured && data->measuredGeneration == g_measureGeneration)
            return std::static_pointer_cast<MeasuredFont>(data->measured);
        key = KeyOf(handle);
        const auto found = g_measuredFonts.find(key);
        if (found != g_measuredFonts.end()) {
            if (data) {
                data->measured = found->second;
                data->measuredGeneration = g_measureGeneration;
            }
            return found->second;
        }
        generation = g_measureGeneration;
    }
    ++g_engineQueries;
    auto measured = std::make_shared<MeasuredFont>();
    measured->font = Resolve(handle);
    std::lock_guard<std::mutex> lock(g_measureLock);
    if (generation != g_measureGeneration)
        return measured;
    std::shared_ptr<MeasuredFont> kept = g_measuredFonts.emplace(std::move(key), measured).first->second;
    if (data) {
        data->measured = kept;
        data->measuredGeneration = generation;
    }
    return kept;
}

FontMetricsInfo MetricsOf(MeasuredFont& f, bool withWidths = false)
{
    std::optional<FontMetricsInfo>& slot = withWidths ? f.metricsWithWidths : f.metrics;
    {
        std::lock_guard<std::mutex> lock(g_measureLock);
        if (slot)
            return *slot;
    }
    ++g_engineQueries;
    const FontMetricsInfo m = MetricsOf(f.font, withWidths);
    std::lock_guard<std::mutex> lock(g_measureLock);
    slot = m;
    return m;
}

std::vector<int> CharAdvances(MeasuredFont& f, const char* text, int count)
{
    std::vector<int> advances(static_cast<size_t>(std::max(0, count)), 0);
    std::unique_lock<std::mutex> lock(g_measureLock);
    std::optional<QFontMetrics> qm;
    for (int i = 0; i < count; ++i) {
        const BYTE code = static_cast<BYTE>(text[i]);
        int width = f.advances[code];
        if (width < 0) {
            lock.unlock();
            if (f.font.music) {
                width = MusicCodeWidth(code, f.font.em);
            } else {
                ++g_engineQueries;
                if (!qm)
                    qm.emplace(f.font.font);
                width = qm->horizontalAdvance(QChar(static_cast<char16_t>(AnsiToUnicode(text[i]))));
            }
            lock.lock();
            f.advances[code] = width;
        }
        advances[static_cast<size_t>(i)] = width;
    }
    return advances;
}

// Each code of music text that draws, with where its glyphs stand (its own offset from the code's place applied).
template <class Visit>
void ForEachMusicCode(const ResolvedFont& f, const char* text, int count, const std::vector<int>& advances,
                      QPointF origin, Visit visit)
{
    double x = origin.x();
    for (int i = 0; i < count; ++i) {
        const std::shared_ptr<const MusicCode> shape = ShapedMusicCode(static_cast<BYTE>(text[i]), f.em);
        if (shape->glyph)
            visit(*shape, QPointF(x + shape->glyph->dx * f.em, origin.y() + shape->glyph->dy * f.em));
        x += advances[static_cast<size_t>(i)];
    }
}

void DrawMusicCode(QPainter& p, const MusicCode& m, QPointF at)
{
    QGlyphRun run;
    run.setRawFont(m.raw);
    run.setGlyphIndexes(m.indexes);
    run.setPositions(m.positions);
    if (m.glyph->rotation == 0) {
        // Without a turn of the painter: each save and restore leaves a block of its own in a PDF.
        p.drawGlyphRun(at, run);
    } else {
        p.save();
        p.translate(at);
        p.rotate(-m.glyph->rotation);
        p.drawGlyphRun(QPointF(0, 0), run);
        p.restore();
    }
}

// Draws 8-bit text with its baseline starting at origin (device units, already aligned), turned by the font's
// angle about pivot.
void PaintText(QPainter& p, const ResolvedFont& f, const char* text, int count, const std::vector<int>& advances,
               QPointF origin, COLORREF color)
{
    UsePenColour(p, ToQColor(color));
    if (f.music) {
        ForEachMusicCode(f, text, count, advances, origin,
                         [&](const MusicCode& m, QPointF at) { DrawMusicCode(p, m, at); });
        return;
    }
    p.setFont(f.font);
    double x = origin.x();
    for (int i = 0; i < count; ++i) {
        p.drawText(QPointF(x, origin.y()), QString(QChar(static_cast<char16_t>(AnsiToUnicode(text[i])))));
        x += advances[static_cast<size_t>(i)];
    }
}

// Level text of a text face on a printer joins the waiting run as music text does: a character a time, at the
// places its advances give, which a PDF states in one text block instead of one block per character. Text the
// run cannot draw as the painter would is left to the caller (false): underlined or struck-out text (the painter
// draws the lines) and characters the face has no glyph for (the painter draws them from another face).
bool QueueText(DeviceContext& dc, const ResolvedFont& f, const char* text, int count, const std::vector<int>& advances,
               QPointF origin)
{
    if (f.font.underline() || f.font.strikeOut() || count <= 0)
        return false;
    auto found = dc.textRawFonts.find(f.font);
    if (found == dc.textRawFonts.end())
        found = dc.textRawFonts.insert(f.font, QRawFont::fromFont(f.font));
    const QRawFont& raw = *found;
    if (!raw.isValid())
        return false;
    QString chars(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        chars[i] = QChar(static_cast<char16_t>(AnsiToUnicode(text[i])));
    QList<quint32> indexes = raw.glyphIndexesForString(chars);
    if (indexes.size() != count || indexes.contains(0u))
        return false;
    DeviceContext::PendingGlyphs& g = dc.glyphs;
    const QColor color = ToQColor(dc.s.textColor);
    if (!g.indexes.isEmpty() && (g.font != raw || g.color != color))
        FlushGlyphs(dc);
    if (g.indexes.isEmpty()) {
        g.font = raw;
        g.color = color;
    }
    g.indexes.append(indexes);
    double x = origin.x();
    for (int i = 0; i < count; ++i) {
        g.positions.append(QPointF(x, origin.y()));
        x += advances[static_cast<size_t>(i)];
    }
    return true;
}

// Music text on a printer: its glyphs join the waiting run while font and colour stay the same; a turned glyph
// is drawn at once, after the run.
void QueueMusicText(DeviceContext& dc, const ResolvedFont& f, const char* text, int count,
                    const std::vector<int>& advances, QPointF origin)
{
    DeviceContext::PendingGlyphs& g = dc.glyphs;
    const QColor color = ToQColor(dc.s.textColor);
    ForEachMusicCode(f, text, count, advances, origin, [&](const MusicCode& m, QPointF at) {
        if (m.glyph->rotation != 0) {
            FlushGlyphs(dc);
            UsePenColour(*dc.painter, color);
            DrawMusicCode(*dc.painter, m, at);
            return;
        }
        if (!g.indexes.isEmpty() && (g.font != m.raw || g.color != color))
            FlushGlyphs(dc);
        if (g.indexes.isEmpty()) {
            g.font = m.raw;
            g.color = color;
        }
        g.indexes.append(m.indexes);
        for (const QPointF& p : m.positions)
            g.positions.append(p + at);
    });
}

} // namespace

/// Creation

HDC CreateImageDC(HBITMAP backingImage)
{
    BitmapData* bitmap = DataOf<BitmapData>(backingImage);
    if (!bitmap)
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Image;
    dc->target = bitmap;
    Retain(backingImage, 1);
    return RegisterDC(std::move(dc));
}

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Memory;
    dc->defaultBitmap = CreateImageBitmap(1, 1);
    dc->target = DataOf<BitmapData>(dc->defaultBitmap);
    Retain(dc->defaultBitmap, 1);
    return RegisterDC(std::move(dc));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    return CreateImageBitmap(width, height);
}

HDC CreateIC(const char*, const char*, const char*, const void*)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc)
        dc->kind = DcKind::Info;
    return dc;
}

namespace {
bool SanePrinterSetup(const PrinterPageSetup& setup)
{
    return setup.dpiX >= 1 && setup.dpiY >= 1 && setup.dpiX <= 9600 && setup.dpiY <= 9600 && setup.paperWidth >= 1 &&
           setup.paperHeight >= 1 && setup.offsetX >= 0 && setup.offsetY >= 0 && 2 * setup.offsetX < setup.paperWidth &&
           2 * setup.offsetY < setup.paperHeight;
}
} // namespace

HDC CreatePdfPrinterDC(const char* pdfPath, const PrinterPageSetup& setup)
{
    if (!pdfPath || !*pdfPath || !SanePrinterSetup(setup))
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Printer;
    dc->setup = setup;
    dc->pdfPath = pdfPath;
    return RegisterDC(std::move(dc));
}

HDC CreateSystemPrinterDC(const char* printerName, const PrinterPageSetup& setup)
{
    if (!printerName || !*printerName || !SanePrinterSetup(setup) || !SystemPrinterListed(printerName))
        return nullptr;
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = DcKind::Printer;
    dc->setup = setup;
    dc->systemPrinter = printerName;
    return RegisterDC(std::move(dc));
}

BOOL DeleteDC(HDC handle)
{
    DeviceContext* dc = Live(handle);
    if (!dc)
        return FALSE;
    FlushGlyphs(*dc);
    if (dc->painter)
        dc->painter->end();
    dc->painter.reset();
    dc->writer.reset();
    RetainState(dc->s, -1);
    for (const DcState& saved : dc->saved)
        RetainState(saved, -1);
    if (dc->target) {
        HBITMAP selected = dc->target;
        Retain(selected, -1);
    }
    if (dc->defaultBitmap)
        DeleteObject(dc->defaultBitmap);
    {
        std::lock_guard<std::mutex> lock(g_dcLock);
        LiveDCs().erase(dc);
        g_dcDeletions.fetch_add(1, std::memory_order_release);
    }
    delete dc;
    return TRUE;
}

int GetDeviceCaps(HDC handle, int index)
{
    DeviceContext* dc = Live(handle);
    if (dc && dc->kind == DcKind::Printer) {
        const PrinterPageSetup& s = dc->setup;
        const int printableW = s.paperWidth - 2 * s.offsetX;
        const int printableH = s.paperHeight - 2 * s.offsetY;
        switch (index) {
        case TECHNOLOGY:
            return DT_RASPRINTER;
        case LOGPIXELSX:
            return s.dpiX;
        case LOGPIXELSY:
            return s.dpiY;
        case HORZRES:
            return printableW;
        case VERTRES:
            return printableH;
        case PHYSICALWIDTH:
            return s.paperWidth;
        case PHYSICALHEIGHT:
            return s.paperHeight;
        case PHYSICALOFFSETX:
            return s.offsetX;
        case PHYSICALOFFSETY:
            return s.offsetY;
        case HORZSIZE:
            return static_cast<int>(std::lround(printableW * 25.4 / s.dpiX));
        case VERTSIZE:
            return static_cast<int>(std::lround(printableH * 25.4 / s.dpiY));
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        case RASTERCAPS:
            return RC_BITBLT;
        default:
            return 0;
        }
    }
    const int width = (dc && dc->target) ? dc->target->width : 1024;
    const int height = (dc && dc->target) ? dc->target->height : 768;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kScreenDpi;
    case HORZRES:
        return width;
    case VERTRES:
        return height;
    case HORZSIZE:
        return static_cast<int>(std::lround(width * 25.4 / kScreenDpi));
    case VERTSIZE:
        return static_cast<int>(std::lround(height * 25.4 / kScreenDpi));
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT;
    default:
        return 0;
    }
}

/// CDC life

CDC::~CDC()
{
    if (m_owned && m_hDC)
        ::DeleteDC(m_hDC);
}

BOOL CDC::Attach(HDC dc)
{
    if (m_hDC || !Live(dc))
        return FALSE;
    m_hDC = dc;
    m_owned = true;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = nullptr;
    m_owned = false;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::CreateIC(const char* driver, const char* device, const char* port, const void* devMode)
{
    return Attach(::CreateIC(driver, device, port, devMode));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

BOOL CDC::IsPrinting() const
{
    DeviceContext* dc = Live(m_hDC);
    return dc && dc->kind == DcKind::Printer;
}

/// Printing

int CDC::StartDoc(const char* docName)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || dc->kind != DcKind::Printer || dc->docOpen)
        return -1;
    const int resolution = std::max(dc->setup.dpiX, dc->setup.dpiY);
    const QPageSize page(QSizeF(static_cast<double>(dc->setup.paperWidth) / dc->setup.dpiX,
                                static_cast<double>(dc->setup.paperHeight) / dc->setup.dpiY),
                         QPageSize::Inch);
    const QString title = QString::fromStdString(AnsiToUtf8(docName ? docName : ""));
    if (dc->systemPrinter.empty()) {
        auto writer = std::make_unique<QPdfWriter>(QString::fromStdString(dc->pdfPath));
        writer->setResolution(resolution);
        writer->setPageSize(page);
        writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        writer->setTitle(title);
        writer->setCreator(QStringLiteral("Brevano"));
        dc->writer = std::move(writer);
    } else {
        // A system printer prints through the window system's print service on the paper the settings give.
        std::unique_ptr<QPagedPaintDevice> printer(
            OpenSystemPrinter(dc->systemPrinter, resolution, static_cast<double>(dc->setup.paperWidth) / dc->setup.dpiX,
                              static_cast<double>(dc->setup.paperHeight) / dc->setup.dpiY, title));
        if (!printer)
            return -1;
        dc->writer = std::move(printer);
    }
    dc->resolution = resolution;
    dc->docOpen = true;
    dc->pages = 0;
    return 1;
}

int CDC::StartPage()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !dc->docOpen || dc->pageOpen)
        return -1;
    // Writing the PDF file: a page is compressed and written when the next one starts, the rest at the end.
    RunPhase writing("pdf");
    if (dc->pages == 0) {
        dc->painter = std::make_unique<QPainter>();
        if (!dc->painter->begin(dc->writer.get())) {
            dc->painter.reset();
            return -1;
        }
    } else {
        dc->writer->newPage();
    }
    dc->pageOpen = true;
    ++dc->pages;
    return 1;
}

int CDC::EndPage()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !dc->pageOpen)
        return -1;
    FlushGlyphs(*dc);
    dc->pageOpen = false;
    return 1;
}

int CDC::EndDoc()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !dc->docOpen)
        return -1;
    FlushGlyphs(*dc);
    dc->pageOpen = false;
    RunPhase writing("pdf");
    if (dc->painter)
        dc->painter->end();
    dc->painter.reset();
    dc->writer.reset();
    dc->docOpen = false;
    return 1;
}

int CDC::AbortDoc()
{
    return EndDoc();
}

/// State

int CDC::SaveDC()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->s);
    RetainState(dc->s, 1);
    return static_cast<int>(dc->saved.size());
}

BOOL CDC::RestoreDC(int savedDC)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    const int index = savedDC < 0 ? count + savedDC : savedDC - 1;
    if (index < 0 || index >= count)
        return FALSE;
    RetainState(dc->s, -1);
    dc->s = dc->saved[static_cast<size_t>(index)];
    // The restored state's objects stay counted once, for being selected now.
    for (int i = count - 1; i > index; --i)
        RetainState(dc->saved[static_cast<size_t>(i)], -1);
    dc->saved.resize(static_cast<size_t>(index));
    return TRUE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    DeviceContext* dc = Live(m_hDC);
    GdiObjectState* state = GdiStateOf(object);
    if (!dc || !state)
        return nullptr;
    HGDIOBJ previous = nullptr;
    switch (state->kind) {
    case GdiKind::Pen:
        previous = dc->s.pen;
        dc->s.pen = static_cast<HPEN>(object);
        break;
    case GdiKind::Brush:
        previous = dc->s.brush;
        dc->s.brush = static_cast<HBRUSH>(object);
        break;
    case GdiKind::Font:
        previous = dc->s.font;
        dc->s.font = static_cast<HFONT>(object);
        break;
    case GdiKind::Bitmap: {
        // Only memory contexts take another bitmap; a bitmap is in one context at a time.
        if (dc->kind != DcKind::Memory && dc->kind != DcKind::Info)
            return nullptr;
        if (object != dc->target && state->selectCount > 0)
            return nullptr;
        previous = dc->target;
        dc->target = static_cast<BitmapData*>(object);
        break;
    }
    case GdiKind::Region:
        SelectClipRgn(static_cast<HRGN>(object));
        return nullptr;
    }
    // The object's state is at hand: only the one it displaces is looked up.
    state->selectCount += 1;
    Retain(previous, -1);
    return previous;
}

HGDIOBJ CDC::GetCurrentObject(UINT kind) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return nullptr;
    switch (kind) {
    case OBJ_PEN:
        return dc->s.pen;
    case OBJ_BRUSH:
        return dc->s.brush;
    case OBJ_FONT:
        return dc->s.font;
    case OBJ_BITMAP:
        return dc->target;
    default:
        return nullptr;
    }
}

#define DC_SETTER(Name, Getter, Type, field, invalid)                                                                  \
    Type CDC::Name(Type value)                                                                                         \
    {                                                                                                                  \
        DeviceContext* dc = Live(m_hDC);                                                                               \
        if (!dc)                                                                                                       \
            return invalid;                                                                                            \
        Type old = dc->s.field;                                                                                        \
        dc->s.field = value;                                                                                           \
        return old;                                                                                                    \
    }                                                                                                                  \
    Type CDC::Getter() const                                                                                           \
    {                                                                                                                  \
        DeviceContext* dc = Live(m_hDC);                                                                               \
        return dc ? dc->s.field : invalid;                                                                             \
    }

DC_SETTER(SetTextColor, GetTextColor, COLORREF, textColor, CLR_INVALID)
DC_SETTER(SetBkColor, GetBkColor, COLORREF, bkColor, CLR_INVALID)
DC_SETTER(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
#undef DC_SETTER

int CDC::SetBkMode(int mode)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    const int old = dc->s.bkMode;
    dc->s.bkMode = mode;
    return old;
}

int CDC::GetBkMode() const
{
    DeviceContext* dc = Live(m_hDC);
    return dc ? dc->s.bkMode : 0;
}

int CDC::SetROP2(int mode)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    const int old = dc->s.rop2;
    dc->s.rop2 = mode;
    return old;
}

int CDC::GetROP2() const
{
    DeviceContext* dc = Live(m_hDC);
    return dc ? dc->s.rop2 : 0;
}

int CDC::SetPolyFillMode(int mode)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    const int old = dc->s.polyFill;
    dc->s.polyFill = mode;
    return old;
}

int CDC::GetPolyFillMode() const
{
    DeviceContext* dc = Live(m_hDC);
    return dc ? dc->s.polyFill : 0;
}

/// Coordinates

CPoint CDC::SetWindowOrg(int x, int y)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return CPoint();
    const QPoint old = dc->s.windowOrg;
    dc->s.windowOrg = QPoint(x, y);
    return CPoint(old.x(), old.y());
}

CPoint CDC::GetWindowOrg() const
{
    DeviceContext* dc = Live(m_hDC);
    return dc ? CPoint(dc->s.windowOrg.x(), dc->s.windowOrg.y()) : CPoint();
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return CPoint();
    const QPoint old = dc->s.viewportOrg;
    dc->s.viewportOrg = QPoint(x, y);
    return CPoint(old.x(), old.y());
}

CPoint CDC::GetViewportOrg() const
{
    DeviceContext* dc = Live(m_hDC);
    return dc ? CPoint(dc->s.viewportOrg.x(), dc->s.viewportOrg.y()) : CPoint();
}

void CDC::LPtoDP(POINT* points, int count) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !points)
        return;
    const QPoint d = DeviceOffset(*dc);
    for (int i = 0; i < count; ++i) {
        points[i].x += d.x();
        points[i].y += d.y();
    }
}

void CDC::DPtoLP(POINT* points, int count) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !points)
        return;
    const QPoint d = DeviceOffset(*dc);
    for (int i = 0; i < count; ++i) {
        points[i].x -= d.x();
        points[i].y -= d.y();
    }
}

/// Clipping

namespace {

int ClipKind(const DeviceContext& dc)
{
    if (!dc.s.clipped)
        return SIMPLEREGION;
    if (dc.s.clip.isEmpty() || dc.s.clip.boundingRect().isEmpty())
        return NULLREGION;
    return dc.s.clip.elementCount() <= 5 ? SIMPLEREGION : COMPLEXREGION;
}

QPainterPath DeviceSurface(const DeviceContext& dc)
{
    QPainterPath all;
    if (dc.kind == DcKind::Printer)
        all.addRect(
            QRectF(0, 0, dc.setup.paperWidth - 2 * dc.setup.offsetX, dc.setup.paperHeight - 2 * dc.setup.offsetY));
    else if (dc.target)
        all.addRect(QRectF(0, 0, dc.target->width, dc.target->height));
    return all;
}

QPainterPath RectPathOf(QRect r)
{
    QPainterPath path;
    if (!r.isEmpty())
        path.addRect(QRectF(r));
    return path;
}

} // namespace

int CDC::SelectClipRgn(HRGN region)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return ERROR;
    if (!region) {
        dc->s.clipped = false;
        dc->s.clip = QPainterPath();
        return SIMPLEREGION;
    }
    if (!GdiStateOf(region))
        return ERROR;
    dc->s.clipped = true;
    dc->s.clip = RegionPath(region);
    return ClipKind(*dc);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return ERROR;
    RECT r { left, top, right, bottom };
    const QPainterPath rect = RectPathOf(DeviceRect(*dc, r));
    dc->s.clip = dc->s.clipped ? dc->s.clip.intersected(rect) : DeviceSurface(*dc).intersected(rect);
    dc->s.clipped = true;
    return ClipKind(*dc);
}

int CDC::IntersectClipRect(const RECT* rect)
{
    return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return ERROR;
    RECT r { left, top, right, bottom };
    const QPainterPath rect = RectPathOf(DeviceRect(*dc, r));
    dc->s.clip = (dc->s.clipped ? dc->s.clip : DeviceSurface(*dc)).subtracted(rect);
    dc->s.clipped = true;
    return ClipKind(*dc);
}

int CDC::GetClipBox(RECT* rect) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !rect)
        return ERROR;
    QRectF box = (dc->s.clipped ? dc->s.clip : DeviceSurface(*dc)).boundingRect();
    const QPoint d = DeviceOffset(*dc);
    rect->left = static_cast<LONG>(std::lround(box.left())) - d.x();
    rect->top = static_cast<LONG>(std::lround(box.top())) - d.y();
    rect->right = static_cast<LONG>(std::lround(box.right())) - d.x();
    rect->bottom = static_cast<LONG>(std::lround(box.bottom())) - d.y();
    if (box.isEmpty())
        *rect = RECT {};
    return ClipKind(*dc);
}

BOOL CDC::PtVisible(int x, int y) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    const QPoint p = ToDevice(*dc, x, y);
    return (dc->s.clipped ? dc->s.clip : DeviceSurface(*dc)).contains(QPointF(p.x() + 0.5, p.y() + 0.5)) ? TRUE : FALSE;
}

/// Lines

namespace {

void AddToPathOrDraw(DeviceContext& dc, const QPainterPath& devicePath, bool closed)
{
    if (dc.pathMode == DeviceContext::PathMode::Building) {
        dc.path.addPath(devicePath);
        return;
    }
    DrawShape(dc, devicePath, nullptr, closed);
}

} // namespace

CPoint CDC::MoveTo(int x, int y)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return CPoint();
    const QPoint old = dc->s.position;
    dc->s.position = QPoint(x, y);
    if (dc->pathMode == DeviceContext::PathMode::Building)
        dc->path.moveTo(ToDevice(*dc, x, y));
    return CPoint(old.x(), old.y());
}

BOOL CDC::LineTo(int x, int y)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    const QPoint from = ToDevice(*dc, dc->s.position.x(), dc->s.position.y());
    const QPoint to = ToDevice(*dc, x, y);
    dc->s.position = QPoint(x, y);
    if (dc->pathMode == DeviceContext::PathMode::Building) {
        if (dc->path.elementCount() == 0)
            dc->path.moveTo(from);
        dc->path.lineTo(to);
        return TRUE;
    }
    QPainterPath line(from);
    line.lineTo(to);
    DrawShape(*dc, line, nullptr, false);
    return TRUE;
}

CPoint CDC::GetCurrentPosition() const
{
    DeviceContext* dc = Live(m_hDC);
    return dc ? CPoint(dc->s.position.x(), dc->s.position.y()) : CPoint();
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !points || count < 2)
        return FALSE;
    QPainterPath path(ToDevice(*dc, points[0].x, points[0].y));
    for (int i = 1; i < count; ++i)
        path.lineTo(ToDevice(*dc, points[i].x, points[i].y));
    AddToPathOrDraw(*dc, path, false);
    return TRUE;
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !points || !counts || polylines < 1)
        return FALSE;
    for (int i = 0; i < polylines; ++i)
        if (counts[i] < 2)
            return FALSE;
    QPainterPath path;
    for (int i = 0; i < polylines; ++i) {
        path.moveTo(ToDevice(*dc, points->x, points->y));
        for (DWORD k = 1; k < counts[i]; ++k)
            path.lineTo(ToDevice(*dc, points[k].x, points[k].y));
        points += counts[i];
    }
    AddToPathOrDraw(*dc, path, false);
    return TRUE;
}

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    QPainterPath path(ToDevice(*dc, points[0].x, points[0].y));
    for (int i = 1; i + 2 < count; i += 3)
        path.cubicTo(ToDevice(*dc, points[i].x, points[i].y), ToDevice(*dc, points[i + 1].x, points[i + 1].y),
                     ToDevice(*dc, points[i + 2].x, points[i + 2].y));
    AddToPathOrDraw(*dc, path, false);
    return TRUE;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !points || count < 3 || count % 3 != 0)
        return FALSE;
    QPainterPath path(ToDevice(*dc, dc->s.position.x(), dc->s.position.y()));
    for (int i = 0; i + 2 < count; i += 3)
        path.cubicTo(ToDevice(*dc, points[i].x, points[i].y), ToDevice(*dc, points[i + 1].x, points[i + 1].y),
                     ToDevice(*dc, points[i + 2].x, points[i + 2].y));
    dc->s.position = QPoint(points[count - 1].x, points[count - 1].y);
    if (dc->pathMode == DeviceContext::PathMode::Building) {
        if (dc->path.elementCount() == 0)
            dc->path.moveTo(path.elementAt(0).x, path.elementAt(0).y);
        for (int i = 0; i + 2 < count; i += 3)
            dc->path.cubicTo(ToDevice(*dc, points[i].x, points[i].y), ToDevice(*dc, points[i + 1].x, points[i + 1].y),
                             ToDevice(*dc, points[i + 2].x, points[i + 2].y));
        return TRUE;
    }
    DrawShape(*dc, path, nullptr, false);
    return TRUE;
}

namespace {

// The ellipse of a bounding rectangle as drawn through pixel centres: its outline passes through the first and
// the last column and row inside the rectangle.
QRectF EllipseRect(QRect r)
{
    return QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1);
}

double RayAngle(QRectF ellipse, QPointF through)
{
    const QPointF c = ellipse.center();
    // Angles are counter-clockwise on the screen, where y grows downward.
    return std::atan2(-(through.y() - c.y()) * ellipse.width() / std::max(1.0, ellipse.height()), through.x() - c.x()) *
           180.0 / M_PI;
}

QRect NormalRect(const DeviceContext& dc, int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const QPoint tl = ToDevice(dc, left, top);
    return QRect(tl, QSize(right - left, bottom - top));
}

} // namespace

BOOL CDC::Arc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    const QRect r = NormalRect(*dc, left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1)
        return FALSE;
    const QRectF e = EllipseRect(r);
    const double a0 = RayAngle(e, QPointF(ToDevice(*dc, startX, startY)));
    double a1 = RayAngle(e, QPointF(ToDevice(*dc, endX, endY)));
    double sweep = a1 - a0;
    if (sweep <= 0)
        sweep += 360.0;
    QPainterPath path;
    path.arcMoveTo(e, a0);
    path.arcTo(e, a0, sweep);
    AddToPathOrDraw(*dc, path, false);
    return TRUE;
}

BOOL CDC::Arc(const RECT* rect, POINT start, POINT end)
{
    return rect ? Arc(rect->left, rect->top, rect->right, rect->bottom, start.x, start.y, end.x, end.y) : FALSE;
}

/// Shapes

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    const QRect r = NormalRect(*dc, left, top, right, bottom);
    if (dc->pathMode == DeviceContext::PathMode::Building) {
        dc->path.addRect(QRectF(r));
        return TRUE;
    }
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    // The outline runs through the first and last column and row inside the rectangle; with no pen the fill
    // leaves out the right column and bottom row as the outline would have.
    QPainterPath outline;
    outline.addPolygon(QPolygonF(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1)));
    outline.closeSubpath();
    QPainterPath fill;
    fill.addRect(QRectF(r.left(), r.top(), r.width() - 1, r.height() - 1));
    DrawShape(*dc, outline, &fill, true);
    return TRUE;
}

BOOL CDC::Rectangle(const RECT* rect)
{
    return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    const QRect r = NormalRect(*dc, left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    const QRectF e = EllipseRect(r);
    QPainterPath path;
    path.addRoundedRect(e, std::min(e.width(), std::abs(cornerWidth) / 2.0),
                        std::min(e.height(), std::abs(cornerHeight) / 2.0));
    if (dc->pathMode == DeviceContext::PathMode::Building) {
        dc->path.addPath(path);
        return TRUE;
    }
    // Outlines run through pixel centres; the fill is the area inside them.
    const QPainterPath fill = path.translated(0.5, 0.5);
    DrawShape(*dc, path, &fill, true);
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    const QRect r = NormalRect(*dc, left, top, right, bottom);
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    QPainterPath path;
    path.addEllipse(EllipseRect(r));
    if (dc->pathMode == DeviceContext::PathMode::Building) {
        dc->path.addPath(path);
        return TRUE;
    }
    // Outlines run through pixel centres; the fill is the area inside them.
    const QPainterPath fill = path.translated(0.5, 0.5);
    DrawShape(*dc, path, &fill, true);
    return TRUE;
}

BOOL CDC::Ellipse(const RECT* rect)
{
    return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !points || count < 2)
        return FALSE;
    QPolygonF polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPointF(ToDevice(*dc, points[i].x, points[i].y));
    QPainterPath outline;
    outline.addPolygon(polygon);
    outline.closeSubpath();
    if (dc->pathMode == DeviceContext::PathMode::Building) {
        dc->path.addPath(outline);
        return TRUE;
    }
    QPainterPath fill = outline;
    fill.setFillRule(dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    DrawShape(*dc, outline, &fill, true);
    return TRUE;
}

void CDC::FillRect(const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = Live(m_hDC);
    const BrushData* data = DataOf<BrushData>(brush);
    if (!dc || !rect || !data || data->style == BS_NULL)
        return;
    const QRect r = DeviceRect(*dc, *rect);
    if (!r.isEmpty())
        FillDeviceRect(*dc, r, data->color, 0xF0);
}

void CDC::FillSolidRect(const RECT* rect, COLORREF color)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !rect)
        return;
    const QRect r = DeviceRect(*dc, *rect);
    if (!r.isEmpty())
        FillDeviceRect(*dc, r, color, 0xF0);
    dc->s.bkColor = color; // the framework fills through the background colour and leaves it set
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color)
{
    RECT r { x, y, x + width, y + height };
    FillSolidRect(&r, color);
}

void CDC::FrameRect(const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = Live(m_hDC);
    const BrushData* data = DataOf<BrushData>(brush);
    if (!dc || !rect || !data || data->style == BS_NULL)
        return;
    const QRect r = DeviceRect(*dc, *rect);
    if (r.isEmpty())
        return;
    FillDeviceRect(*dc, QRect(r.left(), r.top(), r.width(), 1), data->color, 0xF0);
    FillDeviceRect(*dc, QRect(r.left(), r.bottom(), r.width(), 1), data->color, 0xF0);
    if (r.height() > 2) {
        FillDeviceRect(*dc, QRect(r.left(), r.top() + 1, 1, r.height() - 2), data->color, 0xF0);
        FillDeviceRect(*dc, QRect(r.right(), r.top() + 1, 1, r.height() - 2), data->color, 0xF0);
    }
}

void CDC::InvertRect(const RECT* rect)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !rect || !IsRaster(*dc))
        return;
    const QRect r = DeviceRect(*dc, *rect);
    if (!r.isEmpty())
        FillDeviceRect(*dc, r, 0, 0x55);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !rect)
        return FALSE;
    CRect r(*rect);
    // Outer then inner ring: each side in its light or dark colour.
    auto ring = [&](bool raised, COLORREF light, COLORREF dark) {
        const COLORREF topLeft = raised ? light : dark;
        const COLORREF bottomRight = raised ? dark : light;
        if (flags & BF_TOP)
            FillSolidRect(r.left, r.top, r.Width(), 1, topLeft);
        if (flags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, r.Height(), topLeft);
        if (flags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
        if (flags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
        r.DeflateRect((flags & BF_LEFT) ? 1 : 0, (flags & BF_TOP) ? 1 : 0, (flags & BF_RIGHT) ? 1 : 0,
                      (flags & BF_BOTTOM) ? 1 : 0);
    };
    const COLORREF bk = dc->s.bkColor;
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
        ring((edge & BDR_RAISEDOUTER) != 0, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER))
        ring((edge & BDR_RAISEDINNER) != 0, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    dc->s.bkColor = bk;
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

BOOL CDC::FillRgn(HRGN region, HBRUSH brush)
{
    DeviceContext* dc = Live(m_hDC);
    const BrushData* data = DataOf<BrushData>(brush);
    if (!dc || !GdiStateOf(region) || !data)
        return FALSE;
    if (data->style == BS_NULL)
        return TRUE;
    // Filled and inverted regions are in logical units (clip regions are in device units).
    const QPainterPath path = RegionPath(region).translated(DeviceOffset(*dc));
    if (IsPrinter(*dc)) {
        PreparePrinterPainter(*dc);
        dc->painter->fillPath(path, ToQColor(data->color));
        return TRUE;
    }
    if (!IsRaster(*dc))
        return FALSE;
    Coverage cover(WorkRect(*dc, PathBounds(path, 1)));
    cover.FillPath(path);
    ApplyCoverage(*dc, cover, data->color, R2_COPYPEN);
    return TRUE;
}

BOOL CDC::PaintRgn(HRGN region)
{
    DeviceContext* dc = Live(m_hDC);
    return dc ? FillRgn(region, dc->s.brush) : FALSE;
}

BOOL CDC::InvertRgn(HRGN region)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !GdiStateOf(region) || !IsRaster(*dc))
        return FALSE;
    const QPainterPath path = RegionPath(region).translated(DeviceOffset(*dc));
    Coverage cover(WorkRect(*dc, PathBounds(path, 1)));
    cover.FillPath(path);
    ApplyCoverage(*dc, cover, 0, R2_NOT);
    return TRUE;
}

/// Paths

BOOL CDC::BeginPath()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    dc->path = QPainterPath();
    dc->path.moveTo(ToDevice(*dc, dc->s.position.x(), dc->s.position.y()));
    dc->pathMode = DeviceContext::PathMode::Building;
    return TRUE;
}

BOOL CDC::EndPath()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || dc->pathMode != DeviceContext::PathMode::Building)
        return FALSE;
    dc->pathMode = DeviceContext::PathMode::Ready;
    return TRUE;
}

BOOL CDC::AbortPath()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return FALSE;
    dc->pathMode = DeviceContext::PathMode::None;
    dc->path = QPainterPath();
    return TRUE;
}

BOOL CDC::CloseFigure()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || dc->pathMode != DeviceContext::PathMode::Building)
        return FALSE;
    dc->path.closeSubpath();
    return TRUE;
}

namespace {

// Takes the finished path away from the context (a path is used up by stroking or filling it).
bool TakePath(DeviceContext* dc, QPainterPath& out)
{
    if (!dc || dc->pathMode != DeviceContext::PathMode::Ready)
        return false;
    out = dc->path;
    out.setFillRule(dc->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    dc->path = QPainterPath();
    dc->pathMode = DeviceContext::PathMode::None;
    return true;
}

bool IsClosedFigureSet(const QPainterPath& path)
{
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    return !polygons.isEmpty() && std::all_of(polygons.begin(), polygons.end(),
                                              [](const QPolygonF& p) { return p.size() > 2 && p.isClosed(); });
}

} // namespace

BOOL CDC::StrokePath()
{
    DeviceContext* dc = Live(m_hDC);
    QPainterPath path;
    if (!TakePath(dc, path))
        return FALSE;
    DrawShape(*dc, path, nullptr, false);
    return TRUE;
}

BOOL CDC::FillPath()
{
    DeviceContext* dc = Live(m_hDC);
    QPainterPath path;
    if (!TakePath(dc, path))
        return FALSE;
    HPEN pen = dc->s.pen;
    dc->s.pen = static_cast<HPEN>(GetStockObject(NULL_PEN));
    // Outlines run through pixel centres; the fill is the area inside them.
    const QPainterPath fill = path.translated(0.5, 0.5);
    DrawShape(*dc, path, &fill, true);
    dc->s.pen = pen;
    return TRUE;
}

BOOL CDC::StrokeAndFillPath()
{
    DeviceContext* dc = Live(m_hDC);
    QPainterPath path;
    if (!TakePath(dc, path))
        return FALSE;
    DrawShape(*dc, path, &path, IsClosedFigureSet(path));
    return TRUE;
}

BOOL CDC::WidenPath()
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || dc->pathMode != DeviceContext::PathMode::Ready)
        return FALSE;
    const PenData* pen = DataOf<PenData>(dc->s.pen);
    if (!pen || pen->style == PS_NULL)
        return FALSE;
    QPainterPathStroker stroker;
    stroker.setWidth(pen->geometric ? std::max(1, pen->width) : 1);
    stroker.setCapStyle(pen->geometric ? CapOf(*pen) : Qt::FlatCap);
    stroker.setJoinStyle(pen->geometric ? JoinOf(*pen) : Qt::MiterJoin);
    stroker.setDashPattern(QtStyleOf(pen->style == PS_INSIDEFRAME ? PS_SOLID : pen->style));
    dc->path = stroker.createStroke(dc->path).simplified();
    return TRUE;
}

/// Pixels and blits

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return CLR_INVALID;
    const QPoint p = ToDevice(*dc, x, y);
    if (IsPrinter(*dc)) {
        FillDeviceRect(*dc, QRect(p, QSize(1, 1)), color, 0xF0);
        return color;
    }
    if (!IsRaster(*dc) || !ClipRegion(*dc).contains(p))
        return CLR_INVALID;
    dc->target->pixels[static_cast<size_t>(p.y()) * dc->target->width + p.x()] = ColorToPixel(color);
    return color;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !IsRaster(*dc))
        return CLR_INVALID;
    const QPoint p = ToDevice(*dc, x, y);
    if (!ClipRegion(*dc).contains(p))
        return CLR_INVALID;
    return PixelToColor(dc->target->pixels[static_cast<size_t>(p.y()) * dc->target->width + p.x()]);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || width <= 0 || height <= 0)
        return FALSE;
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    const bool usesSource = ((code >> 2) & 0x33) != (code & 0x33);
    const BrushData* brush = DataOf<BrushData>(dc->s.brush);
    const uint32_t pattern = brush && brush->style != BS_NULL ? ColorToPixel(brush->color) : 0xFFFFFFFFu;
    const QPoint destOrigin = ToDevice(*dc, x, y);
    if (!usesSource) {
        if (IsPrinter(*dc))
            FillDeviceRect(*dc, QRect(destOrigin, QSize(width, height)), PixelToColor(pattern), code);
        else if (IsRaster(*dc)) {
            const QRegion visible = ClipRegion(*dc).intersected(QRect(destOrigin, QSize(width, height)));
            uint32_t* bits = dc->target->pixels.data();
            for (const QRect& r : visible)
                for (int py = r.top(); py <= r.bottom(); ++py)
                    for (int px = r.left(); px <= r.right(); ++px) {
                        uint32_t& d = bits[static_cast<size_t>(py) * dc->target->width + px];
                        d = ApplyRop3(code, pattern, 0, d);
                    }
        }
        return TRUE;
    }
    DeviceContext* src = source ? Live(source->m_hDC) : nullptr;
    if (!src || !IsRaster(*src))
        return FALSE;
    const QPoint srcOrigin = ToDevice(*src, sourceX, sourceY);
    const QPoint shift = srcOrigin - destOrigin;
    if (IsPrinter(*dc)) {
        const QRect srcRect = QRect(srcOrigin, QSize(width, height)).intersected(TargetBounds(*src));
        PreparePrinterPainter(*dc);
        QImage image = TargetImage(*src).copy(srcRect);
        if (code == 0x33)
            image.invertPixels();
        dc->painter->drawImage(srcRect.translated(-shift), image);
        return TRUE;
    }
    if (!IsRaster(*dc))
        return FALSE;
    const QRegion visible = ClipRegion(*dc).intersected(QRect(destOrigin, QSize(width, height)));
    // Copy the part of the source that is used first: it may be the destination itself. Source pixels outside
    // the source bitmap leave the destination as it is.
    const QRect used = visible.boundingRect().translated(shift).intersected(TargetBounds(*src));
    if (used.isEmpty())
        return TRUE;
    const QImage sourceImage = TargetImage(*src).copy(used);
    uint32_t* bits = dc->target->pixels.data();
    for (const QRect& r : visible)
        for (int py = r.top(); py <= r.bottom(); ++py)
            for (int px = r.left(); px <= r.right(); ++px) {
                const QPoint from = QPoint(px, py) + shift;
                if (!used.contains(from))
                    continue;
                const uint32_t s = sourceImage.pixel(from - used.topLeft());
                uint32_t& d = bits[static_cast<size_t>(py) * dc->target->width + px];
                d = ApplyRop3(code, pattern, s, d);
            }
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    if (((code >> 2) & 0x33) != (code & 0x33))
        return FALSE; // a pattern blit takes no source
    return BitBlt(x, y, width, height, nullptr, 0, 0, rop);
}

BOOL CDC::DrawState(POINT point, SIZE size, HBITMAP bitmap, UINT flags)
{
    DeviceContext* dc = Live(m_hDC);
    BitmapData* source = DataOf<BitmapData>(bitmap);
    if (!dc || !source || !(flags & DST_BITMAP))
        return FALSE;
    const int width = size.cx > 0 ? std::min<int>(size.cx, source->width) : source->width;
    const int height = size.cy > 0 ? std::min<int>(size.cy, source->height) : source->height;
    if (!(flags & DSS_DISABLED)) {
        const QPoint at = ToDevice(*dc, point.x, point.y);
        if (IsPrinter(*dc)) {
            PreparePrinterPainter(*dc);
            const QImage image(reinterpret_cast<const uchar*>(source->pixels.data()), source->width, source->height,
                               source->width * 4, QImage::Format_RGB32);
            dc->painter->drawImage(at, image, QRect(0, 0, width, height));
            return TRUE;
        }
        if (!IsRaster(*dc))
            return FALSE;
        const QRegion visible = ClipRegion(*dc).intersected(QRect(at, QSize(width, height)));
        for (const QRect& r : visible)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    dc->target->pixels[static_cast<size_t>(y) * dc->target->width + x] =
                        source->pixels[static_cast<size_t>(y - at.y()) * source->width + (x - at.x())];
        return TRUE;
    }
    // Disabled: the dark pixels drawn once in the highlight colour one pixel down and right, then in the shadow.
    for (const auto& [offset, color] :
         { std::pair { 1, GetSysColor(COLOR_BTNHIGHLIGHT) }, std::pair { 0, GetSysColor(COLOR_BTNSHADOW) } })
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = source->pixels[static_cast<size_t>(y) * source->width + x];
                const int luma = (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
                if (luma < 128)
                    SetPixel(point.x + x + offset, point.y + y + offset, color);
            }
    return TRUE;
}

BOOL CDC::ScrollDC(int dx, int dy, const RECT* scrollRect, const RECT* clipRect, CRgn* updateRegion, RECT* updateRect)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !IsRaster(*dc))
        return FALSE;
    QRect scroll = scrollRect ? DeviceRect(*dc, *scrollRect) : TargetBounds(*dc);
    QRect clip = clipRect ? DeviceRect(*dc, *clipRect) : scroll;
    clip = clip.intersected(TargetBounds(*dc));
    const QRect moved = scroll.translated(dx, dy).intersected(clip);
    uint32_t* bits = dc->target->pixels.data();
    const size_t stride = static_cast<size_t>(dc->target->width);
    if (moved.isEmpty() || TargetBounds(*dc).contains(moved.translated(-dx, -dy))) {
        // Row by row in place, taking the rows in the order that reads each source row before it is written; a
        // row's span goes through a copy, as it may overlap itself. Pixels read opaque, as the image reads them.
        std::vector<uint32_t> row(static_cast<size_t>(std::max(moved.width(), 0)));
        const bool upwards = dy > 0;
        for (int i = 0; i < moved.height(); ++i) {
            const int py = upwards ? moved.bottom() - i : moved.top() + i;
            const uint32_t* from = bits + static_cast<size_t>(py - dy) * stride + (moved.left() - dx);
            std::copy(from, from + row.size(), row.begin());
            uint32_t* to = bits + static_cast<size_t>(py) * stride + moved.left();
            for (size_t k = 0; k < row.size(); ++k)
                to[k] = row[k] | 0xFF000000u;
        }
    } else {
        const QImage before = TargetImage(*dc).copy();
        for (int py = moved.top(); py <= moved.bottom(); ++py)
            for (int px = moved.left(); px <= moved.right(); ++px)
                bits[static_cast<size_t>(py) * stride + px] = before.pixel(px - dx, py - dy);
    }
    // What the move uncovered inside the clip rectangle.
    const QRegion uncovered = QRegion(scroll.intersected(clip)).subtracted(QRegion(moved));
    const QRect box = uncovered.boundingRect();
    const QPoint d = DeviceOffset(*dc);
    if (updateRect) {
        if (box.isEmpty())
            *updateRect = RECT {};
        else
            *updateRect =
                RECT { box.left() - d.x(), box.top() - d.y(), box.right() + 1 - d.x(), box.bottom() + 1 - d.y() };
    }
    if (updateRegion && updateRegion->m_hObject) {
        QPainterPath path;
        for (const QRect& r : uncovered)
            path.addRect(QRectF(r));
        SetRegionPath(static_cast<HRGN>(updateRegion->m_hObject), path.simplified());
    }
    return TRUE;
}

/// Text

namespace {

struct TextPlacement {
    QPointF reference;     // device
    double startX { 0 };   // offset of the text's start from the reference, along the baseline
    double baseline { 0 }; // offset of the baseline from the reference, across it
};

// Places text of a width by the alignment: horizontally left, centre or right; vertically top, baseline or
// bottom of the cell.
TextPlacement PlaceText(UINT align, QPointF reference, int width, const FontMetricsInfo& m)
{
    TextPlacement t;
    t.reference = reference;
    const UINT horizontal = align & TA_CENTER;
    if (horizontal == TA_CENTER)
        t.startX = -width / 2;
    else if (horizontal == TA_RIGHT)
        t.startX = -width;
    const UINT vertical = align & TA_BASELINE;
    if (vertical == TA_BASELINE)
        t.baseline = 0;
    else if (vertical == TA_BOTTOM)
        t.baseline = -m.descent;
    else
        t.baseline = m.ascent;
    return t;
}

// The device pixels level music text may ink when drawn from origin (device): each code's ink where PaintText
// puts it, turned as the code turns, and a margin for the glyphs' fitting to the pixel grid.
QRect MusicInkRect(const ResolvedFont& f, const char* text, int count, const std::vector<int>& advances,
                   QPointF origin)
{
    constexpr int kMargin = 3;
    QRectF ink;
    ForEachMusicCode(f, text, count, advances, origin, [&](const MusicCode& m, QPointF at) {
        QTransform place;
        place.translate(at.x(), at.y());
        place.rotate(-m.glyph->rotation);
        ink |= place.mapRect(m.ink);
    });
    if (ink.isEmpty())
        return QRect();
    return ink.toAlignedRect().adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

// The glyphs of text rendered as the screen renders them: a two-colour mask over area (device pixels), text drawn
// turned by turn from (startX, baseline).
QImage TextMask(const ResolvedFont& font, const char* text, int count, const std::vector<int>& advances,
                const TextPlacement& place, const QTransform& turn, const QRect& area, const QRect* clip)
{
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.translate(-area.topLeft());
        if (clip)
            p.setClipRect(*clip);
        p.setTransform(turn, true);
        PaintText(p, font, text, count, advances, QPointF(place.startX, place.baseline), RGB(0, 0, 0));
    }
    return mask;
}

// Adds what text inks to the context's accumulated bounds. On a screen or an information context that is the
// pixels its mask sets (the glyphs fitted to the pixel grid as drawn); on a printer its glyphs' outlines.
void AddTextBounds(DeviceContext& dc, const ResolvedFont& font, const char* text, int count,
                   const std::vector<int>& advances, const TextPlacement& place, const QTransform& turn,
                   const QRect& reach)
{
    if (IsPrinter(dc)) {
        QRectF ink;
        if (font.music) {
            ForEachMusicCode(font, text, count, advances, QPointF(place.startX, place.baseline),
                             [&](const MusicCode& m, QPointF at) {
                                 QTransform code;
                                 code.translate(at.x(), at.y());
                                 code.rotate(-m.glyph->rotation);
                                 ink |= (code * turn).mapRect(m.outline);
                             });
        } else {
            QPainterPath outlines;
            double x = place.startX;
            for (int i = 0; i < count; ++i) {
                outlines.addText(QPointF(x, place.baseline), font.font,
                                 QString(QChar(static_cast<char16_t>(AnsiToUnicode(text[i])))));
                x += advances[static_cast<size_t>(i)];
            }
            ink = turn.map(outlines).boundingRect();
        }
        if (!ink.isEmpty())
            dc.bounds |= ink.toAlignedRect();
        return;
    }
    if (reach.isEmpty())
        return;
    const QImage mask = TextMask(font, text, count, advances, place, turn, reach, nullptr);
    int left = reach.width(), top = reach.height(), right = -1, bottom = -1;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x)
            if (line[x] >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right >= 0)
        dc.bounds |= QRect(QPoint(left, top), QPoint(right, bottom)).translated(reach.topLeft());
}

// `measured` is the selected font's measurement, which the caller has found already.
void DrawTextRun(DeviceContext& dc, MeasuredFont& measured, QPoint referenceDevice, const char* text, int count,
                 const std::vector<int>& advances, UINT options, const QRect* opaqueRect)
{
    const ResolvedFont& font = measured.font;
    const FontMetricsInfo metrics = MetricsOf(measured);
    int width = 0;
    for (int a : advances)
        width += a;
    const TextPlacement place = PlaceText(dc.s.textAlign, QPointF(referenceDevice), width, metrics);
    QTransform turn;
    turn.translate(place.reference.x(), place.reference.y());
    turn.rotate(-font.angle);
    // Text reaches at most its width and two cell heights from its reference point, whatever its turn. Level music
    // codes know where their ink lies, so their glyphs are rendered over that and not the text's whole reach.
    const int extent = width + 2 * (metrics.ascent + metrics.descent) + 4;
    const QRect reach(referenceDevice - QPoint(extent, extent), QSize(2 * extent, 2 * extent));
    auto inkReach = [&](const QRect& area) {
        return font.music && font.angle == 0
                   ? area.intersected(MusicInkRect(font, text, count, advances,
                                                   place.reference + QPointF(place.startX, place.baseline)))
                   : area;
    };
    if (dc.accumulateBounds)
        AddTextBounds(dc, font, text, count, advances, place, turn, inkReach(reach));

    if (IsRaster(dc)) {
        QRect area = reach;
        if (opaqueRect)
            area = area.united(*opaqueRect);
        area = WorkRect(dc, area);
        if (area.isEmpty())
            return;
        if (opaqueRect && (options & ETO_OPAQUE)) {
            Coverage box(area);
            box.FillPath(RectPathOf(*opaqueRect));
            ApplyCoverage(dc, box, dc.s.bkColor, R2_COPYPEN);
        }
        if (dc.s.bkMode == OPAQUE) {
            QPainterPath cell;
            cell.addRect(
                QRectF(place.startX, place.baseline - metrics.ascent, width, metrics.ascent + metrics.descent));
            Coverage box(area);
            box.FillPath(turn.map(cell));
            ApplyCoverage(dc, box, dc.s.bkColor, R2_COPYPEN);
        }
        // The glyphs are rendered as a mask and set in the text colour: two colours, no smoothing.
        const QRect inkArea = inkReach(area);
        if (inkArea.isEmpty())
            return;
        const QImage mask = TextMask(font, text, count, advances, place, turn, inkArea,
                                     opaqueRect && (options & ETO_CLIPPED) ? opaqueRect : nullptr);
        Coverage ink(inkArea);
        ink.FillFromMask(mask);
        ApplyCoverage(dc, ink, dc.s.textColor, R2_COPYPEN);
        return;
    }
    if (!IsPrinter(dc))
        return;
    const bool plain = !(opaqueRect && (options & (ETO_OPAQUE | ETO_CLIPPED))) && font.angle == 0 &&
                       dc.s.bkMode != OPAQUE;
    PreparePrinterPainter(dc, plain);
    if (plain && font.music) {
        QueueMusicText(dc, font, text, count, advances, place.reference + QPointF(place.startX, place.baseline));
        return;
    }
    if (plain && QueueText(dc, font, text, count, advances, place.reference + QPointF(place.startX, place.baseline)))
        return;
    FlushGlyphs(dc);
    QPainter& p = *dc.painter;
    if (opaqueRect && (options & ETO_OPAQUE))
        p.fillRect(*opaqueRect, ToQColor(dc.s.bkColor));
    if (opaqueRect && (options & ETO_CLIPPED)) {
        p.setClipRect(*opaqueRect, Qt::IntersectClip);
        dc.printerPrepared = false;
    }
    // Level text is placed by its coordinates, so the painter keeps its transform from one text to the next.
    QPointF start(place.startX, place.baseline);
    if (font.angle != 0) {
        p.translate(place.reference);
        p.rotate(-font.angle);
    } else {
        start += place.reference;
    }
    if (dc.s.bkMode == OPAQUE)
        p.fillRect(QRectF(start.x(), start.y() - metrics.ascent, width, metrics.ascent + metrics.descent),
                   ToQColor(dc.s.bkColor));
    PaintText(p, font, text, count, advances, start, dc.s.textColor);
}

} // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    return ExtTextOut(x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || (count > 0 && !text))
        return FALSE;
    const int n = static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF));
    const std::shared_ptr<MeasuredFont> measured = Measured(dc->s.font);
    const ResolvedFont& font = measured->font;
    std::vector<int> advances = CharAdvances(*measured, text ? text : "", n);
    if (dx)
        for (int i = 0; i < n; ++i)
            advances[static_cast<size_t>(i)] = dx[i];
    int width = 0;
    for (int a : advances)
        width += a;
    const bool updateCP = (dc->s.textAlign & TA_UPDATECP) != 0;
    const QPoint referenceLogical = updateCP ? dc->s.position : QPoint(x, y);
    QRect opaque;
    if (rect)
        opaque = DeviceRect(*dc, *rect);
    DrawTextRun(*dc, *measured, ToDevice(*dc, referenceLogical.x(), referenceLogical.y()), text ? text : "", n,
                advances, options, rect ? &opaque : nullptr);
    if (updateCP) {
        // The current position moves along the text: past its end for left alignment, to its start for right.
        const UINT horizontal = dc->s.textAlign & TA_CENTER;
        const double radians = font.angle * M_PI / 180.0;
        const int step = horizontal == TA_CENTER ? 0 : (horizontal == TA_RIGHT ? -width : width);
        dc->s.position += QPoint(static_cast<int>(std::lround(step * std::cos(radians))),
                                 static_cast<int>(std::lround(-step * std::sin(radians))));
    }
    return TRUE;
}

CSize CDC::GetTextExtent(const char* text, int count) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !text || count <= 0) {
        if (!dc)
            return CSize();
        const FontMetricsInfo m = MetricsOf(*Measured(dc->s.font));
        return CSize(0, m.ascent + m.descent);
    }
    const std::shared_ptr<MeasuredFont> font = Measured(dc->s.font);
    int width = 0;
    for (int a : CharAdvances(*font, text, count))
        width += a;
    const FontMetricsInfo m = MetricsOf(*font);
    return CSize(width, m.ascent + m.descent);
}

UINT CDC::SetBoundsRect(const RECT* bounds, UINT flags)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return 0;
    const UINT previous =
        (dc->bounds.isEmpty() ? DCB_RESET : DCB_SET) | (dc->accumulateBounds ? DCB_ENABLE : DCB_DISABLE);
    if (flags & DCB_RESET)
        dc->bounds = QRect();
    if ((flags & DCB_ACCUMULATE) && bounds) {
        const QPoint tl = ToDevice(*dc, bounds->left, bounds->top);
        const QPoint br = ToDevice(*dc, bounds->right, bounds->bottom);
        if (br.x() > tl.x() && br.y() > tl.y())
            dc->bounds |= QRect(tl, br - QPoint(1, 1));
    }
    if (flags & DCB_ENABLE)
        dc->accumulateBounds = true;
    if (flags & DCB_DISABLE)
        dc->accumulateBounds = false;
    return previous;
}

UINT CDC::GetBoundsRect(RECT* bounds, UINT flags)
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc)
        return 0;
    const UINT state = (dc->bounds.isEmpty() ? DCB_RESET : DCB_SET) | (dc->accumulateBounds ? DCB_ENABLE : DCB_DISABLE);
    if (bounds) {
        if (dc->bounds.isEmpty()) {
            *bounds = RECT {};
        } else {
            const QPoint offset = DeviceOffset(*dc);
            const QRect r = dc->bounds.translated(-offset);
            *bounds = RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
        }
    }
    if (flags & DCB_RESET)
        dc->bounds = QRect();
    return state;
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !metrics)
        return FALSE;
    const std::shared_ptr<MeasuredFont> measured = Measured(dc->s.font);
    const ResolvedFont& font = measured->font;
    const FontMetricsInfo m = MetricsOf(*measured, true);
    const FontData* data = DataOf<FontData>(dc->s.font);
    *metrics = TEXTMETRIC {};
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmHeight = m.ascent + m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.averageWidth;
    metrics->tmMaxCharWidth = m.maxWidth;
    metrics->tmWeight = data && data->logFont.lfWeight > 0 ? data->logFont.lfWeight : FW_NORMAL;
    metrics->tmItalic = data ? data->logFont.lfItalic : 0;
    metrics->tmUnderlined = data ? data->logFont.lfUnderline : 0;
    metrics->tmStruckOut = data ? data->logFont.lfStrikeOut : 0;
    metrics->tmCharSet = font.music ? SYMBOL_CHARSET : ANSI_CHARSET;
    metrics->tmPitchAndFamily = VARIABLE_PITCH | (font.music ? FF_DECORATIVE : FF_DONTCARE);
    metrics->tmDigitizedAspectX = GetDeviceCaps(LOGPIXELSX);
    metrics->tmDigitizedAspectY = GetDeviceCaps(LOGPIXELSY);
    return TRUE;
}

namespace {
// Copies the widths of first..last when all of them were measured before (the caller holds the measures' lock).
bool KnownWidths(const MeasuredFont& font, UINT first, UINT last, int* buffer)
{
    for (UINT c = first; c <= last; ++c) {
        if (font.advances[c] < 0)
            return false;
        buffer[c - first] = font.advances[c];
    }
    return true;
}
} // namespace

namespace {
// The widths this thread last read of one font (-1: not read), with the measurements' generation they belong to.
// Layout asks for one width at a time, hundreds of thousands of times a long score, mostly of the font it asked
// before: those are answered here without taking the measurements' lock.
struct ThreadWidths {
    uint64_t serial { 0 };
    uint64_t generation { 0 };
    std::array<int, 256> advances {};
};
thread_local ThreadWidths t_widths;

bool ThreadKnownWidths(const FontData* data, UINT first, UINT last, int* buffer)
{
    if (data == nullptr || data->serial == 0 || data->serial != t_widths.serial ||
        t_widths.generation != g_measureGeneration.load(std::memory_order_acquire))
        return false;
    for (UINT c = first; c <= last; ++c) {
        if (t_widths.advances[c] < 0)
            return false;
    }
    for (UINT c = first; c <= last; ++c)
        buffer[c - first] = t_widths.advances[c];
    return true;
}

// Keeps widths first..last of a font, measured in `generation`, in this thread's table.
void KeepThreadWidths(const FontData* data, uint64_t generation, UINT first, UINT last, const int* buffer)
{
    if (data == nullptr || data->serial == 0)
        return;
    if (t_widths.serial != data->serial || t_widths.generation != generation) {
        t_widths.serial = data->serial;
        t_widths.generation = generation;
        t_widths.advances.fill(-1);
    }
    for (UINT c = first; c <= last; ++c)
        t_widths.advances[c] = buffer[c - first];
}
} // namespace

BOOL CDC::GetCharWidth(UINT first, UINT last, int* buffer) const
{
    DeviceContext* dc = Live(m_hDC);
    if (!dc || !buffer || first > last || last > 255)
        return FALSE;
    // The selected font is live (a selected object cannot be deleted) and every font is a FontData.
    const auto* data = static_cast<const FontData*>(dc->s.font);
    if (ThreadKnownWidths(data, first, last, buffer))
        return TRUE;
    {
        // When the font's handle already keeps this run's measurement, widths measured before are read from it
        // under one lock, without looking the handle up among the live objects or copying the measurement.
        std::lock_guard<std::mutex> lock(g_measureLock);
        if (data && data->measured && data->measuredGeneration == g_measureGeneration &&
            KnownWidths(*static_cast<const MeasuredFont*>(data->measured.get()), first, last, buffer)) {
            KeepThreadWidths(data, data->measuredGeneration, first, last, buffer);
            return TRUE;
        }
    }
    const std::shared_ptr<MeasuredFont> font = Measured(dc->s.font);
    {
        // Widths measured before are read without a copy: layout asks for one width at a time, very often.
        std::lock_guard<std::mutex> lock(g_measureLock);
        if (KnownWidths(*font, first, last, buffer))
            return TRUE;
    }
    for (UINT c = first; c <= last; ++c) {
        const char ch = static_cast<char>(c);
        buffer[c - first] = CharAdvances(*font, &ch, 1)[0];
    }
    return TRUE;
}

void DropFontMeasurements()
{
    std::lock_guard<std::mutex> lock(g_measureLock);
    ++g_measureGeneration;
    g_measuredFonts.clear();
    g_musicShapes.clear();
    g_musicFontSizes.clear();
}

void DropFontObjects()
{
    DropFontMeasurements();
    g_musicBase.reset();
    g_musicBaseTried = false;
}

uint64_t FontEngineQueries()
{
    return g_engineQueries.load();
}

int CDC::GetTextFace(int count, char* faceName) const
{
    DeviceContext* dc = Live(m_hDC);
    const FontData* data = dc ? DataOf<FontData>(dc->s.font) : nullptr;
    if (!data || !faceName || count <= 0)
        return 0;
    std::strncpy(faceName, data->logFont.lfFaceName, static_cast<size_t>(count - 1));
    faceName[count - 1] = 0;
    return static_cast<int>(std::strlen(faceName));
}

/// C-style forms

namespace {

// A CDC that borrows a handle for one call.
struct BorrowedDC : CDC {
    explicit BorrowedDC(HDC dc) { m_hDC = dc; }
};

} // namespace

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (!Live(dc))
        return FALSE;
    const CPoint old = BorrowedDC(dc).MoveTo(x, y);
    if (previous)
        *previous = old;
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    return BorrowedDC(dc).LineTo(x, y);
}
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    return BorrowedDC(dc).SelectObject(object);
}
int SetROP2(HDC dc, int mode)
{
    return BorrowedDC(dc).SetROP2(mode);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    BorrowedDC src(source);
    return BorrowedDC(dest).BitBlt(x, y, width, height, &src, sourceX, sourceY, rop);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!Live(dc))
        return 0;
    BorrowedDC(dc).FillRect(rect, brush);
    return 1;
}

int SetBkMode(HDC dc, int mode)
{
    return Live(dc) ? BorrowedDC(dc).SetBkMode(mode) : 0;
}

int GetBkMode(HDC dc)
{
    return Live(dc) ? BorrowedDC(dc).GetBkMode() : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    return Live(dc) ? BorrowedDC(dc).SetTextColor(color) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc)
{
    return Live(dc) ? BorrowedDC(dc).GetTextColor() : CLR_INVALID;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    return BorrowedDC(dc).GetPixel(x, y);
}
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    return BorrowedDC(dc).SetPixel(x, y, color);
}
