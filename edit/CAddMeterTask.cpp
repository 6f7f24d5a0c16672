#include "edit/CAddMeterTask.h"

#include <cstring>

#include "edit/CMeterDlg.h"
#include "edit/MeasureDialogs.h"
#include "platform/core/CException.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CMeter.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

void CAddMeterTask::SetChoices(const BYTE* meter, bool pickup)
{
    std::memcpy(m_meter, meter, MeterRecord::kSize);
    m_pickup = pickup ? 1 : 0;
}

BOOL CAddMeterTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    const int bar = m_doc->GetCursor().bar;
    if (bar < 0 || bar >= m_score->GetBarCount()) {
        return FALSE;
    }
    const CBar* rec = m_score->GetBar(bar);
    m_pickup = (rec->GetFlagsB() & BarRecord::kPartial) ? 1 : 0;
    std::memcpy(m_meter, rec->Meter(), MeterRecord::kSize);
    return CMeterDlg::Run(m_meter, &m_pickup);
}

void CAddMeterTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    const int cursorBar = m_doc->GetCursor().bar;
    const int track = m_doc->GetCursor().track;
    const int barCount = m_score->GetBarCount();
    if (cursorBar < 0 || cursorBar >= barCount) {
        return;
    }
    BYTE old[MeterRecord::kSize];
    std::memcpy(old, m_score->GetBar(cursorBar)->Meter(), MeterRecord::kSize);
    const CMeter oldMeter(old);
    CMeter newMeter(m_meter);
    newMeter.Recalc();

    CBar* bar = m_score->GetBar(cursorBar);
    BYTE flags = bar->GetFlagsB() & ~(BarRecord::kPartial | BarRecord::kShowMeter);
    if (m_pickup != 0) {
        flags |= BarRecord::kPartial;
    }
    if (cursorBar > 0) {
        BYTE previous[MeterRecord::kSize];
        std::memcpy(previous, m_score->GetBar(cursorBar - 1)->Meter(), MeterRecord::kSize);
        const CMeter previousMeter(previous);
        // The measure shows its meter as asked when it continued the previous meter, and also when it already
        // changed it and keeps a meter unlike the previous one.
        if (oldMeter.SameAs(previousMeter) || !newMeter.SameAs(previousMeter)) {
            if (newMeter.GetDisplay() & CMeter::kShow) {
                flags |= BarRecord::kShowMeter;
            }
        }
    }
    // The meter and the pickup as the measure has them already: nothing to do, no Undo step.
    if (std::memcmp(old, m_meter, MeterRecord::kSize) == 0 && flags == bar->GetFlagsB()) {
        SetUndoable(false);
        return;
    }
    if (!BackupRegion(track, cursorBar, track, cursorBar)) {
        AfxThrowMemoryException();
    }
    m_layoutChanged = true;
    const bool changed = newMeter.DiffersInLength(oldMeter);
    bar = m_score->GetBar(cursorBar);
    bar->SetFlagsB(flags);

    const int lastTrack = m_score->GetTrackCount() - 1;
    for (int b = cursorBar; b < barCount; ++b) {
        // Every measure rewritten is saved first, its beat chart with it.
        if (!BackupTrackBars(0, b, lastTrack, b) || !BackupBar(b)) {
            AfxThrowMemoryException();
        }
        bar = m_score->GetBar(b);
        const CMeter current(bar->Meter());
        if (current.DiffersInLength(oldMeter) || current.DiffersInGroups(oldMeter)) {
            break;
        }
        std::memcpy(bar->Meter(), m_meter, MeterRecord::kSize);
        if (b > cursorBar && (bar->GetFlagsB() & BarRecord::kShowMeter) == 0) {
            CMeter written(bar->Meter());
            written.SetDisplay(static_cast<BYTE>(written.GetDisplay() & ~(CMeter::kShow | CMeter::kParentheses)));
            bar->SetFlagsB(bar->GetFlagsB() & ~BarRecord::kPartial);
        }
        for (int t = 0; t <= lastTrack; ++t) {
            m_score->GetTrackBar(t, b)->RecalcTimes();
        }
        bar = m_score->GetBar(b);
        bar->CalcActualLength();
        // A measure stored without items (files keep one that has none so) has no chart to replace; only a chart
        // that could not be made is a lack of memory.
        if (changed && bar->GetItems() != nullptr && !bar->MakeBeatChart(bar->GetBeatsPerBar())) {
            AfxThrowMemoryException();
        }
    }
    m_score->Relink();
    m_score->UpdateSignatures(0, TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
