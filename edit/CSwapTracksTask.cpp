#include "edit/CSwapTracksTask.h"

#include "score/CScore.h"
#include "score/CVesDoc.h"

BOOL CSwapTracksTask::Swap()
{
    CScore* score = GetScore();
    if (score == nullptr || !BackupLayout()) {
        return FALSE;
    }
    return score->SwapTracks(m_first, m_second) ? TRUE : FALSE;
}

void CSwapTracksTask::Undo()
{
    CVesDoc* doc = GetDocument();
    if (doc == nullptr || !IsBackupValid()) {
        return;
    }
    // The track-measure lists go first: the base exchange re-lays the score out with them in place.
    CScore* score = doc->GetScore();
    score->SwapTrackMeasures(m_first, m_second);
    CScoreTask::Undo();
    doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintRebuildAll);
}
