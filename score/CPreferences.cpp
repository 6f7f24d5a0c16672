/*
 * Keeps the user's settings in one flat byte block whose layout is also the stored format: the
 * accessors read and write fixed offsets in it, Save puts it in the registry as it stands and Load
 * takes it back. SetDefaults and then SetDefaultFonts belong before Load, which keeps the current
 * contents when nothing acceptable is stored. Font faces are also saved by name, because the face
 * numbers in the block only index the running program's font table. GetPreferences gives the
 * shared object, and engraving values can be read through a current record that replaces the
 * preferences' own.
 */
#include "score/CPreferences.h"

#include <algorithm>
#include <cstring>

#include "draw/AppFontTable.h"
#include "foundation/Profile.h"
#include "foundation/ResString.h"
#include "items/CTempo.h"
#include "platform/core/LittleEndian.h"
#include "platform/registry/Registry.h"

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
constexpr int kTempoShow = 21;          // u8: bit 0 text, bit 1 metronome shown by new tempo marks
constexpr int kMiddleC = 22;            // u8: 0 C3, 1 C4, 2 C5
constexpr int kPlayNotes = 23;          // u8: play notes while inserting or dragging
constexpr int kAutoBeam = 6;            // u8: beam the notes again after an edit changes their times
constexpr int kAutoSaveLibraries = 9;   // u8: save a changed library when its dialog ends with OK
constexpr int kTextStyleFonts = 4456;   // 13 font specs of 6 bytes
constexpr int kFingeringFont = 1540;    // font spec
constexpr int kTextMarkFont = 1546;     // font spec
constexpr int kTextMarkChar = 1552;     // u8
constexpr int kJazzWavySymbol = 1553;   // u8
// The two ports lie inside the click groups below: 60 + 6 = 66 and 102 + 6 = 108. Moving a group
// or reordering its fields means changing these as well.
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

// Byte and word defaults have separate tables because the width decides how much is written: a
// word entry at offset 60 also sets byte 61.
struct ByteDefault {
    int offset;
    BYTE value;
};
struct WordDefault {
    int offset;
    int16_t value;
};

// Offsets missing from both tables stay zero, so the metronome starts on for recording (55) but
// off for playback (56). The 2 for kTempoShow sets only bit 1: new tempo marks show the metronome
// part without the text.
const ByteDefault kByteDefaults[] = {
    { 6, 1 },  { 7, 1 },   { 8, 1 },  { 9, 1 },   { 10, 1 },  { 11, 1 },  { 12, 1 },
    { 16, 1 }, { 22, 1 },  { 23, 1 }, { 24, 1 },  { 25, 1 },  { 26, 1 },  { 30, 1 },
    { 31, 1 }, { 33, 60 }, { 55, 1 }, { 144, 1 }, { 145, 1 }, { 196, 1 }, { kJazzWavySymbol, 6 }, { kTempoShow, 2 },
};

// Offsets are those of the low byte and go up in twos within a group. An odd or repeated offset
// here would overwrite half or all of a neighbouring value.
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

// Takes bytes 150 to 153, exactly the room between the thru channel at 148 and the transposition
// at 154.
constexpr int kSelectedPatch = 150; // i32, -1 for none

} // namespace

void CPreferences::SetDefaults()
{
    // Clearing comes first, since the tables list only the values that differ from zero. The text
    // style fonts are left with face 0 and size 0 until SetDefaultFonts fills them.
    m_block.fill(0);
    BYTE* b = m_block.data();
    // Load checks these two fields before it accepts a stored block, so a block without them would
    // be turned down at the next start.
    StoreU16(b + kSizeField, kBlockSize);
    StoreU16(b + kVersionField, kBlockVersion);
    for (const ByteDefault& d : kByteDefaults)
        StoreU8(b + d.offset, d.value);
    for (const WordDefault& d : kWordDefaults)
        StoreI16(b + d.offset, d.value);
    StoreI32(b + kSelectedPatch, -1);
}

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
void CPreferences::SetAccidentalDistance(int distance)
{
    // Clamped, not rejected as in the setters for octave and name style: -5 is stored as 0 and 300
    // as 255, where a plain cast would turn 300 into 44.
    StoreU8(m_block.data() + kAccidentalDistance, static_cast<BYTE>(distance < 0     ? 0
                                                                    : distance > 255 ? 255
                                                                                     : distance));
}

