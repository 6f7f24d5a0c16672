#include "score/CUndoTaskScope.h"

#include "score/CVesDoc.h"

CUndoTaskScope::CUndoTaskScope(CVesDoc* doc) : m_doc(doc), m_saved(doc != nullptr ? doc->GetCurrentTask() : nullptr) {}

CUndoTaskScope::~CUndoTaskScope()
{
    // A step dropped during the edit has cleared itself from the document as it went; the earlier task returns.
    if (m_doc != nullptr) {
        m_doc->SetCurrentTask(m_saved);
    }
}

CScoreTask* CUndoTaskScope::Take(CScoreTask* task)
{
    if (m_doc != nullptr && task != nullptr) {
        m_doc->SetCurrentTask(task);
    }
    return task;
}
