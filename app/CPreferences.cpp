/*
 * Keeps the program's settings in one fixed-size byte block and gives typed access to it. The
 * accessors load or store values at constant offsets, so those offsets are the storage layout.
 * Some words can be reached by two routes: the click ports, for example, through both SetClick and
 * SetDefaultDevice. SetDefaults rebuilds the whole block, and GetPreferences hands out the one
 * shared instance. The engraving record in use is either the block's own or one named through
 * SetCurrentEngraving.
 */
#include "app/CPreferences.h"

#include "platform/core/LittleEndian.h"

namespace {

// Block offsets (see docs/preferences.md for the fields whose place this program chose).
constexpr int kSizeField = 0;
constexpr int kVersionField = 2;
constexpr int kSkipTiedLyrics = 11;     // u8: "&Skip Tied Notes in Lyrics"
constexpr int kDragChromatically = 16;  // u8
constexpr int kNameStyle = 17;          // u8: letters, German, solfege
constexpr int kKeepNameCase = 18;       // u8
constexpr int kAccidentalDistance = 19; // u8
constexpr int kPageOverflowMoves = 20;  // u8: 1 move systems on, 0 enlarge the page
constexpr int kMiddleC = 22;            // u8: 0 C3, 1 C4, 2 C5
constexpr int kPlayNotes = 23;          // u8: play notes while inserting or dragging
constexpr int kAutoBeam = 6;            // u8: beam the notes again after an edit changes their times
constexpr int kTextStyleFonts = 4456;   // 13 font specs of 6 bytes
constexpr int kFingeringFont = 1540;    // font spec
constexpr int kTextMarkFont = 1546;     // font spec
constexpr int kTextMarkChar = 1552;     // u8
constexpr int kJazzWavySymbol = 1553;   // u8
// The same word as the port inside the first click (60 + 6); likewise 108 is 102 + 6 in the
// second. SetClick and SetDefaultDevice therefore overwrite each other's port.
constexpr int kClick1Port = 66;         // i16
constexpr int kClick2Port = 108;        // i16
constexpr int kMetronomeInRecord = 55;  // u8
constexpr int kMetronomeInPlay = 56;    // u8
constexpr int kClick1 = 60;             // i16 x 5: note, velocity, duration, port, channel
constexpr int kClick2 = 102;            // the same for the unaccented click
constexpr int kThruOn = 144;            // u8
constexpr int kThruFollow = 145;        // u8: the second thru flag
constexpr int kSelectedPort = 146;      // u16: the globally selected output port, which keyboard thru uses
constexpr int kThruChannel = 148;       // u16
constexpr int kThruTransposition = 154; // i16
constexpr int kRemapUnknown = 190;      // u16
constexpr int kRemapPort = 192;         // u16
constexpr int kRemapChannel = 194;      // u16: 0-15

struct ByteDefault {
    int offset;
    BYTE value;
};
struct WordDefault {
    int offset;
    int16_t value;
};

// Fields missing from both default tables stay 0, so page overflow starts as enlarging the page
// without an entry here.
const ByteDefault kByteDefaults[] = {
    { 6, 1 },  { 7, 1 },   { 8, 1 },  { 9, 1 },   { 10, 1 },  { 11, 1 },  { 12, 1 },
    { 16, 1 }, { 22, 1 },  { 23, 1 }, { 24, 1 },  { 25, 1 },  { 26, 1 },  { 30, 1 },
    { 31, 1 }, { 33, 60 }, { 55, 1 }, { 144, 1 }, { 145, 1 }, { 196, 1 }, { kJazzWavySymbol, 6 },
};

// Dynamic mark m sits at 228 + 2m, so marks 0 to 9 start at 30 to 120 in steps of 10, and marks 10
// to 15 start at 110.
const WordDefault kWordDefaults[] = {
    { 4, 1 },
    { 58, 1 },
    // Metronome clicks: note, velocity, length, port, channel.
    { 60, 76 },
    { 62, 120 },
    { 64, 50 },
    { 66, 0 },
    { 68, 9 },
    { 102, 76 },
    { 104, 80 },
    { 106, 40 },
    { 108, 0 },
    { 110, 9 },
    { 188, 5 },
    // Velocities of the dynamic marks.
    { 228, 30 },
    { 230, 40 },
    { 232, 50 },
    { 234, 60 },
    { 236, 70 },
    { 238, 80 },
    { 240, 90 },
    { 242, 100 },
    { 244, 110 },
    { 246, 120 },
    { 248, 110 },
    { 250, 110 },
    { 252, 110 },
    { 254, 110 },
    { 256, 110 },
    { 258, 110 },
    // Default engraving settings.
    { 4356, 3 },
    { 4358, 4 },
    { 4360, 720 },
    { 4362, 1080 },
    { 4364, 840 },
    { 4372, 15 },
    { 4374, 30 },
    { 4376, 60 },
    { 4378, 12 },
    { 4380, 10 },
    { 4388, 1800 },
    { 4390, 120 },
    { 4392, 120 },
    { 4394, 600 },
    { 4396, 420 },
    { 4398, 300 },
    { 4400, 180 },
    { 4402, 240 },
    { 4420, 1 },
    { 4424, 60 },
    { 4426, 65 },
    { 4428, 2 },
    { 4430, 16 },
};

// Takes the four bytes 150 to 153, right before kThruTransposition. The default tables hold only
// 8-bit and 16-bit values, so SetDefaults stores the -1 separately.
constexpr int kSelectedPatch = 150; // i32, -1 for none

} // namespace

