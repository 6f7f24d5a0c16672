#pragma once
// What the drawing objects hold, shared by the platform's own drawing sources only (no caller of the platform
// includes this). Qt types appear only as forward declarations; their definitions stay in the .cpp files.

#include "platform/gdi/GdiTypes.h"

#include <memory>
#include <vector>

class QPainterPath;

enum class GdiKind { Pen, Brush, Font, Bitmap, Region };

// Common bookkeeping: stock objects are never deleted, selected ones not while selected.
struct GdiObjectState {
    GdiKind kind { GdiKind::Pen };
    bool stock { false };
    int selectCount { 0 };
};

struct PenData : GdiPen {
    GdiObjectState state { GdiKind::Pen };
    UINT style { PS_SOLID }; // PS_SOLID ... PS_ALTERNATE
    UINT endCap { PS_ENDCAP_ROUND };
    UINT join { PS_JOIN_ROUND };
    bool geometric { false }; // false: one pixel wide whatever the width
    int width { 1 };          // logical units for geometric pens
    COLORREF color { 0 };
};

struct BrushData : GdiBrush {
    GdiObjectState state { GdiKind::Brush };
    UINT style { BS_SOLID };
    COLORREF color { 0 };
};

struct FontData : GdiFont {
    GdiObjectState state { GdiKind::Font };
    LOGFONT logFont {};
    // The run's measurement of this face, size and style, found once per handle (the drawing side's own type),
    // with the generation of the measurements it belongs to: a handle drawn with thousands of times looks it up
    // once.
    std::shared_ptr<void> measured;
    uint64_t measuredGeneration { 0 };
    // Unique among the fonts of the run (never 0): a thread's table of the widths last read names its font by it,
    // as a deleted font's address may be a later font's.
    uint64_t serial { 0 };
};

struct BitmapData : GdiBitmap {
    GdiObjectState state { GdiKind::Bitmap };
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels; // 0xFFRRGGBB rows, width words each
};

struct RegionShape;
struct RegionData : GdiRegion {
    RegionData();
    ~RegionData() override;
    GdiObjectState state { GdiKind::Region };
    std::unique_ptr<RegionShape> shape;
};

// The state record of any live object; null for handles that are not (or no longer) objects.
GdiObjectState* GdiStateOf(HGDIOBJ object);
// Whether the handle names a drawing object not yet deleted.
bool IsLiveGdiObject(HGDIOBJ object);
// The region as a filled outline in device units (a rectangle region covers [left, right) x [top, bottom)).
const QPainterPath& RegionPath(HRGN region);
void SetRegionPath(HRGN region, const QPainterPath& path);

// Pixel words and colour values.
inline uint32_t ColorToPixel(COLORREF c)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}
inline COLORREF PixelToColor(uint32_t p)
{
    return RGB(static_cast<BYTE>((p >> 16) & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF), static_cast<BYTE>(p & 0xFF));
}
