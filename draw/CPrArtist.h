#pragma once
// The drawing surface while a page prints: callers keep drawing in points as on the screen, and this artist
// converts coordinates, sizes and pen widths to printer dots before they reach the context, converts
// measurements back to points, and draws stems, beams, staff and ledger lines, heads and symbols in dots so that
// printed notation is as fine as the printer allows. At 72 by 72 dots per inch every conversion is the identity.

#include "draw/CArtist.h"

#include <vector>

class CPrArtist : public CArtist {
public:
    CPrArtist() = default;

    // Dots per inch across and down (at least 1).
    void SetResolution(int dpiX, int dpiY);
    int GetResolutionX() const { return m_dpiX; }
    int GetResolutionY() const { return m_dpiY; }

    /// Points to dots and back
    int DeviceX(int v) const;
    int DeviceY(int v) const;
    int PointsX(int v) const;
    int PointsY(int v) const;
    POINT ConvertPoint(POINT p) const { return POINT { DeviceX(p.x), DeviceY(p.y) }; }
    POINT ConvertPointBack(POINT p) const { return POINT { PointsX(p.x), PointsY(p.y) }; }
    POINT MakeDevicePoint(int x, int y) const { return POINT { DeviceX(x), DeviceY(y) }; }
    RECT ConvertRect(const RECT& r) const;
    RECT ConvertRectBack(const RECT& r) const;

    /// Overrides, in dots underneath
    void DrawCharAt(int x, int y, int ch) override;
    void DrawChar(int x, int y, int ch) override;
    void DrawTextLeft(int x, int y, const char* text) override;
    void DrawTextCentered(int x, int y, const char* text) override;
    void DrawTextRight(int x, int y, const char* text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void DrawArc(const RECT& rect, POINT start, POINT end) override;
    void DrawDashedLine(int x1, int y1, int x2, int y2, int kind) override;
    void FrameRect(const RECT& rect) override;
    void FillRect(const RECT& rect) override;
    void FillRectColor(const RECT& rect, int index) override;
    void EmptyRectOp(const RECT& rect, int, int) override;
    void DrawRect(const RECT& rect) override;
    void DrawRoundRect(const RECT& rect, int cornerWidth, int cornerHeight) override;
    void DrawOval(const RECT& rect) override;
    void SetClipRect(const RECT& rect) override;
    void SetOrigin(int x, int y) override;
    CRect GetClipBox() override;
    int GetCharWidth(int ch) override;
    int GetTextWidth(const char* text) override;
    int CalcNoteMetrics(SHORT* headOut, SHORT* stemOut, int thickness, int size) override;
    FontMetrics GetFontMetrics() override;
    FontSpec GetFontSpec() override;
    void SetFont(int face, int size, int style) override;
    CPoint GetPenPosition() override;
    int GetPenWidth() override;
    void SetPenWidth(int width) override;
    void DrawSymbolRight(int x, int y, int code) override;
    void DrawBarline(int x, int y1, int y2, int style, int align) override;
    void DrawBeam(POINT p1, POINT p2, POINT q1, POINT q2, int count, bool upStart, bool upEnd) override;
    void DrawNoteHead(int x, int y, int code, int side) override;
    void DrawHeadSymbol(int x, int y, int code, bool align) override;
    void DrawStaffLines(int x1, int y, int x2, int mask, int spacing) override;
    void DrawLedgerLines(int x, int y, int pos, int spacing, int headWidth) override;
    void DrawCurve(const POINT pts[4], int thickness, bool repeat, int style) override;
    void DrawStem(int x, int y1, int y2, bool up) override;
    void DrawTie(const POINT pts[3], int thickness, int style) override;
    void DrawArrowHead(int x1, int y1, int x2, int y2, int size) override;
    void DrawRotatedText(const char* text, int x, int y, int angle) override;
    void DrawShape(const RECT& rect, int kind, int width, int style, int corner) override;

    /// In dots, unconverted
    virtual void DrawDeviceLine(int x1, int y1, int x2, int y2);
    // Lines in dots, each from ends[2i] to ends[2i + 1], drawn as one shape.
    void DrawDeviceLines(const std::vector<POINT>& ends);
    // Width and drawing of a music code in dots, through the font map as the symbol operations do.
    int GetSymbolWidthDevice(int code);
    void DrawSymbolDevice(int x, int y, int code);
    // Head and stem width in dots from the last note metrics.
    int GetDeviceHeadWidth() const { return m_deviceHead; }
    int GetDeviceStemWidth() const { return m_deviceStem; }

private:
    int m_dpiX { 72 };
    int m_dpiY { 72 };
    int m_deviceHead { 1 };
    int m_deviceStem { 1 };
};