// The block is zeroed first, so no earlier value survives, and the header, the tables and the
// patch are then written over the zeros. Running the fill later would erase them.
void CPreferences::SetDefaults()
{
    m_block.fill(0);
    BYTE* b = m_block.data();
    StoreU16(b + kSizeField, kBlockSize);
    StoreU16(b + kVersionField, kBlockVersion);
    for (const ByteDefault& d : kByteDefaults)
        StoreU8(b + d.offset, d.value);
    for (const WordDefault& d : kWordDefaults)
        StoreI16(b + d.offset, d.value);
    StoreI32(b + kSelectedPatch, -1);
}

// Any nonzero byte reads as on, though the setter writes only 1 or 0.
bool CPreferences::GetDragChromatically() const
{
    return LoadU8(m_block.data() + kDragChromatically) != 0;
}
void CPreferences::SetDragChromatically(bool on)
{
    StoreU8(m_block.data() + kDragChromatically, on ? 1 : 0);
}

int CPreferences::GetAccidentalDistance() const
{
    return LoadU8(m_block.data() + kAccidentalDistance);
}
// Values outside a byte go to the nearest end: 300 is stored as 255 and -4 as 0. Without the limit
// the cast would turn 300 into 44.
void CPreferences::SetAccidentalDistance(int distance)
{
    StoreU8(m_block.data() + kAccidentalDistance, static_cast<BYTE>(distance < 0     ? 0
                                                                    : distance > 255 ? 255
                                                                                     : distance));
}

int CPreferences::GetOctaveOffset() const
{
    // A damaged block must not move names by more than the three offered choices.
    const int v = LoadU8(m_block.data() + kMiddleC);
    return v <= 2 ? v : 1;
}
// An offset outside 0 to 2 is ignored and the old choice stays.
void CPreferences::SetOctaveOffset(int offset)
{
    if (offset >= 0 && offset <= 2)
        StoreU8(m_block.data() + kMiddleC, static_cast<BYTE>(offset));
}

// A byte above kSolfegeNames reads as letter names. The load is unsigned, so no negative value has
// to be caught here.
int CPreferences::GetNameStyle() const
{
    const int v = LoadU8(m_block.data() + kNameStyle);
    return v <= kSolfegeNames ? v : kLetterNames;
}
void CPreferences::SetNameStyle(int style)
{
    if (style >= kLetterNames && style <= kSolfegeNames)
        StoreU8(m_block.data() + kNameStyle, static_cast<BYTE>(style));
}

bool CPreferences::GetKeepNameCase() const
{
    return LoadU8(m_block.data() + kKeepNameCase) != 0;
}
void CPreferences::SetKeepNameCase(bool on)
{
    StoreU8(m_block.data() + kKeepNameCase, on ? 1 : 0);
}

bool CPreferences::GetPageOverflowMoves() const
{
    return LoadU8(m_block.data() + kPageOverflowMoves) != 0;
}
void CPreferences::SetPageOverflowMoves(bool on)
{
    StoreU8(m_block.data() + kPageOverflowMoves, on ? 1 : 0);
}

