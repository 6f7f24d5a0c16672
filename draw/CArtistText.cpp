// CArtist: font selection, text on a baseline, numbers, rotated and accidental text, metrics, and the off-screen
// path that lets text take part in inverting drag feedback.
#include "draw/CArtist.h"

#include "draw/AppFontTable.h"
#include "draw/CDrawBuffer.h"
#include "draw/DrawSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Selects fonts and draws and measures text on a baseline. m_font records the requested face, size
// and style, and SetFont skips a request that matches it unless m_reselectFont or drag feedback
// forces a new selection. Text normally goes straight to the context. When the drawing must invert
// or whiten, it goes through DrawTextBuffered, and the direct path remains as the fallback. Device
// fonts are created and deleted in SelectAppFont alone.
constexpr int kArtistTextSharpGlyph = 33;
constexpr int kArtistTextFlatGlyph = 34;

int TextLength(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// Music codes whose ascent is a quarter of the font's (the small circled string numbers).
bool IsStringNumberCode(int ch)
{
    // Both ends count, so this covers ten codes.
    return ch >= 220 && ch <= 229;
}

} // namespace

/// Font selection

void CArtist::SelectAppFont(int face, int size, int escapement, int style)
{
    CDC* dc = DC();
    if (!dc)
        return;
    // The displaced font goes back into the context first. Our own font is then no longer selected
    // and can be deleted below; the order must stay that way.
    if (m_displacedFont) {
        dc->SelectObject(m_displacedFont);
        m_displacedFont = nullptr;
    }
    // A negative face only takes our font out of the context. The font object itself is kept until
    // the next selection.
    if (face < 0)
        return;
    DeleteObject(m_deviceFont);
    m_deviceFont = CreateAppFont(face, size, escapement, style);
    // What SelectObject returns is kept so that the next call can put it back. If creation fails,
    // the context keeps its own font.
    if (m_deviceFont)
        m_displacedFont = static_cast<HFONT>(dc->SelectObject(m_deviceFont));
}

void CArtist::SelectFontNow(int face, int size, int style, int escapement)
{
    // The request is now being met, so the flag is cleared. The angle is not recorded in m_font,
    // which is why a turned font has to set the flag again.
    m_reselectFont = false;
    SelectAppFont(face, size, escapement, style);
    m_font.face = static_cast<int16_t>(face);
    m_font.size = static_cast<int16_t>(size);
    m_font.style = static_cast<uint8_t>(style);
}

void CArtist::SetFont(int face, int size, int style)
{
    // Creating a font is avoided when nothing changed. During drag feedback the comparison is not
    // relied on, and the font is selected every time.
    if (!GetDrawFlags().dragFeedback && !m_reselectFont && face == m_font.face && size == m_font.size &&
        style == m_font.style)
        return;
    SelectFontNow(face, size, style, 0);
}

void CArtist::SelectFaceKeepingSize(int face)
{
    // A change of face is made with style 0, while asking for the current face leaves the style as
    // it is.
    if (face != m_font.face)
        CArtist::SetFont(face, m_font.size, 0);
}

FontSpec CArtist::GetFontSpec()
{
    return m_font;
}

void CArtist::SetFontSpec(const FontSpec& spec)
{
    SetFont(spec.face, spec.size, spec.style);
}

void CArtist::SetFontFace(int face)
{
    const FontSpec current = GetFontSpec();
    SetFont(face, current.size, current.style);
}

void CArtist::SetFontSize(int size)
{
    const FontSpec current = GetFontSpec();
    SetFont(current.face, size, current.style);
}

void CArtist::SetFontStyle(int style)
{
    const FontSpec current = GetFontSpec();
    SetFont(current.face, current.size, style);
}

void CArtist::SetFontSizePercent(int size, int percent)
{
    // 24 at 75 percent gives 18.
    SetFontSize(MulDiv(size, percent, 100));
}

void CArtist::SetFontSizeScaled(int percent, int size)
{
    // A percentage of 0 means unscaled, not a size of 0.
    SetFontSizePercent(size, percent == 0 ? 100 : percent);
}

void CArtist::SetScaledFontSpec(const FontSpec& spec)
{
    SetFont(spec.face, Scale(spec.size), spec.style);
}

