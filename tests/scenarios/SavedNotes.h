#pragma once
// What a saved score file holds, as a scenario judges it: the notes' keys, read from the file's track measures by
// the file layout alone (not by the program's reader).

#include <cstdint>
#include <filesystem>
#include <vector>

namespace scenario {

// The MIDI keys of every note head in the file, track by track and measure by measure; empty for a file that is
// not a score.
std::vector<int> SavedNoteKeys(const std::filesystem::path& file);

// The stored records of every item of a type in the file's track measures, track by track and measure by measure;
// empty for a file that is not a score.
std::vector<std::vector<uint8_t>> SavedTrackItems(const std::filesystem::path& file, uint8_t type);

// One item record of a measure (not of a track measure): the measure's index and the stored record.
struct SavedMeasureItem {
    int measure { 0 };
    std::vector<uint8_t> record;
};
// The stored records of every item of a type the file's measures hold, measure by measure; empty for a file that
// is not a score.
std::vector<SavedMeasureItem> SavedMeasureItems(const std::filesystem::path& file, uint8_t type);

// A note or rest of a saved file: which, and its note-value code (0 double whole to 8 one hundred twenty-eighth).
struct SavedValue {
    bool rest;
    int valueCode;
    bool operator==(const SavedValue&) const = default;
};
// The notes and rests of the file, track by track and measure by measure; empty for a file that is not a score.
std::vector<SavedValue> SavedNoteValues(const std::filesystem::path& file);

// The score files (".brv") in a folder, by name.
std::vector<std::filesystem::path> ScoreFilesIn(const std::filesystem::path& folder);

} // namespace scenario
