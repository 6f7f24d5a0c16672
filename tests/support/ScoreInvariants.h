#pragma once
// The structure every score keeps after each operation: counts equal to the arrays, one track measure per track and
// measure numbered in step, systems holding contiguous runs of measures in order that cover the score, pages holding
// contiguous runs of systems that cover every system, and one staff per track on every system.

#include <string>

class CScore;

namespace fixture {

// Empty when the score keeps every rule, else the first rule broken, in words.
std::string CheckScoreInvariants(const CScore& score);

} // namespace fixture
