/*
 * Handles the four pen buttons apart from the rest of the palette: a click on one opens a pop-up,
 * and the choice is written to the shared pen before a command is sent to an open document. Clicks
 * elsewhere go to the base class.
 */
#include "app/CGrafTools.h"

#include <cstdio>
#include <string>

#include "app/CMainToolBar.h"
#include "foundation/CommandIds.h"
#include "foundation/CurrentTool.h"
#include "platform/res/StringTable.h"

namespace {

constexpr UINT kCmdLineStyle = Cmd::kPenLineStyle;
constexpr UINT kCmdThickness = Cmd::kPenWidth;
constexpr UINT kCmdOpaque = Cmd::kPenOpaque;
constexpr UINT kCmdTransparent = Cmd::kPenTransparent;
constexpr UINT kCmdArrows = Cmd::kPenArrows;
constexpr UINT kArrowLabels = 7000;
constexpr UINT kOpacityLabels = 7010;

} // namespace

void CGrMenu::GetCellLabel(int cell, char* buffer, size_t size)
{
    std::string text;
    LoadStringResource(m_labelBase + static_cast<UINT>(cell), text);
    std::snprintf(buffer, size, "%s", text.c_str());
}

CGrafTools::CGrafTools() : CToolBox(2000, kToolGraphics, 2) {}

// Cells 0 to 3 step by 5 (0, 5, 10, 15), later ones by 20: cell 4 gives 20 and cell 11 gives 160.
int16_t CGrafTools::CellThickness(int cell)
{
    return static_cast<int16_t>(cell < 4 ? cell * 20 / 4 : (cell - 3) * 20);
}

// The inverse of CellThickness for the values it gives; those between round down, so 30 gives cell
// 4, which stands for 20.
int CGrafTools::ThicknessCell(int thickness)
{
    return thickness < 20 ? thickness * 4 / 20 : thickness / 20 + 3;
}

BOOL CGrafTools::ChoosePen(int button, POINT screen)
{
    GraphicsPenState& pen = GraphicsPen();
    CGrMenu menu(button == kOpacity ? kOpacityLabels : kArrowLabels);
    int count = 0, cell = 0;
    UINT bitmap = 0;
    switch (button) {
    case kLineStyle:
        count = 3, bitmap = 106, cell = pen.lineStyle;
        break;
    case kThickness:
        count = 12, bitmap = 120, cell = ThicknessCell(pen.thickness);
        break;
    case kOpacity:
        count = 2, cell = pen.opacity;
        break;
    case kArrows:
        count = 4, cell = pen.arrows;
        break;
    default:
        return FALSE;
    }
    if (!menu.CreatePopup(1, count, 32, 16, bitmap, 32))
        return FALSE;
    // Starts at the pen's present value and reaches the pen only when Track succeeds, so a
    // dismissed pop-up changes nothing.
    int16_t chosen = static_cast<int16_t>(cell);
    if (!menu.Track(screen.x, screen.y, chosen))
        return FALSE;
    UINT command = 0;
    switch (button) {
    case kLineStyle:
        pen.lineStyle = chosen;
        command = kCmdLineStyle + static_cast<UINT>(chosen);
        break;
    case kThickness:
        pen.thickness = CellThickness(chosen);
        command = kCmdThickness + static_cast<UINT>(chosen);
        break;
    case kOpacity:
        pen.opacity = chosen;
        command = chosen == 0 ? kCmdTransparent : kCmdOpaque;
        break;
    // Only kArrows gets here, as the first switch has returned for other buttons.
    default:
        pen.arrows = chosen;
        command = kCmdArrows + static_cast<UINT>(chosen);
        break;
    }
    // Only an open document has graphics to change.
    if (m_mainBar != nullptr && m_mainBar->GetDocument() != nullptr)
        m_mainBar->SendAppCommand(command);
    return TRUE;
}

void CGrafTools::OnBoxClick(int x, int y, UINT flags)
{
    const int hit = HitTest(POINT { x, y });
    if (hit < kLineStyle || hit > kArrows) {
        CToolBox::OnBoxClick(x, y, flags);
        return;
    }
    RECT r {};
    GetItemRect(hit, &r);
    // The pop-up opens at the button's lower left corner, turned into the screen point ChoosePen
    // expects.
    POINT at { r.left, r.bottom };
    ClientToScreen(&at);
    ChoosePen(hit, at);
}
