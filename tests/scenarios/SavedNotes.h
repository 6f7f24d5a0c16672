#pragma once
// What a saved score file holds, as a scenario judges it: the notes' keys, read from the file's track measures by
// the file layout alone (not by the program's reader).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace scenario {

// One note as a score file holds it: its place in its measure and, head by head, the MIDI key and the written
// accidental code (0 none, 1 sharp, 2 flat, 3 natural, 4 double sharp, 5 double flat).
struct SavedNote {
    int time { 0 };
    int position { 0 };
    std::vector<int> keys;
    std::vector<int> accidentals;
};

// The track count in the file's "SCOR" chunk; -1 when the file has none.
int SavedTrackCount(const std::filesystem::path& file);

// Every note of the file, track by track and measure by measure; empty for a file that is not a score.
std::vector<SavedNote> SavedNotes(const std::filesystem::path& file);

// The MIDI keys of every note head in the file, track by track and measure by measure; empty for a file that is
// not a score.
std::vector<int> SavedNoteKeys(const std::filesystem::path& file);

// Reads n bytes at an offset of a saved file; throws when the file ends first.
using SavedBytesAt = std::function<const uint8_t*(size_t offset, size_t n)>;
using TrackItemVisit = std::function<void(uint8_t type, size_t offset, int size, const SavedBytesAt& at)>;
// Calls `visit` with every item record of the file's track measures, track by track and measure by measure (its
// type, its offset and size in the file, the file's bounded reader); false when the file is not a score or ends
// inside a record. A visitor reading past the file's end ends the walk the same way.
bool VisitSavedTrackItems(const std::filesystem::path& file, const TrackItemVisit& visit);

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

// The measure records of a saved score ("BARL"), each as stored (without its item chunk); empty for a file that is
// not a score.
std::vector<std::vector<uint8_t>> SavedMeasures(const std::filesystem::path& file);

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

// The track records of the file ("TRKL"), each as stored; empty for a file that is not a score.
std::vector<std::vector<uint8_t>> SavedTracks(const std::filesystem::path& file);

} // namespace scenario
