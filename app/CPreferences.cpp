#include "app/CPreferences.h"

#include <cstring>

#include "app/EngraverRecord.h"
#include "foundation/ResString.h"

namespace {

constexpr uint16_t kBlockVersion = 256;

struct ByteDefault {
    int offset;
    BYTE value;
};
constexpr ByteDefault kByteDefaults[] = {
    { PreferencesRecord::kAutoBeam, 1 },
    { PreferencesRecord::kAutoPosition, 1 },
    { PreferencesRecord::kAutoTranscribe, 1 },
    { PreferencesRecord::kDefaultsByte9, 1 },
    { PreferencesRecord::kDefaultsByte10, 1 },
    { PreferencesRecord::kSkipTiedLyrics, 1 },
    { PreferencesRecord::kKeyChangeDoubleBar, 1 },
    { PreferencesRecord::kDragChromatic, 1 },
    { PreferencesRecord::kMiddleC, 1 },
    { PreferencesRecord::kPlayWhileEditing, 1 },
    { PreferencesRecord::kPlayDynamics, 1 },
    { PreferencesRecord::kPlayTrills, 1 },
    { PreferencesRecord::kSpaceBarPlaysFromCursor, 1 },
    { PreferencesRecord::kRecordOption1, 1 },
    { PreferencesRecord::kRecordOption2, 1 },
    { PreferencesRecord::kRecordOption3, 60 },
    { PreferencesRecord::kClickInRecord, 1 },
    { PreferencesRecord::kKeyboardThru, 1 },
    { PreferencesRecord::kThruFollowsTracks, 1 },
    { PreferencesRecord::kShowActivity, 1 },
};

struct WordDefault {
    int offset;
    int16_t value;
};
constexpr WordDefault kWordDefaults[] = {
    { PreferencesRecord::kDefaultsMark, 1 },
    { PreferencesRecord::kCountIn, 1 },
    { PreferencesRecord::kClick1 + 0, 76 },
    { PreferencesRecord::kClick1 + 2, 120 },
    { PreferencesRecord::kClick1 + 4, 50 },
    { PreferencesRecord::kClick1 + 8, 9 },
    { PreferencesRecord::kClick2 + 0, 76 },
    { PreferencesRecord::kClick2 + 2, 80 },
    { PreferencesRecord::kClick2 + 4, 40 },
    { PreferencesRecord::kClick2 + 8, 9 },
    { PreferencesRecord::kDefaults188, 5 },
    // The default engraving record.
    { PreferencesRecord::kEngraving + EngraverRecord::kBarsPerSystem, 3 },
    { PreferencesRecord::kEngraving + EngraverRecord::kSystemsPerPage, 4 },
    { PreferencesRecord::kEngraving + EngraverRecord::kStaffSpacing, 720 },
    { PreferencesRecord::kEngraving + EngraverRecord::kSystemSpacing, 1080 },
    { PreferencesRecord::kEngraving + EngraverRecord::kGroupSpacing, 840 },
    { PreferencesRecord::kEngraving + EngraverRecord::kBarlineThickness, 15 },
    { PreferencesRecord::kEngraving + EngraverRecord::kBeamGap, 30 },
    { PreferencesRecord::kEngraving + EngraverRecord::kBeamThickness, 60 },
    { PreferencesRecord::kEngraving + EngraverRecord::kStemThickness, 12 },
    { PreferencesRecord::kEngraving + EngraverRecord::kStaffLineThickness, 10 },
    { PreferencesRecord::kEngraving + 32, 1800 },
    { PreferencesRecord::kEngraving + EngraverRecord::kBarlineToClef, 120 },
    { PreferencesRecord::kEngraving + EngraverRecord::kBarlineToFirst, 120 },
    { PreferencesRecord::kEngraving + EngraverRecord::kClefToNote, 600 },
    { PreferencesRecord::kEngraving + EngraverRecord::kClefToOther, 420 },
    { PreferencesRecord::kEngraving + EngraverRecord::kKeyToMeter, 300 },
    { PreferencesRecord::kEngraving + EngraverRecord::kKeyToOther, 180 },
    { PreferencesRecord::kEngraving + EngraverRecord::kMeterToOther, 240 },
    { PreferencesRecord::kEngraving + 64, 1 },
    { PreferencesRecord::kEngraving + 68, 60 },
    { PreferencesRecord::kEngraving + 70, 65 },
    { PreferencesRecord::kEngraving + 72, 2 },
    { PreferencesRecord::kEngraving + 74, 16 },
};

constexpr int16_t kVelocityDefaults[16] = { 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 110, 110, 110, 110, 110, 110 };

// Point sizes and styles of the text-style fonts (face numbers come from the font table at start-up).
struct FontDefault {
    int16_t points;
    BYTE style;
};
constexpr FontDefault kTextFontDefaults[PreferencesRecord::kTextFontCount] = {
    { 12, 0 }, { 12, 0 }, { 12, 0 }, { 12, 0 }, { 12, 0 }, { 9, 0 },  { 12, 0 },
    { 12, 0 }, { 9, 0 },  { 12, 0 }, { 12, 1 }, { 24, 0 }, { 12, 1 },
};

constexpr UINT kFirstLibraryNameString = 6640;

void StoreFontSpec(BYTE* spec, int16_t points, BYTE style)
{
    StoreI16(spec, 0);
    StoreI16(spec + 2, points);
    StoreU8(spec + 4, style);
    StoreU8(spec + 5, 0);
}

} // namespace

