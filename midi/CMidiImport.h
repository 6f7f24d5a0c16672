#pragma once
// The import of a Standard MIDI File: the scan that gathers each track's channels, keys and names, the rows the
// Import File dialog shows (one staff each), and the conversion of the chosen rows into a new score.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/CMidiFile.h"
#include "platform/core/WinTypes.h"

class CScore;
class CVesDoc;

// Note statistics of one channel (or of all channels) of a track.
struct ImportChannelStats {
    uint16_t used { 0 };
    BYTE highest { 0 };
    BYTE lowest { 127 };
    int32_t above55 { 0 };
    int32_t below67 { 0 };
    int32_t notes { 0 };
    // Notes held on well past a later note's start (a line sounding under another), not chord notes or legato.
    int32_t heldUnder { 0 };
    void Add(int key);
    void Merge(const ImportChannelStats& other);
};

// One candidate staff.
struct ImportRow {
    static constexpr int kClefTreble = 0;
    static constexpr int kClefBass = 1;
    static constexpr int kClefAlto = 2;
    static constexpr int kClefTenor = 3;
    static constexpr int kClefPercussion = 4;
    static constexpr int kClefCount = 5;
    static constexpr int kDefaultQuantize = 5;

    std::string name;
    int16_t split { -1 };
    BYTE voices { 0 }; // 0 single, 1 multiple
    BYTE quantize { kDefaultQuantize };
    BYTE quantizeModifier { 0 };
    int16_t fileTrack { 0 };
    int16_t key { 0 };
    BYTE transcribe { 1 };
    BYTE import { 1 };
    BYTE nameFound { 0 };
    BYTE lowerStaff { 0 };
    BYTE clef { kClefTreble };
    BYTE channel { 0 };
    std::array<ImportChannelStats, 16> channels {};
    ImportChannelStats total;
};

// What the scan found and the rows the dialog edits (the dialog works on a copy).
struct ImportState {
    static constexpr int kMaxRows = 64;

    int format { 0 };
    bool mapChannels { false };
    int32_t measureCount { 0 };
    // The file's name without folder and extension: the score's title when the file names none.
    std::string fileStem;
    // One row a file track as the scan read it (format 0: one), before the dialog's rows are made of them.
    std::vector<ImportRow> tracks;
    std::vector<ImportRow> rows;
    // Staves the rows make: one a row, two for a split row.
    int StaffCount() const;
    bool AnyImported() const;
};

class CMidiImport {
public:
    // Scans the file: 101 when it is not a readable file (not format 0 or 1, no tracks, a division that is not
    // ticks a quarter, more measures than the score holds), else 0 with the rows made as OK would take them.
    static WORD Scan(CMidiFile& file, ImportState* state);
    // The dialog's rows from the scanned tracks, by the map-channels option.
    static void BuildRows(ImportState* state);
    // A treble row of a keyboard instrument (its name holds "piano", "harp" or "organ") whose notes reach above
    // key 66 and below key 49, more than 18 keys apart: it is offered as two staves split at middle C.
    static bool IsSplitCandidate(const ImportRow& row);
    // A name of an instrument written on two staves: it holds "piano", "harp" or "organ" (any case).
    static bool IsKeyboardName(const std::string& name);
    // True when a row plays lines that overlap often enough to be written in voices of their own.
    static bool IsMultiVoiceCandidate(const ImportRow& row);

    // Builds the score of a new document from the rows marked for import: 0, 100 when memory runs out, 101 when
    // nothing can be read.
    static WORD Convert(CMidiFile& file, const ImportState& state, CVesDoc* doc);
    // Splits a title or copyright into at most 4 trimmed lines: each ends at a ';' (or, with none, at a carriage
    // return, else a line feed) within its first 64 characters; what is left after the last separator, or a text
    // without one, is a line too.
    static std::vector<std::string> SplitTextLines(const std::string& text);
    // The abbreviation a staff shows on later systems: the name's last word of three letters or more (the
    // instrument, as in "Grand Piano" or "Horn in F"), cut to three letters and a full stop when longer than four,
    // with the numbers that end the name ("Violin 2" and "Violin-2" give "Vio. 2", "Bass" stays).
    static std::string ShortStaffName(const std::string& name);
};
