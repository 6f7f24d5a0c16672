/*
 * Moves a title text block by adding each pointer step straight to the offsets in the document's
 * own block, so the drag works on live data. BeginTitleDrag has to run first, because it picks the
 * block and keeps the copy that Undo exchanges.
 */
#include "edit/CDragTitleItem.h"

#include <algorithm>
#include <utility>

#include "platform/core/LittleEndian.h"
#include "score/CPage.h"
#include "score/CVesDoc.h"
#include "score/TitleBlockRecord.h"

void CDragTitleItem::BeginTitleDrag(CVesDoc* doc, int block)
{
    Begin(doc, nullptr, kCommand);
    m_block = doc != nullptr && block >= 0 && block < TitleBlockRecord::kBlockCount ? block : -1;
    if (m_block >= 0) {
        m_saved = doc->GetTitleBlock(m_block);
    }
}

void CDragTitleItem::Undo()
{
    if (m_doc == nullptr || m_block < 0) {
        return;
    }
    std::swap(m_doc->GetTitleBlock(m_block), m_saved);
    m_doc->RedrawPanes();
}

void CDragTitleItem::DragItem(CDragState* state)
{
    if (m_doc == nullptr || m_block < 0 || state == nullptr) {
        return;
    }
    BYTE* block = m_doc->GetTitleBlock(m_block).Bytes();
    auto move = [block](int offset, int delta) {
        // The sum is clamped before narrowing: an offset of 32760 moved by 20 stops at 32767
        // instead of wrapping to a negative position.
        StoreI16(block + offset, static_cast<int16_t>(std::clamp(LoadI16(block + offset) + delta, -32767, 32767)));
    };
    move(TitleBlockRecord::kXOffset, state->dx);
    move(TitleBlockRecord::kYOffset, state->dy);
}

void CDragTitleItem::DrawDragImage(CDragState*)
{
    if (m_pageRec != nullptr && m_block >= 0) {
        m_pageRec->DrawTitles();
    }
}
