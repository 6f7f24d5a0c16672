/*
 * Forwards chord symbol drawing, measuring and element queries to the callbacks of one hook shared
 * by the whole program. SetChordSymbolArtHook replaces them all together, and each of the other
 * functions tests its own callback before calling it, so a partly filled hook works and its gaps
 * give 0, false, an empty string or no drawing.
 */
#include "items/ChordSymbolArt.h"

#include <utility>

namespace {
ChordSymbolArtHook g_hook;
} // namespace

void SetChordSymbolArtHook(ChordSymbolArtHook hook)
{
    // A callback left empty in the new hook also drops the one installed before.
    g_hook = std::move(hook);
}

void DrawChordSymbol(int x, int y, int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
                     bool bassUnderLine, uint16_t code)
{
    if (g_hook.drawSymbol) {
        g_hook.drawSymbol(x, y, rootStep, rootAccidental, bassStep, bassAccidental, hasBass, bassUnderLine, code);
    }
}

int GetChordSymbolWidth(int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass, uint16_t code)
{
    return g_hook.symbolWidth ? g_hook.symbolWidth(rootStep, rootAccidental, bassStep, bassAccidental, hasBass, code)
                              : 0;
}

void SelectChordRootFont()
{
    if (g_hook.selectRootFont) {
        g_hook.selectRootFont();
    }
}

uint16_t MakeChordCode(int reference, const int8_t* tones, int count)
{
    return g_hook.chordCode ? g_hook.chordCode(reference, tones, count) : uint16_t { 0 };
}

std::string GetChordElementText(int code)
{
    return g_hook.elementText ? g_hook.elementText(code) : std::string();
}

bool IsChordGlyphElement(int code)
{
    return g_hook.isGlyphElement ? g_hook.isGlyphElement(code) : false;
}

int GetChordElementRise(int code)
{
    return g_hook.elementRise ? g_hook.elementRise(code) : 0;
}
