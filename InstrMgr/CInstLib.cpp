/*
 * Keeps the instrument records in fixed-size byte entries and turns a chosen one into an
 * InstrumentChoice. The table is filled from a library file or, when that yields no entries, from
 * rows of the program's string resources. Each built-in row starts from the same blank record, and
 * drum rows also take notes from the drum library. Stored numbers are not checked on the way in;
 * GetChoice brings most of them into range on the way out. Picking goes from a track name to a
 * preselected menu item, then to the picked entry's values.
 */
#include "InstrMgr/CInstLib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CInstDlg.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/MidiPickers.h"
#include "foundation/ResString.h"
#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"

namespace {

// Fields 0 to 12 of a row; 0 and 7 are read with the rest but not stored.
constexpr int kBuiltInFields = 13;
constexpr int kInstLibClefKinds = 14; // clef codes 0-13
// Also the highest program number that HeldProgram accepts.
constexpr int kInstLibHighestKey = 127;
// Limit in either direction for the shifts GetChoice hands out; the dialog's constant of the same
// name is a separate, narrower limit of 36.
constexpr int kMaxSemitones = 127;
// Where the preferences block keeps the output port new instruments are given (i16).
constexpr int kNewInstrumentDevice = 1554;

// Reads at most size - 1 characters, so a field that lacks its terminator can't run into the next
// one.
std::string InstLibText(const BYTE* record, int offset, int size)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, static_cast<size_t>(size) - 1));
}

// Clearing the whole field first removes the tail of a longer old text and supplies the
// terminator, since at most size - 1 characters are copied: a 16-byte field keeps 15.
void InstLibStoreText(BYTE* record, int offset, int size, const std::string& text)
{
    std::memset(record + offset, 0, static_cast<size_t>(size));
    std::memcpy(record + offset, text.data(), std::min(text.size(), static_cast<size_t>(size) - 1));
}

// The 4-byte code as the packed patch value: its first byte the highest.
int32_t PackedCode(const BYTE* code)
{
    // The unsigned casts keep a first byte of 0x80 or more from shifting into the sign bit of an
    // int. FF FF FF FF gives -1, 00 00 00 05 gives 5.
    return static_cast<int32_t>((static_cast<uint32_t>(code[0]) << 24) | (static_cast<uint32_t>(code[1]) << 16) |
                                (static_cast<uint32_t>(code[2]) << 8) | code[3]);
}

// A clef code outside 0-13 becomes clef 0.
int InstLibHeldClef(int clef)
{
    return clef >= 0 && clef < kInstLibClefKinds ? clef : 0;
}

// A patch value below 128 is a program; anything else leaves the patch to the code.
int16_t HeldProgram(int value)
{
    return static_cast<int16_t>(value >= 0 && value <= kInstLibHighestKey ? value : -1);
}

// Field k of built-in row r.
std::string InstLibField(int row, int field)
{
    char text[kResStringSize];
    GetStringResField(row, field, text, sizeof text);
    return text;
}

// A field without a leading number reads as 0, which is a valid program, so a row without a
// program has to say -1.
int InstLibNumber(const std::string& field)
{
    return std::atoi(field.c_str());
}

} // namespace

CInstLib::CInstLib()
{
    SetMagic("VEIL");
    SetEntrySize(kEntrySize);
}

// Returns null both when the allocation fails and when the copy did not take over everything, so a
// caller never gets a partial library.
std::unique_ptr<CLibrary> CInstLib::Clone() const
{
    std::unique_ptr<CInstLib> copy(new (std::nothrow) CInstLib(*this));
    if (!copy || !copy->CopiedWhole(*this))
        return nullptr;
    return copy;
}

// Fills the record's drum slots from the drums in use, in rising key order and without gaps. With
// only keys 36 and 38 in use, they land in slots 0 and 1. Drums beyond kDrumCount are dropped, and
// without a drum library the record stays as it was.
void CInstLib::FillDrumNotes(BYTE* record, bool withVoices)
{
    // One nonzero key means the record already has its own drum notes, which must not be
    // overwritten.
    for (int d = 0; d < InstRecord::kDrumCount; ++d)
        if (record[InstRecord::kDrums + InstRecord::kDrumSize * d + InstRecord::kDrumKey] != 0)
            return;
    const CDrumLib* drums = GetDrumLibrary();
    if (drums == nullptr)
        return;
    int filled = 0;
    for (int key = 0; key < CDrumLib::kKeys && filled < InstRecord::kDrumCount; ++key) {
        const DrumInfo drum = drums->GetDrumInfo(key);
        if (!drum.inUse)
            continue;
        BYTE* note = record + InstRecord::kDrums + InstRecord::kDrumSize * filled++;
        // Kept as a signed byte, so -2 is stored as 0xFE; GetChoice casts it back the same way.
        note[InstRecord::kDrumPosition] = static_cast<BYTE>(static_cast<signed char>(drum.position));
        note[InstRecord::kDrumHead] = static_cast<BYTE>(drum.head);
        note[InstRecord::kDrumKey] = static_cast<BYTE>(key);
        if (withVoices)
            note[InstRecord::kDrumVoice] = static_cast<BYTE>(drum.voice);
    }
}

