#pragma once
// The instrument library ("VEIL", 358-byte records, no fonts): instrument templates a track takes over when it is
// given an instrument (names, staff kind, clefs, range, transpositions, voices, output, patch and, for percussion,
// the drum notes). Loaded at start-up from the default instruments file, or from the built-in table of 65
// instruments when that gives nothing. Tracks pick entries from its pop-up chooser.

#include <cstdint>
#include <memory>

#include "InstrMgr/CLibrary.h"
#include "score/InstrumentChoice.h"

namespace InstRecord {
constexpr int kStaffKind = 0;  // u8: 0 normal, 1 percussion, 2 tablature
constexpr int kGMProgram = 2;  // i16: General MIDI program, -1 none
constexpr int kName = 4;       // char[32]
constexpr int kNameSize = 32;
constexpr int kShortName = 36; // char[16]
constexpr int kShortNameSize = 16;
constexpr int kClef = 52;          // i16
constexpr int kDevice = 54;        // i16: output port
constexpr int kChannel = 56;       // i16: 0-based
constexpr int kKeyPlus = 58;       // i16: playback transposition in semitones
constexpr int kPatch = 62;         // patch selection: i16 patch value (-1 none, below 128 a program)
constexpr int kPatchWord = 64;     // i16, -1
constexpr int kPatchText = 66;     // char[64]
constexpr int kPatchTextSize = 64;
constexpr int kSelectionKind = 130; // i16: 4 when the code is valid
constexpr int kPatchCode = 132;     // 4 bytes: FF FF FF then the program for a plain program
constexpr int kPatchDevice = 196;   // i16
constexpr int kPatchChannel = 198;  // u8
constexpr int kHighNote = 202;      // i16
constexpr int kLowNote = 204;       // i16
constexpr int kVoiceCount = 206;    // i16
constexpr int kTransposedClef = 208; // i16
constexpr int kTransposition = 210;  // i16: sounding pitch relative to written
constexpr int kDrums = 214;          // 16 drum notes of 8 bytes
constexpr int kDrumSize = 8;
constexpr int kDrumCount = 16;
constexpr int kSize = 358;

// Fields of one drum note.
constexpr int kDrumPosition = 0; // i8
constexpr int kDrumHead = 1;     // u8
constexpr int kDrumKey = 2;      // u8
constexpr int kDrumVoice = 3;    // u8: 0-7

constexpr int16_t kCodeSelection = 4;
constexpr int kMaxVoices = 4;
constexpr int kChannels = 16;
} // namespace InstRecord

class CInstLib : public CLibrary {
public:
    static constexpr int kEntrySize = InstRecord::kSize;
    static constexpr int kBuiltInCount = 65;
    static constexpr UINT kBuiltInStrings = 5300;
    static constexpr UINT kTemplateId = 216;

    CInstLib();

    // Opens the default instruments file the preferences name; when that leaves no entry, the built-in table.
    void LoadDefault() override;
    std::unique_ptr<CLibrary> Clone() const override;
    // The Instrument Library dialog on this library and the kind's file record.
    BOOL Edit() override;
    bool CanEdit() const override { return true; }

    // The blank instrument: zeros, one voice, highest note 127, the preferences' default output device,
    // channel 0, no program or patch, selection kind 4 with the code bytes all FF.
    static void InitEntry(BYTE* record);
    // Replaces the entries with the 65 built-in instruments; a percussion row takes the drums in use of the drum
    // map library (at most 16). FALSE, the library left empty, when an entry cannot be appended.
    BOOL LoadBuiltIn();
    // Fills the record's drum notes from the drum map's keys in use, lowest first, at most 16 (position, head,
    // key, and the drum's voice when asked), unless one of its drum notes has a key already.
    static void FillDrumNotes(BYTE* record, bool withVoices);

    // The last entry whose name is exactly the name (case counts); -1 when none.
    int FindByName(const char* name) const;
    // A pop-up list of the entries' names at the screen point with entry `index` marked; TRUE with the chosen
    // index written when one was picked.
    BOOL ChooseInstrument(int x, int y, int& index) const;
    // What a track takes from entry index, every field held to the range the track keeps (a file may hold any
    // bytes): FALSE for an index outside the library.
    bool GetChoice(int index, InstrumentChoice* choice) const;

    // The entry's names, cut at 31 and 15 characters.
    std::string GetName(int index) const;
    std::string GetShortName(int index) const;

private:
    CInstLib(const CInstLib& other) = default;
};

// The program's instrument library, or null while none is made.
CInstLib* GetInstrumentLibrary();
// The chooser the score and Setup Track use: the entry named as the track preselected, the library's pop-up, the
// chosen entry's values. False when there is no library or nothing was picked.
bool ChooseLibraryInstrument(int x, int y, const char* trackName, InstrumentChoice* choice);
