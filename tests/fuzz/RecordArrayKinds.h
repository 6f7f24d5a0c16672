#pragma once
// The record-array classes of the record-array fuzz target, by the first byte of an input: the tag each class's
// chunk is written under. New classes go at the end, so that the inputs kept keep their meaning.

namespace fuzz {

enum RecordArrayKind : unsigned char {
    kMeasureItems,
    kPageTexts,
    kLyricLines,
    kTracks,
    kPages,
    kStaves,
    kSystems,
    kMeasures,
    kTrackMeasures,
    kFonts,
    kDevices,
    kPatches,
    kSelection,
    kRecordArrayKindCount,
};

constexpr const char* kRecordArrayTags[kRecordArrayKindCount] = {
    "BDAT", "PGTX", "LYRC", "TRKL", "PAGL", "STAF", "LINL", "BARL", "TKBL", "FNTS", "VDEV", "PACH", "SELE",
};

} // namespace fuzz
