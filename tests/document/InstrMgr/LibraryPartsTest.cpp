// The shell's library parts over the libraries: the allotment part reads the preferences' library and keeps only a
// file that loaded, the chord part reads the shipped chord library at start-up, and its Edit Library command tells
// the chord palette only when the dialog ends with OK.
#include "tests/InstrMgr/ChordDlgFixture.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CLibrary.h"
#include "app/CChordLibPart.h"
#include "app/CLibraryPart.h"
#include "foundation/ResString.h"
#include "items/CSuffix.h"
#include "platform/core/LittleEndian.h"
#include "score/AllotTable.h"
#include "score/CPreferences.h"
#include "score/CVesDoc.h"
#include "tests/InstrMgr/LibraryFileFixture.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace {

namespace fs = std::filesystem;
using chorddlgtest::ChordDlgTest;
using librarytest::Bytes;
using librarytest::EntryAt;
using librarytest::LibraryFile;
using librarytest::LibraryTest;
using librarytest::OddTable;
using librarytest::WriteFileBytes;

// Adds nothing to its base; it gives the start-up test a suite of its own on the drawing fixture.
class ChordLibFile : public librarytest::DrawingLibraryTest {};

TEST_F(LibraryTest, TheAllotmentPartReadsItsDefaultAndKeepsOnlyAFileThatLoaded)
{
    Bytes wide = OddTable();
    WriteFileBytes(m_dir / "shipped" / "Wide Spacing.lib", LibraryFile("VATL", 16, 64, 1, 64, wide));
    const fs::path damaged = m_dir / "user" / "Damaged.lib";
    // The good files hold one entry of 64 bytes; this one gives 2 and 0 in those places and has no
    // entry bytes at all.
    WriteFileBytes(damaged, LibraryFile("VATL", 16, 64, 2, 0, {}));
    Bytes narrow = OddTable();
    // Both tables start from OddTable, and the value at offset 16 is the change that shows which
    // one is loaded.
    StoreI16(narrow.data() + 16, 33);
    const fs::path other = m_dir / "Narrow.lib";
    WriteFileBytes(other, LibraryFile("VATL", 16, 64, 1, 64, narrow));

    const int kind = static_cast<int>(LibraryKind::kAllotment);
    const std::string previousName = GetPreferences().GetLibraryName(kind);
    // The part reads the library's name while it is created, so the preference is set just before
    // Create and can be given back straight after.
    GetPreferences().SetLibraryName(kind, "Wide Spacing");
    CLibraryPart part(LibraryKind::kAllotment, "Allotment Library", [] { return std::make_unique<CAllotLib>(); });
    ASSERT_TRUE(part.Create(nullptr));
    GetPreferences().SetLibraryName(kind, previousName.c_str());
    EXPECT_EQ(part.GetLibraryMagic(), "VATL");
    ASSERT_NE(GetLibrary(LibraryKind::kAllotment), nullptr);
    // The whole table is compared, so the current table is known to be the one from the file and
    // not a default.
    EXPECT_EQ(Bytes(GetCurrentAllotTable(), GetCurrentAllotTable() + kAllotTableSize), wide);
    EXPECT_STREQ(GetLibraryRecord(LibraryKind::kAllotment).m_title, "Wide Spacing");

    // After the failed load both the title and the table must still be those of the first file, so
    // the old library and its record stay together.
    EXPECT_FALSE(part.LoadLibraryFile(damaged.c_str()));
    EXPECT_STREQ(GetLibraryRecord(LibraryKind::kAllotment).m_title, "Wide Spacing");
    EXPECT_EQ(EntryAt(*GetLibrary(LibraryKind::kAllotment), 0), wide);

    ASSERT_TRUE(part.LoadLibraryFile(other.c_str()));
    EXPECT_STREQ(GetLibraryRecord(LibraryKind::kAllotment).m_title, "Narrow");
    EXPECT_EQ(fs::path(GetLibraryRecord(LibraryKind::kAllotment).m_path), other);
    BYTE document[kAllotTableSize];
    // A document's table starts as a copy of the current one, so the buffer needs no values
    // beforehand and must now equal the second file's table.
    InitAllotTable(document);
    EXPECT_EQ(Bytes(document, document + kAllotTableSize), narrow);

    part.Destroy();
    EXPECT_EQ(GetLibrary(LibraryKind::kAllotment), nullptr);
    // Destroy takes the library out of the registry, but the record belongs to the whole program
    // and is cleared here for later tests.
    GetLibraryRecord(LibraryKind::kAllotment) = CFileRecord {};
}

