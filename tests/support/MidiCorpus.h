#pragma once
// The MIDI import tests' corpus: the real files that the setup script's packages install, the notes that the
// `midicsv` converter lists for a file (the reference the reader is held to), and format 0 copies of format 1
// files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct CorpusNote {
    int track { 0 }; // the track chunk, 0 first
    int channel { 0 };
    int key { 0 };
    int64_t start { 0 };
    int64_t length { 0 };
    int velocity { 0 };
    int releaseVelocity { 0 };
    bool operator<(const CorpusNote& o) const;
    bool operator==(const CorpusNote& o) const;
};

// Every ".mid" file the corpus packages installed, sorted; empty when none is installed.
std::vector<std::filesystem::path> CorpusFiles();
// TRUE when the `midicsv` converter is installed.
bool HaveMidiCsv();
// The file's notes as `midicsv` lists its events, timed at 480 ticks a quarter the way the reader times them
// (the remainder carried, a time signature's 32nds byte of 1, 2, 4 or 8 changing the multiplier), a note-on
// released by the first held note of its key and channel, held notes released at their track's end. False when
// the converter fails.
bool MidiCsvNotes(const std::filesystem::path& file, std::vector<CorpusNote>* notes);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
// A format 0 copy of a format 1 image: every track's events merged in time order (a track's events before a later
// track's at the same time) into one track chunk, without running status; empty for an image it cannot read.
std::vector<uint8_t> FormatZeroCopy(const std::vector<uint8_t>& image);
