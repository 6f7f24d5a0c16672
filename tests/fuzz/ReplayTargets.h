#pragma once
// The fuzz targets linked into the test build's one replay program, each by its name in BREVANO_FUZZ_TARGETS.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
};

const std::vector<ReplayTarget>& ReplayTargets();
