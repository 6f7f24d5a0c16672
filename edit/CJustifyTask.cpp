#include "edit/CJustifyTask.h"

#include <algorithm>

#include "foundation/AppCursor.h"
#include "platform/core/CException.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"

void CJustifyTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetBarCount() == 0) {
        SetUndoable(false);
        return;
    }
    CSelect* selection = m_doc->GetSelection();
    const int lastTrack = m_score->GetTrackCount() - 1;
    int firstBar = 0;
    int lastBar = 0;
    int firstTrack = 0;
    int rangeLastTrack = lastTrack;
    if (selection == nullptr || selection->IsEmpty()) {
        // The cursor's measure over every track. The walk over the selection would copy the empty selection's
        // range over this one, so the measure is saved here and nothing is walked.
        firstBar = lastBar = std::clamp<int>(m_doc->GetCursor().bar, 0, m_score->GetBarCount() - 1);
        if (!BackupRegion(0, firstBar, lastTrack, lastBar)) {
            AfxThrowMemoryException();
        }
    } else {
        SetRedrawAll(true);
        const CSelect::Range range = selection->GetRange();
        firstBar = std::clamp<int>(range.firstBar, 0, m_score->GetBarCount() - 1);
        lastBar = std::clamp<int>(range.lastBar, firstBar, m_score->GetBarCount() - 1);
        firstTrack = std::clamp<int>(range.firstTrack, 0, lastTrack);
        rangeLastTrack = std::clamp<int>(range.lastTrack, firstTrack, lastTrack);
        // Every track of the measures is positioned again, not only the selected ones.
        if (!BackupRegion(0, firstBar, lastTrack, lastBar)) {
            AfxThrowMemoryException();
        }
        SetDeselectItems(true);
        Run();
        if (BackupFailed()) {
            AfxThrowMemoryException();
        }
    }
    CBusyCursorScope busy;
    for (int b = firstBar; b <= lastBar; ++b) {
        UpdateBusyCursor();
        CBar* bar = m_score->GetBar(b);
        if (!bar->RebuildBeatChart(firstTrack, rangeLastTrack)) {
            AfxThrowMemoryException();
        }
        if (!IsRedrawAll()) {
            if (CLine* line = bar->GetLine()) {
                line->Invalidate();
            }
        }
    }
    SetChanged(true);
    m_doc->SetModified();
}
