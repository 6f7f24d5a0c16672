// The document's score-time services for the performance views: the cursor as a time, times as measure, beat and
// tick, the score's length, and the selection handed over from a piano-roll pane.
#include <algorithm>
#include <cstdint>

#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

namespace {

// A measure of no length would stop every count: one tick stands in for it.
int32_t LengthOf(const CBar* bar)
{
    return std::max<int32_t>(1, bar->GetPlayLength());
}

int32_t BeatOf(const CBar* bar)
{
    return std::max<int32_t>(1, bar->GetBeatLength());
}

} // namespace

int32_t CVesDoc::GetCursorTime() const
{
    if (m_score == nullptr || m_score->GetBarCount() <= 0) {
        return 0;
    }
    const int bar = std::clamp<int>(m_cursor.bar, 0, m_score->GetBarCount() - 1);
    return m_score->GetBarStartTime(bar) + m_cursor.time;
}

void CVesDoc::SetCursorTime(int32_t time)
{
    if (m_score == nullptr || m_score->GetBarCount() <= 0) {
        return;
    }
    const int count = m_score->GetBarCount();
    const int bar = std::clamp<int32_t>(m_score->TimeToBar(std::max(0, time)), 0, count - 1);
    if (bar != m_cursor.bar) {
        SetCursorBar(bar, FALSE);
    }
    const CBar* record = m_score->GetBar(bar);
    const int32_t within = std::clamp<int32_t>(time - m_score->GetBarStartTime(bar), 0, record->GetPlayLength());
    m_cursor.bar = static_cast<int16_t>(bar);
    m_cursor.time = static_cast<int16_t>(within);
    m_cursor.position = static_cast<uint16_t>(record->TimeToPos(static_cast<int16_t>(within)));
}

void CVesDoc::TimeToBarBeatTick(int32_t time, int& bar, int& beat, int& tick) const
{
    bar = 1;
    beat = 1;
    tick = 0;
    if (m_score == nullptr || m_score->GetBarCount() <= 0) {
        return;
    }
    const int count = m_score->GetBarCount();
    int index = 0;
    int32_t within = time;
    if (time < 0) {
        // Before the score the first measure's length and meter count backwards.
        const int32_t length = LengthOf(m_score->GetBar(0));
        const int32_t back = (-time + length - 1) / length;
        index = -back;
        within = time + back * length;
    } else {
        // Both go on in the last measure's length past the end.
        index = m_score->TimeToBar(time);
        within = time - m_score->GetBarStartTime(index);
    }
    const CBar* record = m_score->GetBar(std::clamp(index, 0, count - 1));
    bar = index + 1;
    beat = within / BeatOf(record) + 1;
    tick = within % BeatOf(record);
}

int32_t CVesDoc::BarBeatTickToTime(int bar, int beat, int tick) const
{
    if (m_score == nullptr || m_score->GetBarCount() <= 0) {
        return 0;
    }
    const int count = m_score->GetBarCount();
    const int index = bar - 1;
    const CBar* record = m_score->GetBar(std::clamp(index, 0, count - 1));
    int64_t start = 0;
    if (index < 0) {
        start = static_cast<int64_t>(index) * LengthOf(m_score->GetBar(0));
    } else {
        start = m_score->GetBarStartTime(index);
    }
    const int64_t time = start + static_cast<int64_t>(beat - 1) * BeatOf(record) + tick;
    return static_cast<int32_t>(std::clamp<int64_t>(time, INT32_MIN, INT32_MAX));
}

int32_t CVesDoc::GetScoreLength() const
{
    return m_score != nullptr ? m_score->GetBarStartTime(m_score->GetBarCount()) : 0;
}

void CVesDoc::SelectInView(CView* view)
{
    // No score view shows this document: any other view that takes the selection is not it.
    if (view != nullptr && m_selection != nullptr) {
        m_selection->FlushRedraw();
    }
    InvalidateGraphicPanes(view);
}
