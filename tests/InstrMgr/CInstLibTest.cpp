// The instrument library: the built-in table against its rows, percussion rows taking the drum map's drums in
// use, names cut to the record's fields, the default load, the chooser the tracks use, and records read from files
// held to range before a track takes them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CInstLib.h"
#include "foundation/ResString.h"
#include "platform/core/LittleEndian.h"
#include "platform/res/StringTable.h"
#include "score/CPreferences.h"
#include "score/InstrumentLookup.h"
#include "tests/InstrMgr/LibraryTestSupport.h"
#include "tests/support/ScriptedPicker.h"

namespace fs = std::filesystem;

namespace {

using namespace librarytest;

// Byte offset into the block that GetPreferences().GetBlock() returns. The tests store a 16-bit
// device number there and expect it back in the device field of records made afterwards.
constexpr int kPreferencesNewInstrumentDevice = 1554;

// One expected entry of the built-in table. The initialisers in Rows() follow the member order,
// and high stands before low, so 77, 53 means a range from 53 up to 77.
struct Row {
    const char* name;
    const char* shortName;
    // 1 marks the rows whose records carry drum notes taken from the drum map. For the other kinds
    // all sixteen drum notes must be zero.
    int kind;
    int high;
    int low;
    int transposition;
    int clef;
    int transposedClef;
    int voices;
    int keyPlus;
    // Expected in three 16-bit fields and again, cut to a byte, at the end of the patch code: 52
    // gives FF FF FF 34, while the -1 of the percussion rows gives FF FF FF FF.
    int program;
};

// The built-in instruments as the library's documentation lists them.
const std::vector<Row>& Rows()
{
    // Row r is compared with library entry r, so the order here is part of the expectation. It is
    // not strictly alphabetical: Clarinet in Eb comes before Clarinet in Bb, and Tubular Bells
    // before Tuba. The chooser test also relies on it, since its index 18 must be Clarinet in Bb.
    static const std::vector<Row> rows = {
        { "Alto", "A.", 0, 77, 53, 0, 0, 0, 1, 0, 52 },
        { "Alto Flute", "Alt. Fl.", 0, 91, 55, 5, 0, 0, 1, 0, 73 },
        { "Alto Saxophone", "Alt. Sax.", 0, 80, 46, 9, 0, 0, 1, 0, 65 },
        { "Baritone", "Bar.", 0, 71, 47, 0, 1, 0, 1, 0, 52 },
        { "Baritone Horn", "Bar. Hn.", 0, 72, 34, 14, 1, 0, 1, 0, 60 },
        { "Baritone Saxophone", "Bar. Sax.", 0, 68, 37, 21, 0, 0, 1, 0, 67 },
        { "Bass", "B.", 0, 67, 43, 0, 1, 1, 1, 0, 32 },
        { "Bass Clarinet", "Bs. Cl.", 0, 77, 38, 14, 0, 0, 1, 0, 71 },
        { "Bass Drum", "B.D.", 1, 127, 0, 0, 11, 11, 1, 0, -1 },
        { "Bass Flute", "Bs. Fl.", 0, 91, 55, 0, 0, 0, 1, -12, 73 },
        { "Bass Guitar", "Bs. Gtr.", 0, 62, 24, 0, 1, 1, 4, -12, 34 },
        { "Bass Trombone in F", "Bs. Tbn.", 0, 65, 35, 0, 1, 1, 1, 0, 57 },
        { "Bass Trombone in G", "Bs. Tbn.", 0, 67, 37, 0, 1, 1, 1, 0, 57 },
        { "Bassoon", "Bsn.", 0, 76, 34, 0, 1, 1, 1, 0, 70 },
        { "Bells", "Bells", 0, 83, 55, 0, 0, 0, 1, 24, 14 },
        { "Celesta", "Cel.", 0, 96, 48, 0, 0, 0, 1, 12, 8 },
        { "Cello", "Vc.", 0, 81, 36, 0, 1, 1, 1, 0, 42 },
        { "Clarinet in Eb", "Eb Cl.", 0, 94, 55, -3, 0, 0, 1, 0, 71 },
        { "Clarinet in Bb", "Bb Cl.", 0, 94, 47, 2, 0, 0, 1, 0, 71 },
        { "Clarinet in A", "A Cl.", 0, 93, 46, 3, 0, 0, 1, 0, 71 },
        { "Contrabass Clarinet in Bb", "Bb Cbs. Cl.", 0, 75, 39, 26, 0, 0, 1, 0, 71 },
        { "Contrabass Tuba", "Cbs. Tba.", 0, 63, 24, 0, 1, 1, 1, 0, 58 },
        { "Contrabassoon", "Cbsn.", 0, 53, 22, 0, 1, 1, 1, -12, 70 },
        { "Cornet in Bb", "Cor.", 0, 84, 52, 2, 0, 0, 1, 0, 56 },
        { "Double Bass", "D. B.", 0, 62, 24, 0, 1, 1, 1, -12, 43 },
        { "Drums", "Dms.", 1, 127, 0, 0, 11, 11, 8, 0, -1 },
        { "Electric Piano", "E. Pno.", 0, 127, 0, 0, 0, 0, 4, 0, 2 },
        { "English Horn", "E. H.", 0, 81, 52, 7, 0, 0, 1, 0, 69 },
        { "Euphonium", "Euph.", 0, 70, 34, 0, 1, 1, 1, 0, 60 },
        { "Fluegelhorn", "Flhn.", 0, 84, 52, 2, 0, 0, 1, 0, 56 },
        { "Flute", "Fl.", 0, 96, 59, 0, 0, 0, 1, 0, 73 },
        { "French Horn", "Hn.", 0, 84, 42, 7, 0, 0, 1, 0, 60 },
        { "Glockenspiel", "Glock.", 0, 108, 72, 0, 0, 0, 1, 24, 9 },
        { "Guitar", "Gtr.", 0, 81, 40, 0, 0, 0, 4, -12, 25 },
        { "Harp", "Hp.", 0, 116, 23, 0, 0, 0, 4, 0, 46 },
        { "Harpsichord", "Hpd.", 0, 89, 29, 0, 0, 0, 4, 0, 6 },
        { "Marimba", "Mar.", 0, 96, 45, 0, 0, 0, 4, 0, 12 },
        { "Oboe", "Ob.", 0, 91, 58, 0, 0, 0, 1, 0, 68 },
        { "Organ", "Org.", 0, 96, 36, 0, 0, 0, 4, 0, 16 },
        { "Percussion", "Perc.", 1, 127, 0, 0, 11, 11, 8, 0, -1 },
        { "Piano", "Pno.", 0, 108, 21, 0, 0, 0, 4, 0, 0 },
        { "Piccolo", "Picc.", 0, 108, 74, 0, 0, 0, 1, 12, 72 },
        { "Snare Drum", "S.D.", 1, 127, 0, 0, 11, 11, 1, 0, -1 },
        { "Soprano", "S.", 0, 82, 57, 0, 0, 0, 1, 0, 52 },
        { "Soprano Saxophone", "Sop. Sax.", 0, 87, 56, 2, 0, 0, 1, 0, 64 },
        { "Strings", "Str.", 0, 100, 40, 0, 0, 0, 4, 0, 48 },
        { "Synthesizer", "Syn.", 0, 127, 0, 0, 0, 0, 4, 0, 95 },
        { "Tablature", "Tab.", 2, 81, 40, 0, 13, 3, 1, 0, 24 },
        { "Tenor", "T.", 0, 72, 48, 0, 1, 1, 1, 0, 52 },
        { "Tenor Saxophone", "Ten. Sax.", 0, 75, 44, 14, 0, 0, 1, 0, 66 },
        { "Tenor Trombone", "Ten.Tbn.", 0, 75, 32, 0, 1, 1, 1, 0, 57 },
        { "Timpani", "Timp.", 0, 57, 38, 0, 1, 1, 4, 0, 47 },
        { "Trombone", "Trb.", 0, 70, 40, 0, 1, 1, 1, 0, 57 },
        { "Trumpet in A", "A Tpt.", 0, 81, 51, 3, 0, 0, 1, 0, 56 },
        { "Trumpet in Bb", "Bb Tpt.", 0, 84, 52, 2, 0, 0, 1, 0, 56 },
        { "Trumpet in C", "C Tpt.", 0, 84, 54, 0, 0, 0, 1, 0, 56 },
        { "Trumpet in D", "D Tpt.", 0, 88, 58, -2, 0, 0, 1, 0, 56 },
        { "Tubular Bells", "Tub. Bells", 0, 79, 52, 0, 0, 0, 4, 0, 14 },
        { "Tuba", "Tba.", 0, 67, 29, 0, 1, 1, 1, 0, 58 },
        { "Vibraphone", "Vibe.", 0, 89, 53, 0, 0, 0, 4, 0, 11 },
        { "Viola", "Va.", 0, 93, 48, 0, 2, 2, 1, 0, 41 },
        { "Violin", "Vn", 0, 100, 55, 0, 0, 0, 1, 0, 40 },
        { "Violin I", "Vn.I", 0, 100, 55, 0, 0, 0, 1, 0, 40 },
        { "Violin II", "Vn.II", 0, 100, 55, 0, 0, 0, 1, 0, 40 },
        { "Xylophone", "Xyl.", 0, 96, 53, 0, 0, 0, 4, 12, 13 },
    };
    return rows;
}

// Gives each test its own pair of library folders and a registered drum map. Preferences, folders,
// registered libraries and the string table are reached through free functions and outlive a test,
// so TearDown puts back or clears whatever SetUp or a test body may have changed.
class InstLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The built-in instruments are read from the string table, so it has to be in place before
        // a test calls LoadBuiltIn.
        RegisterStringTable();
        // The whole block is copied because tests write raw offsets into it as well as calling
        // setters.
        m_savedPrefs.assign(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = fs::temp_directory_path() / ("brevano-instlib-" + std::to_string(::getpid()));
        fs::create_directories(m_dir / "user");
        fs::create_directories(m_dir / "shipped");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        m_drums.SetDefaultNames();
        // Registered by pointer, so what a test changes in m_drums later is seen by the next
        // LoadBuiltIn. The percussion test depends on that.
        SetLibrary(LibraryKind::kDrumMap, &m_drums);
    }
    void TearDown() override
    {
        // Both registrations are plain pointers, one to a member of this fixture and one possibly
        // to a library on a test's stack, so neither may be left for the next test.
        SetLibrary(LibraryKind::kDrumMap, nullptr);
        SetLibrary(LibraryKind::kInstruments, nullptr);
        SetLibraryFolders("", "");
        std::memcpy(GetPreferences().GetBlock(), m_savedPrefs.data(), m_savedPrefs.size());
        // One test replaces the table's text with a single row; registering again gives the
        // following tests the full table.
        RegisterStringTable();
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    CDrumLib m_drums;
    fs::path m_dir;
    // Stands in for the user at the chooser: pick is the index to answer with, or -1 to dismiss,
    // while preselected and entries keep what the chooser was asked to show.
    ScriptedPicker m_picker;

private:
    std::vector<BYTE> m_savedPrefs;
};

// Reads a fixed-size text field. The length is bounded by the field, so a text that fills it
// without a terminating zero does not run on into the next field.
std::string RecordText(const BYTE* record, int offset, int size)
{
    const char* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, static_cast<size_t>(size)));
}

