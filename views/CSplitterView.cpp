/*
 * Stores a pane's document unowned and checks its runtime class before the cast, so other
 * documents answer null.
 */
#include "views/CSplitterView.h"

#include "score/CVesDoc.h"

IMPLEMENT_DYNCREATE(CSplitterView, CView)

CSplitterView* CSplitterView::SetOwner(CDocument* owner)
{
    m_pOwner = owner;
    return this;
}

CVesDoc* CSplitterView::GetOwnerDoc() const
{
    return m_pOwner != nullptr && m_pOwner->IsKindOf(RUNTIME_CLASS(CVesDoc)) ? static_cast<CVesDoc*>(m_pOwner) : nullptr;
}
