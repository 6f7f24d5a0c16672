/*
 * Builds a prototype expression from a library entry when the tool starts and hands that prototype
 * over as the item when it is placed. BeginTool must have run with a cursor before PrepareItem has
 * an expression to move to the press.
 */
#include "edit/CExprTool.h"

#include <algorithm>
#include <cstring>

#include "draw/CurrentContext.h"
#include "draw/FontSpec.h"
#include "items/CExpression.h"
#include "items/ExpressionDefRecord.h"
#include "items/ExpressionRecord.h"
#include "score/ItemTypes.h"

CExprTool::~CExprTool() = default;

void CExprTool::BeginTool(CVesDoc* doc, CScoreItem* item, uint32_t commandId)
{
    BeginTool(doc, item, commandId, nullptr);
}

void CExprTool::BeginTool(CVesDoc* doc, CScoreItem* item, uint32_t commandId, const uint8_t* definition)
{
    CEditTool::BeginTool(doc, item, commandId);
    if (m_cursor == nullptr) {
        return;
    }
    BYTE empty[ExpressionDefRecord::kSize] {};
    const BYTE* def = definition != nullptr ? definition : empty;
    char text[ExpressionDefRecord::kTextMax + 1] {};
    std::memcpy(text, def + ExpressionDefRecord::kText, ExpressionDefRecord::kTextMax);
    const int length = static_cast<int>(std::strlen(text));
    // The record is sized for its text, so the length must be known before it is built; an empty
    // text is asked for as -1.
    auto* expression = static_cast<CExpression*>(BuildPrototype(
        kExpressionItem, CExpression::MemorySizeFor(length == 0 ? -1 : length) - ItemRecord::kObjectWord));
    const int16_t size = expression->GetSize();
    // The size is read before InitAt and set again after it, so the record keeps the length it was
    // built with.
    expression->InitAt(static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7)),
                       static_cast<uint16_t>(std::max<int>(m_cursor->time, 0)), m_cursor->position);
    expression->SetSize(size);
    expression->Setup(def[ExpressionDefRecord::kKind] & 0x0F, LoadU32(def + ExpressionDefRecord::kValue));
    expression->SetOptions(def[ExpressionDefRecord::kOptions]);
    std::memcpy(expression->Rec() + ExpressionRecord::kFont, def + ExpressionDefRecord::kFont, FontSpec::kStoredSize);
    expression->SetTimeOffset(kTimeOffset);
    expression->SetYOffset(m_cursor->yOffset);
    expression->StoreText(text);
    // The end starts at the expression's own position, so a new one spans no distance.
    expression->SetEndPos(expression->GetPos());
}

void CExprTool::PrepareItem()
{
    // The text's baseline goes where the press was.
    if (auto* expression = dynamic_cast<CExpression*>(m_prototypeItem)) {
        expression->SetYOffset(GetPressOffset());
    }
    m_item = m_prototypeItem;
    Current().handleHit = 0;
}
