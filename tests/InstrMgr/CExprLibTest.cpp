// The expression library: the built-in texts and the file they make, font numbers carried by face name between
// machines, damaged files refused without a change, and one entry edited from the palette in the Expression
// dialog with and without auto-save.
#include "tests/draw/ArtistTestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InstrMgr/CExprLib.h"
#include "draw/CFontArray.h"
#include "edit/CExprDlg.h"
#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "items/ExpressionDefRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "platform/file/CFile.h"
#include "score/CPreferences.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace librarytest;

// The first six bytes of a library file: a four-letter magic and a 16-bit version. The chunks
// follow directly.
Bytes Header(const std::string& magic, int version)
{
    Bytes bytes;
    Append(bytes, magic);
    AppendI16(bytes, version);
    return bytes;
}

// Takes the left side by value and appends to that copy, so neither operand changes and a whole
// file can be written as a sum of its parts in file order.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An entry as a file stores it: the text in a font number of the file's font table, at a size.
Bytes Entry(const char* text, int16_t font, int16_t size = 14, BYTE kind = 0)
{
    // The zero fill ends the text, which is copied below without its terminator, and leaves the
    // playback value and options empty. The text must fit the record's text field, as its length
    // is not checked here.
    Bytes entry(ExpressionDefRecord::kSize, 0);
    entry[ExpressionDefRecord::kKind] = kind;
    FontSpec { font, size, FontSpec::kItalic, 0 }.Store(entry.data() + ExpressionDefRecord::kFont);
    std::memcpy(entry.data() + ExpressionDefRecord::kText, text, std::strlen(text));
    return entry;
}

// One record of a file's font table: the number the entries refer to, then the face name padded
// with zeros. The number has meaning only within that file.
Bytes FontBytes(int16_t number, const char* face)
{
    Bytes record(FontRecord::kSize, 0);
    StoreI16(record.data(), number);
    std::memcpy(record.data() + FontRecord::kFace, face, std::strlen(face));
    return record;
}

// Copies the entry's bytes; a null entry becomes an empty vector, so a comparison fails with a
// readable message instead of reading through null.
Bytes EntryOf(const CLibrary& library, int index)
{
    const BYTE* entry = library.GetEntry(index);
    return entry ? Bytes(entry, entry + CExprLib::kEntrySize) : Bytes {};
}

// A snapshot by value, which stays good for comparison after the library has changed or replaced
// its entries.
std::vector<Bytes> Entries(const CLibrary& library)
{
    std::vector<Bytes> all;
    for (int i = 0; i < library.GetCount(); ++i)
        all.push_back(EntryOf(library, i));
    return all;
}

// Lists the face names in the order of the library's font table, which lets a test check the order
// as well as the content. The extra byte in the buffer leaves room for the terminator.
std::vector<std::string> ExprFaces(const CLibrary& library)
{
    std::vector<std::string> faces;
    for (int i = 0; i < library.GetFonts()->GetCount(); ++i) {
        char face[FontRecord::kFaceSize + 1];
        library.GetFonts()->GetFaceName(i, face, sizeof face);
        faces.emplace_back(face);
    }
    return faces;
}

// The face member of a FontSpec is a font number, not a name. The index must be that of an
// existing entry, since the pointer is used unchecked.
int16_t FontOf(const CLibrary& library, int index)
{
    return FontSpec::Load(library.GetEntry(index) + ExpressionDefRecord::kFont).face;
}

// Reads up to the first zero byte. As in FontOf, the index must be valid.
std::string TextOf(const CLibrary& library, int index)
{
    return reinterpret_cast<const char*>(library.GetEntry(index) + ExpressionDefRecord::kText);
}

