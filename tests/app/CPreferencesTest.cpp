/*
 * Checks the preferences block from two sides: in memory, where setters, getters and raw byte
 * offsets have to agree, and in the registry store, where the block is saved as one binary value
 * with font faces beside it by name. The first tests work on a local CPreferences and need no
 * setup. The later ones share the object from GetPreferences, so their fixture gives each test its
 * own store folder and puts the object back afterwards. They plant values in the store or save
 * them, call Load, and compare what comes back with what was written.
 */
#include <gtest/gtest.h>

#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"

namespace {

// The offsets are written as plain numbers because the block is stored as raw bytes. A field that
// moved would still pass through its own setter and getter, but would misread blocks saved
// earlier.
TEST(CPreferences, DefaultsAtTheirBlockOffsets)
{
    CPreferences prefs;
    const BYTE* b = prefs.GetBlock();
    // The first word is the block's size field and the second its version. Load compares both
    // before it takes a stored block, as the size and version cases further down show.
    EXPECT_EQ(LoadU16(b + 0), 4564);
    EXPECT_EQ(LoadU16(b + 2), 256);
    struct Word {
        int offset, value;
    };
    const Word words[] = { { 4, 1 },    { 58, 1 },     { 60, 76 },     { 62, 120 }, { 64, 50 },   { 68, 9 },
                           { 104, 80 }, { 106, 40 },   { 188, 5 },     { 228, 30 }, { 246, 120 }, { 258, 110 },
                           { 4356, 3 }, { 4360, 720 }, { 4388, 1800 }, { 4420, 1 }, { 4430, 16 } };
    for (const Word& w : words)
        EXPECT_EQ(LoadI16(b + w.offset), w.value) << "offset " << w.offset;
    const int ones[] = { 6, 7, 8, 9, 10, 11, 12, 16, 22, 23, 24, 25, 26, 30, 31, 55, 144, 145, 196 };
    for (int offset : ones)
        EXPECT_EQ(b[offset], 1) << "offset " << offset;
    EXPECT_EQ(b[33], 60);
    EXPECT_EQ(b[56], 0);
    EXPECT_EQ(LoadI32(b + 150), -1);
    EXPECT_TRUE(prefs.GetDragChromatically());
    EXPECT_EQ(prefs.GetOctaveOffset(), 1); // middle C is C4
    EXPECT_EQ(prefs.GetNameStyle(), CPreferences::kLetterNames);
    EXPECT_FALSE(prefs.GetKeepNameCase());
    EXPECT_EQ(prefs.GetAccidentalDistance(), 0);
}

// Two ways of handling a bad value meet here. The octave offset and the name style refuse it and
// keep the last good one, so after 2, 3 and -1 the offset is still 2. The accidental distance is
// brought into range instead.
TEST(CPreferences, NamingFieldsRefuseValuesOutsideTheirChoices)
{
    CPreferences prefs;
    prefs.SetOctaveOffset(2);
    prefs.SetOctaveOffset(3);
    prefs.SetOctaveOffset(-1);
    EXPECT_EQ(prefs.GetOctaveOffset(), 2);
    prefs.SetNameStyle(CPreferences::kSolfegeNames);
    prefs.SetNameStyle(7);
    EXPECT_EQ(prefs.GetNameStyle(), CPreferences::kSolfegeNames);
    // A damaged block reads as the defaults' choices.
    prefs.GetBlock()[22] = 9;
    // Writing through GetBlock skips the setters' checks, so the getters have to check too. A 9
    // gives neither the 2 and solfege names set above nor 9 itself, but offset 1 and letter names.
    prefs.GetBlock()[17] = 9;
    EXPECT_EQ(prefs.GetOctaveOffset(), 1);
    EXPECT_EQ(prefs.GetNameStyle(), CPreferences::kLetterNames);
    // 300 is clamped to 255, the largest value a byte holds. Cut down to its low byte it would
    // have become 44.
    prefs.SetAccidentalDistance(300);
    EXPECT_EQ(prefs.GetAccidentalDistance(), 255);
    prefs.SetDefaults();
    EXPECT_EQ(prefs.GetOctaveOffset(), 1);
}

} // namespace

