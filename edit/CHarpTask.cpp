#include "edit/CHarpTask.h"

#include <cstring>

#include "edit/CHarpDlg.h"
#include "items/CHarpPed.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/WinDefs.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

CHarpPed* CHarpTask::FindDiagram() const
{
    return static_cast<CHarpPed*>(FindSelectedAtCursor(kHarpPedalItem));
}

BOOL CHarpTask::DoDialog()
{
    CHarpPed* diagram = FindDiagram();
    if (diagram == nullptr || !CHarpDlg::RegisterTemplate()) {
        return FALSE;
    }
    std::memcpy(m_states, diagram->GetStates(), sizeof m_states);
    CHarpDlg dialog(m_states);
    return dialog.DoModal() == IDOK;
}

BOOL CHarpTask::Apply()
{
    CHarpPed* diagram = FindDiagram();
    if (diagram == nullptr) {
        return FALSE;
    }
    const CScoreCursor& cursor = GetDocument()->GetCursor();
    if (!BackupTrackBar(cursor.track, cursor.bar)) {
        return FALSE;
    }
    // The saved copy may have moved buffers: the diagram is looked up again.
    diagram = FindDiagram();
    if (diagram == nullptr) {
        return FALSE;
    }
    std::memcpy(diagram->GetStates(), m_states, sizeof m_states);
    diagram->Invalidate();
    SetChanged(true);
    return TRUE;
}

void CHarpTask::Execute()
{
    // The dialog found what it works on: a refusal now means a copy or a grown record could not be made.
    if (!Apply()) {
        SetBackupFailed();
    }
}
