#pragma once
// What chord symbols and their suffixes take from the chord library: drawing and measuring a whole symbol, the
// root's font, the code of a set of tones, and the text, font and rise of a suffix element. The library installs
// them; until it does nothing is drawn, symbols measure 0 and elements have no text.

#include <cstdint>
#include <functional>
#include <string>

struct ChordSymbolArtHook {
    std::function<void(int x, int y, int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
                       bool bassUnderLine, uint16_t code)>
        drawSymbol;
    std::function<int(int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass, uint16_t code)>
        symbolWidth;
    std::function<void()> selectRootFont;
    std::function<uint16_t(int reference, const int8_t* tones, int count)> chordCode;
    std::function<std::string(int code)> elementText;
    std::function<bool(int code)> isGlyphElement;
    std::function<int(int code)> elementRise;
};
void SetChordSymbolArtHook(ChordSymbolArtHook hook);

// A whole chord symbol through the current artist; x and y are the baseline's left end.
void DrawChordSymbol(int x, int y, int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
                     bool bassUnderLine, uint16_t code);
int GetChordSymbolWidth(int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
                        uint16_t code);
void SelectChordRootFont();
// One bit per pitch class counted from the reference's, bit 12 when the top tone doubles the bottom one.
uint16_t MakeChordCode(int reference, const int8_t* tones, int count);
std::string GetChordElementText(int code);
// The element's text is drawn with the music font.
bool IsChordGlyphElement(int code);
// Vertical offset of a new element of the code, in twentieths of a point.
int GetChordElementRise(int code);
