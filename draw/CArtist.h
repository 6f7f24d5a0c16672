#pragma once
// The drawing surface: the one object through which the score, its items, palettes and dialogs draw. It draws
// into the current drawing device context (DrawContext.h) with its own pen, colour, clip and font state, a zoom,
// and music-font symbols passed through the current font map. The printer form (CPrArtist) overrides the
// operations that take or give coordinates and converts points to printer dots there.

#include <cstdint>
#include <vector>

#include "draw/FontSpec.h"
#include "platform/core/CRect.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
struct FontMapEntry;

// Font metrics in drawing units, scaled to the current font size.
struct FontMetrics {
    int16_t ascent { 0 };
    int16_t descent { 0 };
    int16_t width { 0 };
    int16_t externalLeading { 0 };
};

// What the artist has selected into the drawing context, handed over when another context becomes current.
struct ArtistSelection {
    HPEN pen { nullptr };
    HPEN displacedPen { nullptr };
    HFONT font { nullptr };
    HFONT displacedFont { nullptr };
    FontSpec fontSpec;
    int16_t colorIndex { 1 };
    bool reselectFont { false };
};

class CArtist {
public:
    static constexpr int kColorCount = 21;
    static constexpr int kColorStackSize = 16;
    static constexpr int kBkColorStackSize = 7;
    static constexpr int kFontStackSize = 8;

    // Colour-table indexes with a meaning of their own.
    static constexpr int kWhite = 0;
    static constexpr int kBlack = 1;
    static constexpr int kLightGrey = 6;

    // Music codes whose widths give metrics.
    static constexpr int kFilledHead = 116;
    static constexpr int kHeavyBarline = 188;
    static constexpr int kBraceUpper = 62;
    static constexpr int kBraceLower = 63;
    static constexpr int kTrillSegment = 162;
    static constexpr int kArpeggioSegment = 172;

    CArtist();
    virtual ~CArtist();
    CArtist(const CArtist&) = delete;
    CArtist& operator=(const CArtist&) = delete;

    /// Page and colours
    virtual void SetPageRect(const RECT& printable, const RECT& page);
    virtual void DoNothing() {}
    virtual void PushFont();
    virtual void PopFont();
    virtual void SetBkColorIndex(int index);
    virtual void SetColor(int index);
    virtual void SetTextColorIndex(int index);

    /// Text (zero-terminated Windows-1252)
    virtual void PutChar(int ch);
    virtual void DrawCharAt(int x, int y, int ch);
    virtual void DrawChar(int x, int y, int ch);
    virtual void PutString(const char* text);
    virtual void DrawTextLeft(int x, int y, const char* text);
    virtual void DrawTextCentered(int x, int y, const char* text);
    virtual void DrawTextRight(int x, int y, const char* text);
    virtual void DrawNumberLeft(int x, int y, SHORT n);
    virtual void DrawNumberCentered(int x, int y, SHORT n);
    virtual void DrawNumberRight(int x, int y, SHORT n);
    virtual void DrawTextAligned(int x, int y, const char* text, UINT align);

    /// Lines and shapes (widths in twentieths of a point)
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual void DrawArc(const RECT& rect, POINT start, POINT end);
    virtual void DrawThickLine(int x1, int y1, int x2, int y2, int width);
    virtual void DrawLine(int x1, int y1, int x2, int y2);
    virtual void DrawLine2(int x1, int y1, int x2, int y2);
    virtual void DrawDashedLine(int x1, int y1, int x2, int y2, int kind);
    virtual void DrawDashedLine2(int x1, int y1, int x2, int y2, int kind);
    virtual void DrawGreyLine(int x1, int y1, int x2, int y2);
    virtual void FrameRectWidth(const RECT& rect, int width);
    virtual void FrameRect(const RECT& rect);
    virtual void FrameRectDotted(const RECT& rect);
    virtual void DrawEllipse(const RECT& rect);
    virtual void FillRect(const RECT& rect);
    virtual void FillRectHighlight(const RECT& rect);
    virtual void FillRectColor(const RECT& rect, int index);
    virtual void FillEllipse(const RECT& rect);
    virtual void FillRoundRect(const RECT& rect, int cornerWidth, int cornerHeight);
    virtual void InvertRect(const RECT& rect);
    virtual void EmptyRectOp(const RECT& rect, int, int) { (void)rect; }
    virtual void DrawRect(const RECT& rect);
    virtual void DrawRoundRect(const RECT& rect, int cornerWidth, int cornerHeight);
    virtual void DrawOval(const RECT& rect);
    virtual void InvertRectHighlight(const RECT& rect);
    virtual void FillRectBkHighlight(const RECT& rect);

