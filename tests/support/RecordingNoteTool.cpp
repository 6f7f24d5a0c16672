/*
 * Appends each note's pitch and velocity to a list, ignoring the voice.
 */
#include "tests/support/RecordingNoteTool.h"

namespace fixture {

void RecordingNoteTool::PlayNote(int16_t pitch, int16_t velocity, int16_t)
{
    played.emplace_back(pitch, velocity);
}

} // namespace fixture