void CArtist::SelectDorirFont(int size)
{
    SetFont(GetDefaultFonts().defaultMusic.face, size, 0);
}

void CArtist::SelectLabelFont()
{
    SetFontSpec(GetDefaultFonts().label);
}

void CArtist::SelectSmallLabelFont()
{
    SetFontSpec(GetDefaultFonts().smallLabel);
}

void CArtist::PushFont()
{
    // A full stack saves nothing, so nested pairs of PushFont and PopFont must stay within
    // kFontStackSize.
    if (m_fontStackDepth < kFontStackSize)
        m_fontStack[m_fontStackDepth++] = m_font;
}

void CArtist::PopFont()
{
    if (m_fontStackDepth <= 0)
        return;
    const FontSpec spec = m_fontStack[--m_fontStackDepth];
    // A saved face of -1 is taken off the stack without selecting a font.
    if (spec.face != -1)
        CArtist::SetFont(spec.face, spec.size, spec.style);
}

/// Text

bool CArtist::DrawTextBuffered(const RECT& area, int x, int y, const char* text, int count, UINT align, int mode)
{
    CDrawBuffer buffer;
    // On false nothing has been drawn, and the caller draws directly instead.
    if (!buffer.Begin(area))
        return false;
    if (CDC* dc = DC()) {
        // TA_UPDATECP is taken out because with it TextOut would ignore x and y and write at the
        // current position.
        dc->SetTextAlign((align & ~TA_UPDATECP) | TA_BASELINE);
        dc->TextOut(x, y, text, count);
    }
    buffer.End(mode);
    return true;
}

void CArtist::DrawTextAligned(int x, int y, const char* text, UINT align)
{
    CDC* dc = DC();
    if (!dc || !text)
        return;
    const int count = TextLength(text);
    const int rop = dc->GetROP2();
    const bool updateCP = (align & TA_UPDATECP) != 0;
    if (rop == R2_NOT || rop == R2_WHITE) {
        // Makes the next SetFont select its font even if it equals m_font.
        m_reselectFont = true;
        const CSize extent = dc->GetTextExtent(text, count);
        int left = x;
        int right = x + extent.cx;
        // TA_CENTER includes the bit of TA_RIGHT, so centred text must be tested first and with
        // the full mask. Otherwise it would be measured as right-aligned.
        if ((align & TA_CENTER) == TA_CENTER) {
            left = x - extent.cx / 2;
            right = x + extent.cx / 2;
        } else if (align & TA_RIGHT) {
            left = x - extent.cx;
            right = x;
        }
        // y is the baseline, so a full text height is allowed both above and below it, with 2
        // units to spare on each side.
        const RECT area { left - 2, y - extent.cy - 2, right + 2, y + extent.cy + 2 };
        if (DrawTextBuffered(area, x, y, text, count, align, rop == R2_NOT ? 1 : 2)) {
            // The buffer drew at (x, y); the current position moves on as the context would have moved it.
            if (updateCP) {
                const UINT horizontal = align & TA_CENTER;
                const int step = horizontal == TA_CENTER ? 0 : (horizontal == TA_RIGHT ? -extent.cx : extent.cx);
                dc->MoveTo(x + step, y);
            }
            return;
        }
    }
    // Reached for ordinary drawing and also when the buffer could not be started. The caller's
    // alignment is put back at the end.
    const UINT previous = dc->GetTextAlign();
    dc->SetTextAlign(align | TA_BASELINE);
    if (updateCP)
        dc->MoveTo(x, y);
    dc->TextOut(x, y, text, count);
    dc->SetTextAlign(previous);
}

void CArtist::DrawChar(int x, int y, int ch)
{
    CDC* dc = DC();
    if (!dc)
        return;
    const char c = static_cast<char>(ch);
    if (GetDrawFlags().dragFeedback) {
        const CSize extent = dc->GetTextExtent(&c, 1);
        // The area reaches one and a half extents to every side, which covers the character in any
        // alignment. A character 10 wide at x = 100 gets 85 to 115.
        const RECT area { x - 3 * extent.cx / 2, y - 3 * extent.cy / 2, x + 3 * extent.cx / 2, y + 3 * extent.cy / 2 };
        if (DrawTextBuffered(area, x, y, &c, 1, dc->GetTextAlign(), dc->GetROP2() == R2_NOT ? 1 : 2))
            return;
    }
    dc->TextOut(x, y, &c, 1);
}

