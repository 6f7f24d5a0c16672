/*
 * Edits an ending by way of a byte copy of the whole item. DoDialog fills m_buffer and lets the
 * dialog change its stored part; Apply saves the measure and copies the bytes back. Both find the
 * ending from the cursor, so the cursor and selection must still name the same one when Apply
 * runs.
 */
#include "edit/CEndingTask.h"

#include <cstring>

#include "edit/CEndingDlg.h"
#include "items/CEnding.h"
#include "items/RepeatDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/WinDefs.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"

CEnding* CEndingTask::FindEnding() const
{
    return static_cast<CEnding*>(CJumper::FindAtCursor(GetDocument(), GetScore(), true));
}

BOOL CEndingTask::DoDialog()
{
    CEnding* ending = FindEnding();
    // The size test bounds the copy into m_buffer below.
    if (ending == nullptr || ending->GetSize() > kBufferSize || !RegisterRepeatDialogs()) {
        return FALSE;
    }
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memcpy(m_buffer, static_cast<void*>(ending), static_cast<size_t>(ending->GetSize()));
    CEndingDlg dialog(StoredPart(m_buffer));
    return dialog.DoModal() == IDOK;
}

BOOL CEndingTask::Apply()
{
    CScore* score = GetScore();
    CEnding* ending = FindEnding();
    if (score == nullptr || ending == nullptr) {
        return FALSE;
    }
    const int barIndex = GetDocument()->GetCursor().bar;
    if (!BackupRegion(0, barIndex, score->GetTrackCount() - 1, barIndex)) {
        return FALSE;
    }
    // Found again so that the bytes land in the ending the score holds after the save, not in one
    // looked up before it.
    ending = FindEnding();
    if (ending == nullptr) {
        return FALSE;
    }
    std::memcpy(static_cast<void*>(ending), m_buffer, static_cast<size_t>(ending->GetSize()));
    score->GetBar(barIndex)->SetContext();
    ending->Invalidate();
    SetChanged(true);
    return TRUE;
}

void CEndingTask::Execute()
{
    // The dialog found what it works on: a refusal now means a copy or a grown record could not be made.
    if (!Apply()) {
        SetBackupFailed();
    }
}
