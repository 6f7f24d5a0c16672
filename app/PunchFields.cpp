#include "app/PunchFields.h"

#include <algorithm>

#include "edit/CNumericPane.h"
#include "score/CBar.h"
#include "score/CScore.h"

namespace {

constexpr int32_t kDefaultBeat = 480;

// The field's value with its editing ended first; 0 for a missing field.
int ReadField(CNumericPane* field)
{
    if (field == nullptr)
        return 0;
    field->Editor().EndEdit();
    return field->GetValue();
}

} // namespace

void PunchFields::SetFields(CNumericPane* measure, CNumericPane* beat, CNumericPane* clock)
{
    m_measure = measure;
    m_beat = beat;
    m_clock = clock;
}

void PunchFields::GetPosition(int16_t& measure, int32_t& time) const
{
    measure = static_cast<int16_t>(ReadField(m_measure) - 1);
    int32_t beatLength = kDefaultBeat;
    // A measure field at 0, past the last measure or in an empty score reads the nearest measure there is.
    if (m_score != nullptr && m_score->GetBarCount() > 0) {
        const int index = std::clamp<int>(measure, 0, m_score->GetBarCount() - 1);
        beatLength = m_score->GetBar(index)->GetBeatLength();
    }
    const int beat = ReadField(m_beat);
    const int clock = ReadField(m_clock);
    time = (beat - 1) * beatLength + clock;
}