    /// Clip and origin
    virtual void SetClipRect(const RECT& rect);
    virtual void SetOrigin(int x, int y);
    virtual CRect GetClipBox();

    /// Measuring
    virtual int GetCharWidth(int ch);
    virtual int GetTextWidth(const char* text);
    // Head and stem width of the current (or the given) music size; answers the stem thickness in twentieths.
    virtual int CalcNoteMetrics(SHORT* headOut, SHORT* stemOut, int thickness, int size);
    virtual FontMetrics GetFontMetrics();
    virtual FontMetrics GetCharMetrics(int ch);

    /// Fonts
    virtual void SetFontFace(int face);
    virtual void SetFontSizePercent(int size, int percent);
    virtual void SetFontSize(int size);
    virtual void SetFontStyle(int style);
    virtual void SetTextBkMode(int mode);
    virtual FontSpec GetFontSpec();
    virtual void SetFont(int face, int size, int style);
    virtual void SetFontSpec(const FontSpec& spec);
    virtual void SetScaledFontSpec(const FontSpec& spec);
    virtual void SetFontSizeScaled(int percent, int size);
    virtual void SelectDorirFont(int size);
    virtual void SelectLabelFont();
    virtual void SelectSmallLabelFont();

    /// Pen and zoom
    virtual CPoint GetPenPosition();
    virtual int GetPenWidth();
    virtual void SetDrawMode(int mode);
    virtual void ResetPen();
    virtual void DoNothingWithArg(int) {}
    virtual void SetGreyPen();
    virtual void SetBlackPen();
    virtual void SetPenStyle(int style);
    virtual void SetPenWidth(int width);
    virtual int Scale(int v);
    virtual int GetZoom();
    virtual void SetZoom(int percent);

    /// Notation
    virtual void DrawSymbolRight(int x, int y, int code);
    virtual void DrawBarline(int x, int y1, int y2, int style, int align);
    virtual void DrawBeam(POINT p1, POINT p2, POINT q1, POINT q2, int count, bool upStart, bool upEnd);
    virtual void DrawNoteHead(int x, int y, int code, int side);
    virtual void DrawBrace(const RECT& rect);
    virtual void DrawWavyLine(int x1, int y1, int x2, int y2, bool wavy);
    virtual void DrawHeadSymbol(int x, int y, int code, bool align);
    virtual void DrawGlissando(int x1, int y1, int x2, int y2, int code);
    virtual void DrawStaffLines(int x1, int y, int x2, int mask, int spacing);
    virtual void DrawLedgerLines(int x, int y, int pos, int spacing, int headWidth);
    virtual void DrawCurve(const POINT pts[4], int thickness, bool repeat, int style);
    virtual void DrawStem(int x, int y1, int y2, bool up);
    virtual void DrawTie(const POINT pts[3], int thickness, int style);
    virtual void DrawArrowHead(int x1, int y1, int x2, int y2, int size);
    virtual void DrawBendArrow(int x1, int y1, int x2, int y2, bool straight, int size);
    virtual void DrawRotatedText(const char* text, int x, int y, int angle);
    virtual void DrawShape(const RECT& rect, int kind, int width, int style, int corner);
    virtual void DrawSymbol(int x, int y, int code);
    virtual int GetSymbolWidth(int code);

    /// Colour table and colour stacks
    void InitColors();
    COLORREF GetColorValue(int index) const;
    int GetColorIndex() const { return m_colorIndex; }
    void PushColor();
    void PopColor();
    void PushBkColor();
    void PopBkColor();

    /// Clip levels: a push saves the clip the artist has set (SetClipRect), the matching pop selects it again, so
    /// nested clips unwind one by one; the outermost pop (or a pop with nothing pushed) leaves no clipping.
    void PushClip();
    void PopClip();
    int GetClipDepth() const { return static_cast<int>(m_clipStack.size()); }

    /// Pens
    // Style, width (pixels) and colour of the pen selected in the drawing context.
    LOGPEN GetPenInfo();
    void SetPenInfo(const LOGPEN& pen);
    // The artist's pen for a style, width and colour, made once: a page changes pens on almost every drawing, and
    // making and deleting a pen each time cost more than drawing with it.
    HPEN CachedPen(const LOGPEN& pen);
    // A geometric pen of the current width and colour with the end cap, and a path begun; EndPenPath strokes it.
    void BeginPenPath(UINT endCap);
    void EndPenPath();

