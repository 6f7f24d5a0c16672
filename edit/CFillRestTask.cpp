/*
 * Adds rests to one track measure, voice by voice. Execute checks that the cursor lies inside the
 * score, counts the notes of each voice, saves the measure for Undo and only then lets the track
 * bar fill the gaps. With no note in the chosen voices it returns before anything changes.
 */
#include "edit/CFillRestTask.h"

#include <algorithm>

#include "platform/core/CException.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

void CFillRestTask::Execute()
{
    // Off until the backup is made, so the early returns below leave no Undo step.
    SetUndoable(false);
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.bar < 0 || cursor.bar >= m_score->GetBarCount() || cursor.track < 0 ||
        cursor.track >= m_score->GetTrackCount()) {
        return;
    }
    CTrkBar* trkBar = m_score->GetTrackBar(cursor.track, cursor.bar);
    // The notes are counted here: the usage table counts one note in voice 0 for a measure without any, which
    // would fill an empty measure with a rest.
    int notes[8] = {};
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (rec->IsNote()) {
            ++notes[rec->GetVoice()];
        }
    }
    // Keeps the voice inside the eight counters of notes.
    const int current = std::clamp<int>(cursor.voice, 0, 7);
    bool any = false;
    for (int v = 0; v < 8; ++v) {
        any = any || ((cursor.allVoices || v == current) && notes[v] > 0);
    }
    if (!any) {
        return;
    }
    if (!BackupTrackBar(cursor.track, cursor.bar)) {
        AfxThrowMemoryException();
    }
    SetUndoable(true);
    for (int v = 0; v < 8; ++v) {
        if ((cursor.allVoices || v == current) && notes[v] > 0 && !trkBar->FillRests(static_cast<BYTE>(v), false)) {
            AfxThrowMemoryException();
        }
    }
    trkBar->Invalidate();
    SetChanged(true);
    m_doc->SetModified();
}