// Fixture with scratch user and shipped folders, default preferences and the numbers of two fonts
// the tests rely on. It also puts back the shared expression library record, which the tests
// overwrite.
class ExprLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGuiForTests();
        SetUpFontsOnce();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        m_dir = fs::temp_directory_path() / ("brevano-exprlib-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        fs::create_directories(m_dir / "shipped");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        // GetLibraryRecord hands out shared state that LoadDefault and the editing test write to,
        // so a copy is kept for TearDown to restore.
        m_record = GetLibraryRecord(LibraryKind::kExpressions);
        // Font numbers belong to the machine, so they are looked up by face. If either face is
        // missing, the assertions below fail and the test body is skipped.
        m_music = static_cast<int16_t>(FindAppFont("Merlune", false));
        m_text = static_cast<int16_t>(FindAppFont("Times New Roman", false));
        ASSERT_GE(m_music, 0);
        ASSERT_GE(m_text, 0);
    }
    void TearDown() override
    {
        // The responders refer to variables of the finished test body, so they are dropped first.
        SetDialogResponder({});
        GetLibraryRecord(LibraryKind::kExpressions) = m_record;
        GetPreferences().SetDefaults();
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
    }
    void WriteUserFile(const char* name, const Bytes& bytes)
    {
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed
        // by the end of the statement and complete when a library opens it; a file of the same
        // name is replaced.
        std::ofstream(m_dir / "user" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path m_dir;
    RecordedMessages m_recorded;
    CFileRecord m_record;
    int16_t m_music { -1 };
    int16_t m_text { -1 };
};

} // namespace

// Covers both outcomes of LoadDefault: the built-in entries when no file is read, and the file's
// own entries alone when there is one.
TEST_F(ExprLibTest, WithoutADefaultFileTheLibraryHoldsThe32BuiltInTextsAndSavesTheGoldenFile)
{
    const char* const texts[] = { "a tempo", "accelerando", "Adagietto", "adagio", "ad lib.", "agitato",
                                  "Allegretto", "Allegro", "Allegro assai", "Andante", "Andantino", "arco",
                                  "cresc.", "decresc.", "dolce", "diminuendo", "Grave", "Largo", "Larghetto",
                                  "Legato", "Lento", "marcato", "Moderato", "pizz.", "poco a poco", "Presto",
                                  "Prestissimo", "rit.", "ritardando", "staccato", "Vivace", "Vivo" };
    CExprLib library;
    library.LoadDefault();
    EXPECT_EQ(GetLibraryRecord(LibraryKind::kExpressions).m_title[0], 0) << "no file was read";
    ASSERT_EQ(library.GetCount(), 32);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        // The expected record starts as zeros and is compared whole, so a stray byte in the
        // options, the playback value or behind the text fails the test.
        Bytes expected(ExpressionDefRecord::kSize, 0);
        FontSpec { GetDefaultFonts().text.face, 12, 0, 0 }.Store(expected.data() + ExpressionDefRecord::kFont);
        std::memcpy(expected.data() + ExpressionDefRecord::kText, texts[i], std::strlen(texts[i]));
        EXPECT_EQ(EntryOf(library, i), expected) << "only text, the default text font and size 12; no playback";
    }
    EXPECT_EQ(GetDefaultFonts().text.face, m_text);
    // Falling back on the built-in entries does not count as a change to be saved.
    EXPECT_FALSE(library.IsModified());

    const Bytes saved = Saved(library);
    // The size adds up as 6 bytes of header, 12 of chunk header, 32 entries of 128 bytes (4096),
    // another 12 of chunk header and one font record of 34: 4160.
    ASSERT_EQ(saved.size(), 4160u);
    const Bytes header = Header("VEEL", 16) + Chunk("ARRY", 128, 32, 4096, {});
    // The first 18 bytes are the file header and the entry chunk's header, whose length field is
    // 32 * 128 = 4096.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 18), header);
    const Bytes fonts = Chunk("FNTS", 34, 1, 34, FontBytes(m_text, "Times New Roman"));
    // The last 46 bytes are the font chunk: a 12-byte header and one record of 34 bytes.
    EXPECT_EQ(Bytes(saved.end() - 46, saved.end()), fonts) << "one font, the one every entry uses";

    // A library that read a file with entries keeps them and gets no built-in ones.
    WriteUserFile("Expressions.lib", Header("VEEL", 16) + Chunk("ARRY", 128, 1, 128, Entry("sempre", 3)) +
                                         Chunk("FNTS", 34, 1, 34, FontBytes(3, "Merlune")));
    // Naming a default library in the preferences is what makes LoadDefault read the file written
    // above.
    GetPreferences().SetLibraryName(static_cast<int>(LibraryKind::kExpressions), "Expressions");
    CExprLib read;
    read.LoadDefault();
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(TextOf(read, 0), "sempre");
    EXPECT_STREQ(GetLibraryRecord(LibraryKind::kExpressions).m_title, "Expressions");
}