    /// Palette and dialog helpers
    // A selection handle: a square of the zoomed size of 2 units around the point; never while printing.
    void DrawHandle(int x, int y, bool filled);
    void DrawDot(int x, int y, bool on, bool highlighted);
    void DrawSmallDash(int x, int y);
    void DrawCellEdge(int left, int top, int right, int bottom);

    /// Text helpers
    // Text in which '#' and 'b' stand for sharp and flat music glyphs.
    void DrawAccidentalText(int x, int y, const char* text);
    // Fills buffer (size bytes) with copies of ch until the string is at least width wide.
    void FillWithChar(char* buffer, int size, int width, int ch);
    // Selects the device font for a font number, size, escapement (tenths of a degree) and style; a negative
    // number only deselects the artist's font.
    void SelectAppFont(int face, int size, int escapement, int style);

    /// Music symbols
    // True with the map entry of code when a map is current and the code is mapped (the entry's face selected);
    // false for an unmapped code (the music face selected when another face was current) or with no map (the
    // font left as it is). The caller restores the font.
    bool MapSymbol(int code, FontMapEntry& entry);

    /// Note metrics and the per-note glyph drop
    int16_t GetHeadWidth() const { return m_headWidth; }
    int16_t GetStemWidth() const { return m_stemWidth; }
    void SetGlyphDrop(int16_t drop) { m_glyphDrop = drop; }
    int16_t GetGlyphDrop() const { return m_glyphDrop; }
    // The half-pixel rounding hint set by staff position arithmetic.
    void SetRoundHint(int16_t hint) { m_roundHint = hint; }
    int16_t GetRoundHint() const { return m_roundHint; }
    const RECT& GetPageRect() const { return m_pageRect; }
    bool GetFontReselect() const { return m_reselectFont; }

    /// Drawing-context changes (DrawContext.h)
    ArtistSelection TakeSelection();
    void RestoreSelection(const ArtistSelection& saved);

protected:
    // The current drawing context, or null.
    static CDC* DC();
    // Pen width in pixels for a width in twentieths.
    static int PenPixels(int twentieths) { return (twentieths + 6) / 20 > 1 ? (twentieths + 6) / 20 : 1; }
    // Draws one line straight through the context (device units here).
    void DeviceLine(int x1, int y1, int x2, int y2);
    // Selects face at the current size (in the artist's own units), style 0, when it is not current.
    void SelectFaceKeepingSize(int face);
    // The current font spec in the artist's own units (device units on a printer).
    const FontSpec& RawFontSpec() const { return m_font; }
    // Selects a font spec without comparing or converting.
    void SelectFontNow(int face, int size, int style, int escapement);
    // Draws text through an off-screen buffer so that inverting feedback inverts it cleanly; false when the
    // buffer could not start.
    bool DrawTextBuffered(const RECT& area, int x, int y, const char* text, int count, UINT align, int mode);

    int16_t m_zoom { 100 };
    int16_t m_bkStackDepth { 0 };
    int16_t m_colorStackDepth { 0 };
    int16_t m_fontStackDepth { 0 };
    // A clip the artist selected, in device coordinates; none: unclipped.
    struct ClipState {
        bool clipped { false };
        RECT device {};
    };
    ClipState m_clip;
    std::vector<ClipState> m_clipStack;
    int16_t m_colorIndex { kBlack };
    int16_t m_colorStack[kColorStackSize] {};
    COLORREF m_colors[kColorCount] {};
    COLORREF m_bkStack[kBkColorStackSize] {};
    FontSpec m_fontStack[kFontStackSize] {};
    HPEN m_pathPen { nullptr };
    HGDIOBJ m_pathDisplacedPen { nullptr };
    RECT m_pageRect {};
    bool m_reselectFont { false };
    int16_t m_headWidth { 0 };
    int16_t m_stemWidth { 0 };
    int16_t m_glyphDrop { 0 };
    int16_t m_roundHint { 0 };
    FontSpec m_font { -1, 9, 0, 0 };
    struct KeptPen {
        LOGPEN info;
        LOGPEN made;
        HPEN pen { nullptr };
        uint32_t lastUse { 0 };
    };
    static constexpr size_t kKeptPens = 24;
    std::vector<KeptPen> m_keptPens;
    uint32_t m_penUses { 0 };
    // The kept pen the artist selected last (owned by m_keptPens).
    HPEN m_pen { nullptr };
    HPEN m_displacedPen { nullptr };
    HFONT m_deviceFont { nullptr };
    HFONT m_displacedFont { nullptr };
};
