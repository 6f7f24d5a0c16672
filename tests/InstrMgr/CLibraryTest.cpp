/*
 * Checks how the libraries are read from and written to files: the exact bytes, the search in the
 * user's and the shipped folder, and what stays unchanged when a load or save fails. The tests
 * build files as byte vectors or take the shipped ones, pass them through Load, Open or ReadFrom,
 * and compare what the library would save with the bytes expected. Comparing saved bytes covers
 * entries, sizes and fonts at once. File and save-step responders stand in for the person and for
 * a failing disk. Loading an allotment library also replaces the current allotment table, a state
 * shared outside the library.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CDrumLib.h"
#include "InstrMgr/CExprLib.h"
#include "InstrMgr/CInstLib.h"
#include "InstrMgr/CLibrary.h"
#include "draw/AppFontTable.h"
#include "draw/CFontArray.h"
#include "foundation/ErrorCode.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"
#include "score/AllotTable.h"
#include "score/CPreferences.h"
#include "tests/InstrMgr/LibraryFileFixture.h"
#include "tests/InstrMgr/LibraryTestSupport.h"
#include "tests/draw/ArtistTestSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace librarytest;

// The table a new CAllotLib is expected to hold, taken from the same function the program uses, so
// a change of the built-in values does not break these tests.
Bytes BuiltInTable()
{
    Bytes table(kAllotTableSize);
    SetBuiltInAllotTable(table.data());
    return table;
}

// Builds the expected file by hand and not with LibraryFile, so a mistake shared by that helper
// and the library could not hide here.
TEST_F(LibraryTest, AnAllotmentLibrarySavesTheGoldenBytesAndReadsThemBack)
{
    CAllotLib library;
    Bytes golden;
    Append(golden, "VATL");
    // The version, 16, as two bytes with the low one first.
    golden.insert(golden.end(), { 0x10, 0x00 });
    Append(golden, "ARRY");
    // Record size 64 and count 1 in two bytes each, then the length 64 in four bytes, low byte
    // first.
    golden.insert(golden.end(), { 0x40, 0x00, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00 });
    const Bytes table = BuiltInTable();
    golden.insert(golden.end(), table.begin(), table.end());
    // 4 for the magic, 2 for the version, 4 for the tag, 8 for the sizes and 64 for the table make
    // 82.
    ASSERT_EQ(golden.size(), 82u);

    CFileRecord record;
    std::strcpy(record.m_title, "Golden");
    std::strcpy(record.m_path, "Golden.lib");
    // Set so that the check after the save can see the flag being cleared.
    library.SetModified(true);
    ASSERT_TRUE(library.Save(record, FALSE));
    EXPECT_FALSE(library.IsModified());
    // A plain name is saved in the user's folder.
    EXPECT_EQ(ReadFileBytes(m_dir / "user" / "Golden.lib"), golden);

    CAllotLib read;
    ASSERT_TRUE(read.Load(record));
    EXPECT_EQ(Saved(read), golden);
}

// The library files shipped with the program, kept with the sources.
fs::path ShippedSources()
{
    const fs::path relative = fs::path("resources") / "libraries";
    // Three steps up from this source file: tests/InstrMgr, tests, and the root of the sources.
    const fs::path beside = fs::path(__FILE__).parent_path().parent_path().parent_path() / relative;
    // __FILE__ may be a relative path, depending on how the compiler was called. It would then
    // depend on the working directory, so it is not used.
    if (beside.is_absolute() && fs::is_directory(beside))
        return beside;
    // Climbs from the folder of the running test program, which suits a build folder inside the
    // sources. The loop ends at the root, whose parent is itself.
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::is_directory(dir / relative))
            return dir / relative;
    // An empty path tells the caller that neither way found the folder.
    return {};
}

// Whether a library file's font chunk numbers each face as this machine's font table does (a file without one
// names no fonts). Files name fonts by the writing machine's numbers, so only then can it save to its own bytes.
static bool NumbersFontsAsThisMachine(const Bytes& bytes)
{
    const std::string tag = "FNTS";
    // Finds the first place where the four letters occur, without walking through the chunks
    // before it.
    const auto at = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
    if (at == bytes.end())
        return true;
    // The tag takes 4 bytes, the record size 2, the count 2 and the length 4.
    constexpr size_t kHeader = 12;
    // A two-byte font number followed by a face name field of 32 bytes.
    constexpr size_t kRecord = 34;
    const size_t start = static_cast<size_t>(at - bytes.begin());
    if (start + kHeader > bytes.size())
        return false;
    // Offset 6 is past the tag and the record size. For a count of 2 the records start at offsets
    // 12 and 46 from the tag.
    const int count = LoadI16(bytes.data() + start + 6);
    for (int i = 0; i < count; ++i) {
        const size_t record = start + kHeader + static_cast<size_t>(i) * kRecord;
        // A record cut off by the end of the file counts as not matching, and nothing is read past
        // the bytes.
        if (record + kRecord > bytes.size())
            return false;
        // One byte more than the field and zeroed, so a name that uses all 32 bytes still ends in
        // a null.
        char face[33] {};
        std::memcpy(face, bytes.data() + record + 2, 32);
        if (FindAppFont(face, false) != LoadI16(bytes.data() + record))
            return false;
    }
    return true;
}

TEST_F(LibraryTest, EveryShippedFileLoadsAndSavesToTheSameBytes)
{
    const fs::path folder = ShippedSources();
    ASSERT_FALSE(folder.empty()) << "no shipped libraries beside the sources";
    // Kinds with fonts name them by the program's font table, as the generator wrote them.
    StartDrawingTest();
    int files = 0;
    for (const auto& item : fs::directory_iterator(folder)) {
        const Bytes bytes = ReadFileBytes(item.path());
        const std::string name = item.path().filename().string();
        // The magic is cut from the first four bytes below, so a shorter file must stop the test
        // here.
        ASSERT_GE(bytes.size(), 4u) << name;
        std::unique_ptr<CLibrary> library;
        const int kind = LibraryKindOfMagic(std::string(bytes.begin(), bytes.begin() + 4));
        if (kind == static_cast<int>(LibraryKind::kAllotment))
            library = std::make_unique<CAllotLib>();
        else if (kind == static_cast<int>(LibraryKind::kChord))
            library = std::make_unique<CChordLib>();
        else if (kind == static_cast<int>(LibraryKind::kExpressions))
            library = std::make_unique<CExprLib>();
        else if (kind == static_cast<int>(LibraryKind::kDrumMap))
            library = std::make_unique<CDrumLib>();
        else if (kind == static_cast<int>(LibraryKind::kInstruments))
            library = std::make_unique<CInstLib>();
        // The pointer is still null when the magic belongs to none of the kinds above; a new kind
        // of shipped file needs a branch there.
        ASSERT_TRUE(library) << name << ": no library class reads its kind";
        CMemFile file(bytes);
        ASSERT_TRUE(library->ReadFrom(file)) << name;
        const Bytes saved = Saved(*library);
        if (NumbersFontsAsThisMachine(bytes)) {
            EXPECT_EQ(saved, bytes) << name;
        } else {
            // Another machine's font list numbers the faces otherwise: the file reads, and what it saves reads
            // back to the same bytes.
            std::unique_ptr<CLibrary> again = library->Clone();
            // A clone has the class of the original, so the second reading needs no choice by
            // kind.
            ASSERT_TRUE(again);
            CMemFile savedFile(saved);
            ASSERT_TRUE(again->ReadFrom(savedFile)) << name;
            EXPECT_EQ(Saved(*again), saved) << name;
            // Font numbers have a fixed width, so other numbers change the bytes but not the size.
            EXPECT_EQ(saved.size(), bytes.size()) << name;
        }
        ++files;
    }
    // An empty folder would otherwise pass without testing a single file.
    EXPECT_GT(files, 0);
    // The medium spacing is the built-in table, as the generator writes it.
    EXPECT_EQ(ReadFileBytes(folder / "Medium Allotments.lib"), Saved(CAllotLib()));
}

TEST_F(LibraryTest, AnotherVersionLoadsAndTheNextSaveWritesTheLibrarysOwn)
{
    // Differs from the library's own file in the version alone, 7 in place of 16, which makes the
    // comparison after saving exact.
    WriteFileBytes(m_dir / "user" / "Old.lib", LibraryFile("VATL", 7, 64, 1, 64, OddTable()));
    CAllotLib library;
    CFileRecord record;
    ASSERT_TRUE(library.Open(record, "Old"));
    EXPECT_STREQ(record.m_title, "Old");
    EXPECT_EQ(EntryAt(library, 0), OddTable());
    EXPECT_EQ(library.GetVersion(), CLibrary::kVersion);
    EXPECT_EQ(Saved(library), LibraryFile("VATL", 16, 64, 1, 64, OddTable()));
    // Loading makes the table the current one, which new documents copy.
    BYTE document[kAllotTableSize];
    // Copies the current table into the new document's buffer, which shows from outside that the
    // load replaced it.
    InitAllotTable(document);
    EXPECT_EQ(Bytes(document, document + kAllotTableSize), OddTable());
}

TEST_F(LibraryTest, DamagedAndForeignFilesAreRefusedAndChangeNothing)
{
    // 128 bytes, for the case where the data is really there but the header describes it wrongly.
    Bytes twoTables = OddTable();
    twoTables.insert(twoTables.end(), twoTables.begin(), twoTables.end());
    const Bytes oneTable = OddTable();
    // One byte short of a table, so that the record size, the length and the data agree and only
    // the size itself is wrong.
    Bytes sixtyThree(oneTable.begin(), oneTable.end() - 1);
    struct Case {
        const char* what;
        Bytes file;
        bool wrongKind;
    };
    // Two cases look alike but test different checks. In "chunk past the end", 2 records of 64
    // agree with the length 128, but only 64 bytes follow. In "length not the records'", all 128
    // bytes are there, but 1 record of 64 does not make 128.
    const Case cases[] = {
        { "no bytes", {}, false },
        { "3 bytes", { 'V', 'A', 'T' }, false },
        { "header only", { 'V', 'A', 'T', 'L', 16, 0 }, false },
        { "another kind's magic", LibraryFile("VEEL", 16, 64, 1, 64, oneTable), true },
        { "count 2 with length 0", LibraryFile("VATL", 16, 64, 2, 0, {}), false },
        { "record size 63", LibraryFile("VATL", 16, 63, 1, 63, sixtyThree), false },
        { "no entries", LibraryFile("VATL", 16, 64, 0, 0, {}), false },
        { "chunk past the end", LibraryFile("VATL", 16, 64, 2, 128, oneTable), false },
        { "length not the records'", LibraryFile("VATL", 16, 64, 1, 128, twoTables), false },
        { "negative count", LibraryFile("VATL", 16, 64, -1, 64, oneTable), false },
    };
    for (const Case& c : cases) {
        CAllotLib library;
        // The flag is set because a load that reset it before refusing the file would otherwise go
        // unnoticed.
        library.SetModified(true);
        const Bytes before = Saved(library);
        m_recorded.messages.clear();
        WriteFileBytes(m_dir / "user" / "Bad.lib", c.file);
        CFileRecord record;
        std::strcpy(record.m_title, "Bad");
        std::strcpy(record.m_path, "Bad.lib");
        // A mark in the shared current table: a successful load replaces that table, so a refused
        // one must leave the 77 in place.
        StoreI16(GetCurrentAllotTable(), 77);
        EXPECT_FALSE(library.Load(record)) << c.what;
        EXPECT_EQ(GetErrorCode(), kErrNotReadable) << c.what;
        EXPECT_EQ(Saved(library), before) << c.what;
        EXPECT_TRUE(library.IsModified()) << c.what;
        EXPECT_EQ(LoadI16(GetCurrentAllotTable()), 77) << c.what;
        // Load itself shows a message only for a library of another kind; damage is reported
        // through the error code and the return value alone.
        EXPECT_EQ(m_recorded.messages, c.wrongKind ? std::vector<std::string> { "The specified library is the wrong type." }
                                          : std::vector<std::string> {})
            << c.what;
    }
}

TEST_F(LibraryTest, OpenFindsTheUsersFileBeforeTheShippedOneAndEmptiesTheTitleOnFailure)
{
    Bytes shipped = OddTable();
    // A first value of its own tells the shipped table from the user's OddTable when both files
    // have the same name.
    StoreI16(shipped.data(), 1111);
    WriteFileBytes(m_dir / "shipped" / "Wide.lib", LibraryFile("VATL", 16, 64, 1, 64, shipped));
    CAllotLib library;
    CFileRecord record;
    ASSERT_TRUE(library.Open(record, "Wide"));
    EXPECT_EQ(LoadI16(library.GetEntry(0)), 1111);

    WriteFileBytes(m_dir / "user" / "Wide.lib", LibraryFile("VATL", 16, 64, 1, 64, OddTable()));
    // The same name is opened again now that both folders have it, so the order of the search
    // decides the result.
    ASSERT_TRUE(library.Open(record, "Wide"));
    EXPECT_EQ(EntryAt(library, 0), OddTable());

    // A name that ends in the extension, in capitals, gets no second one.
    WriteFileBytes(m_dir / "user" / "Caps.LIB", LibraryFile("VATL", 16, 64, 1, 64, shipped));
    ASSERT_TRUE(library.Open(record, "Caps.LIB"));
    EXPECT_STREQ(record.m_path, "Caps.LIB");
    EXPECT_EQ(EntryAt(library, 0), shipped);

    // The title was "Caps.LIB" or similar from the last successful Open, so finding it empty shows
    // that the failure cleared it.
    EXPECT_FALSE(library.Open(record, "Missing"));
    EXPECT_EQ(GetErrorCode(), kErrLibraryNotFound);
    EXPECT_STREQ(record.m_title, "");
    EXPECT_FALSE(library.Open(record, ""));
    EXPECT_TRUE(m_recorded.messages.empty());
    // The entries are still those of Caps.LIB, the last file that loaded; neither failed Open
    // touched them.
    EXPECT_EQ(EntryAt(library, 0), shipped);
}

TEST_F(LibraryTest, ClonesAndCopiesOwnTheirEntries)
{
    CAllotLib library;
    library.SetModified(true);
    std::unique_ptr<CLibrary> clone = library.Clone();
    ASSERT_TRUE(clone);
    ASSERT_NE(dynamic_cast<CAllotLib*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsModified());
    // Changing a value and then the count in the clone would show in the original if the two
    // shared their storage.
    ASSERT_TRUE(clone->SetEntry(0, OddTable().data()));
    clone->AddEntry(OddTable().data());
    EXPECT_EQ(EntryAt(library, 0), BuiltInTable());
    EXPECT_EQ(library.GetCount(), 1);

    CAllotLib other;
    ASSERT_TRUE(clone->CopyTo(other));
    EXPECT_EQ(other.GetCount(), 2);
    EXPECT_EQ(EntryAt(other, 1), OddTable());
    // Emptying the source after the copy shows that `other` has entries of its own.
    clone->RemoveAllEntries();
    EXPECT_EQ(other.GetCount(), 2);

    // Only a library of the same kind takes a copy.
    FontedLibrary fonted;
    EXPECT_FALSE(library.CopyTo(fonted));
    EXPECT_EQ(fonted.GetMagic(), "VTST");
}

TEST_F(LibraryTest, AFileWithoutItsFontChunkKeepsTheFontsAndADamagedOneKeepsEverything)
{
    FontedLibrary library;
    library.GetFonts()->AddFont(3, "Serif");
    const Bytes entry = { 1, 2, 3, 4 };
    ASSERT_TRUE(library.AddEntry(entry.data()));

    // Entries only: the entries are read, the fonts stay.
    const Bytes next = { 9, 8, 7, 6, 5, 4, 3, 2 };
    // Two records of 4 bytes make the length 8, and the file ends there without a font chunk.
    CMemFile plain(LibraryFile("VTST", 16, 4, 2, 8, next));
    ASSERT_TRUE(library.ReadFrom(plain));
    EXPECT_EQ(library.GetCount(), 2);
    ASSERT_EQ(library.GetFonts()->GetCount(), 1);
    EXPECT_EQ(library.GetFonts()->GetFontNumber(0), 3);
    const Bytes saved = Saved(library);

    // A font chunk that runs past the file: neither the entries before it nor the fonts change.
    Bytes damaged = LibraryFile("VTST", 16, 4, 1, 4, entry);
    // The chunk announces 2 records of 34 bytes, 68 in all, and then the file ends. The entries
    // before it are valid, so a reader that stored them as it went would fail the comparison
    // below; the whole file must be checked first.
    Append(damaged, "FNTS");
    AppendI16(damaged, 34);
    AppendI16(damaged, 2);
    AppendI32(damaged, 68);
    CMemFile file(damaged);
    EXPECT_FALSE(library.ReadFrom(file));
    EXPECT_EQ(GetErrorCode(), kErrNotReadable);
    // Compares the saved form, so entries and fonts are both covered by one check.
    EXPECT_EQ(Saved(library), saved);

    // What was saved reads back to the same bytes, fonts included.
    FontedLibrary read;
    CMemFile again(saved);
    ASSERT_TRUE(read.ReadFrom(again));
    EXPECT_EQ(Saved(read), saved);
}

TEST_F(LibraryTest, SavesGoOnlyToTheUsersFolderUnderTheFilesOwnName)
{
    const fs::path shipped = m_dir / "shipped" / "Kit.lib";
    const Bytes shippedBytes = LibraryFile("VATL", 16, 64, 1, 64, OddTable());
    WriteFileBytes(shipped, shippedBytes);
    // Loaded by its full path, as the Open File dialog gives it, then changed and saved.
    CAllotLib library;
    CFileRecord record;
    std::strcpy(record.m_title, "Kit");
    // A full path, unlike the plain names of the other tests, so that Save has a folder it must
    // not write to.
    std::strcpy(record.m_path, shipped.c_str());
    ASSERT_TRUE(library.Load(record));
    Bytes changed = OddTable();
    // A value that tells the changed table from the shipped one when the file is opened again by
    // name.
    StoreI16(changed.data(), 4321);
    library.SetEntry(0, changed.data());
    library.SetModified(true);
    ASSERT_TRUE(library.Save(record, FALSE));
    EXPECT_EQ(ReadFileBytes(shipped), shippedBytes) << "the shipped file is never written";
    EXPECT_EQ(ReadFileBytes(m_dir / "user" / "Kit.lib"), Saved(library));
    EXPECT_STREQ(record.m_path, "Kit.lib") << "the record names the user's copy";
    CAllotLib reread;
    CFileRecord byName;
    ASSERT_TRUE(reread.Open(byName, "Kit"));
    EXPECT_EQ(LoadI16(reread.GetEntry(0)), 4321) << "the name finds the user's copy first";

    // Save As into another folder keeps only the name chosen.
    fs::create_directories(m_dir / "elsewhere");
    // The call returns the responder it replaces. That one is put back after the save, because
    // this one refers to the test's members.
    const FileDialogResponder previous = SetFileDialogResponder([&](const FileDialogRequest&) {
        return std::optional<std::string>((m_dir / "elsewhere" / "Other.lib").string());
    });
    library.SetModified(true);
    // TRUE asks for a name even though the record already has a title.
    EXPECT_TRUE(library.Save(record, TRUE));
    SetFileDialogResponder(previous);
    EXPECT_FALSE(fs::exists(m_dir / "elsewhere" / "Other.lib"));
    EXPECT_EQ(ReadFileBytes(m_dir / "user" / "Other.lib"), Saved(library));
    EXPECT_STREQ(record.m_title, "Other");
    EXPECT_STREQ(record.m_path, "Other.lib");
}

TEST_F(LibraryTest, AUsersCopyThatDoesNotReadIsToldAndTheShippedOneIsRead)
{
    Bytes shippedTable = OddTable();
    StoreI16(shippedTable.data(), 2222);
    WriteFileBytes(m_dir / "shipped" / "Kit.lib", LibraryFile("VATL", 16, 64, 1, 64, shippedTable));
    const std::string user = (m_dir / "user" / "Kit.lib").string();
    struct Case {
        const char* what;
        Bytes file;
        const char* reason;
    };
    // The first file announces two tables but holds one, the second is well formed with another
    // magic, and the third has no bytes at all. An empty file gets the same reason as a damaged
    // one.
    const Case cases[] = {
        { "damaged", LibraryFile("VATL", 16, 64, 2, 128, OddTable()), "it is damaged" },
        { "foreign", LibraryFile("VEEL", 16, 64, 1, 64, OddTable()), "it is a library of another kind" },
        { "empty", {}, "it is damaged" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, while the shipped file stays the same throughout.
        WriteFileBytes(user, c.file);
        m_recorded.messages.clear();
        CAllotLib library;
        CFileRecord record;
        // Open succeeds although the user's file is unreadable, so a caller learns of the problem
        // from the message and not from the result.
        ASSERT_TRUE(library.Open(record, "Kit"));
        EXPECT_EQ(EntryAt(library, 0), shippedTable) << "the shipped entries are used";
        EXPECT_STREQ(record.m_title, "Kit");
        EXPECT_EQ(m_recorded.messages, (std::vector<std::string> { "The library file \"" + user + "\" was not read: "
                                                                   + c.reason
                                                                   + ". The library shipped with the program is used." }));
    }
}

TEST_F(LibraryTest, AFailedSaveKeepsTheOldFileAndTheModifiedFlag)
{
    const fs::path path = m_dir / "user" / "Kept.lib";
    const Bytes old = LibraryFile("VATL", 16, 64, 1, 64, OddTable());
    CFileRecord record;
    std::strcpy(record.m_title, "Kept");
    // The full path already lies in the user's folder, so the save goes to this very file and its
    // bytes can be compared.
    std::strcpy(record.m_path, path.c_str());
    for (SaveStep failing : { SaveStep::open, SaveStep::write, SaveStep::flush, SaveStep::rename }) {
        // Puts the old file back each round, so one step's damage could not be carried over to the
        // next.
        WriteFileBytes(path, old);
        // Fails exactly one step with an input/output error and lets the others go on.
        SetSaveStepResponder([failing](SaveStep step, int) { return step == failing ? EIO : 0; });
        CAllotLib library;
        library.SetModified(true);
        EXPECT_FALSE(library.Save(record, FALSE)) << static_cast<int>(failing);
        EXPECT_TRUE(library.IsModified()) << static_cast<int>(failing);
        EXPECT_EQ(ReadFileBytes(path), old) << static_cast<int>(failing);
        // One item in the folder means that the old file is there and no temporary file was left
        // beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "user"), fs::directory_iterator()), 1)
            << static_cast<int>(failing);
    }
}

TEST_F(LibraryTest, SavingALibraryWithoutATitleAsksForANameInTheUsersFolder)
{
    std::vector<FileDialogRequest> asked;
    // Empty at first, which the responder passes on as a cancelled dialog.
    std::optional<std::string> answer;
    // Captures by reference, so giving `answer` a value later changes what the second save is told
    // without a new responder.
    const FileDialogResponder previous = SetFileDialogResponder([&](const FileDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });
    CAllotLib library;
    library.SetModified(true);
    CFileRecord record;
    // FALSE does not force the dialog; it is the record's empty title that makes Save ask. With no
    // name given, nothing is saved and the flag stays.
    EXPECT_FALSE(library.Save(record, FALSE));
    EXPECT_TRUE(library.IsModified());
    answer = (m_dir / "user" / "Chosen.lib").string();
    EXPECT_TRUE(library.Save(record, FALSE));
    SetFileDialogResponder(previous);
    // Two requests, one per save: a cancelled dialog is not repeated within the same call.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(fs::path(asked[0].initialDir), m_dir / "user");
    EXPECT_EQ(asked[0].filter, "Library Files (*.lib)|*.lib||");
    EXPECT_STREQ(record.m_title, "Chosen");
    EXPECT_EQ(ReadFileBytes(m_dir / "user" / "Chosen.lib"), Saved(library));
    EXPECT_FALSE(library.IsModified());
}

} // namespace
