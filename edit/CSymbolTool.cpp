/*
 * Turns the current tool record into a symbol to drag and drop. PrepareItem builds a prototype at
 * the cursor and has SetUpSymbol give it the font, code and kind that the palette and button call
 * for. InsertItem leaves the insertion to the base tool, then puts measure-repeat signs back at
 * the position SetUpSymbol gave them.
 */
#include "edit/CSymbolTool.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "edit/CSymbolDlg.h"
#include "foundation/CurrentTool.h"
#include "foundation/Geometry.h"
#include "items/CNoteMark.h"
#include "items/CSymbol.h"
#include "score/CClickLocation.h"
#include "score/CPreferences.h"
#include "score/CScoreCursor.h"
#include "score/ItemTypes.h"

namespace {

constexpr char kFingerLetters[] = "pimacTHP";
constexpr int16_t kFingerLetterSize = 9;
// The guitar palette's string numbers: the music font's string glyphs.
constexpr int kFirstStringGlyph = 220;
// These button values are compared with the current tool's palette cell, and mean something only
// together with the palette: 5 is the dotted barline on the barline palette alone.
constexpr int kFingerButton = 230;
constexpr int kStringButton = 231;
constexpr int kJazzLineButton = 81;
constexpr int kDottedBarlineButton = 5;
constexpr int kSingleRepeatButton = 6;
constexpr int kDoubleRepeatButton = 7;
constexpr int kSingleRepeatGlyph = 141;
constexpr int kDoubleRepeatGlyph = 142;
constexpr int16_t kRepeatSignHeight = 120;
constexpr uint16_t kMiddle = 512;
constexpr uint16_t kOverTheBarline = 1023;

} // namespace

CSymbolTool::~CSymbolTool() = default;

void CSymbolTool::SetUpSymbol(CSymbol* symbol, int palette, int button, int index, int16_t yOffset)
{
    // The current font symbol is the starting point, and each palette replaces what it needs to.
    // Graphics keeps it whole; a guitar button that is neither strings nor fingers keeps its
    // character but takes the music font.
    const FontSymbolChoice& current = CurrentFontSymbol();
    symbol->SetFont(current.font);
    symbol->SetCode(current.character);
    BYTE kind = 0;
    switch (palette) {
    case kToolGraphics:
        break;
    case kToolGuitar:
        symbol->SetFont(GetDefaultFonts().music);
        if (button == kStringButton) {
            // The index is held to 0..7, so the glyphs run from 220 to 227; an index of 9 gives
            // 227. The finger letters are held the same way, and index 3 gives 'a'.
            symbol->SetCode(kFirstStringGlyph + std::clamp(index, 0, 7));
        } else if (button == kFingerButton) {
            symbol->SetFont(FontSpec { GetDefaultFonts().label.face, kFingerLetterSize, 0, 0 });
            symbol->SetCode(kFingerLetters[std::clamp(index, 0, 7)]);
        }
        break;
    case kToolOrnaments:
    case kToolArticulations:
    case kToolJazz: {
        symbol->SetFont(GetDefaultFonts().music);
        kind |= SymbolRecord::kNoteMark;
        if (palette == kToolJazz && button == kJazzLineButton) {
            symbol->SetCode(SymbolCharCode(GetPreferences().GetJazzWavySymbol()));
        } else {
            MarkDesc desc;
            // The description's above glyph is used wherever the mark is dropped.
            GetMarkDesc(button, &desc);
            symbol->SetCode(desc.above);
        }
        break;
    }
    case kToolBarlines:
        if (button == kDottedBarlineButton) {
            symbol->SetKind(SymbolRecord::kBarline);
        } else {
            // Any button but the dotted barline and the double repeat gets the single sign. The
            // height is fixed, and the return below skips the shared ending, which would overwrite
            // both kind and height.
            symbol->SetKind(SymbolRecord::kMusicFont | SymbolRecord::kCentred);
            symbol->SetCode(button == kDoubleRepeatButton ? kDoubleRepeatGlyph : kSingleRepeatGlyph);
            symbol->SetYOffset(kRepeatSignHeight);
            symbol->SetPos(button == kDoubleRepeatButton ? kOverTheBarline : kMiddle);
            symbol->SetXOffset(button == kDoubleRepeatButton ? kRepeatSignHeight : 0);
        }
        return;
    default:
        return;
    }
    // Palette glyphs and letters are font symbols at the height of the press.
    symbol->SetKind(kind);
    symbol->SetYOffset(yOffset);
}

void CSymbolTool::PrepareItem()
{
    if (m_cursor == nullptr) {
        return;
    }
    auto* symbol = static_cast<CSymbol*>(BuildPrototype(kSymbolItem, SymbolRecord::kStoredSize));
    CClickLocation at;
    at.voice = static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7));
    at.position = m_cursor->position;
    at.time = m_cursor->time;
    // The location comes first because SetUpSymbol may replace the position and height it sets.
    symbol->InitAtLocation(&at);
    const CurrentToolRecord& tool = CurrentTool();
    SetUpSymbol(symbol, tool.tool, tool.paletteCell, tool.entryMode, m_cursor->yOffset);
    m_item = symbol;
    Current().handleHit = 0;
}

CBarItem* CSymbolTool::InsertItem()
{
    const CurrentToolRecord& tool = CurrentTool();
    const bool ownPosition = tool.tool == kToolBarlines && tool.paletteCell != kDottedBarlineButton;
    // Taken before the base call, which inserts at the place of the drop. A dotted barline is left
    // where it was dropped.
    const uint16_t position = m_prototypeItem != nullptr ? m_prototypeItem->GetPos() : 0;
    CBarItem* inserted = CEditTool::InsertItem();
    if (inserted != nullptr && ownPosition) {
        // A measure-repeat sign stands in the middle of its measure or over its end barline wherever it is dropped.
        inserted->SetPos(position);
        inserted->Invalidate();
    }
    return inserted;
}