// The drum notes of a record: position, head, key, voice of each of the 16.
std::vector<std::vector<int>> DrumNotes(const BYTE* record)
{
    std::vector<std::vector<int>> notes;
    for (int d = 0; d < InstRecord::kDrumCount; ++d) {
        const BYTE* note = record + InstRecord::kDrums + InstRecord::kDrumSize * d;
        // Only the position is signed: a stored FD reads as -3, whereas a key of 200 stays 200.
        notes.push_back({ static_cast<signed char>(note[0]), note[1], note[2], note[3] });
        // The bytes after the first four must be zero. Checking it here covers each test that
        // reads drum notes.
        for (int b = 4; b < InstRecord::kDrumSize; ++b)
            EXPECT_EQ(note[b], 0) << "drum note " << d << " byte " << b;
    }
    return notes;
}

TEST_F(InstLibTest, TheBuiltInTableHoldsEveryRowField)
{
    // Set before the table is loaded, because the device is taken from the preferences when the
    // records are made.
    StoreI16(GetPreferences().GetBlock() + kPreferencesNewInstrumentDevice, 3);
    CInstLib library;
    ASSERT_TRUE(library.LoadBuiltIn());
    ASSERT_EQ(library.GetCount(), CInstLib::kBuiltInCount);
    // The loop below indexes Rows() with the library's index, so a difference in size has to stop
    // the test before it reads past the end.
    ASSERT_EQ(Rows().size(), static_cast<size_t>(CInstLib::kBuiltInCount));
    for (int r = 0; r < library.GetCount(); ++r) {
        const Row& row = Rows()[static_cast<size_t>(r)];
        SCOPED_TRACE(row.name);
        const BYTE* e = library.GetEntry(r);
        EXPECT_EQ(e[InstRecord::kStaffKind], row.kind);
        EXPECT_EQ(e[1], 0);
        EXPECT_EQ(RecordText(e, InstRecord::kName, InstRecord::kNameSize), row.name);
        EXPECT_EQ(RecordText(e, InstRecord::kShortName, InstRecord::kShortNameSize), row.shortName);
        EXPECT_EQ(LoadI16(e + InstRecord::kHighNote), row.high);
        EXPECT_EQ(LoadI16(e + InstRecord::kLowNote), row.low);
        EXPECT_EQ(LoadI16(e + InstRecord::kTransposition), row.transposition);
        EXPECT_EQ(LoadI16(e + InstRecord::kClef), row.clef);
        EXPECT_EQ(LoadI16(e + InstRecord::kTransposedClef), row.transposedClef);
        EXPECT_EQ(LoadI16(e + InstRecord::kVoiceCount), row.voices);
        EXPECT_EQ(LoadI16(e + InstRecord::kKeyPlus), row.keyPlus);
        EXPECT_EQ(LoadI16(e + InstRecord::kGMProgram), row.program);
        EXPECT_EQ(LoadI16(e + InstRecord::kPatch), row.program);
        EXPECT_EQ(LoadI16(e + InstRecord::kPatchWord), row.program);
        EXPECT_EQ(LoadI16(e + InstRecord::kSelectionKind), 4);
        // Three FF bytes and then the program as the low byte. Other tests read the same four
        // bytes as one number with the first byte highest.
        const BYTE code[4] = { 0xFF, 0xFF, 0xFF, static_cast<BYTE>(row.program) };
        EXPECT_EQ(std::memcmp(e + InstRecord::kPatchCode, code, 4), 0);
        EXPECT_EQ(RecordText(e, InstRecord::kPatchText, InstRecord::kPatchTextSize), "");
        EXPECT_EQ(LoadI16(e + InstRecord::kDevice), 3) << "the preferences' device for new instruments";
        EXPECT_EQ(LoadI16(e + InstRecord::kChannel), 0);
        // Stops at the first byte that is not zero, since a shifted field would otherwise report a
        // failure for nearly every byte of the tail.
        for (int b = 342; b < InstRecord::kSize; ++b)
            ASSERT_EQ(e[b], 0) << "reserved byte " << b;
        // Percussion rows are left out because their notes depend on the drum map, which the next
        // test sets key by key.
        if (row.kind != 1) {
            for (const std::vector<int>& note : DrumNotes(e))
                EXPECT_EQ(note, (std::vector<int> { 0, 0, 0, 0 }));
        }
    }
}