TEST(CPreferences, NoteAndMarkSettingsAtTheirOffsets)
{
    CPreferences prefs;
    EXPECT_TRUE(prefs.GetPlayNotes());
    prefs.SetPlayNotes(false);
    EXPECT_EQ(prefs.GetBlock()[23], 0);
    EXPECT_EQ(prefs.GetJazzWavySymbol(), 6);
    // Text-style font i lies at 4456 + 6 i; an index outside the thirteen reads as no font.
    prefs.SetTextStyleFont(CPreferences::kMultiRestStyle, FontSpec { 3, 12, FontSpec::kBold, 0 });
    // The multi-rest style is index 12, the last of the thirteen, so its entry starts at 4456 + 6
    // * 12 = 4528. Within an entry the face is at +0, the size at +2 and the style at +4.
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 4456 + 72), 3);
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 4456 + 74), 12);
    EXPECT_EQ(prefs.GetBlock()[4456 + 76], FontSpec::kBold);
    EXPECT_EQ(prefs.GetTextStyleFont(CPreferences::kMultiRestStyle).face, 3);
    EXPECT_EQ(prefs.GetTextStyleFont(13).face, -1);
    prefs.SetTextStyleFont(-1, FontSpec { 9, 9, 0, 0 });
    prefs.SetFingeringFont(FontSpec { 5, 20, 0, 0 });
    prefs.SetTextMarkFont(FontSpec { 6, 14, 2, 0 });
    prefs.SetTextMarkChar('x');
    // Three fields lie back to back: the fingering font at 1540, the text-mark font six bytes on
    // at 1546, and the mark character six bytes after that at 1552. A font entry of another size
    // would shift the later ones.
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 1540), 5);
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 1546 + 2), 14);
    EXPECT_EQ(prefs.GetBlock()[1552], 'x');
    EXPECT_EQ(prefs.GetTextMarkFont().style, 2);
}

// The stored form: the block in "General", the text-style faces by name, each test in a settings store of its own.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "draw/AppFontTable.h"
#include "foundation/Profile.h"
#include "platform/registry/Registry.h"
#include "tests/app/AppTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty store folder and undoes what it does to the shared preferences object,
// so the tests can run in any order and leave the user's stored settings alone.
class PreferencesStore : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        const char* base = std::getenv("XDG_CONFIG_HOME");
        // An XDG_CONFIG_HOME that is unset or empty falls back to the system's temporary folder.
        const fs::path parent = base && base[0] ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(parent);
        std::string pattern = (parent / "prefs-test-XXXXXX").string();
        // mkdtemp replaces the X's in the string it is given, so the pattern has to be writable
        // and m_folder can be set only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        SetRegistryStoreFolder(m_folder.string());
        m_saved = GetPreferences();
    }
    void TearDown() override
    {
        GetPreferences() = m_saved;
        SetRegistryStoreFolder(std::string());
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so the base class's
        // TearDown still runs.
        fs::remove_all(m_folder, ec);
        apptest::AppTest::TearDown();
    }

    static std::string KeyPath() { return std::string(g_pszRegistryRoot) + "\\Preferences"; }
    // Puts a value into the store without going through CPreferences, so a test can plant data
    // that Save would not produce. A failed assertion in here ends this helper only, and the
    // calling test goes on.
    static void Write(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, KeyPath().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    // A missing key and a missing or non-text value give different marker strings, so a failed
    // comparison shows which of the two happened.
    static std::string ReadText(const char* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, KeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        char text[300] = {};
        // One byte less than the buffer is offered. The array starts zeroed, so the last byte
        // stays zero even when the stored text has no terminator.
        DWORD size = sizeof text - 1;
        DWORD type = 0;
        const LONG r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : "<none>";
    }
    static std::vector<BYTE> Block(const CPreferences& prefs)
    {
        return std::vector<BYTE>(prefs.GetBlock(), prefs.GetBlock() + CPreferences::kBlockSize);
    }
    // Two installed faces other than the default text font.
    static int Face(int k)
    {
        // found counts the faces that are not the default, since the increment is skipped for the
        // default. With three faces and the default at 1, Face(0) is 0 and Face(1) is 2. With too
        // few faces the result is 0, so a test that needs distinct ones checks the count first.
        int found = 0;
        for (int i = 0; i < GetAppFontCount(); ++i)
            if (i != GetDefaultTextFont() && found++ == k)
                return i;
        return 0;
    }

    fs::path m_folder;
    CPreferences m_saved;
};

