#pragma once
// The symbol tool places a symbol chosen on a palette: the current font symbol (Graphics), a fingering letter or
// string number (Guitar), an ornament, articulation or jazz glyph, or a measure-repeat sign or dotted barline
// (Barlines).

#include "edit/CEditTool.h"

class CSymbol;

class CSymbolTool : public CEditTool {
public:
    ~CSymbolTool() override;

    // Fills a symbol record for a palette (its tool id), button (the current tool's palette cell) and index within
    // the button's group, with the font symbol, the staff height and the position of the place it goes to.
    static void SetUpSymbol(CSymbol* symbol, int palette, int button, int index, int16_t yOffset);

    // The symbol from the current tool record, at the press, as the dragged item.
    void PrepareItem() override;
    // Inserts the symbol into the drop measure's track measure; measure-repeat signs keep their own position.
    CBarItem* InsertItem() override;
};
