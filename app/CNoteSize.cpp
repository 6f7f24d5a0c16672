#include "app/CNoteSize.h"

#include <algorithm>
#include <cstdlib>

#include "edit/NoteDurations.h"

CNoteSize::CNoteSize(bool offersConstant) : m_offersConstant(offersConstant)
{
    Recompute();
}

int32_t CNoteSize::GetValueTicks(int index)
{
    if (index < 0 || index >= kValueCount) {
        return 0;
    }
    const int32_t ticks = GetDurationTicks(index % 7 + 1);
    // The triplet forms are two thirds of the plain value, not of the dotted one (that would be the plain again).
    if (index > 13) {
        return ticks * 2 / 3;
    }
    return index > 6 ? ticks + ticks / 2 : ticks;
}

int CNoteSize::FindNearestValue(int32_t ticks)
{
    int best = 0;
    int64_t bestDiff = -1;
    for (int i = 0; i < kValueCount; ++i) {
        const int64_t diff = std::llabs(static_cast<int64_t>(GetValueTicks(i)) - ticks);
        if (bestDiff < 0 || diff < bestDiff) {
            best = i;
            bestDiff = diff;
        }
    }
    return best;
}

int64_t CNoteSize::StepOf(int index, bool tupletOn, int numerator, int denominator)
{
    const int64_t ticks = GetValueTicks(index);
    return tupletOn && numerator > 0 ? ticks * denominator / numerator : ticks;
}

void CNoteSize::Recompute()
{
    m_stepLength = static_cast<int32_t>(StepOf(m_valueIndex, m_tupletOn, m_tupletNumerator, m_tupletDenominator));
}

bool CNoteSize::ChooseValue(int index)
{
    if (index < 0 || index >= kValueCount) {
        return false;
    }
    if (index > 13) {
        m_tupletOn = true;
        m_tupletNumerator = 3;
        m_tupletDenominator = 2;
        // The triplet row holds the plain values in the time of 2.
        m_valueIndex = index - 14;
    } else {
        m_tupletOn = false;
        m_valueIndex = index;
    }
    Recompute();
    return true;
}

void CNoteSize::SetNoteValue(int index)
{
    if (index < 0 || index > 13) {
        return;
    }
    m_valueIndex = index;
    if (m_tupletOn && StepOf(index, true, m_tupletNumerator, m_tupletDenominator) > kMaxStepTicks) {
        m_tupletOn = false;
    }
    Recompute();
}

bool CNoteSize::SetTuplet(bool on, int numerator, int denominator)
{
    if (numerator < 3 || numerator > 99 || denominator < 2 || denominator > 99) {
        return false;
    }
    if (on && StepOf(m_valueIndex, true, numerator, denominator) > kMaxStepTicks) {
        return false;
    }
    m_tupletOn = on;
    m_tupletNumerator = numerator;
    m_tupletDenominator = denominator;
    if (on) {
        m_wholeMeasure = false;
    }
    Recompute();
    return true;
}

bool CNoteSize::SetStepTicks(int32_t ticks)
{
    if (ticks < 1 || ticks > kMaxStepTicks) {
        return false;
    }
    m_tupletOn = false;
    const int nearest = FindNearestValue(ticks);
    // A triplet form is kept as its plain value; the step keeps the typed length.
    m_valueIndex = nearest > 13 ? nearest - 14 : nearest;
    m_stepLength = ticks;
    return true;
}

void CNoteSize::ToggleDotted()
{
    if (m_valueIndex < 7) {
        m_wholeMeasure = false;
        SetNoteValue(m_valueIndex + 7);
    } else {
        SetNoteValue(m_valueIndex - 7);
    }
}

void CNoteSize::ToggleTuplet()
{
    if (SetTuplet(!m_tupletOn, m_tupletNumerator, m_tupletDenominator)) {
        m_wholeMeasure = false;
    }
}

bool CNoteSize::SetDurationRule(int rule)
{
    if (rule < kConstant || rule > kPercent || (rule == kConstant && !m_offersConstant)) {
        return false;
    }
    m_durationRule = static_cast<uint8_t>(rule);
    return true;
}

void CNoteSize::SetPercent(int percent)
{
    m_percent = std::clamp(percent, 1, 100);
}

void CNoteSize::SetGapTicks(int32_t ticks)
{
    m_gapTicks = std::clamp<int32_t>(ticks, 1, kMaxStepTicks);
}

void CNoteSize::SetConstantTicks(int32_t ticks)
{
    m_constantTicks = std::clamp<int32_t>(ticks, 1, kMaxStepTicks);
}

void CNoteSize::SetConstantVelocity(int velocity)
{
    m_constantVelocity = std::clamp(velocity, 1, 127);
}

int32_t CNoteSize::GetPlayedDuration(int32_t stepLength) const
{
    const int64_t step = stepLength > 0 ? stepLength : m_stepLength;
    switch (m_durationRule) {
    case kConstant:
        return m_constantTicks;
    case kConstantGap:
        return static_cast<int32_t>(m_gapTicks < step / 2 ? step - m_gapTicks : step);
    default:
        return static_cast<int32_t>(step * m_percent / 100);
    }
}
