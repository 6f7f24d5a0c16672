#pragma once
// A drawing surface for item tests: it draws nothing, records every drawing call with its arguments and keeps the
// bounding box of what the calls reach. A measuring pass in progress (CPartBoxes) is told the points reached and
// the symbols' model ink. Measuring uses a simple font model (characters half the font size wide,
// music symbols 0.3 of it) so that layout is deterministic without any device; font, pen and colour state are the
// real artist's.

#include <string>
#include <vector>

#include "draw/CArtist.h"

class RecordingArtist : public CArtist {
public:
    struct Call {
        std::string op;
        std::vector<int> args;
        std::string text;
    };

    const std::vector<Call>& Calls() const { return m_calls; }
    // The calls of one operation, in order.
    std::vector<Call> CallsOf(const std::string& op) const;
    // Bounding box of every point and rectangle the drawing calls reached (empty when none).
    const CRect& Extent() const { return m_extent; }
    void Clear();

    // The width model: a character is half the font size wide, a music symbol (through DrawSymbol and friends)
    // three tenths of it, unless a width was set for it.
    void SetCharWidth(int ch, int width);

    /// Drawing: recorded, nothing drawn
    void PutChar(int ch) override;
    void DrawCharAt(int x, int y, int ch) override;
    void DrawChar(int x, int y, int ch) override;
    void PutString(const char* text) override;
    void DrawTextLeft(int x, int y, const char* text) override;
    void DrawTextCentered(int x, int y, const char* text) override;
    void DrawTextRight(int x, int y, const char* text) override;
    void DrawNumberLeft(int x, int y, SHORT n) override;
    void DrawNumberCentered(int x, int y, SHORT n) override;
    void DrawNumberRight(int x, int y, SHORT n) override;
    void DrawTextAligned(int x, int y, const char* text, UINT align) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void DrawArc(const RECT& rect, POINT start, POINT end) override;
    void DrawThickLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawLine2(int x1, int y1, int x2, int y2) override;
    void DrawDashedLine(int x1, int y1, int x2, int y2, int kind) override;
    void DrawDashedLine2(int x1, int y1, int x2, int y2, int kind) override;
    void DrawGreyLine(int x1, int y1, int x2, int y2) override;
    void FrameRectWidth(const RECT& rect, int width) override;
    void FrameRect(const RECT& rect) override;
    void FrameRectDotted(const RECT& rect) override;
    void DrawEllipse(const RECT& rect) override;
    void FillRect(const RECT& rect) override;
    void FillRectHighlight(const RECT& rect) override;
    void FillRectColor(const RECT& rect, int index) override;
    void FillEllipse(const RECT& rect) override;
    void FillRoundRect(const RECT& rect, int cornerWidth, int cornerHeight) override;
    void InvertRect(const RECT& rect) override;
    void DrawRect(const RECT& rect) override;
    void DrawRoundRect(const RECT& rect, int cornerWidth, int cornerHeight) override;
    void DrawOval(const RECT& rect) override;
    void InvertRectHighlight(const RECT& rect) override;
    void FillRectBkHighlight(const RECT& rect) override;
    void DrawSymbolRight(int x, int y, int code) override;
    void DrawBarline(int x, int y1, int y2, int style, int align) override;
    void DrawBeam(POINT p1, POINT p2, POINT q1, POINT q2, int count, bool upStart, bool upEnd) override;
    void DrawNoteHead(int x, int y, int code, int side) override;
    void DrawBrace(const RECT& rect) override;
    void DrawWavyLine(int x1, int y1, int x2, int y2, bool wavy) override;
    void DrawHeadSymbol(int x, int y, int code, bool align) override;
    void DrawGlissando(int x1, int y1, int x2, int y2, int code) override;
    void DrawStaffLines(int x1, int y, int x2, int mask, int spacing) override;
    void DrawLedgerLines(int x, int y, int pos, int spacing, int headWidth) override;
    void DrawCurve(const POINT pts[4], int thickness, bool repeat, int style) override;
    void DrawStem(int x, int y1, int y2, bool up) override;
    void DrawTie(const POINT pts[3], int thickness, int style) override;
    void DrawArrowHead(int x1, int y1, int x2, int y2, int size) override;
    void DrawBendArrow(int x1, int y1, int x2, int y2, bool straight, int size) override;
    void DrawRotatedText(const char* text, int x, int y, int angle) override;
    void DrawShape(const RECT& rect, int kind, int width, int style, int corner) override;
    void DrawSymbol(int x, int y, int code) override;

    /// State: recorded, then kept as the artist keeps it
    void SetColor(int index) override;
    void SetPenWidth(int width) override;
    void SetPenStyle(int style) override;
    void SetDrawMode(int mode) override;
    void SetClipRect(const RECT& rect) override;
    void SetFont(int face, int size, int style) override;

    /// Measuring by the model
    int GetCharWidth(int ch) override;
    int GetTextWidth(const char* text) override;
    int GetSymbolWidth(int code) override;
    FontMetrics GetFontMetrics() override;
    CPoint GetPenPosition() override { return m_position; }

private:
    void Record(const char* op, std::vector<int> args, const char* text = nullptr);
    void Reach(int x, int y);
    void Reach(const RECT& rect);
    // Reports a symbol's model ink to a measuring pass in progress.
    void SymbolInk(int x, int y, int code);

    std::vector<Call> m_calls;
    CRect m_extent;
    bool m_hasExtent { false };
    CPoint m_position;
    int m_widths[256] {};
};
