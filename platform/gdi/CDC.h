#pragma once
// Device contexts: the drawing state (selected pen, brush, font and bitmap, colours, raster mode, alignment,
// origins, clipping, current position, path) over one of three surfaces: a screen image (a window's backing
// image), a memory bitmap, or a printer page written as PDF. Images follow the pixel rules of the editor's
// platform exactly (no antialiasing; rectangles leave out their right and bottom edge, lines their last pixel,
// plain pens are one pixel); printer pages draw vectors at the printer's resolution. Text is Windows-1252.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/CRect.h"
#include "platform/core/CString.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/GdiTypes.h"

// Bitmap states of DrawState.
constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;

// Object kinds of GetCurrentObject.
constexpr UINT OBJ_PEN = 1;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_FONT = 6;
constexpr UINT OBJ_BITMAP = 7;

// The paper of a printer context, in device dots.
struct PrinterPageSetup {
    int dpiX { 600 };
    int dpiY { 600 };
    int paperWidth { 5100 };  // 8.5 inches at 600 dpi
    int paperHeight { 6600 }; // 11 inches
    int offsetX { 0 };        // unprintable strip at the left and right
    int offsetY { 0 };        // unprintable strip at the top and bottom

    // Points (1/72 inch) of the paper, and of the part of it the printer reaches; 1 at least each way.
    SIZE PaperPoints() const { return Points(paperWidth, paperHeight); }
    SIZE PrintablePoints() const { return Points(paperWidth - 2 * offsetX, paperHeight - 2 * offsetY); }

private:
    SIZE Points(int dotsAcross, int dotsDown) const
    {
        const int across = dotsAcross * 72 / (dpiX > 1 ? dpiX : 1);
        const int down = dotsDown * 72 / (dpiY > 1 ? dpiY : 1);
        return SIZE { across > 1 ? across : 1, down > 1 ? down : 1 };
    }
};

// A context drawing into a window's backing image, which stays selected for the context's life.
HDC CreateImageDC(HBITMAP backingImage);
// A memory context holding a 1 x 1 bitmap until another is selected; dc only lends its device (may be null).
HDC CreateCompatibleDC(HDC dc);
// A colour bitmap of the size (all bitmaps are 32-bit colour, white when made).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A context that only measures (fonts, text, device caps of the screen); driver "DISPLAY".
HDC CreateIC(const char* driver, const char* device, const char* port, const void* devMode);
// A printer context writing its pages as vectors to a PDF file; null when the setup is not sane.
HDC CreatePdfPrinterDC(const char* pdfPath, const PrinterPageSetup& setup);
// The printers the window system's print service offers (none without one), and a printer context printing
// through one of them; null for a printer it does not offer or a setup that is not sane.
std::vector<std::string> SystemPrinterNames();
HDC CreateSystemPrinterDC(const char* printerName, const PrinterPageSetup& setup);
BOOL DeleteDC(HDC dc);
// Capabilities of a context (the screen's for a null one).
int GetDeviceCaps(HDC dc, int index);

