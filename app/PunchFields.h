#pragma once
// A punch point as the transport bar shows it: measure, beat and clock fields. GetPosition turns them into a
// measure index and a time in ticks from the measure's start.

#include <cstdint>

class CNumericPane;
class CScore;

class PunchFields {
public:
    PunchFields() = default;

    void SetFields(CNumericPane* measure, CNumericPane* beat, CNumericPane* clock);
    // The score the point belongs to; null uses a beat of 480 ticks.
    void SetScore(CScore* score) { m_score = score; }
    // The measure (0-based) and the time; reading each field ends its editing first. The beat length is the one
    // of that measure, held to the score's measures.
    void GetPosition(int16_t& measure, int32_t& time) const;

private:
    CNumericPane* m_measure { nullptr };
    CNumericPane* m_beat { nullptr };
    CNumericPane* m_clock { nullptr };
    CScore* m_score { nullptr };
};
