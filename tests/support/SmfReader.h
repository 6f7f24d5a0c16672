#pragma once
// A strict reader of the Standard MIDI Files the program writes, for tests: the header, every track chunk and its
// events with absolute ticks. Running status, a chunk or event that runs past its end, a track without its end
// event or anything after it are reported as errors, so a test sees a malformed file instead of a guess.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

namespace fixture {

struct SmfEvent {
    int64_t tick { 0 };
    // A channel message as its bytes; a meta event as FF, its type and its data; a SysEx event as F0 (or F7) and
    // the bytes its length counts.
    std::vector<BYTE> bytes;
    bool operator==(const SmfEvent&) const = default;
};

struct SmfFile {
    int format { -1 };
    int division { 0 };
    int declaredTracks { 0 };
    std::vector<std::vector<SmfEvent>> tracks;
    std::string error; // empty when the file read cleanly
};

SmfFile ReadSmf(const std::vector<BYTE>& bytes);

// The events of a track whose first byte is among 0x80-0xEF (channel messages).
std::vector<SmfEvent> ChannelEvents(const std::vector<SmfEvent>& track);

std::ostream& operator<<(std::ostream& out, const SmfEvent& event);

} // namespace fixture
