/*
 * Creates, queries and deletes the pens, brushes, fonts, bitmaps and regions that device contexts
 * draw with. A handle is the object's own address: Register enters it in a set of live objects,
 * the functions taking a handle check it there before following it, and DeleteObject takes it out
 * and frees it. Regions are kept as painter paths, so combining, moving and hit testing are path
 * operations, with pixels judged at their centres. The wrapper classes at the end hold one handle
 * each, pass their work to the free functions of the same names, and delete what they hold when
 * destroyed.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjectData.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

// Wraps the path so that the shared header can hold a region through a pointer to a
// forward-declared type, without including Qt.
struct RegionShape {
    QPainterPath path;
};

// Constructor and destructor stand here because unique_ptr needs the complete RegionShape to
// delete it. The shape is made at once, so the functions below use it without a null check.
RegionData::RegionData() : shape(std::make_unique<RegionShape>()) {}
RegionData::~RegionData() = default;

namespace {

// Every live object, so that a stale or foreign handle is refused instead of followed. Never destroyed: objects
// kept in statics are deleted at exit, whichever static was made first.
std::mutex g_objectsLock;
// The set does no locking of its own: hold g_objectsLock for as long as the returned reference is
// used.
std::unordered_set<const GdiObject*>& LiveObjects()
{
    static auto* objects = new std::unordered_set<const GdiObject*>();
    return *objects;
}

// Hands a finished object over to its handle; from here on only DeleteObject frees it. An object
// that skips this step is refused by the liveness checks.
template <typename T> T* Register(std::unique_ptr<T> object)
{
    std::lock_guard<std::mutex> lock(g_objectsLock);
    // Inserted before release: should the insertion throw, the unique_ptr still owns the object
    // and frees it.
    LiveObjects().insert(object.get());
    return object.release();
}

// Objects deleted so far: the objects a thread last found live stay live while none has been deleted since, so
// the checks a drawing makes of the same few pens, brushes and fonts, some hundred thousand a printed score, skip
// the lock and the lookup (an address used again by a new object comes after a deletion, so it is looked up
// afresh).
std::atomic<uint64_t> g_objectDeletions { 0 };

// One thread's short memory of live handles, a ring of eight in which the oldest entry is
// overwritten first. It holds good only while deletions equals the global count; the starting
// value of all ones matches no real count, so a thread's first check begins by setting it up.
struct KnownLive {
    uint64_t deletions { ~uint64_t { 0 } };
    std::array<const GdiObject*, 8> objects {};
    size_t next { 0 };
};
thread_local KnownLive t_knownLive;

// Answers from the thread's own memory when it can, otherwise from the shared set under the lock.
// Only the address is compared, so a stale handle can be asked about without being read.
bool IsLive(HGDIOBJ object)
{
    if (!object)
        return false;
    // Read before the lookup, not after. If another thread deletes something in between, what is
    // remembered below carries the old count, and the next check throws it away.
    const uint64_t deletions = g_objectDeletions.load(std::memory_order_acquire);
    KnownLive& known = t_knownLive;
    if (known.deletions == deletions) {
        if (std::find(known.objects.begin(), known.objects.end(), object) != known.objects.end())
            return true;
    } else {
        // Something was deleted since the last check, and the count does not tell what, so the
        // whole memory is dropped.
        known.objects.fill(nullptr);
        known.deletions = deletions;
    }
    bool live = false;
    {
        std::lock_guard<std::mutex> lock(g_objectsLock);
        live = LiveObjects().count(object) != 0;
    }
    // Only a positive answer is remembered. Creating an object does not change the deletion count,
    // so a remembered "not live" would stay in force after a new object took that address.
    if (live) {
        known.objects[known.next] = object;
        known.next = (known.next + 1) % known.objects.size();
    }
    return live;
}

// Bitmaps are pages and windows: at most 16384 pixels a side and 64 million pixels in all.
constexpr int kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = 64 * 1024 * 1024;

// Both limits apply: a bitmap 16384 wide may be at most 4096 high, as 16384 x 4096 is exactly the
// 67,108,864 pixels allowed.
bool SaneBitmapSize(int width, int height)
{
    return width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           int64_t(width) * height <= kMaxBitmapPixels;
}

// Corners may come in either order: left 10 and right 0 give the span 0 to 10. A rectangle without
// width or height gives an empty path, which counts as a null region.
QPainterPath RectPath(int left, int top, int right, int bottom)
{
    QPainterPath path;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    if (right > left && bottom > top)
        path.addRect(QRectF(left, top, right - left, bottom - top));
    return path;
}

// Classifies a path for the region functions' return values. A path whose bounds have no area is
// null even if it has points. An L shape has six corners, so seven points with the first repeated,
// and is complex.
int RegionKind(const QPainterPath& path)
{
    if (path.isEmpty() || path.boundingRect().isEmpty())
        return NULLREGION;
    const QPolygonF outline = path.toFillPolygon();
    // A closed rectangle outline has five points with the first repeated.
    if (outline.size() <= 5 && QPainterPath(path).simplified().elementCount() <= 5)
        return SIMPLEREGION;
    return COMPLEXREGION;
}

// The fixed classic colour scheme, as COLORREF values (low byte red).
constexpr std::array<COLORREF, 25> kSysColors = {
    RGB(192, 192, 192), // scroll bar
    RGB(0, 128, 128),   // desktop
    RGB(0, 0, 128),     // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(192, 192, 192), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(192, 192, 192), // active border
    RGB(192, 192, 192), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(0, 0, 128),     // highlight
    RGB(255, 255, 255), // highlight text
    RGB(192, 192, 192), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(192, 192, 192), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(0, 0, 0),       // 3-D dark shadow
    RGB(223, 223, 223), // 3-D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
};

} // namespace

bool IsLiveGdiObject(HGDIOBJ object)
{
    return IsLive(object);
}

// The liveness check must come first, since typeid reads the object itself. The types are compared
// exactly, so a new kind of object, or a class derived from one of these, needs its own line here;
// without it the answer is null and DeleteObject refuses the object.
GdiObjectState* GdiStateOf(HGDIOBJ object)
{
    if (!IsLive(object))
        return nullptr;
    // Asked for every object a drawing selects: the kinds are the only classes of their lines, so their exact
    // types answer what a search of each object's class tree would, for a fraction of its cost.
    const std::type_info& type = typeid(*object);
    if (type == typeid(PenData))
        return &static_cast<PenData*>(object)->state;
    if (type == typeid(BrushData))
        return &static_cast<BrushData*>(object)->state;
    if (type == typeid(FontData))
        return &static_cast<FontData*>(object)->state;
    if (type == typeid(BitmapData))
        return &static_cast<BitmapData*>(object)->state;
    if (type == typeid(RegionData))
        return &static_cast<RegionData*>(object)->state;
    return nullptr;
}

// The reference points into the region itself: it ends with the region and shows later changes to
// it. Null, dead and non-region handles give a shared empty path instead, so callers that must
// tell those from an empty region check the handle themselves.
const QPainterPath& RegionPath(HRGN region)
{
    static const QPainterPath empty;
    // Liveness is tested before the cast because dynamic_cast reads the object, which a stale
    // handle no longer has.
    auto* data = IsLive(region) ? dynamic_cast<RegionData*>(region) : nullptr;
    return data ? data->shape->path : empty;
}

// Does nothing for a handle that is not a live region; callers that report failure test the handle
// before calling.
void SetRegionPath(HRGN region, const QPainterPath& path)
{
    auto* data = IsLive(region) ? dynamic_cast<RegionData*>(region) : nullptr;
    if (data)
        data->shape->path = path;
}

// Widths of 1 and below, zero and negative included, give a plain one-pixel pen that keeps its
// dash style. Above that the pen becomes geometric: PS_DASH with width 3 turns into a solid pen 3
// units wide, while PS_NULL and PS_INSIDEFRAME keep their style.
HPEN CreatePen(int style, int width, COLORREF color)
{
    auto pen = std::make_unique<PenData>();
    pen->style = static_cast<UINT>(style) & PS_STYLE_MASK;
    pen->color = color;
    if (width > 1) {
        // A wide plain pen draws solid lines with round ends and joins.
        pen->geometric = true;
        pen->width = width;
        if (pen->style != PS_NULL && pen->style != PS_INSIDEFRAME)
            pen->style = PS_SOLID;
    }
    return Register(std::move(pen));
}

HPEN CreatePenIndirect(const LOGPEN* logPen)
{
    if (!logPen)
        return nullptr;
    return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

// Accepts solid colour brushes only and no custom dash pattern; anything else gives null. Unlike
// CreatePen it keeps the dash style of a wide pen, and takes end caps and joins from the style
// bits.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    if (!brush || brush->lbStyle != BS_SOLID || styleCount != 0 || styles)
        return nullptr;
    auto pen = std::make_unique<PenData>();
    pen->style = style & PS_STYLE_MASK;
    pen->endCap = style & PS_ENDCAP_MASK;
    pen->join = style & PS_JOIN_MASK;
    pen->geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    // The width counts for geometric pens only, where 0 is raised to 1; other pens are one pixel
    // wide whatever was asked.
    pen->width = pen->geometric ? static_cast<int>(width) : 1;
    if (pen->geometric && pen->width < 1)
        pen->width = 1;
    pen->color = brush->lbColor;
    return Register(std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_unique<BrushData>();
    brush->color = color;
    return Register(std::move(brush));
}

// Solid and hollow brushes are the two styles supported; the others give null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush)
{
    if (!logBrush || (logBrush->lbStyle != BS_SOLID && logBrush->lbStyle != BS_NULL))
        return nullptr;
    auto brush = std::make_unique<BrushData>();
    brush->style = logBrush->lbStyle;
    brush->color = logBrush->lbColor;
    return Register(std::move(brush));
}

HFONT CreateFontIndirect(const LOGFONT* logFont)
{
    if (!logFont)
        return nullptr;
    static std::atomic<uint64_t> serials { 0 };
    auto font = std::make_unique<FontData>();
    // Counted up before use, so the first font gets 1 and 0 stays free to mean no font.
    font->serial = ++serials;
    font->logFont = *logFont;
    // The caller's face name may fill the whole array without a terminator; ending it here lets it
    // be read as a C string.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return Register(std::move(font));
}

HBITMAP CreateImageBitmap(int width, int height)
{
    if (!SaneBitmapSize(width, height))
        return nullptr;
    auto bitmap = std::make_unique<BitmapData>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu);
    return Register(std::move(bitmap));
}

// Keeps the picture's top left part and leaves new area white: going from 100 x 50 to 80 x 60
// copies 80 pixels of each of the 50 old rows, and the last 10 rows stay white. Refused while the
// bitmap is selected. The handle stays the same, but pointers from GetBitmapPixels taken before
// the call are no longer valid.
BOOL ResizeImageBitmap(HBITMAP bitmap, int width, int height)
{
    auto* data = IsLive(bitmap) ? dynamic_cast<BitmapData*>(bitmap) : nullptr;
    if (!data || data->state.selectCount > 0 || !SaneBitmapSize(width, height))
        return FALSE;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu);
    // Copied row by row because rows of the old and new widths start at different offsets.
    for (int y = 0; y < std::min(height, data->height); ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * width], &data->pixels[static_cast<size_t>(y) * data->width],
                    sizeof(uint32_t) * static_cast<size_t>(std::min(width, data->width)));
    data->pixels = std::move(pixels);
    data->width = width;
    data->height = height;
    return TRUE;
}

// Gives direct access to the bitmap's own memory, not a copy; it lasts until the bitmap is resized
// or deleted. The last value is the distance between rows in words, equal to the width as rows are
// not padded. An unusable handle gives an empty result.
BitmapPixels GetBitmapPixels(HBITMAP bitmap)
{
    auto* data = IsLive(bitmap) ? dynamic_cast<BitmapData*>(bitmap) : nullptr;
    if (!data)
        return {};
    return { data->pixels.data(), data->width, data->height, data->width };
}

// An empty rectangle still makes a live region, which can serve as the destination of CombineRgn.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_unique<RegionData>();
    region->shape->path = RectPath(left, top, right, bottom);
    return Register(std::move(region));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The outline is closed from the last point back to the first, so the caller need not repeat it.
// The fill mode matters where the outline crosses itself: WINDING can fill overlaps that the other
// rule leaves as holes.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 3)
        return nullptr;
    QPolygonF polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPointF(points[i].x, points[i].y);
    auto region = std::make_unique<RegionData>();
    region->shape->path.addPolygon(polygon);
    region->shape->path.closeSubpath();
    region->shape->path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    return Register(std::move(region));
}

// The destination must already be a live region; its old shape is replaced. It may also be one of
// the sources, because the result is built in a separate path and stored only at the end. On ERROR
// the destination keeps its shape. RGN_COPY ignores src2, which may then be null.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    if (!IsLive(dest) || !IsLive(src1) || (mode != RGN_COPY && !IsLive(src2)))
        return ERROR;
    const QPainterPath& a = RegionPath(src1);
    QPainterPath result;
    switch (mode) {
    case RGN_COPY:
        result = a;
        break;
    case RGN_AND:
        result = a.intersected(RegionPath(src2));
        break;
    case RGN_OR:
        result = a.united(RegionPath(src2));
        break;
    case RGN_DIFF:
        result = a.subtracted(RegionPath(src2));
        break;
    case RGN_XOR: {
        const QPainterPath& b = RegionPath(src2);
        // What lies in exactly one of the two: the part of a outside b joined with the part of b
        // outside a.
        result = a.subtracted(b).united(b.subtracted(a));
        break;
    }
    default:
        return ERROR;
    }
    SetRegionPath(dest, result);
    return RegionKind(result);
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    if (!IsLive(region) || !dynamic_cast<RegionData*>(region))
        return FALSE;
    SetRegionPath(region, RectPath(left, top, right, bottom));
    return TRUE;
}

// Moves a copy of the path and stores it back, as RegionPath gives read access only.
int OffsetRgn(HRGN region, int dx, int dy)
{
    if (!IsLive(region) || !dynamic_cast<RegionData*>(region))
        return ERROR;
    QPainterPath path = RegionPath(region);
    path.translate(dx, dy);
    SetRegionPath(region, path);
    return RegionKind(path);
}

int GetRgnBox(HRGN region, RECT* box)
{
    if (!IsLive(region) || !dynamic_cast<RegionData*>(region) || !box)
        return ERROR;
    const QRectF bounds = RegionPath(region).boundingRect();
    if (bounds.isEmpty()) {
        *box = RECT {};
        return NULLREGION;
    }
    // Pixels are covered where their centres lie inside the outline.
    box->left = static_cast<LONG>(std::lround(bounds.left()));
    box->top = static_cast<LONG>(std::lround(bounds.top()));
    box->right = static_cast<LONG>(std::lround(bounds.right()));
    box->bottom = static_cast<LONG>(std::lround(bounds.bottom()));
    return RegionKind(RegionPath(region));
}

// Tests the pixel's centre, which gives the usual half-open rectangle: for a region from 0 to 10
// across, x = 9 tests 9.5 and is inside, x = 10 tests 10.5 and is outside.
BOOL PtInRegion(HRGN region, int x, int y)
{
    if (!IsLive(region) || !dynamic_cast<RegionData*>(region))
        return FALSE;
    return RegionPath(region).contains(QPointF(x + 0.5, y + 0.5)) ? TRUE : FALSE;
}

// Slots not filled below stay null, so an index within the range can still give null.
HGDIOBJ GetStockObject(int index)
{
    // Made once and kept for the life of the program.
    static const std::array<HGDIOBJ, 18> stock = [] {
        std::array<HGDIOBJ, 18> objects {};
        auto brush = [](COLORREF c) { return CreateSolidBrush(c); };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0));
        LOGBRUSH hollow { BS_NULL, 0, 0 };
        objects[NULL_BRUSH] = CreateBrushIndirect(&hollow);
        objects[WHITE_PEN] = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        objects[BLACK_PEN] = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        objects[NULL_PEN] = CreatePen(PS_NULL, 1, RGB(0, 0, 0));
        LOGFONT system {};
        system.lfHeight = 16;
        system.lfWeight = FW_BOLD;
        std::strcpy(system.lfFaceName, "System");
        objects[SYSTEM_FONT] = CreateFontIndirect(&system);
        LOGFONT gui {};
        gui.lfHeight = -11;
        std::strcpy(gui.lfFaceName, "MS Sans Serif");
        objects[DEFAULT_GUI_FONT] = CreateFontIndirect(&gui);
        objects[ANSI_VAR_FONT] = CreateFontIndirect(&gui);
        // The stock mark makes DeleteObject refuse these shared objects, so one holder cannot take
        // them from the others. Empty slots have no state and are passed over.
        for (HGDIOBJ object : objects)
            if (GdiObjectState* state = GdiStateOf(object))
                state->stock = true;
        return objects;
    }();
    if (index < 0 || index >= static_cast<int>(stock.size()))
        return nullptr;
    return stock[static_cast<size_t>(index)];
}

// Refuses dead handles, stock objects and objects still selected in a context; a selected one has
// to be selected out first.
BOOL DeleteObject(HGDIOBJ object)
{
    GdiObjectState* state = GdiStateOf(object);
    if (!state || state->stock || state->selectCount > 0)
        return FALSE;
    {
        // Removal and the new count belong together under the lock. Were the count raised earlier
        // and outside it, a thread could read the new count, still find the object in the set, and
        // remember a dying address as live.
        std::lock_guard<std::mutex> lock(g_objectsLock);
        LiveObjects().erase(object);
        g_objectDeletions.fetch_add(1, std::memory_order_acq_rel);
    }
    delete object;
    return TRUE;
}

// Copies an object's description into the buffer and answers its size; a null buffer asks for the
// size alone. A buffer too small for the description gets nothing and the answer is 0, as for
// bitmaps and regions.
int GetObject(HGDIOBJ object, int size, void* buffer)
{
    if (!IsLive(object))
        return 0;
    if (auto* pen = dynamic_cast<PenData*>(object)) {
        // The buffer size chooses the pen's form: exactly the size of EXTLOGPEN gives the extended
        // one, for plain pens too. When only the size is asked, a geometric pen answers with the
        // extended form, the one that carries its end caps and joins.
        if (size == static_cast<int>(sizeof(EXTLOGPEN)) || (!buffer && pen->geometric)) {
            if (buffer) {
                EXTLOGPEN ext;
                ext.elpPenStyle = pen->style | (pen->geometric ? PS_GEOMETRIC | pen->endCap | pen->join : 0);
                ext.elpWidth = static_cast<DWORD>(pen->width);
                ext.elpColor = pen->color;
                std::memcpy(buffer, &ext, sizeof ext);
            }
            return sizeof(EXTLOGPEN);
        }
        if (!buffer)
            return sizeof(LOGPEN);
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        LOGPEN logPen;
        logPen.lopnStyle = pen->style;
        logPen.lopnWidth.x = pen->geometric ? pen->width : 1;
        logPen.lopnColor = pen->color;
        std::memcpy(buffer, &logPen, sizeof logPen);
        return sizeof(LOGPEN);
    }
    if (auto* brush = dynamic_cast<BrushData*>(object)) {
        if (!buffer)
            return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH logBrush { brush->style, brush->color, 0 };
        std::memcpy(buffer, &logBrush, sizeof logBrush);
        return sizeof(LOGBRUSH);
    }
    if (auto* font = dynamic_cast<FontData*>(object)) {
        if (!buffer)
            return sizeof(LOGFONT);
        if (size < static_cast<int>(sizeof(LOGFONT)))
            return 0;
        std::memcpy(buffer, &font->logFont, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    return 0;
}

// An index out of range gives 0, which is also the value of black, so the result does not show the
// mistake.
COLORREF GetSysColor(int index)
{
    if (index < 0 || index >= static_cast<int>(kSysColors.size()))
        return 0;
    return kSysColors[static_cast<size_t>(index)];
}

// The brushes are made together on the first call and shared by all callers; being marked as
// stock, they are refused by DeleteObject.
HBRUSH GetSysColorBrush(int index)
{
    static std::array<HBRUSH, kSysColors.size()> brushes = [] {
        std::array<HBRUSH, kSysColors.size()> made {};
        for (size_t i = 0; i < made.size(); ++i) {
            made[i] = CreateSolidBrush(kSysColors[i]);
            GdiStateOf(made[i])->stock = true;
        }
        return made;
    }();
    if (index < 0 || index >= static_cast<int>(brushes.size()))
        return nullptr;
    return brushes[static_cast<size_t>(index)];
}

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

// A wrapper holds one object at a time: delete or detach the old one before attaching another or
// calling a Create method. A null handle is refused too, which is how the Create methods below
// report a failed creation.
BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (m_hObject || !object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

// Gives up ownership: the caller now has to delete the object, and the destructor finds nothing to
// do.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // The handle is let go before the deletion is tried, so the wrapper is empty afterwards
    // whatever the answer. A wrapper around a stock object therefore ends without harm to it: the
    // deletion is refused and the object lives on.
    HGDIOBJ object = Detach();
    return ::DeleteObject(object);
}

BOOL CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    return Attach(::CreatePen(style, width, color));
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush)
{
    return Attach(::ExtCreatePen(static_cast<DWORD>(style), static_cast<DWORD>(width), brush, 0, nullptr));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* logPen)
{
    return Attach(::CreatePenIndirect(logPen));
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    return Attach(::CreateSolidBrush(color));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* logBrush)
{
    return Attach(::CreateBrushIndirect(logBrush));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* logFont)
{
    return Attach(::CreateFontIndirect(logFont));
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* faceName, CDC* dc)
{
    LOGFONT logFont {};
    const int dpi = ::GetDeviceCaps(dc ? dc->m_hDC : nullptr, LOGPIXELSY);
    // The size is in tenths of a point, 720 to the inch: 100 (10 points) at 96 dpi is 100 * 96 /
    // 720 = 13.3, rounded to 13. The minus sign asks for character height rather than cell height.
    logFont.lfHeight = -MulDiv(pointSizeTenths, dpi, 720);
    if (faceName)
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&logFont);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rect)
{
    return Attach(::CreateRectRgnIndirect(rect));
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    return Attach(::CreatePolygonRgn(points, count, fillMode));
}

// Stores the result in this region, which must have been created before; an empty wrapper gives
// ERROR. src2 may be null for RGN_COPY.
int CRgn::CombineRgn(const CRgn* src1, const CRgn* src2, int mode)
{
    return ::CombineRgn(static_cast<HRGN>(m_hObject), src1 ? static_cast<HRGN>(src1->m_hObject) : nullptr,
                        src2 ? static_cast<HRGN>(src2->m_hObject) : nullptr, mode);
}
