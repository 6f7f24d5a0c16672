/*
 * Changes the selected dynamic mark in two steps that share a byte copy of its record. DoDialog
 * must run first: it notes the mark's track, measure and address and lets the dialog edit the
 * copy. Execute then looks for that address among the measure's live items, saves the measure and
 * writes the copy over the mark. The change-all choice outlives the task and extends the change to
 * matching marks in the whole score.
 */
#include "edit/CEditDynamicTask.h"

#include <cstring>

#include "edit/CDynaDlg.h"
#include "items/CDynamic.h"
#include "platform/core/CException.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemTypes.h"

int16_t& CEditDynamicTask::ChangeAll()
{
    static int16_t changeAll = 0;
    return changeAll;
}

CDynamic* CEditDynamicTask::GetCopy()
{
    return m_copy.empty() ? nullptr : reinterpret_cast<CDynamic*>(m_copy.data());
}

BOOL CEditDynamicTask::DoDialog()
{
    if (m_doc == nullptr) {
        return FALSE;
    }
    m_target = FindSelectedAtCursor(kDynamicItem);
    if (m_target == nullptr) {
        return FALSE;
    }
    m_track = m_doc->GetCursor().track;
    m_bar = m_doc->GetCursor().bar;
    const int size = m_target->GetSize();
    m_copy.assign(reinterpret_cast<const BYTE*>(m_target), reinterpret_cast<const BYTE*>(m_target) + size);
    CreateItem(kDynamicItem, m_copy.data());
    CDynaDlg dialog(GetCopy(), &ChangeAll());
    return dialog.Run() ? TRUE : FALSE;
}

void CEditDynamicTask::Execute()
{
    CDynamic* copy = GetCopy();
    if (copy == nullptr || m_score == nullptr || m_bar < 0 || m_bar >= m_score->GetBarCount() || m_track < 0 ||
        m_track >= m_score->GetTrackCount()) {
        SetUndoable(false);
        return;
    }
    CTrkBar* home = m_score->GetTrackBar(m_track, m_bar);
    // The dynamic must still be where the dialog found it.
    CBarItem* target = nullptr;
    for (CBarItem* rec : home->LiveItems()) {
        // The address is compared before the type is read, so a stale m_target is not dereferenced
        // here.
        target = rec == m_target && rec->GetType() == kDynamicItem ? rec : target;
    }
    if (target == nullptr) {
        SetUndoable(false);
        return;
    }
    if (!BackupTrackBar(m_track, m_bar)) {
        AfxThrowMemoryException();
    }
    // Read before the loop, which also reaches the target and gives it the new mark.
    const int oldMark = static_cast<CDynamic*>(target)->GetMark();
    if (ChangeAll() != 0) {
        for (int t = 0; t < m_score->GetTrackCount(); ++t) {
            for (int b = 0; b < m_score->GetBarCount(); ++b) {
                CTrkBar* trkBar = m_score->GetTrackBar(t, b);
                bool saved = false;
                for (CBarItem* rec : trkBar->LiveItems()) {
                    // If the dialog turned mark 2 into 5, marks of 2 match and those already 5 are
                    // left alone.
                    if (rec->GetType() != kDynamicItem || static_cast<CDynamic*>(rec)->GetMark() != oldMark) {
                        continue;
                    }
                    // Within this loop a measure is saved once, before its first change: three
                    // matches make one save, no match makes none.
                    if (!saved && !BackupTrackBar(t, b)) {
                        AfxThrowMemoryException();
                    }
                    saved = true;
                    trkBar->SetContext();
                    auto* dynamic = static_cast<CDynamic*>(rec);
                    dynamic->SetValue(copy->GetValue());
                    dynamic->SetSilent(copy->IsSilent());
                    dynamic->SetMark(copy->GetMark());
                    dynamic->Invalidate();
                }
            }
        }
    }
    home->SetContext();
    // Takes over the edited record except the leading kObjectWord bytes, which stay the target's
    // own.
    std::memcpy(reinterpret_cast<BYTE*>(target) + ItemRecord::kObjectWord, copy->Rec(),
                static_cast<size_t>(copy->GetSize() - ItemRecord::kObjectWord));
    target->Invalidate();
    SetChanged(true);
    m_doc->SetModified();
}