TEST_F(PreferencesStore, BlockAndFaceNamesRoundTripByteForByte)
{
    // The test needs the default text font and two others. With fewer, the three names compared
    // below could not differ.
    ASSERT_GE(GetAppFontCount(), 3);
    CPreferences& prefs = GetPreferences();
    // The first face goes to styles such as BarText and the second to others such as Meter. Style
    // 10, Tempo, then gets a third face, so the names read back tell the three apart.
    prefs.SetDefaultFonts(static_cast<int16_t>(GetDefaultTextFont()), static_cast<int16_t>(Face(0)));
    prefs.SetTextStyleFont(10, FontSpec { static_cast<int16_t>(Face(1)), 17, FontSpec::kItalic, 9 });
    for (int i = 1560; i < 4300; i += 7) // bytes the program leaves to other readers come back as they were
        prefs.GetBlock()[i] = static_cast<BYTE>(i * 31);
    // Kind 2 gets a name of its own, so reading it back cannot succeed with a neighbour's name.
    for (int kind = 0; kind < CPreferences::kLibraryCount; ++kind)
        prefs.SetLibraryName(kind, kind == 2 ? "My Drums" : "Library");
    prefs.SetDynamicVelocity(15, 99);
    const std::vector<BYTE> before = Block(prefs);
    prefs.Save();

    char name[LF_FACESIZE + 1];
    EXPECT_EQ(ReadText("Tempo"), GetAppFontName(Face(1), name, sizeof name));
    EXPECT_EQ(ReadText("Meter"), GetAppFontName(Face(0), name, sizeof name));
    EXPECT_EQ(ReadText("BarText"), GetAppFontName(GetDefaultTextFont(), name, sizeof name));

    // Resetting first means that a match afterwards must come from the store and not from what was
    // still in memory.
    prefs.SetDefaults();
    EXPECT_TRUE(prefs.Load());
    // Load resets some session fields, as the last test shows. Equality over the whole block
    // therefore also needs those fields to hold their reset values before the save.
    EXPECT_EQ(Block(prefs), before);
    EXPECT_EQ(prefs.GetLibraryName(2), "My Drums");
}

TEST_F(PreferencesStore, ABlockOfAnotherSizeOrANewerVersionIsIgnored)
{
    CPreferences stored;
    // The flag is on by default and off in the stored block, so it shows whether Load took the
    // block.
    stored.SetFlag(PrefField::kAutoBeam, false);
    struct Case {
        const char* what;
        DWORD size;
        int sizeField;
        int version;
    };
    const Case cases[] = {
        { "one byte short", CPreferences::kBlockSize - 1, CPreferences::kBlockSize, 256 },
        { "one byte long", CPreferences::kBlockSize + 1, CPreferences::kBlockSize, 256 },
        { "size field wrong", CPreferences::kBlockSize, 4000, 256 },
        { "newer version", CPreferences::kBlockSize, CPreferences::kBlockSize, 257 },
    };
    for (const Case& c : cases) {
        // The short case loses its last byte and the long one ends in an extra zero. The size
        // field and the version are written after the copy, so each case is wrong in just the one
        // way it names.
        std::vector<BYTE> bytes(c.size, 0);
        std::copy(stored.GetBlock(), stored.GetBlock() + std::min<DWORD>(c.size, CPreferences::kBlockSize),
                  bytes.begin());
        StoreU16(bytes.data(), static_cast<uint16_t>(c.sizeField));
        StoreU16(bytes.data() + 2, static_cast<uint16_t>(c.version));
        Write("General", REG_BINARY, bytes.data(), c.size);
        // Defaults are set again for each case, so a block taken by mistake turns the flag off and
        // cannot hide behind an earlier result.
        GetPreferences().SetDefaults();
        GetPreferences().Load();
        EXPECT_TRUE(GetPreferences().GetFlag(PrefField::kAutoBeam)) << c.what;
    }
    // An older version is taken.
    StoreU16(stored.GetBlock() + 2, 255);
    Write("General", REG_BINARY, stored.GetBlock(), CPreferences::kBlockSize);
    // The last case left the flag on, so finding it off here proves that version 255 was loaded.
    GetPreferences().Load();
    EXPECT_FALSE(GetPreferences().GetFlag(PrefField::kAutoBeam));
}

