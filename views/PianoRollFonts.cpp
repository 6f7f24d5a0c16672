/*
 * Makes a bold and an italic font once, measures the bold one, and hands out the results from one
 * shared record. InitPianoRollFonts has to run first: before it those two handles are null and
 * both sizes are 0. The plain font comes from the performance view's labels and does not depend on
 * that call. Callers share the handles and must not delete them.
 */
#include "views/PianoRollFonts.h"

#include <algorithm>
#include <cstring>

#include "app/PerformanceViewLabelFont.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

namespace {

struct Fonts {
    HFONT bold { nullptr };
    HFONT italic { nullptr };
    int charWidth { 0 };
    int lineHeight { 0 };
};

Fonts& Shared()
{
    static Fonts fonts;
    return fonts;
}

HFONT PianoRollFontsMakeFont(LONG weight, bool italic)
{
    CDC display;
    const int dpi = display.CreateIC("DISPLAY", nullptr, nullptr, nullptr) ? display.GetDeviceCaps(LOGPIXELSY) : 96;
    LOGFONT lf;
    // A negative height asks for the character height without internal leading: 8 points at 96 dpi
    // give -11.
    lf.lfHeight = -MulDiv(8, dpi, 72);
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = 0;
    // Variable pitch, Swiss family.
    lf.lfPitchAndFamily = 0x22;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

} // namespace

void InitPianoRollFonts()
{
    Fonts& fonts = Shared();
    if (fonts.bold != nullptr) {
        return;
    }
    fonts.bold = PianoRollFontsMakeFont(600, false);
    fonts.italic = PianoRollFontsMakeFont(400, true);
    CDC display;
    TEXTMETRIC tm {};
    if (display.CreateIC("DISPLAY", nullptr, nullptr, nullptr)) {
        HGDIOBJ old = display.SelectObject(fonts.bold);
        display.GetTextMetrics(&tm);
        if (old != nullptr) {
            display.SelectObject(old);
        }
    }
    // Without a display context the metrics stay zero, and the minimums give 1 and 8 instead.
    fonts.charWidth = std::max<int>(1, tm.tmAveCharWidth);
    fonts.lineHeight = std::max<int>(8, tm.tmHeight + tm.tmExternalLeading);
}

HFONT PianoRollFont()
{
    return PerformanceViewLabelFont();
}

HFONT PianoRollBoldFont()
{
    return Shared().bold;
}

HFONT PianoRollItalicFont()
{
    return Shared().italic;
}

int PianoRollCharWidth()
{
    return Shared().charWidth;
}

int PianoRollLineHeight()
{
    return Shared().lineHeight;
}
