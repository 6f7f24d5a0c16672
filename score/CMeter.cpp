/*
 * Keeps a meter record consistent by working directly on its bytes. Numerator, denominator, pulses
 * and signs are the inputs; Recalc repairs bad figures and then derives the lengths, the display
 * width and any missing beam groups from them. The single setters do not recalculate, so Recalc
 * has to follow a change of figures, as it does at the end of SetPreset. The comparisons look at
 * different parts of the record, so two meters can agree in one and differ in another.
 */
#include "score/CMeter.h"

#include <cstring>

#include "platform/core/LittleEndian.h"

bool CMeter::IsValidDenominator(int d)
{
    // Each accepted value divides 1920 without remainder, down to 1920 / 64 = 30, so unit lengths
    // are exact.
    return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32 || d == 64;
}

void CMeter::Recalc()
{
    int n = GetNumerator();
    int d = GetDenominator();
    if (n < 1) {
        n = 1;
        SetNumerator(n);
    }
    if (!IsValidDenominator(d)) {
        d = 4;
        SetDenominator(d);
    }
    int pulses = GetPulses();
    // The test for less than 1 comes first and keeps the remainder from dividing by zero. In 7/8,
    // 2 pulses do not divide 7, so the count becomes 7.
    if (pulses < 1 || pulses > n || n % pulses != 0) {
        pulses = n;
        SetPulses(pulses);
    }
    // 6/8 with 2 pulses gives a unit of 240, a bar of 1440 and a beat of 720.
    const int unit = 1920 / d;
    const int length = unit * n;
    StoreU16(m_rec + MeterRecord::kUnitTicks, static_cast<uint16_t>(unit));
    StoreU16(m_rec + MeterRecord::kBarLength, static_cast<uint16_t>(length));
    StoreU16(m_rec + MeterRecord::kBarLength2, static_cast<uint16_t>(length));
    StoreU16(m_rec + MeterRecord::kBeatLength, static_cast<uint16_t>(length / pulses));
    SetDisplayWidth();
    // A zero first group means that none are set; groups already present are kept, even if the
    // figures have changed.
    if (GetGroup(0) == 0) {
        BYTE groups[kGroupCount];
        DefaultGroups(n, d, groups);
        for (int i = 0; i < kGroupCount; ++i) {
            SetGroup(i, groups[i]);
        }
    }
    // Comes after the groups are filled, because it copies the first one. A value other than zero
    // stays.
    if (m_rec[MeterRecord::kSixteenthGroup] == 0) {
        m_rec[MeterRecord::kSixteenthGroup] = static_cast<BYTE>(GetGroup(0));
    }
}

void CMeter::DefaultGroups(int numerator, int denominator, BYTE groups[kGroupCount])
{
    for (int i = 0; i < kGroupCount; ++i) {
        groups[i] = 0;
    }
    numerator = numerator < 1 ? 1 : numerator;
    if (denominator < 8) {
        // Beams join within half notes; the listed meters read better as the Set Meter presets group them.
        if (denominator == 4 && numerator == 3) {
            groups[0] = 6;
        } else if (denominator == 4 && numerator == 5) {
            groups[0] = 4, groups[1] = 4, groups[2] = 2;
        } else if (denominator == 4 && numerator == 6) {
            groups[0] = 6, groups[1] = 6;
        } else {
            groups[0] = 4;
        }
        return;
    }
    // Reached only for denominators of 8 and above. The single 3 repeats, so 3/8, 6/8 and 9/8 all
    // get the same list.
    if (numerator % 3 == 0) {
        groups[0] = 3; // one beam per dotted beat
        return;
    }
    if (numerator < 4) {
        groups[0] = static_cast<BYTE>(numerator);
        return;
    }
    // Other numerators: threes, then twos, so that no group of one is left at the end (7 = 3 + 2 + 2).
    int left = numerator;
    for (int i = 0; i < kGroupCount && left > 0; ++i) {
        // A remainder of 4 is split as 2 + 2, since taking 3 would leave 1. The last slot takes
        // whatever is left: 11 gives 3, 3, 3, 2 and 13 gives 3, 3, 3, 4.
        const int size = i == kGroupCount - 1 ? left : (left == 4 || left == 2 ? 2 : 3);
        groups[i] = static_cast<BYTE>(size > 255 ? 255 : size);
        left -= size;
    }
}