BOOL CInstLib::Edit()
{
    CInstDlg dialog;
    return dialog.EditLibrary(*this, kTemplateId, GetLibraryRecord(LibraryKind::kInstruments));
}

// Whatever is not set here stays zero, including the low note, channel, clefs and transpositions.
// The range is therefore 0-127, with one voice and no program.
void CInstLib::InitEntry(BYTE* record)
{
    std::memset(record, 0, kEntrySize);
    StoreI16(record + InstRecord::kVoiceCount, 1);
    StoreI16(record + InstRecord::kHighNote, kInstLibHighestKey);
    StoreI16(record + InstRecord::kDevice, LoadI16(GetPreferences().GetBlock() + kNewInstrumentDevice));
    StoreI16(record + InstRecord::kGMProgram, -1);
    StoreI16(record + InstRecord::kPatch, -1);
    StoreI16(record + InstRecord::kPatchWord, -1);
    StoreI16(record + InstRecord::kSelectionKind, InstRecord::kCodeSelection);
    // Four 0xFF bytes pack to -1, matching the patch fields above.
    std::memset(record + InstRecord::kPatchCode, 0xFF, 4);
}

// Replaces the current entries. If one row can't be added, the library is left empty rather than
// half filled.
BOOL CInstLib::LoadBuiltIn()
{
    RemoveAllEntries();
    for (int r = 0; r < kBuiltInCount; ++r) {
        BYTE record[kEntrySize];
        InitEntry(record);
        std::vector<std::string> f;
        for (int k = 0; k < kBuiltInFields; ++k)
            f.push_back(InstLibField(r, k));
        record[InstRecord::kStaffKind] = static_cast<BYTE>(InstLibNumber(f[1]));
        InstLibStoreText(record, InstRecord::kName, InstRecord::kNameSize, f[2]);
        InstLibStoreText(record, InstRecord::kShortName, InstRecord::kShortNameSize, f[3]);
        // The high note comes before the low note in the row.
        StoreI16(record + InstRecord::kHighNote, static_cast<int16_t>(InstLibNumber(f[4])));
        StoreI16(record + InstRecord::kLowNote, static_cast<int16_t>(InstLibNumber(f[5])));
        StoreI16(record + InstRecord::kTransposition, static_cast<int16_t>(InstLibNumber(f[6])));
        StoreI16(record + InstRecord::kClef, static_cast<int16_t>(InstLibNumber(f[8])));
        StoreI16(record + InstRecord::kTransposedClef, static_cast<int16_t>(InstLibNumber(f[9])));
        StoreI16(record + InstRecord::kVoiceCount, static_cast<int16_t>(InstLibNumber(f[10])));
        StoreI16(record + InstRecord::kKeyPlus, static_cast<int16_t>(InstLibNumber(f[11])));
        const int program = InstLibNumber(f[12]);
        // With -1 the patch fields keep InitEntry's values. Otherwise only the last code byte
        // changes: program 40 makes the code FF FF FF 28.
        if (program != -1) {
            StoreI16(record + InstRecord::kGMProgram, static_cast<int16_t>(program));
            StoreI16(record + InstRecord::kPatch, static_cast<int16_t>(program));
            StoreI16(record + InstRecord::kPatchWord, static_cast<int16_t>(program));
            record[InstRecord::kPatchCode + 3] = static_cast<BYTE>(program);
        }
        // Needs the drum library to be loaded already, or the slots stay zero. Voices are left at
        // the 0 from InitEntry.
        if (record[InstRecord::kStaffKind] == 1)
            FillDrumNotes(record, false);
        if (!AddEntry(record)) {
            RemoveAllEntries();
            return FALSE;
        }
    }
    return TRUE;
}

void CInstLib::LoadDefault()
{
    const std::string name = GetPreferences().GetLibraryName(static_cast<int>(LibraryKind::kInstruments));
    Open(GetLibraryRecord(LibraryKind::kInstruments), name.c_str());
    // The entry count decides, not the result of Open, so a file that opens but holds no
    // instruments also leads to the built-in set.
    if (GetCount() == 0)
        LoadBuiltIn();
}

std::string CInstLib::GetName(int index) const
{
    const BYTE* entry = GetEntry(index);
    return entry != nullptr ? InstLibText(entry, InstRecord::kName, InstRecord::kNameSize) : std::string();
}

std::string CInstLib::GetShortName(int index) const
{
    const BYTE* entry = GetEntry(index);
    return entry != nullptr ? InstLibText(entry, InstRecord::kShortName, InstRecord::kShortNameSize) : std::string();
}

// The match is exact, including case. Among duplicates the last one wins, because the loop runs on
// after a hit; -1 means none.
int CInstLib::FindByName(const char* name) const
{
    if (name == nullptr)
        return -1;
    int found = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (GetName(i) == name)
            found = i;
    }
    return found;
}

