#include "edit/CNotateTask.h"

#include <algorithm>

#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTranscriber.h"
#include "score/CTrkBar.h"

namespace {

constexpr int kQuantizeValue = 188; // u16 note-value code in the preferences

} // namespace

void CNotateTask::CruiseSelection()
{
    CNoteToRawTask::CruiseSelection();
    CTranscriber& engine = GetTranscriber();
    engine.Init(m_score, CTranscriber::GridFromCode(LoadU16(GetPreferences().GetBlock() + kQuantizeValue)), 0, 1, 0);
    const int first = std::max<int>(m_range.firstBar, 0);
    const int last = std::min<int>(m_range.lastBar, m_score->GetBarCount() - 1);
    for (int t = std::max<int>(m_range.firstTrack, 0); t <= m_range.lastTrack && first <= last; ++t) {
        int result = CTranscriber::kDone;
        for (int v = 0; v < 8 && result == CTranscriber::kDone; ++v) {
            if (m_voiceUsed[static_cast<size_t>(v)] != 0) {
                // A failure or a cancel leaves what was notated so far, the rest raw; Undo takes back the whole.
                result = engine.Transcribe(static_cast<uint16_t>(t), static_cast<int16_t>(first),
                                           static_cast<int16_t>(last), static_cast<int16_t>(v));
            }
        }
        const int reached = std::max(last, static_cast<int>(engine.GetLastBar()));
        // Transcription spells heads by pitch: a percussion staff's drums go back on their map's lines.
        if (CTrack* track = m_score->GetTrack(t); track != nullptr && track->IsPercussion())
            track->ApplyDrumMap(*m_score, t, first, reached);
        for (int b = first; b <= std::min(reached, m_score->GetBarCount() - 1); ++b) {
            m_score->GetTrackBar(t, b)->Invalidate();
        }
        if (result != CTranscriber::kDone) {
            break;
        }
    }
}