// The framework's device context class over an HDC. It deletes the context it created (or was given to own).
class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC { nullptr };

    /// Life
    BOOL Attach(HDC dc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateIC(const char* driver, const char* device, const char* port, const void* devMode);
    BOOL DeleteDC();
    BOOL IsPrinting() const;
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    /// Printing (printer contexts only)
    int StartDoc(const char* docName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    /// State
    int SaveDC();
    BOOL RestoreDC(int savedDC);
    HGDIOBJ SelectObject(HGDIOBJ object);
    HPEN SelectObject(CPen* pen) { return static_cast<HPEN>(SelectObject(pen ? pen->m_hObject : nullptr)); }
    HBRUSH SelectObject(CBrush* brush) { return static_cast<HBRUSH>(SelectObject(brush ? brush->m_hObject : nullptr)); }
    HFONT SelectObject(CFont* font) { return static_cast<HFONT>(SelectObject(font ? font->m_hObject : nullptr)); }
    HBITMAP SelectObject(CBitmap* bitmap)
    {
        return static_cast<HBITMAP>(SelectObject(bitmap ? bitmap->m_hObject : nullptr));
    }
    HGDIOBJ SelectStockObject(int index) { return SelectObject(::GetStockObject(index)); }
    HGDIOBJ GetCurrentObject(UINT kind) const;

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;

    /// Coordinates: device = logical - window origin + viewport origin
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    void LPtoDP(POINT* points, int count = 1) const;
    void DPtoLP(POINT* points, int count = 1) const;

    /// Clipping (rectangles and regions are in logical units for IntersectClipRect, device units for regions)
    int SelectClipRgn(HRGN region);
    int SelectClipRgn(CRgn* region) { return SelectClipRgn(region ? static_cast<HRGN>(region->m_hObject) : nullptr); }
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const RECT* rect);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int GetClipBox(RECT* rect) const;
    BOOL PtVisible(int x, int y) const;

    /// Lines
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    // Several polylines drawn as one shape: counts[i] points each, one after another in points.
    BOOL PolyPolyline(const POINT* points, const DWORD* counts, int polylines);
    BOOL PolyBezier(const POINT* points, int count);
    BOOL PolyBezierTo(const POINT* points, int count);
    // The arc of the ellipse in the rectangle from the ray through start to the ray through end,
    // counter-clockwise.
    BOOL Arc(int left, int top, int right, int bottom, int startX, int startY, int endX, int endY);
    BOOL Arc(const RECT* rect, POINT start, POINT end);

    /// Shapes: outlined with the pen, filled with the brush; right and bottom edges are left out
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
    BOOL RoundRect(const RECT* rect, POINT corner)
    {
        return RoundRect(rect->left, rect->top, rect->right, rect->bottom, corner.x, corner.y);
    }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* rect);
    BOOL Polygon(const POINT* points, int count);
    void FillRect(const RECT* rect, HBRUSH brush);
    void FillRect(const RECT* rect, CBrush* brush) { FillRect(rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FrameRect(const RECT* rect, HBRUSH brush);
    void FrameRect(const RECT* rect, CBrush* brush) { FrameRect(rect, brush ? static_cast<HBRUSH>(*brush) : nullptr); }
    void InvertRect(const RECT* rect);
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
    BOOL FillRgn(HRGN region, HBRUSH brush);
    BOOL FillRgn(CRgn* region, CBrush* brush)
    {
        return FillRgn(region ? static_cast<HRGN>(*region) : nullptr, brush ? static_cast<HBRUSH>(*brush) : nullptr);
    }
    BOOL PaintRgn(HRGN region);
    BOOL InvertRgn(HRGN region);

    /// Paths: the drawing calls between BeginPath and EndPath build the path instead of drawing
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL StrokePath();
    BOOL FillPath();
    BOOL StrokeAndFillPath();
    BOOL WidenPath();

    /// Pixels and blits
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // Draws a bitmap at its own size: as it is (DSS_NORMAL) or embossed in the 3-D colours where it is dark
    // (DSS_DISABLED); flags must include DST_BITMAP.
    BOOL DrawState(POINT point, SIZE size, HBITMAP bitmap, UINT flags);
    // Moves the pixels of the scroll rectangle (the whole image when null) by (dx, dy) inside the clip
    // rectangle; the uncovered part is given back as a rectangle.
    BOOL ScrollDC(int dx, int dy, const RECT* scrollRect, const RECT* clipRect, CRgn* updateRegion, RECT* updateRect);

    /// Text (8-bit Windows-1252)
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx);
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
    // Advance widths of the 8-bit codes first..last into buffer.
    BOOL GetCharWidth(UINT first, UINT last, int* buffer) const;
    int GetTextFace(int count, char* faceName) const;

    /// Bounds of what is drawn
    // While accumulation is enabled (DCB_ENABLE), every drawing adds the pixels it would ink to a rectangle,
    // whether or not the context has pixels: an information context so measures what it is asked to draw without
    // drawing. Text adds its glyphs' outlines, lines and shapes the pixels their pens and brushes fill.
    // DCB_RESET empties the rectangle, DCB_ACCUMULATE adds bounds (logical units); answers the previous state.
    UINT SetBoundsRect(const RECT* bounds, UINT flags);
    // The accumulated rectangle in logical units; DCB_RESET empties it afterwards. Answers DCB_RESET when it is
    // empty, DCB_SET otherwise (with DCB_ENABLE or DCB_DISABLE for the accumulation's state).
    UINT GetBoundsRect(RECT* bounds, UINT flags);

private:
    bool m_owned { false };
};

// A font (face, size, style, turn) is measured once for the run, whatever handle names it: its resolution, metrics,
// 8-bit code widths and music code shapes are kept. Dropped when the set of installed fonts changes.
void DropFontMeasurements();
// The measurements and the music font's base engine together, as the GUI side that made them ends.
void DropFontObjects();
// How many times the font engine has been asked to resolve, measure or shape something, since the start.
uint64_t FontEngineQueries();

// The same operations for code that takes an HDC.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int SetROP2(HDC dc, int mode);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
