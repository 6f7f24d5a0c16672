/*
 * Sets one size percent on the items a walk visits. DoDialog fills m_percent with the start value
 * and lends it to the dialog by reference; Execute then picks the walk, CruiseStaves for the staff
 * command and Run for the other. ProcessItem scales the current item, and EndVoice updates the
 * marked items of the current track measure.
 */
#include "edit/CPctTask.h"

#include <algorithm>

#include "edit/NoteDialogs.h"
#include "items/BeamRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"

// Goes through a whole track before the next, so the lowest-numbered track with a selected item
// decides, even if another track has one in an earlier bar.
int16_t CPctTask::StartPercent() const
{
    if (m_score == nullptr) {
        return 100;
    }
    const CSelect::Range& r = GetRange();
    for (int t = std::max<int>(r.firstTrack, 0); t <= r.lastTrack && t < m_score->GetTrackCount(); ++t) {
        for (int b = std::max<int>(r.firstBar, 0); b <= r.lastBar && b < m_score->GetBarCount(); ++b) {
            for (CBarItem* item : m_score->GetTrackBar(t, b)->LiveItems()) {
                if ((item->GetFlags() & BarItemRecord::kSelected) != 0) {
                    return item->GetScale();
                }
            }
        }
    }
    return 100;
}

BOOL CPctTask::DoDialog()
{
    if (!RegisterNoteDialogs()) {
        return FALSE;
    }
    m_percent = StartPercent();
    CPctDlg dialog(m_percent);
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

void CPctTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    if (GetCommandID() != kScaleStaffCommand) {
        Run();
        return;
    }
    CruiseStaves();
    SetRedrawAll(true);
    // Setting the zoom again rebuilds the staves' metrics.
    m_doc->SetZoom(m_doc->GetZoom(), TRUE);
    if (m_doc->GetSelection() != nullptr) {
        m_doc->GetSelection()->Reset();
    }
}

void CPctTask::ProcessItem()
{
    CScoreItem* item = m_item;
    if (item == nullptr) {
        return;
    }
    item->Invalidate();
    item->InvalidateLinks();
    item->SetScale(m_percent);
    item->Invalidate();
    // The OR adds the regroup mark and keeps the other bits of the beam's kind byte.
    if (item->IsBeam()) {
        auto* beam = static_cast<CBarItem*>(item);
        beam->SetKindByte(static_cast<BYTE>(beam->GetKindByte() | BeamRecord::kRegroup));
    }
    SetChanged(true);
}

void CPctTask::EndVoice()
{
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->UpdateMarkedItems();
    }
}

CPctDlg::CPctDlg(int16_t& percent) : CStdDlg(kTemplate), m_percent(percent) {}

void CPctDlg::InitItems()
{
    SetItemValue(kPercent, 0, m_percent, CPctTask::kMin, CPctTask::kMax, FALSE);
    FocusItemSelectAll(kPercent);
}

void CPctDlg::OnItemHit(int id)
{
    if (id == IDOK) {
        BOOL ok = FALSE;
        const int percent = GetItemInt(kPercent, &ok, TRUE);
        // 24 and 251 are turned back, 25 and 250 pass, so the narrowing to int16_t below loses
        // nothing.
        if (!ok || percent < CPctTask::kMin || percent > CPctTask::kMax) {
            // Treated as a hit on the field: the dialog stays open.
            CStdDlg::OnItemHit(kPercent);
            FocusItemSelectAll(kPercent);
            return;
        }
        // The reference leads to the task's own member; on Cancel the start value stays there.
        m_percent = static_cast<int16_t>(percent);
    }
    CStdDlg::OnItemHit(id);
}
