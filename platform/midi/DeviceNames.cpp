/*
 * Turns raw device names into the unique, bounded descriptions of a device list, and copies one
 * such description into a caller's fixed-size, zero-terminated buffer.
 */
#include "platform/midi/DeviceNames.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/midi/MidiDriver.h"

namespace {
constexpr size_t kMaxLength = MIDI_DESCRIPTION_SIZE - 1;
}

std::vector<std::string> MakeDeviceDescriptions(const std::vector<std::string>& names)
{
    std::vector<std::string> result;
    for (const std::string& name : names) {
        std::string base = name.substr(0, kMaxLength);
        std::string candidate = base;
        for (int n = 2; std::find(result.begin(), result.end(), candidate) != result.end(); ++n) {
            std::string suffix(1, ' ');
            suffix += std::to_string(n);
            // The base is cut, not the suffix: a second device with the same 31-character name
            // keeps its first 29 characters and gains " 2", again 31 in all.
            candidate = base.substr(0, kMaxLength - suffix.size());
            candidate += suffix;
        }
        result.push_back(candidate);
    }
    return result;
}

void CopyDeviceDescription(const std::string& description, char* text)
{
    std::memset(text, 0, MIDI_DESCRIPTION_SIZE);
    std::memcpy(text, description.data(), std::min(description.size(), kMaxLength));
}
