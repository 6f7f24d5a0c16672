/*
 * Installs a table of callbacks through which the chord symbol code reaches the chord library.
 * Drawing, widths, the root font and the glyph queries go to the library object current at the
 * time of the call, while chordCode and elementText are CChordLib functions passed directly, with
 * no library object involved.
 */
#include "InstrMgr/ChordSymbolArtLink.h"

#include "InstrMgr/CChordLib.h"
#include "items/ChordSymbolArt.h"

void ConnectChordSymbolArt()
{
    // The library is looked up at each call: the shell replaces it when the user loads another.
    SetChordSymbolArtHook({
        .drawSymbol =
            [](int x, int y, int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass,
               bool bassUnderLine, uint16_t code) {
                GetChordLib().DrawChordSymbol(x, y, rootStep, rootAccidental, bassStep, bassAccidental, hasBass,
                                              bassUnderLine, code);
            },
        .symbolWidth =
            [](int rootStep, int rootAccidental, int bassStep, int bassAccidental, bool hasBass, uint16_t code) {
                // Takes the same arguments as drawing, less the position and bassUnderLine.
                return GetChordLib().GetChordSymbolWidth(rootStep, rootAccidental, bassStep, bassAccidental, hasBass,
                                                         code);
            },
        .selectRootFont = [] { GetChordLib().SelectRootFont(); },
        .chordCode = CChordLib::MakeChordCode,
        .elementText = CChordLib::GetElementText,
        .isGlyphElement = [](int code) { return GetChordLib().IsDorirGlyphElement(code); },
        .elementRise = [](int code) { return GetChordLib().GetElementRise(code); },
    });
}