CPreferences::CPreferences()
{
    SetDefaults(m_block);
}

void CPreferences::SetDefaults(BYTE* block)
{
    std::memset(block, 0, PreferencesRecord::kSize);
    StoreU16(block + PreferencesRecord::kBlockSize, PreferencesRecord::kSize);
    StoreU16(block + PreferencesRecord::kVersion, kBlockVersion);
    for (const ByteDefault& d : kByteDefaults) {
        StoreU8(block + d.offset, d.value);
    }
    for (const WordDefault& d : kWordDefaults) {
        StoreI16(block + d.offset, d.value);
    }
    StoreI32(block + PreferencesRecord::kThruPatch, -1);
    for (int i = 0; i < 16; ++i) {
        StoreI16(block + PreferencesRecord::kVelocities + 2 * i, kVelocityDefaults[i]);
    }
    for (int i = 0; i < PreferencesRecord::kLibraryNameCount; ++i) {
        char* name =
            reinterpret_cast<char*>(block + PreferencesRecord::kLibraryNames + PreferencesRecord::kLibraryNameSize * i);
        LoadResString(kFirstLibraryNameString + static_cast<UINT>(i), name, PreferencesRecord::kLibraryNameSize);
    }
    for (int i = 0; i < PreferencesRecord::kTextFontCount; ++i) {
        StoreFontSpec(block + PreferencesRecord::kTextFonts + 6 * i, kTextFontDefaults[i].points,
                      kTextFontDefaults[i].style);
    }
    StoreFontSpec(block + PreferencesRecord::kExtraFont, 12, 1);
}

int16_t CPreferences::GetStaffDistance() const
{
    return LoadI16(GetDefaultEngraving() + EngraverRecord::kStaffSpacing);
}

int16_t CPreferences::GetSystemDistance() const
{
    return LoadI16(GetDefaultEngraving() + EngraverRecord::kSystemSpacing);
}

int16_t CPreferences::GetGroupDistance() const
{
    return LoadI16(GetDefaultEngraving() + EngraverRecord::kGroupSpacing);
}

namespace {
constexpr int kDefaultDeviceOffsets[CPreferences::kDefaultDeviceCount] = {
    PreferencesRecord::kClick1 + PreferencesRecord::kClickPort,
    PreferencesRecord::kClick2 + PreferencesRecord::kClickPort,
    PreferencesRecord::kThruPort,
    PreferencesRecord::kRemapPort,
};
} // namespace

int16_t CPreferences::GetDefaultDevice(int index) const
{
    return index >= 0 && index < kDefaultDeviceCount ? LoadI16(m_block + kDefaultDeviceOffsets[index]) : -1;
}

void CPreferences::SetDefaultDevice(int index, int16_t port)
{
    if (index >= 0 && index < kDefaultDeviceCount) {
        StoreI16(m_block + kDefaultDeviceOffsets[index], port);
    }
}

CPreferences& Prefs()
{
    static CPreferences prefs;
    return prefs;
}
