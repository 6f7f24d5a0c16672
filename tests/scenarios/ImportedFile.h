#pragma once
// A MIDI file a test makes, opened as a person opens one: written into the program's fresh folder, opened through
// File > Open and the import dialog's OK, its page drawn and pictured, then saved through Save As under its own
// name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace scenario {

// The saved score's path; empty when a step failed (the failure is reported to the test). With `staffShown`
// false the page need not show a staff (a file whose first system is empty).
std::filesystem::path ImportAndSave(const std::string& file, const std::vector<uint8_t>& midi,
                                    const std::string& picture, bool staffShown = true);

} // namespace scenario
