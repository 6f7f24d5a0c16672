/*
 * Answers how large a record of a given type is, what its kind is called and whether its code is
 * known. A compile-time index maps a type byte to its table row, so a lookup needs no search.
 * Jumpers, graphics and hairpins stay outside the table and are handled before it is consulted, as
 * their subtype changes the size or the name. Sizes are kept in stored form, and the memory
 * functions add the object word.
 */
#include "score/ItemTypes.h"

#include <array>
#include <cstring>
#include <iterator>

#include "score/ItemRecord.h"
#include "score/TrackRecord.h"

namespace {

struct TypeEntry {
    BYTE type;
    int16_t storedSize; // the size the kind's constructor gives, without the object word
    const char* name;
};

// Kinds whose size and name do not depend on a subtype byte. Stored sizes are the defined record sizes.
constexpr TypeEntry kTypeTable[] = {
    { kPageItem, 64, "CPage" },
    { kLineItem, 78, "System" },
    { kStaffItem, 102, "CStaff" },
    { kTrackItem, TrackRecord::kStoredSize, "CTrack" },
    { kTrkBarItem, 0, "CBarItem" }, // built by its array, never by the factory
    { kBarItemType, 108, "Bar" },
    { kBeatChartItem, 20, "Beatchart" },
    { kBarNumberItem, 44, "Bar Number" },
    { kPageTextItem, 44, "Page Text" },
    { kSuffixItem, 58, "CSuffix" },
    { kBeamItem, 32, "Beam" },
    { kChordItem, 20, "Chord" },
    { kClefItem, 14, "Clef" },
    { kDynamicItem, 16, "Dynamic" },
    { kGlissandoItem, 28, "Glissando" },
    { kSymbolItem, 24, "Symbol" },
    { kKeySigItem, 20, "Key Signature" },
    { kLyricItem, 24, "Lyric" },
    { kOttavaItem, 22, "Ottava" },
    { kPictItem, 16, "Picture" },
    { kSlurItem, 36, "Slur" },
    { kTempoItem, 68, "Tempo" },
    { kTextItem, 44, "Text" },
    { kTieItem, 30, "Tie" },
    { kTupletItem, 38, "Tuplet" },
    { kBendItem, 38, "Bend" },
    { kBarreItem, 40, "Barre" },
    { kPedalItem, 38, "Pedal" },
    { kGroupItem, 38, "Group" },
    { kExpressionItem, 36, "Expression" },
    { kHarpPedalItem, 24, "Harp Pedal" },
    { kMultiRestItem, 16, "CBarItem" },
    { kRawNoteItem, 34, "Raw" },
    { kRestItem, 16, "Rest" },
    { kNoteItem, 34, "Note" },
    { kKeyPressureItem, 10, "Key Pressure" },
    { kControllerItem, 10, "Controller" },
    { kPatchChangeItem, 10, "Patch Change" },
    { kChannelPressureItem, 10, "Channel Pressure" },
    { kPitchBendItem, 10, "Pitch Bend" },
    { kMidiDataItem, 10, "CBarItem" },
    { kEndItem, BarItemRecord::kEndStoredSize, "CBarItem" },
};

// Each type byte's first entry in the table (-1 for none): every record's size is asked for on every walk, and the
// notes stand near the table's end.
constexpr auto kTypeIndex = [] {
    // Codes without a row need -1, since 0 is the page's index. Filling from the last row to the
    // first lets the first of two rows with the same type win. An int8_t index limits the table to
    // 128 rows.
    std::array<int8_t, 256> index {};
    index.fill(-1);
    for (size_t i = std::size(kTypeTable); i-- > 0;) {
        index[kTypeTable[i].type] = static_cast<int8_t>(i);
    }
    return index;
}();

const TypeEntry* ItemTypesFindEntry(BYTE type)
{
    const int i = kTypeIndex[type];
    return i >= 0 ? &kTypeTable[i] : nullptr;
}

struct GraphicShape {
    int16_t storedSize;
    const char* name;
};
// Graphic shapes 0-4; any other shape is a plain graphic.
constexpr GraphicShape kGraphicShapes[] = {
    { 34, "Rrect" }, { 36, "Rnd Rect" }, { 34, "Oval" }, { 34, "Line" }, { 42, "Curve" },
};
constexpr int16_t kPlainGraphicStoredSize = 34;

constexpr int16_t kRepeatStoredSize = 20;
constexpr int16_t kEndingStoredSize = 72;
constexpr int16_t kTextJumperStoredSize = 76;
constexpr int16_t kCrescStoredSize = 30;

bool IsEnding(BYTE kind)
{
    return kind == kJumperFirstEnding || kind == kJumperSecondEnding;
}

} // namespace

