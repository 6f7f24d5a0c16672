#pragma once
// The width a staff name takes left of a system, in twips. The drawing layer measures names in the track-name (or
// abbreviation) font and installs its measure here; until it does, a name takes no room.

#include <cstdint>
#include <functional>

using StaffNameMeasure = std::function<int32_t(const char* name, bool shortName)>;

// Installs the measure (an empty one removes it).
void SetStaffNameMeasure(StaffNameMeasure measure);
// The name's width in twips; 0 without a measure or for an empty name.
int32_t MeasureStaffName(const char* name, bool shortName);
