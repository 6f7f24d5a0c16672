/*
 * The task swaps its blocks with the document's, so each exchange leaves in the task exactly what
 * the next one puts back.
 */
#include "edit/CTitleTextTask.h"

#include <utility>

#include "score/CVesDoc.h"

void CTitleTextTask::BeginBlocks(CVesDoc* doc, const Blocks& edited)
{
    Init(doc, kCommand);
    m_blocks = edited;
}

void CTitleTextTask::Exchange()
{
    if (m_doc == nullptr) {
        return;
    }
    for (int i = 0; i < TitleBlockRecord::kBlockCount; ++i) {
        std::swap(m_doc->GetTitleBlock(i), m_blocks[static_cast<size_t>(i)]);
    }
    m_doc->RedrawPanes();
}

void CTitleTextTask::Undo()
{
    Exchange();
}
