#pragma once
// The meter record kept inside each measure, read and changed in place: the lengths that follow from numerator,
// denominator and pulses, the presets of the Set Meter dialog and the comparison of two meters.

#include "platform/core/WinTypes.h"
#include "score/MeterRecord.h"

class CMeter {
public:
    /// Flag bits of byte 12 (signs) and byte 13 (display)
    static constexpr BYTE kCommonTime = 0x01;
    static constexpr BYTE kCutTime = 0x02;
    static constexpr BYTE kShow = 0x01;
    static constexpr BYTE kParentheses = 0x04;
    static constexpr BYTE kShowBeforeBreaks = 0x10;
    static constexpr int kSigns = MeterRecord::kFlags1;
    static constexpr int kDisplay = MeterRecord::kFlags2;
    static constexpr int kPresetCount = 11;
    static constexpr int kGroupCount = 4;

    // Works on the 26 bytes at `record`.
    explicit CMeter(BYTE* record) : m_rec(record) {}

    int GetNumerator() const { return m_rec[MeterRecord::kNumerator]; }
    int GetDenominator() const { return m_rec[MeterRecord::kDenominator]; }
    int GetPulses() const { return m_rec[MeterRecord::kBeats]; }
    int GetGroup(int i) const { return m_rec[MeterRecord::kGroups + i]; }
    BYTE GetSigns() const { return m_rec[kSigns]; }
    BYTE GetDisplay() const { return m_rec[kDisplay]; }
    void SetNumerator(int n) { m_rec[MeterRecord::kNumerator] = static_cast<BYTE>(n); }
    void SetDenominator(int d) { m_rec[MeterRecord::kDenominator] = static_cast<BYTE>(d); }
    void SetPulses(int p) { m_rec[MeterRecord::kBeats] = static_cast<BYTE>(p); }
    void SetGroup(int i, int eighths) { m_rec[MeterRecord::kGroups + i] = static_cast<BYTE>(eighths); }
    void SetSigns(BYTE bits) { m_rec[kSigns] = bits; }
    void SetDisplay(BYTE bits) { m_rec[kDisplay] = bits; }

    // Derives unit, lengths, beat length and display width from numerator, denominator and pulses; a pulse
    // count that does not divide the numerator becomes the numerator. Missing first beam group and sub-groups get
    // their defaults.
    void Recalc();
    // Drops the common and cut signs, so the meter shows its figures, in the room they take.
    void ShowAsFigures();
    // Sets one of the dialog's presets (0 common time, 1 cut time, 2-6 2/4..6/4, 7-10 3/8, 6/8, 9/8, 12/8) with
    // its pulses, beam groups and sign, shown; Recalc follows. Other indexes change nothing.
    void SetPreset(int index);
    // The preset a meter shows as, -1 for none.
    int FindPreset() const;
    // Numerator, denominator, the common and cut signs and bytes 14..19 agree.
    bool SameAs(const CMeter& other) const;
    // Numerator, denominator or pulses differ.
    bool DiffersInLength(const CMeter& other) const;
    // The four beam groups differ.
    bool DiffersInGroups(const CMeter& other) const;
    static bool IsValidDenominator(int d);
    // The beam groups a meter takes unless told otherwise, in grouping units (an eighth, or the denominator's unit
    // below an eighth); a 0 ends the list, which repeats to the measure's end. Compound meters group by three
    // units, simple ones by half notes, 3/4 as one group, 5/4 as 4-4-2 and 6/4 by dotted halves.
    static void DefaultGroups(int numerator, int denominator, BYTE groups[kGroupCount]);

private:
    void SetDisplayWidth();

    BYTE* m_rec;
};
