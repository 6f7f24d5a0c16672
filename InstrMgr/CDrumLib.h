#pragma once
// The drum map library ("VDML"): one entry of 5136 bytes, 16 unused bytes then a 40-byte drum record for each MIDI
// key 0-127, saying how a percussion note of that key is notated (name, head, staff position, voice) and whether
// the key is one of the at most 16 drums in use. Percussion tracks and percussion instruments take their maps from
// it; its choosers (drum, head, staff position) serve the drum dialogs, the Setup Track grid and the instrument
// library's percussion editor.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CLibrary.h"
#include "platform/core/CRect.h"

namespace DrumRecord {
constexpr int kName = 0; // char[32], zero-terminated
constexpr int kNameSize = 32;
constexpr int kHead = 32;     // u8: head 0-15, image of strip 1400
constexpr int kPosition = 33; // i8: staff position -10..10
constexpr int kInUse = 34;    // u8: 1 for a drum in use
constexpr int kVoice = 35;    // u8: 0-7
constexpr int kSize = 40;

constexpr int kHeads = 16;
constexpr int kLowestPosition = -10;
constexpr int kHighestPosition = 10;
constexpr int kVoices = 8;
} // namespace DrumRecord

// A drum record as the program uses it: every field held to its range, whatever a file stored.
struct DrumInfo {
    char name[DrumRecord::kNameSize] {};
    int head { 0 };
    int position { 0 };
    bool inUse { false };
    int voice { 0 };
};

class CDrumLib : public CLibrary {
public:
    static constexpr int kKeys = 128;
    static constexpr int kMapOffset = 16;
    static constexpr int kEntrySize = kMapOffset + kKeys * DrumRecord::kSize;
    static constexpr int kMaxInUse = 16;
    static constexpr UINT kNameStrings = 5200; // + key, keys 35-81
    static constexpr int kFirstNamedKey = 35;
    static constexpr int kLastNamedKey = 81;
    static constexpr BYTE kDefaultHead = 3;

    // One entry: keys 60, 62, 64, 65, 67, 69, 71 and 72 in use at positions -6 up to 0.
    CDrumLib();

    // Head 3 for every key, the General MIDI percussion names on keys 35-81, then the default drum-map file the
    // preferences name, which takes the entry's place when it reads.
    void LoadDefault() override;
    // The part of LoadDefault before the file: head 3 for every key, the names of keys 35-81.
    void SetDefaultNames();
    // A file without an entry has no map to give: refused.
    void ReadData(CFile& file) override;
    std::unique_ptr<CLibrary> Clone() const override;
    // The Drum Map dialog on this library and the kind's file record; TRUE when it ended with OK.
    BOOL Edit() override;
    bool CanEdit() const override { return true; }

    // The stored 40-byte drum record of a key (null for a key outside 0-127 or without an entry).
    BYTE* GetDrum(int key) const;
    // The key's record held to range: a head outside 0-15 reads 0, a position past -10..10 the nearest end, a voice
    // outside 0-7 reads 0, a name cut at 31 characters. A key outside 0-127 reads as an empty record.
    DrumInfo GetDrumInfo(int key) const;
    int CountInUse() const;

    void SetName(int key, const char* name);
    void SetHead(int key, int head);
    void SetPosition(int key, int position);
    void SetVoice(int key, int voice);
    // Switches a key in or out of use; switching in is refused (FALSE) while 16 keys are in use already.
    BOOL SetInUse(int key, bool inUse);

    // The name a key goes by on a port, channel and patch: when the instrument definitions there name no notes,
    // the General MIDI percussion name (keys 35-81, else empty); otherwise their note name, or the key's pitch with
    // its octave.
    static std::string DrumName(int16_t port, int16_t channel, int32_t patchValue, int key);
    // A drum menu item: the key's pitch with its octave right-aligned in a field of 4 blanks (6 in pitch-name
    // style 2), then ": " and the name.
    static std::string DrumMenuText(int key, const std::string& name, int style);
    // The drum pop-up menu at a screen point, one item per key named for the port, channel and patch (with Alt
    // held, keys without a name are left out), the key passed in preselected. TRUE on a choice, with the chosen
    // key and its head, staff position and voice in this map (held to range).
    BOOL ChooseDrum(int x, int y, int16_t port, int16_t channel, int32_t patchValue, int& head, int& key,
                    int& position, int& voice) const;

private:
    CDrumLib(const CDrumLib& other) = default;
};

// The pop-up palette of the 16 heads (strip 1400, two columns of eight 20-pixel cells) at a screen point with the
// head passed in preselected; TRUE with the chosen head written.
BOOL ChooseDrumHead(int x, int y, int& head);

// A drum grid's cell of the head, position or voice column, in the current drawing context: the head's image
// (strip 1400) centred, the position on a small five-line staff (0 its middle line), the voice as 1-8 centred in
// the current font.
enum class DrumCell { kHead, kPosition, kVoice };
void DrawDrumCell(const RECT& cell, DrumCell kind, int value);

// The staff position a pointer shows while the position chooser is dragged: the start position less half the
// pixels moved down (truncated toward zero), held to -10..10, or the start position again while the pointer is
// outside the chooser's frame.
int DraggedStaffPosition(int start, int pixelsDown, bool inside);
// The chooser's frame for a position shown at a point: 28 pixels left of it to 20 right, 26 pixels above the line
// of position 0 to 25 below it, that line lying 2 pixels per step below the point.
RECT StaffPositionFrame(POINT point, int position);
// The staff-position chooser, run while the press that opened it is held: a small five-line staff beside the
// screen point, the head following the pointer 2 pixels a step. TRUE with the new position when released inside
// the frame; released outside, the old position stays. Every position the head is drawn at goes to `shown`.
BOOL ChooseStaffPosition(int x, int y, int& position, std::vector<int>* shown = nullptr);

// The program's drum map library, or null while none is made.
CDrumLib* GetDrumLibrary();
