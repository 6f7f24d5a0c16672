/*
 * Gathers the selected notes into the beam engine and has it build beams or a tremolo from them.
 * Begin primes the engine, and ProcessItem drops a note's old beam and adds the note. The two
 * modes differ in when the beams are made: by the meter at the end of each voice, as a tremolo
 * once, after the notes of all the walked voices have been gathered. Execute undoes the run when
 * the tremolo fails.
 */
#include "edit/CAddBeamTask.h"

#include <algorithm>

#include "items/BeamEngine.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"

void CAddBeamTask::Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter)
{
    // Beaming "manually" beams by the meter too.
    if (parameter == static_cast<int32_t>(kManualCommand)) {
        parameter = kMeterCommand;
    }
    // The command ids serve as a scale: the one for eighths gives 1, the next 2, and anything
    // outside the tremolo range 0, which means beaming by the meter.
    m_tremolo =
        parameter >= static_cast<int32_t>(kTremolo8Command) && parameter <= static_cast<int32_t>(kTremolo64Command)
            ? parameter - static_cast<int32_t>(kTremolo8Command) + 1
            : 0;
    CCruise::Begin(doc, commandId, parameter);
    SetFinishTrackBars(false);
    CTrkBar* trkBar = nullptr;
    if (m_score != nullptr && m_score->GetTrackCount() > 0 && m_score->GetBarCount() > 0) {
        const CScoreCursor& cursor = doc->GetCursor();
        trkBar = m_score->GetTrackBar(std::clamp<int>(cursor.track, 0, m_score->GetTrackCount() - 1),
                                      std::clamp<int>(cursor.bar, 0, m_score->GetBarCount() - 1));
    }
    GetBeamEngine().Begin(trkBar, m_tremolo == 0, m_tremolo);
}

void CAddBeamTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNoteOrRest()) {
        return;
    }
    int16_t back = 0;
    if (CBarItem* beam = m_trkBarRec->FindBeam(item, &back)) {
        // A beam continuing from an earlier measure is left to the engine; one of this measure goes.
        if (back == 0) {
            beam->Delete();
        }
    }
    GetBeamEngine().AddNote(item, m_trkBarRec);
    SetChanged(true);
}

void CAddBeamTask::EndVoice()
{
    if (m_tremolo == 0) {
        GetBeamEngine().MakeBeams(true);
        GetBeamEngine().Begin(m_trkBarRec, true, 0);
    }
}

void CAddBeamTask::Execute()
{
    m_tremoloFailed = false;
    Run();
    if (m_tremoloFailed && !BackupFailed()) {
        Undo();
        SetUndoable(false);
    }
}

void CAddBeamTask::CruiseSelection()
{
    if (m_tremolo == 0) {
        CCruise::CruiseSelection();
    } else {
        CScoreCursor& cursor = m_doc->GetCursor();
        const int16_t voice = cursor.voice;
        const bool allVoices = cursor.allVoices;
        // Each pass walks a single voice, so the notes reach the engine voice by voice: from voice
        // 2 with all voices on, passes run for 2 to 7. This is the document's own cursor, so both
        // settings must be put back afterwards.
        cursor.allVoices = false;
        for (int v = std::clamp<int>(voice, 0, 7); v < 8; ++v) {
            cursor.voice = static_cast<int16_t>(v);
            CCruise::CruiseSelection();
            if (!allVoices) {
                break;
            }
        }
        cursor.allVoices = allVoices;
        cursor.voice = voice;
        if (m_range.firstBar >= 0 && m_range.firstBar < m_score->GetBarCount()) {
            m_score->GetTrackBar(std::clamp<int>(cursor.track, 0, m_score->GetTrackCount() - 1), m_range.firstBar)
                ->SetContext();
        }
        m_tremoloFailed = !GetBeamEngine().MakeBeams(true);
    }
    for (int t = std::max<int>(m_range.firstTrack, 0); t <= m_range.lastTrack; ++t) {
        for (int b = std::max<int>(m_range.firstBar, 0); b <= m_range.lastBar; ++b) {
            m_score->GetTrackBar(t, b)->PurgeDeleted();
        }
    }
}