void CArtist::DrawCharAt(int x, int y, int ch)
{
    CArtist::DrawChar(x, y, ch);
}

void CArtist::PutString(const char* text)
{
    CDC* dc = DC();
    if (!dc || !text)
        return;
    const UINT align = dc->GetTextAlign();
    if (GetDrawFlags().dragFeedback) {
        // The text belongs at the current position. It is read here because the buffered path
        // needs real coordinates.
        const CPoint at = dc->GetCurrentPosition();
        DrawTextAligned(at.x, at.y, text, align | TA_UPDATECP);
        return;
    }
    dc->SetTextAlign(align | TA_UPDATECP);
    // With TA_UPDATECP the two zeros are ignored: the text starts at the current position and
    // moves it on, so calls in a row continue the line.
    dc->TextOut(0, 0, text, TextLength(text));
    dc->SetTextAlign(align);
}

void CArtist::PutChar(int ch)
{
    const char text[2] = { static_cast<char>(ch), 0 };
    // Code 0 would end the string at once, so there is nothing to draw.
    if (ch == 0)
        return;
    CArtist::PutString(text);
}

void CArtist::DrawTextLeft(int x, int y, const char* text)
{
    if (GetDrawFlags().dragFeedback) {
        DrawTextAligned(x, y, text, TA_LEFT);
        return;
    }
    if (CDC* dc = DC(); dc && text) {
        // Leaves the context at baseline and left. The centred and right-aligned methods return to
        // this state too, and DrawChar draws in whatever alignment it finds.
        dc->SetTextAlign(TA_BASELINE | TA_LEFT);
        dc->TextOut(x, y, text, TextLength(text));
    }
}

void CArtist::DrawTextCentered(int x, int y, const char* text)
{
    if (GetDrawFlags().dragFeedback) {
        DrawTextAligned(x, y, text, TA_CENTER);
        return;
    }
    if (CDC* dc = DC(); dc && text) {
        dc->SetTextAlign(TA_BASELINE | TA_CENTER);
        dc->TextOut(x, y, text, TextLength(text));
        dc->SetTextAlign(TA_BASELINE | TA_LEFT);
    }
}

void CArtist::DrawTextRight(int x, int y, const char* text)
{
    if (GetDrawFlags().dragFeedback) {
        DrawTextAligned(x, y, text, TA_RIGHT);
        return;
    }
    if (CDC* dc = DC(); dc && text) {
        dc->SetTextAlign(TA_BASELINE | TA_RIGHT);
        dc->TextOut(x, y, text, TextLength(text));
        dc->SetTextAlign(TA_BASELINE | TA_LEFT);
    }
}

void CArtist::DrawNumberLeft(int x, int y, SHORT n)
{
    // Large enough for any SHORT: -32768 takes six characters and the ending zero.
    char text[8];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    DrawTextLeft(x, y, text);
}

void CArtist::DrawNumberCentered(int x, int y, SHORT n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    DrawTextCentered(x, y, text);
}

void CArtist::DrawNumberRight(int x, int y, SHORT n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(n));
    DrawTextRight(x, y, text);
}

void CArtist::DrawRotatedText(const char* text, int x, int y, int angle)
{
    CDC* dc = DC();
    if (!dc || !text)
        return;
    // The font's angle is counted in tenths of a degree, so 45 becomes 450. Calling SelectAppFont
    // directly leaves m_font describing the upright font.
    SelectAppFont(m_font.face, m_font.size, angle * 10, m_font.style);
    if (GetDrawFlags().dragFeedback)
        DrawTextAligned(x, y, text, dc->GetTextAlign());
    else
        dc->TextOut(x, y, text, TextLength(text));
    // The next font selection must not keep the turned font.
    m_reselectFont = true;
}