// Follows font numbers in both directions: from the file's own to this machine's on reading, and
// back to a font table in the file on saving.
TEST_F(ExprLibTest, AnOlderFileLoadsWithItsFacesMappedByNameAndSavesOnlyTheFontsInUseAtVersion16)
{
    // The file numbers its fonts its own way: 40 is the music face, 41 a face this machine lacks, 42 a face that
    // no entry uses.
    const Bytes file = Header("VEEL", 7) +
                       Chunk("ARRY", 128, 3, 384, Entry("sfz", 40) + Entry("tutti", 41) + Entry("solo", 40, 18, 1)) +
                       Chunk("FNTS", 34, 3, 102,
                             FontBytes(41, "Nowhere Sans Bold") + FontBytes(40, "Merlune") +
                                 FontBytes(42, "Times New Roman"));
    WriteUserFile("Older.lib", file);
    CExprLib library;
    CFileRecord record;
    ASSERT_TRUE(library.Open(record, "Older"));
    ASSERT_EQ(library.GetCount(), 3);
    EXPECT_EQ(FontOf(library, 0), m_music);
    EXPECT_EQ(FontOf(library, 1), GetDefaultTextFont()) << "a missing face reads as the default text font";
    EXPECT_EQ(FontOf(library, 2), m_music);
    EXPECT_EQ(TextOf(library, 2), "solo");
    EXPECT_EQ(library.GetEntry(2)[ExpressionDefRecord::kKind], 1);
    EXPECT_EQ(FontSpec::Load(library.GetEntry(2) + ExpressionDefRecord::kFont).size, 18);
    // The version kept after loading is the current one, not the 7 in the file, so a later save
    // writes the current format.
    EXPECT_EQ(library.GetVersion(), CLibrary::kVersion);

    const Bytes saved = Saved(library);
    // The version sits at offset 4, right behind the four letters of the magic.
    EXPECT_EQ(LoadU16(saved.data() + 4), 16);
    CExprLib again;
    CMemFile in(saved);
    ASSERT_TRUE(again.ReadFrom(in));
    EXPECT_EQ(Entries(again), Entries(library)) << "what was saved reads back the same";
    char face[40];
    GetAppFontName(GetDefaultTextFont(), face, sizeof face);
    // The old table began with number 41, yet "Merlune" comes first here because entry 0 uses it.
    // Entry 2 uses it again without adding a second record, and number 42 brings none of its own
    // because no entry refers to it.
    EXPECT_EQ(ExprFaces(again), (std::vector<std::string> { "Merlune", face }))
        << "each font in use once, in entry order";
    // Saving what was just read gives the same bytes, so repeated loading and saving does not make
    // the file drift.
    EXPECT_EQ(Saved(again), saved);
    // Saving maps a copy: the library in the program keeps this machine's numbers.
    EXPECT_EQ(FontOf(library, 0), m_music);
}

