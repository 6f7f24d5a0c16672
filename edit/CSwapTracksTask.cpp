#include "edit/CSwapTracksTask.h"

#include "score/CScore.h"
#include "score/CVesDoc.h"

BOOL CSwapTracksTask::Swap()
{
    CScore* score = GetScore();
    if (score == nullptr || !BackupLayout()) {
        return FALSE;
    }
    if (!m_move) {
        m_done = score->SwapTracks(m_first, m_second);
        return m_done ? TRUE : FALSE;
    }
    // A move is the exchanges of neighbours from the first place to the second.
    const int step = m_second > m_first ? 1 : -1;
    for (int t = m_first; t != m_second; t += step) {
        if (!score->SwapTracks(t, t + step)) {
            return FALSE;
        }
    }
    m_done = true;
    return TRUE;
}

void CSwapTracksTask::ExchangeTrackMeasures(bool forward)
{
    CScore* score = GetDocument()->GetScore();
    if (!m_move) {
        score->SwapTrackMeasures(m_first, m_second);
        return;
    }
    const int from = forward ? m_first : m_second;
    const int to = forward ? m_second : m_first;
    const int step = to > from ? 1 : -1;
    for (int t = from; t != to; t += step) {
        score->SwapTrackMeasures(t, t + step);
    }
}

void CSwapTracksTask::Undo()
{
    CVesDoc* doc = GetDocument();
    if (doc == nullptr || !IsBackupValid()) {
        return;
    }
    // The track-measure lists go first: the base exchange re-lays the score out with them in place.
    ExchangeTrackMeasures(!m_done);
    m_done = !m_done;
    CScoreTask::Undo();
    doc->NotifyToolWindow(CVesDoc::kGraphicWindow, CVesDoc::kHintRebuildAll);
    doc->NotifyToolWindow(CVesDoc::kTrackWindow, CVesDoc::kHintRebuildAll);
}