TEST_F(InstLibTest, APercussionRowTakesTheDrumMapsDrumsInUseUpToSixteen)
{
    struct Case {
        const char* name;
        std::vector<int> inUse; // keys switched on, written straight into the map (a file may hold more than 16)
        int expected;           // drum notes filled, lowest keys first
    };
    // Keys 30 to 49, of which the first sixteen, 30 to 45, are expected and 46 to 49 must be
    // dropped.
    std::vector<int> twenty;
    for (int key = 30; key < 50; ++key)
        twenty.push_back(key);
    const Case cases[] = {
        { "the default map's eight keys", { 60, 62, 64, 65, 67, 69, 71, 72 }, 8 },
        { "twenty in use: the first sixteen", twenty, 16 },
        { "none in use: zeros", {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int key = 0; key < CDrumLib::kKeys; ++key) {
            // Every key is switched off and given a position from its number, not just the keys in
            // use, so a note taken from the wrong key shows. Key 60 gets 60 % 7 - 3 = 1 and key 30
            // gets -1.
            m_drums.GetDrum(key)[DrumRecord::kInUse] = 0;
            m_drums.SetPosition(key, key % 7 - 3);
        }
        for (int key : c.inUse)
            m_drums.GetDrum(key)[DrumRecord::kInUse] = 1;
        // Key 31 is in use only in the case of twenty. There its head of 5 must show up in note 1,
        // while the other notes keep head 3.
        m_drums.SetHead(31, 5);
        // Built anew for each case and only after the map is ready, because LoadBuiltIn copies the
        // drums into the records.
        CInstLib library;
        ASSERT_TRUE(library.LoadBuiltIn());
        for (const char* name : { "Drums", "Bass Drum", "Percussion", "Snare Drum" }) {
            const int index = library.FindByName(name);
            ASSERT_GE(index, 0) << name;
            const std::vector<std::vector<int>> notes = DrumNotes(library.GetEntry(index));
            for (int d = 0; d < InstRecord::kDrumCount; ++d) {
                if (d < c.expected) {
                    // The d-th note is compared with the d-th key of the case, so the keys in a
                    // case must be listed in ascending order.
                    const int key = c.inUse[static_cast<size_t>(d)];
                    // Position, head, key, voice: key 31 gives { 0, 5, 31, 0 } and key 60 gives {
                    // 1, 3, 60, 0 }.
                    const std::vector<int> expected { key % 7 - 3, key == 31 ? 5 : 3, key, 0 };
                    EXPECT_EQ(notes[static_cast<size_t>(d)], expected) << name << " note " << d;
                } else {
                    EXPECT_EQ(notes[static_cast<size_t>(d)], (std::vector<int> { 0, 0, 0, 0 })) << name << " note " << d;
                }
            }
        }
    }
}

TEST_F(InstLibTest, NamesAreCutToTheRecordsFieldsAtThirtyOneAndFifteen)
{
    // One row of long names in place of the table.
    const std::string table = "5300\t1:0:Contrabass Clarinet in B flat (low):Contrabass Clarinet:75:39:26:-26:0:0:1:0:71\n";
    // Both names are longer than their fields: the name has 35 characters and ends after "flat (",
    // the short name has 19 and ends after "Clar".
    SetStringTableText(table.data(), table.size());
    CInstLib library;
    ASSERT_TRUE(library.LoadBuiltIn());
    ASSERT_GE(library.GetCount(), 1);
    EXPECT_EQ(library.GetName(0), std::string("Contrabass Clarinet in B flat (low)").substr(0, 31));
    EXPECT_EQ(library.GetShortName(0), "Contrabass Clar");
    InstrumentChoice choice;
    ASSERT_TRUE(library.GetChoice(0, &choice));
    EXPECT_EQ(std::string(choice.name), library.GetName(0));
    // The length is bounded by the array, so the check holds whether or not a text of full length
    // is followed by a zero.
    EXPECT_EQ(std::string(choice.shortName, strnlen(choice.shortName, sizeof choice.shortName)), "Contrabass Clar");
}

TEST_F(InstLibTest, TheBlankInstrument)
{
    StoreI16(GetPreferences().GetBlock() + kPreferencesNewInstrumentDevice, 7);
    // Filled with AA first, so that a byte InitEntry fails to write differs from the expected zero
    // instead of passing by luck.
    std::vector<BYTE> record(InstRecord::kSize, 0xAA);
    CInstLib::InitEntry(record.data());
    // Only the fields that are not zero are set below. The comparison covers the whole record, so
    // the low note, the channel, the names and the drum notes are checked as zero too.
    std::vector<BYTE> expected(InstRecord::kSize, 0);
    StoreI16(expected.data() + InstRecord::kVoiceCount, 1);
    StoreI16(expected.data() + InstRecord::kHighNote, 127);
    StoreI16(expected.data() + InstRecord::kDevice, 7);
    StoreI16(expected.data() + InstRecord::kGMProgram, -1);
    StoreI16(expected.data() + InstRecord::kPatch, -1);
    StoreI16(expected.data() + InstRecord::kPatchWord, -1);
    StoreI16(expected.data() + InstRecord::kSelectionKind, 4);
    std::memset(expected.data() + InstRecord::kPatchCode, 0xFF, 4);
    EXPECT_EQ(record, expected);
}

TEST_F(InstLibTest, TheDefaultFileGivesTheEntriesAndAnEmptyOrMissingOneTheBuiltIns)
{
    // The stored name gives the file name, Orchestra.lib, which is looked for in the user and
    // shipped folders. The three stages below share it and differ only in which files exist.
    GetPreferences().SetLibraryName(static_cast<int>(LibraryKind::kInstruments), "Orchestra");
    {
        CInstLib library;
        library.LoadDefault();
        EXPECT_EQ(library.GetCount(), CInstLib::kBuiltInCount) << "no file";
    }
    CInstLib two;
    BYTE record[InstRecord::kSize];
    CInstLib::InitEntry(record);
    // Six bytes, so that the terminating zero is copied along with the five letters.
    std::memcpy(record + InstRecord::kName, "Kazoo", 6);
    two.AddEntry(record);
    two.AddEntry(record);
    // Saved is called once for the data and once for the size. Both temporaries last to the end of
    // the full expression, so the pointer is still good while write runs.
    std::ofstream(m_dir / "shipped" / "Orchestra.lib", std::ios::binary)
        .write(reinterpret_cast<const char*>(Saved(two).data()), static_cast<std::streamsize>(Saved(two).size()));
    {
        CInstLib library;
        library.LoadDefault();
        EXPECT_EQ(library.GetCount(), 2);
        EXPECT_EQ(library.GetName(1), "Kazoo");
    }
    CInstLib none;
    const Bytes empty = Saved(none);
    // The shipped file with two entries is still there. Getting the built-in table now shows that
    // the user's file comes first and that an empty one leads to the built-ins, not on to the
    // shipped file.
    std::ofstream(m_dir / "user" / "Orchestra.lib", std::ios::binary)
        .write(reinterpret_cast<const char*>(empty.data()), static_cast<std::streamsize>(empty.size()));
    CInstLib library;
    library.LoadDefault();
    EXPECT_EQ(library.GetCount(), CInstLib::kBuiltInCount) << "a file without entries";
}

TEST_F(InstLibTest, TheChooserMarksTheLastEntryNamedExactlyAsTheTrack)
{
    CInstLib library;
    ASSERT_TRUE(library.LoadBuiltIn());
    BYTE record[InstRecord::kSize];
    library.GetEntryCopy(library.FindByName("Oboe"), record);
    // A second Oboe that differs only in its channel goes to the end, at index kBuiltInCount. With
    // two equal names the later one must be marked.
    StoreI16(record + InstRecord::kChannel, 5);
    ASSERT_TRUE(library.AddEntry(record));
    SetLibrary(LibraryKind::kInstruments, &library);
    struct Case {
        const char* trackName;
        int marked;
    };
    const Case cases[] = {
        { "Oboe", CInstLib::kBuiltInCount },
        { "oboe", -1 },
        { "Flute", library.FindByName("Flute") },
        { "", -1 },
    };
    for (const Case& c : cases) {
        // Dismissing makes the call return false, but the picker has still recorded which entry
        // was marked, and that is what each case checks. "oboe" marks nothing because case counts.
        m_picker.pick = -1;
        InstrumentChoice choice;
        EXPECT_FALSE(ChooseLibraryInstrument(0, 0, c.trackName, &choice)) << "dismissed";
        EXPECT_EQ(m_picker.preselected, c.marked) << c.trackName;
    }
    ASSERT_EQ(m_picker.entries.size(), static_cast<size_t>(CInstLib::kBuiltInCount + 1));
    EXPECT_EQ(m_picker.entries[18], "Clarinet in Bb");

    // Counts from 0 in the order of the library, which is the order of Rows().
    m_picker.pick = 18;
    InstrumentChoice choice;
    ASSERT_TRUE(ChooseLibraryInstrument(0, 0, "Oboe", &choice));
    EXPECT_STREQ(choice.name, "Clarinet in Bb");
    EXPECT_STREQ(choice.shortName, "Bb Cl.");
    EXPECT_EQ(choice.transposition, 2);
    EXPECT_EQ(choice.rangeLow, 47);
    EXPECT_EQ(choice.rangeHigh, 94);
    EXPECT_EQ(choice.program, 71);
    EXPECT_EQ(choice.gmProgram, 71);
    // The patch is -1-free in the record but comes out as the code FF FF FF 47, since 71 is 47 in
    // hexadecimal. As a signed 32-bit number it is negative.
    EXPECT_EQ(choice.patch, static_cast<int32_t>(0xFFFFFF47));

    SetLibrary(LibraryKind::kInstruments, nullptr);
    EXPECT_FALSE(ChooseLibraryInstrument(0, 0, "Oboe", &choice)) << "no library";
}

TEST_F(InstLibTest, RecordsFromFilesAreHeldToTheRangesTracksKeep)
{
    CInstLib library;
    BYTE record[InstRecord::kSize];
    CInstLib::InitEntry(record);
    // Each field below gets a value outside its range. Some are expected at the nearest limit and
    // others replaced by a default, so the expected values further down must be read field by
    // field.
    record[InstRecord::kStaffKind] = 1;
    StoreI16(record + InstRecord::kClef, 200);
    StoreI16(record + InstRecord::kTransposedClef, -3);
    StoreI16(record + InstRecord::kVoiceCount, 99);
    StoreI16(record + InstRecord::kChannel, 40);
    StoreI16(record + InstRecord::kLowNote, 300);
    StoreI16(record + InstRecord::kHighNote, -5);
    StoreI16(record + InstRecord::kTransposition, 3000);
    StoreI16(record + InstRecord::kKeyPlus, -3000);
    StoreI16(record + InstRecord::kGMProgram, 500);
    StoreI16(record + InstRecord::kPatch, 200);
    BYTE* note = record + InstRecord::kDrums;
    note[InstRecord::kDrumPosition] = 50;
    note[InstRecord::kDrumHead] = 40;
    note[InstRecord::kDrumKey] = 200;
    note[InstRecord::kDrumVoice] = 12;
    ASSERT_TRUE(library.AddEntry(record));
    // AddEntry takes a copy, so changing the buffer now affects only the second entry; entry 0
    // keeps staff kind 1.
    record[InstRecord::kStaffKind] = 9;
    ASSERT_TRUE(library.AddEntry(record));

    InstrumentChoice choice;
    ASSERT_TRUE(library.GetChoice(0, &choice));
    EXPECT_EQ(choice.staffKind, 1);
    // Both clefs fall back to 0, one being too large and the other negative. They are not moved to
    // the nearest valid clef.
    EXPECT_EQ(choice.clef, 0);
    EXPECT_EQ(choice.transposedClef, 0);
    // Held to the limit: 99 becomes 4. The channel on the next line is replaced instead, 40
    // becoming 0.
    EXPECT_EQ(choice.voiceCount, 4);
    EXPECT_EQ(choice.channel, 0);
    // A low note of 300 becomes 0 and a high note of -5 becomes 127, so a bad range opens to the
    // full one. Moving each to its nearest limit would have put low above high.
    EXPECT_EQ(choice.rangeLow, 0);
    EXPECT_EQ(choice.rangeHigh, 127);
    EXPECT_EQ(choice.transposition, 127);
    EXPECT_EQ(choice.voiceTransposition, -127);
    EXPECT_EQ(choice.gmProgram, -1);
    EXPECT_EQ(choice.program, -1) << "a patch value past 127 leaves the patch to the code";
    // The position is held to its upper limit, 50 becoming 10, while the head, key and voice out
    // of range become 0.
    EXPECT_EQ(choice.drums[0].staffPos, 10);
    EXPECT_EQ(choice.drums[0].head, 0);
    EXPECT_EQ(choice.drums[0].pitch, 0);
    EXPECT_EQ(choice.drums[0].voice, 0);
    ASSERT_TRUE(library.GetChoice(1, &choice));
    EXPECT_EQ(choice.staffKind, 0) << "an unknown staff kind is a normal staff";
    // The library holds two entries, so 2 is the first index past the end.
    EXPECT_FALSE(library.GetChoice(2, &choice));
    EXPECT_FALSE(library.GetChoice(-1, &choice));
}

TEST_F(InstLibTest, AnEntrysOutputIsItsPortChannelAndProgramOrItsCode)
{
    CInstLib library;
    BYTE record[InstRecord::kSize];
    CInstLib::InitEntry(record);
    StoreI16(record + InstRecord::kDevice, 4);
    StoreI16(record + InstRecord::kChannel, 3);
    StoreI16(record + InstRecord::kPatch, 25);
    library.AddEntry(record);
    // With no patch number the output has to come from the four code bytes. The first entry, added
    // with patch 25, shows the other branch.
    StoreI16(record + InstRecord::kPatch, -1);
    const BYTE code[4] = { 0x01, 0x02, 0xFF, 0x05 };
    std::memcpy(record + InstRecord::kPatchCode, code, 4);
    StoreI16(record + InstRecord::kChannel, 77);
    library.AddEntry(record);
    InstrumentOutput output;
    EXPECT_FALSE(LookupInstrumentOutput(0, &output)) << "no library";
    SetLibrary(LibraryKind::kInstruments, &library);
    ASSERT_TRUE(LookupInstrumentOutput(0, &output));
    EXPECT_EQ(output.port, 4);
    EXPECT_EQ(output.channel, 3);
    EXPECT_EQ(output.patch, 25);
    ASSERT_TRUE(LookupInstrumentOutput(1, &output));
    EXPECT_EQ(output.channel, 0) << "a channel past 15";
    // The bytes 01 02 FF 05 are joined with the first one highest.
    EXPECT_EQ(output.patch, 0x0102FF05);
    EXPECT_FALSE(LookupInstrumentOutput(2, &output));
}

} // namespace