// This distance, like the two below, comes from the block's own engraving record even while
// SetCurrentEngraving has another one in use; GetAccidentalGap follows the current one.
int16_t CPreferences::GetStaffDistance() const
{
    return LoadI16(m_block.data() + kEngravingOffset + EngravingRecord::kStaffSpacing);
}
int16_t CPreferences::GetSystemDistance() const
{
    return LoadI16(m_block.data() + kEngravingOffset + EngravingRecord::kSystemSpacing);
}
int16_t CPreferences::GetGroupDistance() const
{
    return LoadI16(m_block.data() + kEngravingOffset + EngravingRecord::kGroupSpacing);
}

bool CPreferences::GetRemapUnknown() const
{
    return LoadU16(m_block.data() + kRemapUnknown) != 0;
}
void CPreferences::SetRemapUnknown(bool on)
{
    StoreU16(m_block.data() + kRemapUnknown, on ? 1 : 0);
}
int16_t CPreferences::GetRemapPort() const
{
    return LoadI16(m_block.data() + kRemapPort);
}
// Returned as stored, which may lie outside 0 to 15 in a damaged block; the preferences page
// clamps it before using it as a list index.
int16_t CPreferences::GetRemapChannel() const
{
    return LoadI16(m_block.data() + kRemapChannel);
}
void CPreferences::SetRemapTarget(int16_t port, int16_t channel)
{
    StoreI16(m_block.data() + kRemapPort, port);
    StoreI16(m_block.data() + kRemapChannel, channel);
}

// Any value of which other than 0 means the second click. The five words lie two bytes apart, so
// the first click's channel is at 60 + 8 = 68.
CPreferences::Click CPreferences::GetClick(int which) const
{
    const BYTE* b = m_block.data() + (which == 0 ? kClick1 : kClick2);
    return Click { LoadI16(b), LoadI16(b + 2), LoadI16(b + 4), LoadI16(b + 6), LoadI16(b + 8) };
}
void CPreferences::SetClick(int which, const Click& click)
{
    BYTE* b = m_block.data() + (which == 0 ? kClick1 : kClick2);
    StoreI16(b, click.note);
    StoreI16(b + 2, click.velocity);
    StoreI16(b + 4, click.duration);
    StoreI16(b + 6, click.port);
    StoreI16(b + 8, click.channel);
}
bool CPreferences::GetMetronomeInRecord() const
{
    return LoadU8(m_block.data() + kMetronomeInRecord) != 0;
}
bool CPreferences::GetMetronomeInPlay() const
{
    return LoadU8(m_block.data() + kMetronomeInPlay) != 0;
}
void CPreferences::SetMetronome(bool inRecord, bool inPlay)
{
    StoreU8(m_block.data() + kMetronomeInRecord, inRecord ? 1 : 0);
    StoreU8(m_block.data() + kMetronomeInPlay, inPlay ? 1 : 0);
}
// The port is the word that default device 2 also names, so a change through SetDefaultDevice
// shows up here.
CPreferences::Thru CPreferences::GetThru() const
{
    const BYTE* b = m_block.data();
    return Thru { LoadU8(b + kThruOn) != 0,  LoadU8(b + kThruFollow) != 0, LoadI16(b + kSelectedPort),
                  LoadI16(b + kThruChannel), LoadI32(b + kSelectedPatch),  LoadI16(b + kThruTransposition) };
}
void CPreferences::SetThru(const Thru& thru)
{
    BYTE* b = m_block.data();
    StoreU8(b + kThruOn, thru.on ? 1 : 0);
    StoreU8(b + kThruFollow, thru.follow ? 1 : 0);
    StoreI16(b + kSelectedPort, thru.port);
    StoreI16(b + kThruChannel, thru.channel);
    StoreI32(b + kSelectedPatch, thru.patch);
    StoreI16(b + kThruTransposition, thru.transposition);
}

namespace {
// The index picks a word that other accessors use too: 0 and 1 are the click ports, 2 the thru
// port and 3 the remap port. Reordering the list changes what a caller's index means.
constexpr int kDefaultDeviceOffsets[CPreferences::kDefaultDeviceCount] = { kClick1Port, kClick2Port, kSelectedPort,
                                                                           kRemapPort };
}