// Start-up: the chord part reads the preferences' default chord library from the Libraries folders.
TEST_F(ChordLibFile, AtStartUpTheShippedLibraryNamesPlayedChordsAndWithoutOneTheTriadStays)
{
    namespace fs = std::filesystem;
    fs::path shipped;
    // Climbs from the executable's folder to the first parent that has resources/libraries. The
    // climb ends at the root, which is its own parent, and then the ASSERT below stops the test.
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::is_directory(dir / "resources" / "libraries")) {
            shipped = dir / "resources" / "libraries";
            break;
        }
    ASSERT_FALSE(shipped.empty());
    // The process id keeps the folders of test programs running at once apart.
    const fs::path empty = fs::temp_directory_path() / ("brevano-no-libraries-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    GetPreferences().SetDefaults();
    // The preferences' default chord library name, as a load of the preferences gives it.
    char name[256];
    GetPreferences().SetLibraryName(static_cast<int>(LibraryKind::kChord), LoadResString(6641, name, sizeof name));
    // The tones are semitones above the root; root and bass are pitch classes from 0 to 11.
    struct Played {
        std::vector<int> pitches;
        int root;
        int bass;
        std::vector<int8_t> tones;
    };
    // For the first chord, 57 % 12 is 9 for both root and bass, and the pitches lie 0, 3, 7 and 10
    // above 57. In the second, 52 % 12 gives bass 4, while the root is 60 % 12, or 0.
    const Played played[] = {
        { { 57, 60, 64, 67 }, 9, 9, { 0, 3, 7, 10 } }, // Am7
        { { 52, 55, 60 }, 0, 4, { 0, 4, 7 } },         // C over E
        { { 59, 62, 65, 69 }, 11, 11, { 0, 3, 6, 10 } }, // Bm7b5
    };
    for (const bool withFiles : { true, false }) {
        // The first folder is empty in both rounds, so a library can come only from the second.
        SetLibraryFolders(empty.string(), withFiles ? shipped.string() : empty.string());
        CLibraryPart part(LibraryKind::kChord, "Chord Library", [] { return std::make_unique<CChordLib>(); });
        ASSERT_TRUE(part.Create(nullptr));
        CChordLib& library = GetChordLib();
        EXPECT_EQ(&library, GetLibrary(LibraryKind::kChord));
        if (withFiles) {
            EXPECT_STREQ(GetLibraryRecord(LibraryKind::kChord).m_title,
                         GetPreferences().GetLibraryName(static_cast<int>(LibraryKind::kChord)).c_str());
            // A loose bound, so the shipped library may change without breaking the test.
            EXPECT_GT(library.GetCount(), 20);
            for (const Played& p : played) {
                // Starting at -1 makes a result that was never written fail the comparisons.
                int root = -1;
                int bass = -1;
                uint16_t code = 0;
                EXPECT_GE(library.RecognizeChord(p.pitches.data(), static_cast<int>(p.pitches.size()), &root, &bass,
                                                 &code),
                          0);
                EXPECT_EQ(root, p.root);
                EXPECT_EQ(bass, p.bass);
                // The expected code is built from the intervals above the root, so C over E must
                // give the same code as a plain C triad.
                EXPECT_EQ(code, CChordLib::MakeChordCode(0, p.tones.data(), static_cast<int>(p.tones.size())));
            }
        } else {
            EXPECT_EQ(library.GetCount(), 1);
            // 0x0091 has bits 0, 4 and 7 set, the semitones of a major triad.
            EXPECT_EQ(library.GetEntry(0)->GetCode(), 0x0091);
            EXPECT_EQ(GetLibraryRecord(LibraryKind::kChord).m_title[0], 0);
        }
        // Destroyed inside the loop, so the second round starts with no library left from the
        // first.
        part.Destroy();
        EXPECT_EQ(GetLibrary(LibraryKind::kChord), nullptr);
    }
    // Folders and preferences are shared by the whole program and go back before the next test.
    SetLibraryFolders({}, {});
    GetPreferences().SetDefaults();
    fs::remove_all(empty);
    EXPECT_TRUE(m_recorded.messages.empty()) << "a start-up without files says nothing";
}

TEST_F(ChordDlgTest, TheEditLibraryCommandTellsTheChordPaletteOnlyWhenTheDialogEndsWithOk)
{
    // Empties the chord library's place first, so the part starts without one already there.
    SetLibrary(LibraryKind::kChord, nullptr);
    CChordLibPart part;
    ASSERT_TRUE(part.Create(nullptr));
    EXPECT_EQ(part.IsCommandChecked(32811), 0) << "the part answers the Edit Library item";
    std::vector<std::pair<int, int>> hints;
    CVesDoc::SetToolWindowNotifier([&](int kind, int hint) { hints.emplace_back(kind, hint); });
    for (const int end : { IDCANCEL, IDOK }) {
        // Ends each dialog with the button of this round, Cancel first and then OK.
        SetDialogResponder([end](const DialogTurn& t) { PressDialogButton(t.hwnd, end); });
        EXPECT_TRUE(part.OnCommand(32811));
    }
    // Taken out before Destroy, so only the hints of the two commands are collected.
    CVesDoc::SetToolWindowNotifier({});
    part.Destroy();
    // Two dialogs must leave exactly one hint; one from the cancelled dialog would make a second.
    EXPECT_EQ(hints, (std::vector<std::pair<int, int>> { { CVesDoc::kChordWindow, 4332 } }));
}

} // namespace
