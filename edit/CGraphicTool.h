#pragma once
// The graphic tool draws a new figure of the Graphics palette's shape: pressed at one corner, its end corner
// follows the pointer until the release.

#include "edit/CEditTool.h"

class CGraphic;

class CGraphicTool : public CEditTool {
public:
    ~CGraphicTool() override;

    // Fills a figure of a shape made at a place: the graphics pen's line, arrows and fill, the press's height,
    // its end 30 units right at the same place (30 lower but for lines and curves), the shapes' own defaults, and
    // the free end when Ctrl is held.
    static void SetUpFigure(CGraphic* figure, int16_t yOffset, uint16_t position, bool freeEnd);

    // The figure of the current palette cell at the press, dragged by its end corner.
    void PrepareItem() override;
};