void CArtist::DrawAccidentalText(int x, int y, const char* text)
{
    if (!text)
        return;
    struct Accidental {
        char kind;
        int x;
    };
    // Accidentals need another font, so the first pass only leaves gaps and notes their x. The
    // second pass draws them all after a single font change.
    std::vector<Accidental> accidentals;
    MoveTo(x, y);
    for (const char* p = text; *p; ++p) {
        // Every lower-case b counts as a flat, wherever it stands in the text.
        if (*p == '#' || *p == 'b') {
            const CPoint at = GetPenPosition();
            accidentals.push_back(Accidental { *p, at.x });
            // The gap is as wide as a space in the text font, plus 1.
            MoveTo(at.x + GetCharWidth(' ') + 1, at.y);
        } else {
            PutChar(static_cast<unsigned char>(*p));
        }
    }
    if (accidentals.empty())
        return;
    const FontSpec saved = GetFontSpec();
    // The music size has just two steps, 16 for text below 12 and 24 otherwise. Sharps are raised
    // by a quarter of it (4 or 6) and flats by an eighth (2 or 3).
    const int musicSize = saved.size < 12 ? 16 : 24;
    SelectDorirFont(musicSize);
    for (const Accidental& a : accidentals) {
        if (a.kind == '#')
            DrawChar(a.x, y - musicSize / 4, kArtistTextSharpGlyph);
        else
            DrawChar(a.x, y - musicSize / 8, kArtistTextFlatGlyph);
    }
    // The music font replaced the caller's, so the saved one is selected again.
    SetFontSpec(saved);
}

void CArtist::FillWithChar(char* buffer, int size, int width, int ch)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    // A buffer of one byte has room only for the ending zero.
    if (size < 2)
        return;
    const int w = GetCharWidth(ch);
    // A width of 0 or 1 gives no sensible count, and 0 would fill the whole buffer, so a single
    // character is used.
    if (w / 2 == 0) {
        buffer[0] = static_cast<char>(ch);
        buffer[1] = 0;
        return;
    }
    // Character widths add up, so the string's width is its length times w. A string that would outgrow the
    // buffer stops at the buffer's end.
    int length = 0;
    // Adding half a character rounds to the nearest count: with w = 10 a width of 34 gives 3
    // characters and 36 gives 4. A width of 5 or less gives an empty string.
    while (length < size - 1 && length * w + w / 2 < width)
        buffer[length++] = static_cast<char>(ch);
    buffer[length] = 0;
}

/// Metrics

int CArtist::GetCharWidth(int ch)
{
    CDC* dc = DC();
    // Stays 0 without a context, so code that steps by this width has to check for 0.
    int width = 0;
    if (dc)
        dc->GetCharWidth(static_cast<UINT>(ch & 0xFF), static_cast<UINT>(ch & 0xFF), &width);
    return width;
}

int CArtist::GetTextWidth(const char* text)
{
    CDC* dc = DC();
    if (!dc || !text)
        return 0;
    return dc->GetTextExtent(text, TextLength(text)).cx;
}

FontMetrics CArtist::GetFontMetrics()
{
    FontMetrics m;
    CDC* dc = DC();
    TEXTMETRIC tm {};
    // The height is the divisor below, so 0 must not get past this test. On failure the caller
    // gets the metrics as FontMetrics initialises them.
    if (!dc || !dc->GetTextMetrics(&tm) || tm.tmHeight <= 0)
        return m;
    const int s = m_font.size;
    // The context's values are converted to the scale of the font size. With size 24 and a height
    // of 32, a descent of 8 becomes 6.
    m.ascent = static_cast<int16_t>(MulDiv(s, tm.tmAscent + tm.tmInternalLeading, tm.tmHeight));
    m.descent = static_cast<int16_t>(MulDiv(s, tm.tmDescent, tm.tmHeight));
    m.width = static_cast<int16_t>(MulDiv(s, tm.tmMaxCharWidth, tm.tmHeight));
    m.externalLeading = static_cast<int16_t>(MulDiv(s, tm.tmExternalLeading, tm.tmHeight));
    return m;
}

FontMetrics CArtist::GetCharMetrics(int ch)
{
    FontMetrics m = GetFontMetrics();
    m.width = static_cast<int16_t>(GetCharWidth(ch));
    // The codes have this meaning only in the default music face; in other faces the same numbers
    // keep the full metrics.
    if (m_font.face == GetDefaultFonts().defaultMusic.face && IsStringNumberCode(ch)) {
        m.ascent = static_cast<int16_t>(m.ascent / 4);
        m.descent = 0;
    }
    return m;
}
