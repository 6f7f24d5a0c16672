#include "edit/CNoteToRawTask.h"

#include <algorithm>

#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

void CNoteToRawTask::Execute()
{
    m_voiceUsed.fill(0);
    CCruise::Execute();
}

int CNoteToRawTask::LastMeasureReached(CBarItem* note, int bar) const
{
    const int bars = m_score->GetBarCount();
    int32_t remaining = static_cast<CRawNote*>(note)->GetPartEnd(CSelect::kWholeItem);
    int reached = bar;
    remaining -= m_score->GetBar(bar)->GetPlayLength();
    while (remaining > 0 && reached + 1 < bars && !m_score->GetBar(reached)->IsLastBar()) {
        ++reached;
        remaining -= m_score->GetBar(reached)->GetPlayLength();
    }
    return reached;
}

BOOL CNoteToRawTask::BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    if (m_score == nullptr) {
        return FALSE;
    }
    const int bars = m_score->GetBarCount();
    lastBar = std::min(lastBar, bars - 1);
    lastTrack = std::min(lastTrack, m_score->GetTrackCount() - 1);
    firstTrack = std::max(firstTrack, 0);
    firstBar = std::max(firstBar, 0);
    if (firstTrack > lastTrack || firstBar > lastBar) {
        return TRUE; // nothing selected: nothing to save
    }
    int reached = lastBar;
    for (int t = firstTrack; t <= lastTrack; ++t) {
        for (int b = firstBar; b <= lastBar; ++b) {
            for (CBarItem* rec : m_score->GetTrackBar(t, b)->LiveItems()) {
                if (rec->IsNoteOrRaw() && rec->IsSelected(CSelect::kWholeItem)) {
                    reached = std::max(reached, LastMeasureReached(rec, b));
                }
            }
        }
    }
    return BackupTrackBars(firstTrack, firstBar, lastTrack, std::min(reached + 1, bars - 1));
}