// The index goes in as the item to preselect and comes out as the one picked. It is left untouched
// when the library is empty or nothing valid is picked.
BOOL CInstLib::ChooseInstrument(int x, int y, int& index) const
{
    CMenuBox box;
    if (GetCount() <= 0 || !box.AllocItems(GetCount()))
        return FALSE;
    for (int i = 0; i < GetCount(); ++i)
        box.SetItemText(i, GetName(i).c_str());
    // An index outside the library becomes -1, meaning no preselected item.
    int16_t item = static_cast<int16_t>(index >= 0 && index < GetCount() ? index : -1);
    if (!RunPickerMenu(box, x, y, item) || item < 0 || item >= GetCount())
        return FALSE;
    index = item;
    return TRUE;
}

bool CInstLib::GetChoice(int index, InstrumentChoice* choice) const
{
    const BYTE* e = GetEntry(index);
    if (e == nullptr || choice == nullptr)
        return false;
    // Built in a local and copied out at the end, so the caller's choice is unchanged when the
    // function returns false.
    InstrumentChoice c;
    c.staffKind = e[InstRecord::kStaffKind] <= 2 ? e[InstRecord::kStaffKind] : 0;
    InstLibStoreText(reinterpret_cast<BYTE*>(c.name), 0, sizeof c.name, GetName(index));
    InstLibStoreText(reinterpret_cast<BYTE*>(c.shortName), 0, sizeof c.shortName, GetShortName(index));
    c.clef = static_cast<BYTE>(InstLibHeldClef(LoadI16(e + InstRecord::kClef)));
    c.transposedClef = static_cast<BYTE>(InstLibHeldClef(LoadI16(e + InstRecord::kTransposedClef)));
    c.transposition =
        static_cast<int16_t>(std::clamp<int>(LoadI16(e + InstRecord::kTransposition), -kMaxSemitones, kMaxSemitones));
    const int low = std::clamp<int>(LoadI16(e + InstRecord::kLowNote), 0, kInstLibHighestKey);
    const int high = std::clamp<int>(LoadI16(e + InstRecord::kHighNote), 0, kInstLibHighestKey);
    // A range stored the wrong way round is turned: low 80 and high 40 come out as 40-80.
    c.rangeLow = static_cast<BYTE>(std::min(low, high));
    c.rangeHigh = static_cast<BYTE>(std::max(low, high));
    c.voiceCount = std::clamp<int>(LoadI16(e + InstRecord::kVoiceCount), 1, InstRecord::kMaxVoices);
    c.voiceTransposition =
        static_cast<int16_t>(std::clamp<int>(LoadI16(e + InstRecord::kKeyPlus), -kMaxSemitones, kMaxSemitones));
    c.program = HeldProgram(LoadI16(e + InstRecord::kPatch));
    c.patch = PackedCode(e + InstRecord::kPatchCode);
    c.device = LoadI16(e + InstRecord::kDevice);
    const int channel = LoadI16(e + InstRecord::kChannel);
    c.channel = static_cast<int16_t>(channel >= 0 && channel < InstRecord::kChannels ? channel : 0);
    c.gmProgram = HeldProgram(LoadI16(e + InstRecord::kGMProgram));
    // Other staff kinds leave the drum entries as InstrumentChoice sets them up.
    if (c.staffKind == 1) {
        for (int d = 0; d < InstRecord::kDrumCount; ++d) {
            const BYTE* note = e + InstRecord::kDrums + InstRecord::kDrumSize * d;
            InstrumentChoice::DrumEntry& drum = c.drums[d];
            // The inner cast must come before the clamp: read as unsigned, 0xFE would be 254 and
            // end at the highest position instead of being taken as -2.
            drum.staffPos = static_cast<signed char>(std::clamp<int>(static_cast<signed char>(note[InstRecord::kDrumPosition]),
                                                                     DrumRecord::kLowestPosition,
                                                                     DrumRecord::kHighestPosition));
            drum.head = note[InstRecord::kDrumHead] < DrumRecord::kHeads ? note[InstRecord::kDrumHead] : 0;
            drum.pitch = note[InstRecord::kDrumKey] <= kInstLibHighestKey ? note[InstRecord::kDrumKey] : 0;
            drum.voice = note[InstRecord::kDrumVoice] < DrumRecord::kVoices ? note[InstRecord::kDrumVoice] : 0;
        }
    }
    *choice = c;
    return true;
}

// Null when no instrument library is there or the registered one has another type.
CInstLib* GetInstrumentLibrary()
{
    return dynamic_cast<CInstLib*>(GetLibrary(LibraryKind::kInstruments));
}

// The track's name only preselects an item. GetChoice runs after a successful pick, when index
// already holds the picked entry; a cancelled menu returns false and leaves the choice alone.
bool ChooseLibraryInstrument(int x, int y, const char* trackName, InstrumentChoice* choice)
{
    const CInstLib* library = GetInstrumentLibrary();
    if (library == nullptr)
        return false;
    int index = library->FindByName(trackName);
    return library->ChooseInstrument(x, y, index) && library->GetChoice(index, choice);
}