int CPreferences::GetOctaveOffset() const
{
    // A damaged block must not move names by more than the three offered choices.
    const int v = LoadU8(m_block.data() + kMiddleC);
    // A stored 7 reads as 1, the same choice that SetDefaults makes.
    return v <= 2 ? v : 1;
}
void CPreferences::SetOctaveOffset(int offset)
{
    // An offset outside the range leaves the earlier choice in place.
    if (offset >= 0 && offset <= 2)
        StoreU8(m_block.data() + kMiddleC, static_cast<BYTE>(offset));
}

int CPreferences::GetNameStyle() const
{
    const int v = LoadU8(m_block.data() + kNameStyle);
    // The byte is unsigned, so one upper test is enough: a value past the last style falls back to
    // letter names.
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

BYTE CPreferences::GetTempoShow() const
{
    // Only the two defined bits count, so a stored 6 reads as 2. The setter applies the same mask
    // and clears the other bits of the byte.
    return LoadU8(m_block.data() + kTempoShow) & 0x03;
}
void CPreferences::SetTempoShow(BYTE flags)
{
    StoreU8(m_block.data() + kTempoShow, flags & 0x03);
}

bool CPreferences::GetPageOverflowMoves() const
{
    return LoadU8(m_block.data() + kPageOverflowMoves) != 0;
}
void CPreferences::SetPageOverflowMoves(bool on)
{
    StoreU8(m_block.data() + kPageOverflowMoves, on ? 1 : 0);
}

int16_t CPreferences::GetStaffDistance() const
{
    // The three distances come from the preferences' own engraving record, whatever record
    // SetCurrentEngraving has put in force.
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
    // This flag is a 16-bit field, unlike the byte flags around it, so reader and writer must both
    // use the word width.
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
int16_t CPreferences::GetRemapChannel() const
{
    return LoadI16(m_block.data() + kRemapChannel);
}
void CPreferences::SetRemapTarget(int16_t port, int16_t channel)
{
    // Port and channel are stored as given, without a range check. The port is the same field that
    // SetDefaultDevice reaches with index 3.
    StoreI16(m_block.data() + kRemapPort, port);
    StoreI16(m_block.data() + kRemapChannel, channel);
}

CPreferences::Click CPreferences::GetClick(int which) const
{
    // Zero selects the accented click and any other value the unaccented one. The five fields
    // follow each other in steps of two bytes, so the port of the second click is read at 102 + 6
    // = 108.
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
CPreferences::Thru CPreferences::GetThru() const
{
    const BYTE* b = m_block.data();
    // The values are listed in the order of Thru's members: on, follow, port, channel, patch,
    // transposition. The patch is the only 32-bit one, which leaves room for -1 as "none" beside
    // the whole range of patch numbers.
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
// The position in this list is the index callers pass, so the order must stay. The entries are not
// separate settings but the port fields of the clicks, thru and remapping: SetDefaultDevice(0, 3)
// makes GetClick(0).port 3 as well.
constexpr int kDefaultDeviceOffsets[CPreferences::kDefaultDeviceCount] = { kClick1Port, kClick2Port, kSelectedPort,
                                                                           kRemapPort };
}

int16_t CPreferences::GetDefaultDevice(int index) const
{
    // An index out of range gives -1, which callers can tell from port 0.
    return index >= 0 && index < kDefaultDeviceCount ? LoadI16(m_block.data() + kDefaultDeviceOffsets[index]) : -1;
}
void CPreferences::SetDefaultDevice(int index, int16_t port)
{
    if (index >= 0 && index < kDefaultDeviceCount)
        StoreI16(m_block.data() + kDefaultDeviceOffsets[index], port);
}

CPreferences& GetPreferences()
{
    // Built on the first call and shared from then on. Its address also serves as a test: Load and
    // SetDefaultFonts refresh the tempo number font only when they run on this object, not on
    // another instance.
    static CPreferences prefs;
    return prefs;
}

namespace {
// Not owned and not copied: a record set here must stay alive until another one, or null, takes
// its place.
BYTE* g_currentEngraving = nullptr;
}

BYTE* GetCurrentEngraving()
{
    // With no record set, the preferences' own engraving values apply, so the result can be read
    // without a null test.
    return g_currentEngraving ? g_currentEngraving : GetPreferences().GetEngraving();
}

void SetCurrentEngraving(BYTE* record)
{
    // Passing null goes back to the preferences' values.
    g_currentEngraving = record;
}

int GetAccidentalGap()
{
    // Follows the current engraving record, so the gap can change with SetCurrentEngraving
    // although the preferences stay the same.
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
bool CPreferences::GetAutoBeam() const
{
    return LoadU8(m_block.data() + kAutoBeam) != 0;
}
void CPreferences::SetAutoBeam(bool on)
{
    StoreU8(m_block.data() + kAutoBeam, on ? 1 : 0);
}
bool CPreferences::GetAutoSaveLibraries() const
{
    return LoadU8(m_block.data() + kAutoSaveLibraries) != 0;
}
void CPreferences::SetAutoSaveLibraries(bool on)
{
    StoreU8(m_block.data() + kAutoSaveLibraries, on ? 1 : 0);
}
void CPreferences::SetPlayNotes(bool on)
{
    StoreU8(m_block.data() + kPlayNotes, on ? 1 : 0);
}

FontSpec CPreferences::GetTextStyleFont(int index) const
{
    // An index out of range yields a default-built spec instead of reading neighbouring bytes.
    // Inside the range the specs lie end to end: index 11 starts at 4456 + 11 * 6 = 4522.
    if (index < 0 || index >= kTextStyleCount)
        return FontSpec {};
    return FontSpec::Load(m_block.data() + kTextStyleFonts + FontSpec::kStoredSize * index);
}

FontSpec CPreferences::GetUsableTextStyleFont(int index) const
{
    FontSpec font = GetTextStyleFont(index);
    // Face -1 is what ResolveStoredFaces leaves for a style without a name. The default font takes
    // its place, and face 0 if there is no default either. Only the returned copy changes, so Save
    // still writes the style as unset.
    if (font.face < 0)
        font.face = static_cast<int16_t>(std::max(GetDefaultTextFont(), 0));
    if (font.size <= 0)
        font.size = 12;
    return font;
}

void CPreferences::SetTextStyleFont(int index, const FontSpec& font)
{
    if (index >= 0 && index < kTextStyleCount)
        font.Store(m_block.data() + kTextStyleFonts + FontSpec::kStoredSize * index);
}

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

// The names are also the registry values that hold the faces, so renaming one cuts it off from
// what is already stored. Their order is that of the font specs in the block; the assertion below
// checks the count, not the order.
const char* const CPreferences::kTextStyleNames[] = {
    "BarText",   "SystemText", "RehearsalText", "PageText", "LyricText", "BarNumber", "TrackName",
    "TrackAbbr", "Tablature",  "Ending",        "Tempo",    "Meter",     "MultiRest",
};
static_assert(std::size(CPreferences::kTextStyleNames) == CPreferences::kTextStyleCount);

namespace {

constexpr const char* kPreferencesKey = "Preferences";
constexpr const char* kBlockValue = "General";
constexpr DWORD kFaceNameSize = 256;

std::string PreferencesKeyPath()
{
    return std::string(g_pszRegistryRoot) + "\\" + kPreferencesKey;
}

std::string FaceName(int16_t face)
{
    // Starts empty so that a negative face gives an empty name, which Save and Load carry through
    // as "no face".
    char name[LF_FACESIZE + 1] = "";
    if (face >= 0)
        GetAppFontName(face, name, sizeof name);
    return name;
}

// Size in points and style of each text style's start-up font.
struct StyleDefault {
    int16_t size;
    uint8_t style;
};
// In the order of kTextStyleNames: the 24-point entry is "Meter", and the bold ones are "Tempo"
// and "MultiRest".
constexpr StyleDefault kStyleDefaults[CPreferences::kTextStyleCount] = {
    { 12, 0 },
    { 12, 0 },
    { 12, 0 },
    { 12, 0 },
    { 12, 0 },
    { 9, 0 },
    { 12, 0 },
    { 12, 0 },
    { 9, 0 },
    { 12, 0 },
    { 12, FontSpec::kBold },
    { 24, 0 },
    { 12, FontSpec::kBold },
};
// Must stay the position of "Meter" in kTextStyleNames, the one style that takes the music face.
constexpr int kMeterStyle = 11;

} // namespace

void CPreferences::SetDefaultFonts(int16_t textFace, int16_t musicFace)
{
    for (int i = 0; i < kTextStyleCount; ++i)
        SetTextStyleFont(i, FontSpec { i == kMeterStyle ? musicFace : textFace, kStyleDefaults[i].size,
                                       kStyleDefaults[i].style, 0 });
    FontSpec { textFace, 12, FontSpec::kBold, 0 }.Store(m_block.data() + PrefField::kFurtherFont);
    // The tempo marks keep a copy of the "Tempo" style.
    if (this == &GetPreferences())
        ResetTempoNumberFont();
}

BOOL CPreferences::Load()
{
    // The registry value is read into a scratch object, so a failed or unacceptable read leaves
    // this object's settings untouched.
    CPreferences stored;
    HKEY key = nullptr;
    const bool open = RegOpenKeyEx(HKEY_CURRENT_USER, PreferencesKeyPath().c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    bool accepted = false;
    if (open) {
        DWORD type = 0;
        // On input the room in the block, on return the bytes read. A longer value makes the query
        // fail; a shorter one succeeds but fails the size test.
        DWORD size = kBlockSize;
        // A value of any other size is another program's or a damaged one: the defaults stay.
        if (RegQueryValueEx(key, kBlockValue, nullptr, &type, stored.GetBlock(), &size) == ERROR_SUCCESS &&
            size == static_cast<DWORD>(kBlockSize)) {
            const BYTE* b = stored.GetBlock();
            // A block from an older version is accepted and one from a newer version is not, since
            // its fields could mean something else.
            accepted = LoadU16(b + kSizeField) == kBlockSize && LoadU16(b + kVersionField) <= kBlockVersion;
        } else {
            stored.SetDefaults();
        }
    }
    if (accepted) {
        std::array<std::string, kTextStyleCount> faces;
        for (int i = 0; i < kTextStyleCount; ++i) {
            // Must run before m_block is replaced: it takes the name of the face in force now,
            // which stands in when the registry has no text value for the style.
            faces[i] = FaceName(GetTextStyleFont(i).face);
            // One byte larger than the size passed to the query, so even a value of 256 bytes
            // leaves a zero at the end.
            char name[kFaceNameSize + 1] = {};
            DWORD type = 0;
            DWORD size = kFaceNameSize;
            if (RegQueryValueEx(key, kTextStyleNames[i], nullptr, &type, reinterpret_cast<BYTE*>(name), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ)
                faces[i] = std::string(name, strnlen(name, size)); // a stored text need not be terminated
        }
        m_block = stored.m_block;
        // Needs the new block in place, because it keeps each style's stored size and style bits
        // and replaces only the face.
        ResolveStoredFaces(faces);
    }
    // The key stays open until here because the face names are read after the block has been
    // checked.
    if (open)
        RegCloseKey(key);

    BYTE* b = m_block.data();
    // From here on the steps run whether or not a block was accepted. Transposition and selected
    // patch do not survive a restart: each load sets them back to 0 and -1.
    StoreU16(b + PrefField::kThruTransposition, 0);
    StoreI32(b + PrefField::kSelectedPatch, -1);
    // A missing, zero or negative count becomes 1.
    if (LoadI16(b + PrefField::kCount) < 1)
        StoreI16(b + PrefField::kCount, 1);
    for (int kind = 0; kind < kLibraryCount; ++kind) {
        // Names are used as C strings: a stored one fills its field at most.
        BYTE* field = b + PrefField::kLibraryNames + kLibraryNameSize * kind;
        // Cutting at the last byte comes before the test for an empty name, so a field without a
        // terminator loses its last character instead of running into the next name.
        field[kLibraryNameSize - 1] = 0;
        if (field[0] == 0) {
            char text[kLibraryNameSize];
            // An empty name gets its default from the string resources, where the names follow
            // each other in the order of the kinds.
            LoadResString(kLibraryNameStrings + kind, text, sizeof text);
            SetLibraryName(kind, text);
        }
    }
    if (this == &GetPreferences())
        ResetTempoNumberFont();
    // The result is TRUE even when nothing was stored, so it does not tell whether settings were
    // found.
    return TRUE;
}

void CPreferences::ResolveStoredFaces(const std::array<std::string, kTextStyleCount>& faces)
{
    for (int i = 0; i < kTextStyleCount; ++i) {
        FontSpec font = GetTextStyleFont(i);
        if (faces[i].empty()) {
            // An empty name means the style had no face, and that is kept apart from a name this
            // machine lacks, which gets the default text font below.
            font.face = -1;
        } else {
            const int found = FindAppFont(faces[i].c_str(), false);
            font.face = static_cast<int16_t>(found >= 0 ? found : GetDefaultTextFont());
        }
        SetTextStyleFont(i, font);
    }
}

void CPreferences::Save() const
{
    HKEY key = nullptr;
    // Without write access to the key nothing is saved and the caller is not told.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, PreferencesKeyPath().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
        return;
    // The face numbers go out with the block, but Load replaces those of the text styles using the
    // names written below.
    RegSetValueEx(key, kBlockValue, 0, REG_BINARY, m_block.data(), kBlockSize);
    for (int i = 0; i < kTextStyleCount; ++i) {
        const std::string face = FaceName(GetTextStyleFont(i).face);
        RegSetValueEx(key, kTextStyleNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(face.c_str()),
                      static_cast<DWORD>(face.size() + 1));
    }
    RegCloseKey(key);
}

bool CPreferences::GetFlag(int offset) const
{
    // Access by raw offset checks only the block's bounds. A value outside a setting's range can
    // get in this way: SetByte(22, 9) is stored, and GetOctaveOffset then reads it as 1.
    return offset >= 0 && offset < kBlockSize && m_block[offset] != 0;
}
void CPreferences::SetFlag(int offset, bool on)
{
    if (offset >= 0 && offset < kBlockSize)
        m_block[offset] = on ? 1 : 0;
}
BYTE CPreferences::GetByte(int offset) const
{
    return offset >= 0 && offset < kBlockSize ? m_block[offset] : 0;
}
void CPreferences::SetByte(int offset, BYTE value)
{
    if (offset >= 0 && offset < kBlockSize)
        m_block[offset] = value;
}

std::string CPreferences::GetLibraryName(int kind) const
{
    if (kind < 0 || kind >= kLibraryCount)
        return {};
    const char* field =
        reinterpret_cast<const char*>(m_block.data() + PrefField::kLibraryNames) + kLibraryNameSize * kind;
    // The length is limited to the field, so a name that fills it completely is returned without
    // reading into the next one.
    return std::string(field, strnlen(field, kLibraryNameSize));
}
void CPreferences::SetLibraryName(int kind, const char* name)
{
    if (kind < 0 || kind >= kLibraryCount || name == nullptr)
        return;
    BYTE* field = m_block.data() + PrefField::kLibraryNames + kLibraryNameSize * kind;
    // One byte is kept back for the terminator; a longer name is cut.
    const size_t n = strnlen(name, kLibraryNameSize - 1);
    // The whole field is cleared first, which supplies the terminator and keeps the tail of a
    // longer old name out of the saved block.
    std::memset(field, 0, kLibraryNameSize);
    std::memcpy(field, name, n);
}

int16_t CPreferences::GetDynamicVelocity(int index) const
{
    // Velocities are packed two bytes apart, so index 3 lies 6 bytes into the list. An index out
    // of range reads as 0.
    return index >= 0 && index < kDynamicsCount ? LoadI16(m_block.data() + PrefField::kDynamics + 2 * index) : 0;
}
void CPreferences::SetDynamicVelocity(int index, int16_t velocity)
{
    if (index >= 0 && index < kDynamicsCount)
        StoreI16(m_block.data() + PrefField::kDynamics + 2 * index, velocity);
}
