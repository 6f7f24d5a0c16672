#pragma once
// The dense score the edit benchmarks measure: every track measure holds four quarter notes, their heads on lines
// that climb and fall with the measure, beat and track, so no two neighbouring measures look alike.

class CScore;

constexpr int kDenseScoreTracks = 4;

// Gives the score `bars` measures of `kDenseScoreTracks` tracks and fills every track measure.
void BuildDenseScore(CScore& score, int bars);
