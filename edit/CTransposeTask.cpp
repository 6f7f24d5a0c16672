/*
 * Transposes the items the base class's walk hands to ProcessItem, then has EndVoice renew the
 * measure's accidentals and marked items. Both compare record bytes before and after, so Execute
 * can drop a run that altered nothing.
 */
#include "edit/CTransposeTask.h"

#include <algorithm>

#include "edit/CTransposeDlg.h"
#include "edit/NoteDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBarItem.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"

BOOL CTransposeTask::DoDialog()
{
    if (!RegisterNoteDialogs()) {
        return FALSE;
    }
    return CTransposeDlg::Choose(m_settings) ? TRUE : FALSE;
}

int16_t CTransposeTask::Amount(const TransposeSettings& s)
{
    // Diatonic index 7 down gives -7; chromatic index 7 down gives -8, because the chromatic list
    // starts at one step, not at a unison.
    const int amount = s.diatonic != 0 ? std::clamp<int>(s.diatonicIndex, 0, kDiatonicCount - 1)
                                       : std::clamp<int>(s.chromaticIndex, 0, kChromaticCount - 1) + 1;
    return static_cast<int16_t>(s.up != 0 ? amount : -amount);
}

void CTransposeTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    // Set before the checks below, so EndVoice also renews a measure whose items are skipped.
    m_visited = true;
    if (item == nullptr || m_trkBarRec == nullptr) {
        return;
    }
    CTrack* track = m_trkBarRec->GetTrack();
    if (track == nullptr || !track->IsNormalStaff()) {
        return;
    }
    const TransposeSettings& s = m_settings;
    const std::vector<BYTE> before = RecordBytes(item);
    item->Transpose(Amount(s), s.diatonic != 0 ? 1 : 0);
    item->Invalidate();
    if (RecordBytes(item) != before) {
        SetChanged(true);
    }
}

void CTransposeTask::EndVoice()
{
    if (m_visited && m_trkBarRec != nullptr) {
        // A unison changes nothing unless the accidentals worked out again differ from those stored.
        const std::vector<BYTE> before = IsChanged() ? std::vector<BYTE> {} : ItemBytes(m_trkBarRec);
        m_trkBarRec->UpdateAccidentals();
        m_trkBarRec->UpdateMarkedItems();
        if (!IsChanged() && ItemBytes(m_trkBarRec) != before) {
            SetChanged(true);
        }
    }
    m_visited = false;
}

void CTransposeTask::Execute()
{
    CCruise::Execute();
    KeepOnlyIfChanged();
}
