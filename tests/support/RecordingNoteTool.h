#pragma once
// The notes tool with its sounding recorded instead of sent: each PlayNote as (pitch, velocity), velocity 0 a
// release.

#include <cstdint>
#include <utility>
#include <vector>

#include "edit/CNoteTool.h"

namespace fixture {

class RecordingNoteTool : public CNoteTool {
public:
    void PlayNote(int16_t pitch, int16_t velocity, int16_t voice) override;

    std::vector<std::pair<int, int>> played;
};

} // namespace fixture