TEST_F(PreferencesStore, FacesComeByNameAndAMissingOneGivesTheDefaultFont)
{
    CPreferences stored;
    // The block itself names Face(0) for the styles, so a different face after Load can come only
    // from the text values beside it.
    stored.SetDefaultFonts(static_cast<int16_t>(Face(0)), static_cast<int16_t>(Face(0)));
    Write("General", REG_BINARY, stored.GetBlock(), CPreferences::kBlockSize);
    char name[LF_FACESIZE + 1];
    GetAppFontName(Face(1), name, sizeof name);
    Write("BarText", REG_SZ, name, static_cast<DWORD>(std::strlen(name) + 1));
    // 18 is the 17 characters of the name and its terminator.
    Write("Tempo", REG_SZ, "No Such Face Here", 18);
    // A stored text need not carry its terminator.
    Write("Ending", REG_SZ, name, static_cast<DWORD>(std::strlen(name)));
    GetPreferences().Load();
    EXPECT_EQ(GetPreferences().GetTextStyleFont(0).face, Face(1));
    EXPECT_EQ(GetPreferences().GetTextStyleFont(9).face, Face(1));
    // A name that matches no installed face gives the default text font, not the Face(0) number
    // held in the block.
    EXPECT_EQ(GetPreferences().GetTextStyleFont(10).face, GetDefaultTextFont());
    EXPECT_EQ(GetPreferences().GetTextStyleFont(10).style, FontSpec::kBold); // only the face changes
    EXPECT_EQ(GetPreferences().GetTextStyleFont(10).size, 12);
}

TEST_F(PreferencesStore, LoadingClearsSessionFieldsAndEndsOrFillsLibraryNames)
{
    CPreferences stored;
    BYTE* b = stored.GetBlock();
    // These three describe a session and not a preference. Load turns the stored 42, 5 and -3 into
    // -1, 0 and 1.
    StoreI32(b + PrefField::kSelectedPatch, 42);
    StoreU16(b + PrefField::kThruTransposition, 5);
    StoreI16(b + PrefField::kCount, -3);
    std::memset(b + PrefField::kLibraryNames, 'A', 2 * CPreferences::kLibraryNameSize); // no terminator at all
    Write("General", REG_BINARY, b, CPreferences::kBlockSize);
    GetPreferences().Load();
    const CPreferences& prefs = GetPreferences();
    EXPECT_EQ(LoadI32(prefs.GetBlock() + PrefField::kSelectedPatch), -1);
    EXPECT_EQ(LoadU16(prefs.GetBlock() + PrefField::kThruTransposition), 0);
    EXPECT_EQ(LoadI16(prefs.GetBlock() + PrefField::kCount), 1);
    // The terminator goes into the last byte of the field, so 255 letters remain. Without it the
    // first name would run on into the second.
    EXPECT_EQ(prefs.GetLibraryName(0), std::string(255, 'A'));
    EXPECT_EQ(prefs.GetLibraryName(1), std::string(255, 'A'));
    EXPECT_EQ(prefs.GetLibraryName(2), "GM Drum Map");
    EXPECT_EQ(prefs.GetLibraryName(4), "Orchestra");
    // Nothing stored at all: the defaults and the default names.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    // The folder was emptied behind the store's back, so the store has to read it again before the
    // absence of the key shows.
    ReloadRegistryStore();
    // The names full of A's are still in memory and must go before the Load that finds nothing.
    GetPreferences().SetDefaults();
    GetPreferences().Load();
    EXPECT_EQ(GetPreferences().GetLibraryName(1), "Chord Library (Times 14pt)");
}

} // namespace