// An index outside the list gives -1 here and is ignored by SetDefaultDevice.
int16_t CPreferences::GetDefaultDevice(int index) const
{
    return index >= 0 && index < kDefaultDeviceCount ? LoadI16(m_block.data() + kDefaultDeviceOffsets[index]) : -1;
}
void CPreferences::SetDefaultDevice(int index, int16_t port)
{
    if (index >= 0 && index < kDefaultDeviceCount)
        StoreI16(m_block.data() + kDefaultDeviceOffsets[index], port);
}

// Built on the first call and kept until the program ends. The reference leads to the shared block
// itself, so a caller that may have to undo its edits needs a copy first, as DoPreferencesSheet
// takes one.
CPreferences& GetPreferences()
{
    static CPreferences prefs;
    return prefs;
}

namespace {
// Null means that the block's own engraving record is in use.
BYTE* g_currentEngraving = nullptr;
}

BYTE* GetCurrentEngraving()
{
    return g_currentEngraving ? g_currentEngraving : GetPreferences().GetEngraving();
}

// Keeps only the pointer, so the record must stay alive until another one is set. Passing null
// goes back to the record in the preferences.
void SetCurrentEngraving(BYTE* record)
{
    g_currentEngraving = record;
}

int GetAccidentalGap()
{
    return LoadI16(GetCurrentEngraving() + EngravingRecord::kAccidentalGap);
}

bool CPreferences::GetSkipTiedInLyrics() const
{
    return LoadU8(m_block.data() + kSkipTiedLyrics) != 0;
}
void CPreferences::SetSkipTiedInLyrics(bool on)
{
    StoreU8(m_block.data() + kSkipTiedLyrics, on ? 1 : 0);
}

bool CPreferences::GetPlayNotes() const
{
    return LoadU8(m_block.data() + kPlayNotes) != 0;
}
// Mark 3 is read at 228 + 6 = 234, which defaults to 60. A mark outside 0 to 15 gives 0.
int CPreferences::GetDynamicVelocity(int mark) const
{
    constexpr int kDynamicVelocities = 228; // 16 x u16
    if (mark < 0 || mark > 15) {
        return 0;
    }
    return LoadU16(m_block.data() + kDynamicVelocities + 2 * mark);
}
bool CPreferences::GetAutoBeam() const
{
    return LoadU8(m_block.data() + kAutoBeam) != 0;
}
void CPreferences::SetAutoBeam(bool on)
{
    StoreU8(m_block.data() + kAutoBeam, on ? 1 : 0);
}
void CPreferences::SetPlayNotes(bool on)
{
    StoreU8(m_block.data() + kPlayNotes, on ? 1 : 0);
}

// Record i starts at 4456 + 6i, so the track name font, record 6, is at 4492. An index out of
// range gives a default FontSpec, and the setter ignores it.
FontSpec CPreferences::GetTextStyleFont(int index) const
{
    if (index < 0 || index >= kTextStyleCount)
        return FontSpec {};
    return FontSpec::Load(m_block.data() + kTextStyleFonts + FontSpec::kStoredSize * index);
}
void CPreferences::SetTextStyleFont(int index, const FontSpec& font)
{
    if (index >= 0 && index < kTextStyleCount)
        font.Store(m_block.data() + kTextStyleFonts + FontSpec::kStoredSize * index);
}

// The fonts at 1540 and 1546 and the character at 1552 lie back to back, which works only while a
// stored FontSpec is six bytes; a larger one would spill into the next field.
FontSpec CPreferences::GetFingeringFont() const
{
    return FontSpec::Load(m_block.data() + kFingeringFont);
}
void CPreferences::SetFingeringFont(const FontSpec& font)
{
    font.Store(m_block.data() + kFingeringFont);
}
FontSpec CPreferences::GetTextMarkFont() const
{
    return FontSpec::Load(m_block.data() + kTextMarkFont);
}
void CPreferences::SetTextMarkFont(const FontSpec& font)
{
    font.Store(m_block.data() + kTextMarkFont);
}
BYTE CPreferences::GetTextMarkChar() const
{
    return LoadU8(m_block.data() + kTextMarkChar);
}
void CPreferences::SetTextMarkChar(BYTE ch)
{
    StoreU8(m_block.data() + kTextMarkChar, ch);
}
BYTE CPreferences::GetJazzWavySymbol() const
{
    return LoadU8(m_block.data() + kJazzWavySymbol);
}