// Jumper subtype 8 gives 20, 9 or 10 gives 72, any other 76. The track measure answers 0 from its
// own row, just like an unlisted code.
int GetStoredItemSize(BYTE type, BYTE subtype)
{
    switch (type) {
    case kJumperItem:
        if (subtype == kJumperRepeat) {
            return kRepeatStoredSize;
        }
        return IsEnding(subtype) ? kEndingStoredSize : kTextJumperStoredSize;
    case kGraphicItem:
        // Shape 4 gives 42; shape 5 is past the array and gets the plain 34.
        return subtype < std::size(kGraphicShapes) ? kGraphicShapes[subtype].storedSize : kPlainGraphicStoredSize;
    case kCrescItem:
        return kCrescStoredSize;
    default:
        break;
    }
    const TypeEntry* e = ItemTypesFindEntry(type);
    return e ? e->storedSize : 0;
}

int GetMemoryItemSize(BYTE type, BYTE subtype)
{
    const int stored = GetStoredItemSize(type, subtype);
    // 0 passes through, so a code without a size is not taken for a record of just an object word.
    // With an 8-byte word, a clef's 14 becomes 22.
    return stored > 0 ? stored + ItemRecord::kObjectWord : 0;
}

// Ignores the record's size field, so a note grown by extra heads still gives its kind's default;
// RecordSize reads the actual length.
int16_t GetItemSize(const void* memRecord)
{
    const BYTE* p = StoredPart(memRecord);
    const BYTE type = LoadU8(p + ItemRecord::kType);
    // The subtype byte exists only in the records whose kind reads it.
    const BYTE subtype = (type == kJumperItem || type == kGraphicItem) ? LoadU8(p + BarItemRecord::kSubtype) : 0;
    return static_cast<int16_t>(GetMemoryItemSize(type, subtype));
}

// strcpy and strcat check no bounds, so a new name must fit the caller's 32 characters, terminator
// included.
void GetItemKindName(BYTE type, BYTE subtype, char* dst)
{
    switch (type) {
    case kJumperItem:
        std::strcpy(dst, subtype == kJumperRepeat ? "Repeat" : IsEnding(subtype) ? "Ending" : "Jumper");
        return;
    case kGraphicItem:
        std::strcpy(dst, "Graphic");
        if (subtype < std::size(kGraphicShapes)) {
            // Joined without a space: shape 1 gives "GraphicRnd Rect", shape 5 just "Graphic".
            std::strcat(dst, kGraphicShapes[subtype].name);
        }
        return;
    case kCrescItem:
        // Only the low two bits count: 1 to 3 name a decrescendo, 4 a crescendo.
        std::strcpy(dst, (subtype & 0x03) != 0 ? "Decrescendo" : "Crescendo");
        return;
    default:
        break;
    }
    const TypeEntry* e = ItemTypesFindEntry(type);
    std::strcpy(dst, e ? e->name : "CBarItem");
}

// Kinds sized outside the table must be named here, or CreateItem would build them as bare bar
// items.
bool IsKnownItemType(BYTE type)
{
    return type == kJumperItem || type == kGraphicItem || type == kCrescItem || ItemTypesFindEntry(type) != nullptr;
}