void CMeter::SetDisplayWidth()
{
    // Two-digit figures take wider room than a sign or single digits.
    const bool sign = (GetSigns() & (kCommonTime | kCutTime)) != 0;
    const int n = GetNumerator();
    const int d = GetDenominator();
    m_rec[MeterRecord::kDisplayWidth] = static_cast<BYTE>(sign || (n < 10 && d < 10) ? 3 : 5);
}

void CMeter::ShowAsFigures()
{
    // The signs are cleared before the width is set, because SetDisplayWidth reads them.
    SetSigns(static_cast<BYTE>(GetSigns() & ~(kCommonTime | kCutTime)));
    SetDisplayWidth();
}

void CMeter::SetPreset(int index)
{
    if (index < 0 || index >= kPresetCount) {
        return;
    }
    static constexpr struct {
        BYTE numerator;
        BYTE denominator;
        BYTE pulses;
        BYTE sign;
        BYTE groups[kGroupCount];
    } kPresets[kPresetCount] = {
        { 4, 4, 4, kCommonTime, { 4, 0, 0, 0 } }, { 2, 2, 2, kCutTime, { 4, 0, 0, 0 } }, { 2, 4, 2, 0, { 4, 0, 0, 0 } },
        { 3, 4, 3, 0, { 6, 0, 0, 0 } },           { 4, 4, 4, 0, { 4, 0, 0, 0 } },        { 5, 4, 5, 0, { 4, 4, 2, 0 } },
        { 6, 4, 6, 0, { 6, 6, 0, 0 } },           { 3, 8, 1, 0, { 3, 0, 0, 0 } },        { 6, 8, 2, 0, { 3, 0, 0, 0 } },
        { 9, 8, 3, 0, { 3, 0, 0, 0 } },           { 12, 8, 4, 0, { 3, 0, 0, 0 } },
    };
    const auto& preset = kPresets[index];
    SetNumerator(preset.numerator);
    SetDenominator(preset.denominator);
    SetPulses(preset.pulses);
    // Only the two sign bits are replaced; other bits in that byte survive, as do the display bits
    // besides kShow.
    SetSigns(static_cast<BYTE>((GetSigns() & ~(kCommonTime | kCutTime)) | preset.sign));
    SetDisplay(static_cast<BYTE>(GetDisplay() | kShow));
    for (int i = 0; i < kGroupCount; ++i) {
        SetGroup(i, preset.groups[i]);
    }
    // Each preset has a first group other than zero, so Recalc keeps the preset's groups and adds
    // only the derived values.
    Recalc();
}

int CMeter::FindPreset() const
{
    // A sign decides before the figures are looked at. Pulses and groups play no part, so 6/8 with
    // 6 pulses still gives 8, while 2/2 without the cut sign gives -1.
    if (GetSigns() & kCommonTime) {
        return 0;
    }
    if (GetSigns() & kCutTime) {
        return 1;
    }
    const int n = GetNumerator();
    if (GetDenominator() == 4 && n >= 2 && n <= 6) {
        // Presets 2 to 6 are ordered so that the index equals the numerator over 4.
        return n;
    }
    if (GetDenominator() == 8) {
        switch (n) {
        case 3:
            return 7;
        case 6:
            return 8;
        case 9:
            return 9;
        case 12:
            return 10;
        default:
            break;
        }
    }
    return -1;
}

bool CMeter::SameAs(const CMeter& other) const
{
    constexpr BYTE kSignBits = kCommonTime | kCutTime;
    // 4/4 in figures and 4/4 with the common time sign count as different; other sign bits are
    // ignored.
    return GetNumerator() == other.GetNumerator() && GetDenominator() == other.GetDenominator() &&
           (GetSigns() & kSignBits) == (other.GetSigns() & kSignBits) &&
           std::memcmp(m_rec + 14, other.m_rec + 14, 6) == 0;
}

bool CMeter::DiffersInLength(const CMeter& other) const
{
    // Compares the inputs, not the resulting bar length: 4/4 and 2/2 both last 1920 but still
    // differ here.
    return GetNumerator() != other.GetNumerator() || GetDenominator() != other.GetDenominator() ||
           GetPulses() != other.GetPulses();
}

bool CMeter::DiffersInGroups(const CMeter& other) const
{
    // Compares the lists byte by byte, so 3, 0, 0, 0 and 3, 3, 0, 0 differ although both repeat
    // threes.
    return std::memcmp(m_rec + MeterRecord::kGroups, other.m_rec + MeterRecord::kGroups, kGroupCount) != 0;
}
