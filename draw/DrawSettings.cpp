/*
 * Owns the single metrics, font and flag objects, hands them out by reference so that a change
 * made through one is seen program-wide, and fills the start-up fonts from face names in string
 * resources.
 */
#include "draw/DrawSettings.h"

#include "draw/AppFontTable.h"
#include "foundation/ResString.h"

namespace {

DrawMetrics g_metrics;
DefaultFonts g_fonts;
DrawFlags g_flags;

FontSpec SpecOf(UINT faceString, int16_t size)
{
    char face[kResStringSize] {};
    LoadResString(faceString, face, sizeof face);
    return FontSpec { static_cast<int16_t>(FindAppFont(face, true)), size, 0, 0 };
}

} // namespace

DrawMetrics& GetDrawMetrics()
{
    return g_metrics;
}

DefaultFonts& GetDefaultFonts()
{
    return g_fonts;
}

DrawFlags& GetDrawFlags()
{
    return g_flags;
}

void InitDrawDefaults()
{
    g_metrics = DrawMetrics {};
    g_fonts.label = SpecOf(kLabelFaceString, 9);
    g_fonts.text = SpecOf(kTextFaceString, 12);
    g_fonts.smallLabel = SpecOf(kSmallLabelFaceString, 8);
    g_fonts.music = SpecOf(kMusicFaceString, 24);
    // Has to follow the music entry's assignment; being a copy, it does not follow later changes
    // to it.
    g_fonts.defaultMusic = g_fonts.music;
    SetDefaultTextFont(FindAppFont(LoadCachedString(kDefaultTextFaceString), true));
}
