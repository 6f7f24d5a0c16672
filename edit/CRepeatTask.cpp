/*
 * Lets the person change the pass count kept in a repeat item's record. FindRepeat chooses the
 * item for both halves of the task. DoDialog reads its count as the dialog's start value and keeps
 * the answer in m_count; Execute saves the measure, looks the item up again and writes the byte.
 */
#include "edit/CRepeatTask.h"

#include "edit/CRepeatDlg.h"
#include "edit/MeasureDialogs.h"
#include "items/CJumper.h"
#include "items/ItemShared.h"
#include "items/JumperRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

CJumper* CRepeatTask::FindRepeat(CVesDoc* doc, CScore* score)
{
    if (doc == nullptr || score == nullptr) {
        return nullptr;
    }
    const int bar = doc->GetCursor().bar;
    CItemArray* items = bar >= 0 && bar < score->GetBarCount() ? score->GetBar(bar)->GetItems() : nullptr;
    CJumper* first = nullptr;
    for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
        auto* item = static_cast<CBarItem*>(items->GetAt(i));
        // Removed items can still sit in the array, so they are passed over first; the cast to
        // CJumper is valid only after IsJumper.
        if (item->IsRemoved() || !item->IsJumper() || static_cast<CJumper*>(item)->GetKind() != kJumperRepeat) {
            continue;
        }
        if (item->GetFlags() & BarItemRecord::kSelected) {
            return static_cast<CJumper*>(item);
        }
        // Kept as the fallback while the search goes on, since a selected repeat further along
        // still wins.
        if (first == nullptr) {
            first = static_cast<CJumper*>(item);
        }
    }
    return first;
}

BOOL CRepeatTask::DoDialog()
{
    CJumper* repeat = FindRepeat(m_doc, m_score);
    if (repeat == nullptr || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    CRepeatDlg dialog(LoadU8(repeat->Rec() + JumperRecord::kPasses));
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    m_count = dialog.GetCount();
    return TRUE;
}

void CRepeatTask::Execute()
{
    const int bar = m_doc != nullptr ? m_doc->GetCursor().bar : -1;
    if (m_score == nullptr || bar < 0 || bar >= m_score->GetBarCount()) {
        return;
    }
    if (!BackupBar(bar) || !BackupTrackBars(0, bar, m_score->GetTrackCount() - 1, bar)) {
        AfxThrowMemoryException();
    }
    // Found again: the save may have moved nothing, but the item is looked up where it now lives.
    CJumper* repeat = FindRepeat(m_doc, m_score);
    if (repeat == nullptr) {
        return;
    }
    // One byte is enough: the dialog hands back 1 to 99.
    StoreU8(repeat->Rec() + JumperRecord::kPasses, static_cast<BYTE>(m_count));
    SetChanged(true);
    m_doc->SetModified();
}
