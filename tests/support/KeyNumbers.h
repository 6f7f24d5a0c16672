#pragma once
// Keys and clefs by the numbers the program stores for them: the keys of one to seven flats from 1, of one to
// seven sharps from 8. Named once here, so the pitch tests agree on which key is which.

inline constexpr int kC = 0, kF = 1, kBFlat = 2, kEFlat = 3, kDFlat = 5, kGFlat = 6, kCFlat = 7;
inline constexpr int kG = 8, kD = 9, kA = 10, kB = 12, kFSharp = 13, kCSharp = 14;

inline constexpr int kTreble = 0, kBass = 1;
