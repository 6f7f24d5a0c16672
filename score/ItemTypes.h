#pragma once
// The item type codes and the table that gives each code its record size and kind name.
// Sizes here are memory sizes (the object word included); a record's stored size is kObjectWord less.

#include <cstdint>

#include "platform/core/WinTypes.h"

enum ItemType : BYTE {
    kPageItem = 0,
    kLineItem = 1,
    kStaffItem = 2,
    kTrackItem = 3,
    kTrkBarItem = 4,
    kBarItemType = 8,
    kBeatChartItem = 9,
    kBarNumberItem = 10,
    kJumperItem = 11,
    kPageTextItem = 12,
    kLyricLineItem = 13,
    kSuffixItem = 14,
    kBeamItem = 16,
    kChordItem = 17,
    kClefItem = 18,
    kCrescItem = 19,
    kDynamicItem = 20,
    kGlissandoItem = 21,
    kSymbolItem = 22,
    kKeySigItem = 23,
    kLyricItem = 24,
    kOttavaItem = 25,
    kPictItem = 26,
    kSlurItem = 27,
    kTempoItem = 28,
    kTextItem = 29,
    kTieItem = 30,
    kTupletItem = 31,
    kGraphicItem = 32,
    kBendItem = 33,
    kBarreItem = 34,
    kPedalItem = 35,
    kGroupItem = 36,
    kExpressionItem = 37,
    kHarpPedalItem = 38,
    kMultiRestItem = 39,
    kRawNoteItem = 112,
    kRestItem = 128,
    kNoteItem = 144,
    kKeyPressureItem = 170,
    kControllerItem = 171,
    kPatchChangeItem = 172,
    kChannelPressureItem = 173,
    kPitchBendItem = 174,
    kMidiDataItem = 175,
    kEndItem = 255,
};

// Jumper kinds (subtype byte of type 11) that change the class and size of the record.
constexpr BYTE kJumperRepeat = 8;
constexpr BYTE kJumperFirstEnding = 9;
constexpr BYTE kJumperSecondEnding = 10;

// Stored size for a type code and subtype byte; 0 for a code with no kind.
int GetStoredItemSize(BYTE type, BYTE subtype);
// Memory size for a type code and subtype byte; 0 for a code with no kind.
int GetMemoryItemSize(BYTE type, BYTE subtype);
// Memory size for a memory record by its type code (and its subtype for jumpers and graphics); 0 for no kind.
int16_t GetItemSize(const void* memRecord);
// Writes the kind name of a type code and subtype byte into dst (room for 32 characters).
void GetItemKindName(BYTE type, BYTE subtype, char* dst);
// True when the code names a kind of the table (the end code included).
bool IsKnownItemType(BYTE type);
