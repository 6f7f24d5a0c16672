#pragma once
// Builds Standard MIDI File images byte by byte for the reader's tests: a header and track chunks of events
// written with their deltas, so each test states only the events that matter to it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class MidiTrackBytes {
public:
    // Appends a delta (as a variable-length number) and the event's bytes as given.
    MidiTrackBytes& Event(uint32_t delta, std::initializer_list<int> bytes);
    MidiTrackBytes& Meta(uint32_t delta, int type, const std::string& data);
    MidiTrackBytes& Meta(uint32_t delta, int type, std::initializer_list<int> data);
    MidiTrackBytes& NoteOn(uint32_t delta, int channel, int key, int velocity);
    MidiTrackBytes& NoteOff(uint32_t delta, int channel, int key, int velocity = 64);
    MidiTrackBytes& End(uint32_t delta = 0) { return Meta(delta, 0x2F, std::initializer_list<int> {}); }
    // Raw bytes, no delta.
    MidiTrackBytes& Raw(std::initializer_list<int> bytes);
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> VarLen(uint32_t value);
// "MThd" of length 6 with the three fields.
std::vector<uint8_t> MidiHeader(int format, int tracks, int division);
// A chunk with its tag and length (the length given, or the data's size when -1).
std::vector<uint8_t> MidiChunk(const char* tag, const std::vector<uint8_t>& data, int64_t length = -1);
// A whole file: a header of the format and division, then one "MTrk" chunk per track.
std::vector<uint8_t> MidiImage(int format, int division, const std::vector<MidiTrackBytes>& tracks);
void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes);
