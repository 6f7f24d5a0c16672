#pragma once
// The width a staff name takes left of a system, in twips. The shell measures names in the track-name (or
// abbreviation) font and installs its measure here when the floors are connected; until then a name takes no room.

#include <cstdint>
#include <functional>

using StaffNameMeasure = std::function<int32_t(const char* name, bool shortName)>;

// Installs the measure (an empty one removes it) and answers the one it replaces, so that a caller can put it back.
StaffNameMeasure SetStaffNameMeasure(StaffNameMeasure measure);
// The name's width in twips; 0 without a measure or for an empty name.
int32_t MeasureStaffName(const char* name, bool shortName);
