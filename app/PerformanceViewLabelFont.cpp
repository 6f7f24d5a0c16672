/*
 * Supplies one shared label font, built on the first call and handed back unchanged afterwards, so
 * callers must not delete it.
 */
#include "app/PerformanceViewLabelFont.h"

#include <cstring>

#include "platform/core/MulDiv.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

namespace {

constexpr int kPoints = 8;
constexpr LONG kNormalWeight = 400;
// Variable pitch, Swiss family.
constexpr BYTE kPitchAndFamily = 0x22;

HFONT MakeFont()
{
    CDC display;
    const int dpi = display.CreateIC("DISPLAY", nullptr, nullptr, nullptr) ? display.GetDeviceCaps(LOGPIXELSY) : 96;
    LOGFONT lf;
    // A negative height asks for character height without internal leading: at 96 dpi, 8 * 96 / 72
    // rounds to -11.
    lf.lfHeight = -MulDiv(kPoints, dpi, 72);
    lf.lfWeight = kNormalWeight;
    lf.lfCharSet = 0;
    lf.lfPitchAndFamily = kPitchAndFamily;
    std::strncpy(lf.lfFaceName, "MS Sans Serif", sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

} // namespace

HFONT PerformanceViewLabelFont()
{
    static const HFONT font = MakeFont();
    return font;
}
