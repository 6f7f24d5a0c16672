/*
 * Makes the figure that a press begins and leaves it set up as if its end corner had just been
 * grabbed. PrepareItem sizes the prototype record for the shape, writes the shape byte, builds the
 * object over the record and places it at the cursor. SetUpFigure then reads the shape back from
 * the figure to choose its defaults, so the shape must be stored before it runs. The shared hit
 * and drag states are set last.
 */
#include "edit/CGraphicTool.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CGraphic.h"
#include "items/ItemShared.h"
#include "score/CClickLocation.h"
#include "score/CScoreCursor.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

namespace {

constexpr int16_t kEndOffset = 30;
constexpr int16_t kRadius = 12;
constexpr int16_t kFirstFraction = 256;
constexpr int16_t kSecondFraction = 768;
// Six staff spaces above the start.
constexpr int16_t kControlRise = -720;
// The end corner follows the pointer.
constexpr int16_t kEndCornerPart = 3;

} // namespace

CGraphicTool::~CGraphicTool() = default;

void CGraphicTool::SetUpFigure(CGraphic* figure, int16_t yOffset, uint16_t position, bool freeEnd)
{
    const GraphicsPenState& pen = GraphicsPen();
    const BYTE shape = figure->GetShape();
    figure->SetLineStyle(pen.lineStyle);
    figure->SetLineWidth(pen.thickness);
    // The pen's arrows are a bit mask, one bit for each of the two flags: 3 sets both.
    figure->SetArrows((pen.arrows & 1) != 0, (pen.arrows & 2) != 0);
    // An opaque figure is filled.
    figure->SetFilled(pen.opacity == 0);
    figure->SetFreeEnd(freeEnd);
    figure->SetYOffset(yOffset);
    const bool flat = shape == GraphicRecord::kLine || shape == GraphicRecord::kCurve;
    // With a yOffset of 100 a line or curve ends at 100 and so begins level, while the other
    // shapes end at 130 and have some height before the first drag.
    figure->SetEndYOffset(static_cast<int16_t>(flat ? yOffset : yOffset + kEndOffset));
    figure->SetEnd(0, position);
    figure->SetEndXOffset(kEndOffset);
    figure->SetField(GraphicRecord::kEndStaff, 0);
    if (shape == GraphicRecord::kRoundRect) {
        figure->SetRadius(kRadius);
    } else if (shape == GraphicRecord::kCurve) {
        figure->SetControl(0, kFirstFraction, kControlRise);
        figure->SetControl(1, kSecondFraction, kControlRise);
    }
}

void CGraphicTool::PrepareItem()
{
    if (m_cursor == nullptr) {
        return;
    }
    // The cell also indexes sizes below, so the table has to stay in the order of the shape
    // numbers.
    const BYTE shape = static_cast<BYTE>(std::clamp<int>(CurrentTool().paletteCell, 0, GraphicRecord::kCurve));
    const int sizes[] = { GraphicRecord::kPlainSize, GraphicRecord::kRoundSize, GraphicRecord::kPlainSize,
                          GraphicRecord::kPlainSize, GraphicRecord::kCurveSize };
    BuildPrototype(kGraphicItem, sizes[shape]);
    // The shape byte chooses the class: the figure is built again over the record once it is set.
    StoreU8(StoredPart(m_prototype) + GraphicRecord::kShape, shape);
    auto* figure = static_cast<CGraphic*>(CreateItem(kGraphicItem, m_prototype));
    m_prototypeItem = figure;
    CClickLocation at;
    at.voice = static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7));
    at.position = m_cursor->position;
    at.time = m_cursor->time;
    figure->InitAtLocation(&at);
    // Called after InitAtLocation, so the height and end set here are the ones that stand.
    SetUpFigure(figure, m_yOffset, m_cursor->position, GetModifierKeys().ctrl);
    m_item = figure;
    GetHitState().part = kEndCornerPart;
    // Ctrl has already been used up as the free-end choice.
    CDragState& state = DragState();
    state.ctrl = false;
    state.alt = false;
    GetItemDrawState().dragInProgress = true;
}
