#pragma once
// Layout of the engraving settings record: the document's "ENGR" block, and the default one inside the
// preferences. All fields are i16; distances are in 1/120 staff space and thicknesses in 1/20 point.

namespace EngraverRecord {
constexpr int kBarsPerSystem = 0;
constexpr int kSystemsPerPage = 2;
constexpr int kStaffSpacing = 4;
constexpr int kSystemSpacing = 6;
constexpr int kGroupSpacing = 8;
constexpr int kBarlineThickness = 16;
constexpr int kBeamGap = 18;
constexpr int kBeamThickness = 20;
constexpr int kStemThickness = 22;
constexpr int kStaffLineThickness = 24;
constexpr int kBarlineToClef = 34;
constexpr int kBarlineToFirst = 36; // the plain start gap of a measure
constexpr int kClefToNote = 38;
constexpr int kClefToOther = 40;
constexpr int kKeyToMeter = 42;   // the key gap of a measure that shows its meter
constexpr int kKeyToOther = 44;   // the key gap of a measure without a meter
constexpr int kMeterToOther = 46; // the meter gap
constexpr int kSize = 100;
} // namespace EngraverRecord
