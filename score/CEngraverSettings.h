#pragma once
// The engraving settings a document keeps (its "ENGR" block): spacing and line thicknesses the layout reads. Held as
// the 100-byte record it is stored as; a new document starts from the preferences' default record.

#include <cstdint>

#include "platform/core/LittleEndian.h"
#include "platform/core/WinTypes.h"
#include "score/CPreferences.h"

class CEngraverSettings {
public:
    // The preferences' default engraving record.
    CEngraverSettings();

    BYTE* Bytes() { return m_record; }
    const BYTE* Bytes() const { return m_record; }
    int16_t Get(int offset) const { return LoadI16(m_record + offset); }
    void Set(int offset, int16_t value) { StoreI16(m_record + offset, value); }

    /// The widths the measure margins read (1/120 of the system's size value)
    int16_t GetStartGap() const { return Get(EngravingRecord::kBarlineToFirst); }
    int16_t GetKeyGap(bool withMeter) const
    {
        return Get(withMeter ? EngravingRecord::kKeyToMeter : EngravingRecord::kKeyToOther);
    }
    int16_t GetMeterGap() const { return Get(EngravingRecord::kMeterToOther); }

private:
    BYTE m_record[EngravingRecord::kSize] {};
};
