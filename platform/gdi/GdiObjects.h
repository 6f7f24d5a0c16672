#pragma once
// Drawing objects: pens, brushes, fonts, bitmaps and regions, created and deleted through C-style functions and
// through the framework's small owning classes (CPen, CBrush, CFont, CBitmap, CRgn). An object selected into a
// device context is not deleted until it is selected out; stock objects are never deleted.

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

// Pens: width 0 or 1 of a plain pen is one pixel (cosmetic); a wider plain pen is solid with round ends.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* logPen);
// PS_GEOMETRIC pens have the given width in logical units and the given end cap and join; PS_COSMETIC pens are
// one pixel wide whatever width is asked. Only solid brushes make pens; user dash arrays are not supported.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush);
HFONT CreateFontIndirect(const LOGFONT* logFont);
// A 32-bit colour bitmap, cleared to white; null for sizes below 1 or too large to hold.
HBITMAP CreateImageBitmap(int width, int height);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// The polygon's inside by the fill mode (ALTERNATE or WINDING); null for fewer than 3 points.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// dest = src1 op src2 (src2 unused for RGN_COPY); answers the kind of the result or ERROR.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
// The bounding box of the pixels the region covers; answers the kind of region.
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);

HGDIOBJ GetStockObject(int index);
// FALSE for null, unknown, stock or currently selected objects.
BOOL DeleteObject(HGDIOBJ object);
// Copies the description of a pen (LOGPEN or EXTLOGPEN by size), brush (LOGBRUSH) or font (LOGFONT); answers
// the bytes written, 0 on a wrong handle or size. With a null buffer answers the size needed.
int GetObject(HGDIOBJ object, int size, void* buffer);

// The fixed classic colour scheme the program draws its frames, selections and buttons in; black for an
// unknown index.
COLORREF GetSysColor(int index);
// A brush of a system colour, kept for the program's life.
HBRUSH GetSysColorBrush(int index);

// Direct access to a bitmap's pixels for the window layer that shows a backing image: rows of 0xAARRGGBB words.
struct BitmapPixels {
    uint32_t* bits { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 }; // words per row
};
BitmapPixels GetBitmapPixels(HBITMAP bitmap);
// Resizes a bitmap that is not selected into a memory context, keeping the pixels that still fit, new ones white.
BOOL ResizeImageBitmap(HBITMAP bitmap, int width, int height);

class CDC;

// Owner of one drawing object handle; deletes it when destroyed unless detached.
class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, void* buffer) const { return ::GetObject(m_hObject, size, buffer); }
    BOOL CreateStockObject(int index);

    HGDIOBJ m_hObject { nullptr };
};

// A pen the framework way.
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePen(int style, int width, const LOGBRUSH* brush);
    BOOL CreatePenIndirect(const LOGPEN* logPen);
    int GetLogPen(LOGPEN* logPen) const { return GetObject(sizeof(LOGPEN), logPen); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

// A brush the framework way.
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* logBrush);
    BOOL CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

// A font the framework way.
class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONT* logFont);
    // Height in tenths of a point on the given context (the screen when null).
    BOOL CreatePointFont(int pointSizeTenths, const char* faceName, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* logFont) const { return GetObject(sizeof(LOGFONT), logFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

// A bitmap the framework way.
class CBitmap : public CGdiObject {
public:
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

// A region the framework way.
class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    int CombineRgn(const CRgn* src1, const CRgn* src2, int mode);
    int GetRgnBox(RECT* box) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), box); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};