// Opens one bad file per case over a filled library and checks that the entries, the font table
// and the bytes it would save are all as before.
TEST_F(ExprLibTest, DamagedAndForeignFilesAreRefusedAndLeaveEntriesAndFontsAsTheyWere)
{
    const Bytes one = Entry("fp", 5);
    const Bytes fonts = Chunk("FNTS", 34, 1, 34, FontBytes(5, "Merlune"));
    struct Case {
        const char* what;
        Bytes file;
        // Set for the file with another kind's magic, the one case that must also show a message;
        // the others report through the error code alone.
        bool wrongKind;
    };
    // The sizes in a chunk must agree with each other and with the bytes present: 2 records of 128
    // need a length of 256, and that many bytes in the file. In the last two cases the entries are
    // sound and the font chunk is not, so entries must not be taken over before the fonts have
    // been accepted.
    const Case cases[] = {
        { "no bytes", {}, false },
        { "3 bytes", { 'V', 'E', 'E' }, false },
        { "another kind's magic", Header("VATL", 16) + Chunk("ARRY", 64, 1, 64, Bytes(64, 1)), true },
        { "count 2 with length 0", Header("VEEL", 16) + Chunk("ARRY", 128, 2, 0, {}) + fonts, false },
        { "record size 127", Header("VEEL", 16) + Chunk("ARRY", 127, 1, 127, Bytes(one.begin(), one.end() - 1)),
          false },
        { "records past the end", Header("VEEL", 16) + Chunk("ARRY", 128, 2, 256, one), false },
        { "font chunk past the end", Header("VEEL", 16) + Chunk("ARRY", 128, 1, 128, one) +
                                         Chunk("FNTS", 34, 2, 68, FontBytes(5, "Merlune")), false },
        { "font records of 33 bytes", Header("VEEL", 16) + Chunk("ARRY", 128, 1, 128, one) +
                                          Chunk("FNTS", 33, 1, 33, Bytes(33, 'a')), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CExprLib library;
        library.AddBuiltInEntries();
        // Gives the library a font table of its own, so that a refused file which cleared or
        // replaced the table would be noticed.
        library.GetFonts()->AddFont(m_music, "Merlune");
        const std::vector<Bytes> entries = Entries(library);
        const Bytes before = Saved(library);
        m_recorded.messages.clear();
        WriteUserFile("Bad.lib", c.file);
        CFileRecord record;
        EXPECT_FALSE(library.Open(record, "Bad"));
        EXPECT_EQ(GetErrorCode(), kErrNotReadable);
        // The record is filled in only for a library that was opened; after a refusal its title
        // stays empty.
        EXPECT_EQ(record.m_title[0], 0);
        EXPECT_EQ(Entries(library), entries);
        ASSERT_EQ(library.GetFonts()->GetCount(), 1);
        EXPECT_EQ(library.GetFonts()->GetFontNumber(0), m_music);
        EXPECT_EQ(Saved(library), before);
        EXPECT_EQ(m_recorded.messages, c.wrongKind ? std::vector<std::string> { "The specified library is the wrong type." }
                                          : std::vector<std::string> {});
    }
}

// Runs entry 7 through the dialog once per case and compares the entries, the modified flag and
// the file with what the button and the auto-save setting call for.
TEST_F(ExprLibTest, EditingOneEntrySavesOnOkWhenAutoSaveIsOnEvenUnchangedAndCancelChangesNothing)
{
    ASSERT_TRUE(CExprDlg::RegisterTemplate());
    struct Case {
        const char* what;
        bool autoSave;
        const char* typed; // null: the text is left as it is
        int button;
        // Changed and written are separate results: OK on an untouched text changes no entry but
        // still writes the file when auto-save is on.
        bool changed;
        bool written;
    };
    const Case cases[] = {
        { "OK unchanged, auto-save on", true, nullptr, IDOK, false, true },
        { "OK with a new text, auto-save on", true, "Allegro molto", IDOK, true, true },
        { "OK with a new text, auto-save off", false, "Allegro molto", IDOK, true, false },
        { "Cancel after typing, auto-save on", true, "Allegro molto", IDCANCEL, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(m_dir / "user" / "Mine.lib");
        // This is a reference to the shared record, so the title and path set here are what the
        // library saves under. It is emptied first to drop what the previous case left.
        CFileRecord& record = GetLibraryRecord(LibraryKind::kExpressions);
        record = CFileRecord {};
        std::strcpy(record.m_title, "Mine");
        std::strcpy(record.m_path, "Mine.lib");
        GetPreferences().SetAutoSaveLibraries(c.autoSave);
        CExprLib library;
        library.AddBuiltInEntries();
        const std::vector<Bytes> before = Entries(library);
        UINT shown = 0;
        std::string text;
        SetDialogResponder([&](const DialogTurn& t) {
            shown = t.templateId;
            char field[64] {};
            // The field is read before anything is typed, so text holds what the dialog took from
            // the entry.
            GetDlgItemText(t.hwnd, CExprDlg::kText, field, sizeof field);
            text = field;
            if (c.typed != nullptr)
                SetDlgItemText(t.hwnd, CExprDlg::kText, c.typed);
            PressDialogButton(t.hwnd, c.button);
        });
        // The result tells which button closed the dialog, not whether the text differs: an
        // unchanged OK gives TRUE too.
        EXPECT_EQ(library.EditEntry(7), c.button == IDOK ? TRUE : FALSE);
        EXPECT_EQ(shown, 294u);
        EXPECT_EQ(text, "Allegro") << "the dialog shows the entry";
        std::vector<Bytes> expected = before;
        if (c.changed) {
            // The whole text field is cleared before the new text goes in, so the comparison also
            // demands zeros behind it.
            std::memset(expected[7].data() + ExpressionDefRecord::kText, 0, ExpressionDefRecord::kTextMax + 1);
            std::memcpy(expected[7].data() + ExpressionDefRecord::kText, c.typed, std::strlen(c.typed));
        }
        EXPECT_EQ(Entries(library), expected);
        const fs::path file = m_dir / "user" / "Mine.lib";
        EXPECT_EQ(fs::exists(file), c.written);
        if (c.written) {
            EXPECT_EQ(ReadFileBytes(file), Saved(library));
            EXPECT_FALSE(library.IsModified());
        } else {
            // With nothing written, OK leaves the library marked as modified for a later save,
            // while Cancel leaves the flag clear.
            EXPECT_EQ(library.IsModified(), c.button == IDOK);
        }
    }
    // An index past the entries opens nothing.
    CExprLib library;
    // With 32 entries the valid indexes are 0 to 31, so 32 and -1 lie just outside on either side.
    library.AddBuiltInEntries();
    bool opened = false;
    SetDialogResponder([&](const DialogTurn& t) {
        opened = true;
        // If a dialog did open, this would close it, so the test would fail on opened rather than
        // wait.
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_FALSE(library.EditEntry(32));
    EXPECT_FALSE(library.EditEntry(-1));
    EXPECT_FALSE(opened);
}

TEST_F(ExprLibTest, TheShippedExpressionsFileIsTheBuiltInLibraryAsTheGeneratorWritesIt)
{
    fs::path folder;
    // Climbs from the test program's folder towards the root until a folder holds the shipped
    // library. The root is its own parent, which ends the loop when nothing is found.
    for (fs::path dir = fs::canonical("/proc/self/exe").parent_path(); dir != dir.parent_path();
         dir = dir.parent_path())
        if (fs::is_regular_file(dir / "resources" / "libraries" / "Expressions.lib")) {
            folder = dir / "resources" / "libraries";
            break;
        }
    ASSERT_FALSE(folder.empty()) << "no shipped expression library beside the sources";
    const Bytes file = ReadFileBytes(folder / "Expressions.lib");
    CExprLib builtIn;
    builtIn.AddBuiltInEntries();
    // The file stores font numbers with the names they stood for on the machine that wrote it; read here and
    // written again, it holds this machine's numbers, as the built-in library written here does.
    CExprLib read;
    CMemFile in(file);
    ASSERT_TRUE(read.ReadFrom(in));
    // Comparing the saved bytes covers the version and the font table as well as the entries.
    EXPECT_EQ(Saved(read), Saved(builtIn));
    EXPECT_EQ(Entries(read), Entries(builtIn));
}
