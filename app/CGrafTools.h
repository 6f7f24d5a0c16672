#pragma once
// The graphics palette: shapes, symbol text and four pen buttons (line style, thickness, opacity, arrows) that
// open a pop-up of choices instead of being chosen themselves; a choice changes the pen and, with a document
// open, is sent as a pen command to the selected graphics.

#include <cstdint>

#include "app/CToolBox.h"

// The pen choices: pictures or labels (string label base + cell).
class CGrMenu : public CPopup {
public:
    explicit CGrMenu(UINT labelBase) : m_labelBase(labelBase) {}
    void GetCellLabel(int cell, char* buffer, size_t size) override;

private:
    UINT m_labelBase { 0 };
};

class CGrafTools : public CToolBox {
public:
    static constexpr int kLineStyle = 6;
    static constexpr int kThickness = 7;
    static constexpr int kOpacity = 8;
    static constexpr int kArrows = 9;

    CGrafTools();
    void OnBoxClick(int x, int y, UINT flags) override;

    // Thickness (twentieths of a point) of a thickness cell, and the cell that shows a thickness.
    static int16_t CellThickness(int cell);
    static int ThicknessCell(int thickness);
    // Opens the pen pop-up of button 6-9 at a screen point; TRUE when a choice was made.
    BOOL ChoosePen(int button, POINT screen);
};
