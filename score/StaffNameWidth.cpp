/*
 * Holds one process-wide callback, which setting swaps out and measuring calls.
 */
#include "score/StaffNameWidth.h"

#include <utility>

namespace {

StaffNameMeasure& Measure()
{
    // Built on first use, so static initialisers in other files can already install a measure.
    static StaffNameMeasure measure;
    return measure;
}

} // namespace

StaffNameMeasure SetStaffNameMeasure(StaffNameMeasure measure)
{
    return std::exchange(Measure(), std::move(measure));
}

int32_t MeasureStaffName(const char* name, bool shortName)
{
    if (name == nullptr || name[0] == '\0' || !Measure()) {
        return 0;
    }
    return Measure()(name, shortName);
}
