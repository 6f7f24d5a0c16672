/*
 * Both saves must succeed before the dialog runs, because it edits the score directly; a failed
 * save throws, and any result but OK is undone.
 */
#include "edit/CEditData.h"

#include "edit/CEditDataDlg.h"
#include "platform/core/CException.h"
#include "score/CVesDoc.h"

BOOL CEditData::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return FALSE;
    }
    CEditDataDlg dialog(m_doc);
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (!BackupBar(cursor.bar) || !BackupTrackBar(cursor.track, cursor.bar)) {
        AfxThrowMemoryException();
    }
    if (!dialog.Run()) {
        Undo();
        return FALSE;
    }
    return TRUE;
}
