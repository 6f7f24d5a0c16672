/*
 * Runs CFolderState and GetProgramFilePath against real directories. For each test the fixture
 * makes a fresh folder with one file, adds three dialog strings to the string table, and answers
 * the file dialog from a callback instead of a window. Requests reaching that callback collect in
 * m_requests, so a test can check both what the dialog was asked and what ended up in the
 * CFileRecord. The current directory, string table and responder outlive a single test, so SetUp
 * and TearDown have to stay in balance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/CFolderState.h"
#include "foundation/CStringDict.h"
#include "foundation/EmbeddedResources.h"
#include "foundation/ResString.h"
#include "platform/commdlg/FileDialog.h"
#include "platform/res/StringTable.h"

namespace fs = std::filesystem;

namespace {

// These ids must match the numbers that begin the lines SetUp appends to the string table; change
// both together.
constexpr UINT kTitleId = 60100;
constexpr UINT kFilterId = 60101;
constexpr UINT kExtensionId = 60102;

// A temporary start-up folder holding "Strings.lib", dialog strings of the test's own, and the current
// directory put back afterwards.
class FolderState : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = fs::current_path();
        // mkdtemp writes the unique suffix over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/brevano-folders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::ofstream(m_dir / "Strings.lib") << "x";

        EnsureStringTable();
        const EmbeddedResource* table = FindEmbeddedResource("strings.txt");
        ASSERT_NE(table, nullptr);
        // The length is passed explicitly, so the copy does not rely on a terminating zero. The
        // test's lines go after the embedded entries, which stay available, and the leading
        // newline separates them from a last line that may have no line end.
        std::string text(reinterpret_cast<const char*>(table->data), table->size);
        text += "\n60100\tLoad Library\n60101\tLibrary Files (*.lib)|*.lib||\n60102\tlib\n";
        SetStringTableText(text.data(), text.size());
        // Done after the new table is in place, so the dictionary starts empty and no entry from
        // an earlier table remains in it.
        GetStringDict().RemoveAll();
    }
    void TearDown() override
    {
        // The installed lambda holds a pointer to this fixture, which is destroyed after TearDown,
        // so it must not stay registered.
        SetFileDialogResponder({});
        RegisterStringTable();
        // Leave the temporary folder before deleting it. Tests often make it the current
        // directory, and fs::current_path() in the next SetUp would throw if that directory no
        // longer existed.
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }

    // Installs a responder that keeps each request and answers with `answer`.
    void Answer(std::optional<std::string> answer)
    {
        // The answer is captured by value because the responder runs after this function has
        // returned. It stays installed for later dialogs until replaced; std::nullopt plays the
        // user pressing Cancel.
        SetFileDialogResponder([this, answer](const FileDialogRequest& request) {
            m_requests.push_back(request);
            return answer;
        });
    }

    // The copies are unchecked, so the arguments must fit the record's arrays. The non-zero
    // reserved byte is a marker: it shows whether an operation replaced the whole record or only
    // its title and path.
    static CFileRecord Record(const char* title, const char* path)
    {
        CFileRecord record;
        std::strcpy(record.m_title, title);
        std::strcpy(record.m_path, path);
        record.m_reserved[0] = 0x5A; // kept as it is by every operation
        return record;
    }

    fs::path m_previous;
    fs::path m_dir;
    // Grows by one entry for each dialog and is not emptied by Answer, so a test that checks index
    // 0 twice has to clear it in between.
    std::vector<FileDialogRequest> m_requests;
};

TEST_F(FolderState, RecordLayout)
{
    // The byte offsets are fixed. With the title at 6 and the path at 262, the title has at most
    // 262 - 6 = 256 bytes, its terminating zero included.
    EXPECT_EQ(offsetof(CFileRecord, m_title), 6u);
    EXPECT_EQ(offsetof(CFileRecord, m_path), 262u);
    CFileRecord record;
    for (BYTE b : record.m_reserved)
        EXPECT_EQ(b, 0);
    EXPECT_STREQ(record.m_title, "");
    EXPECT_STREQ(record.m_path, "");
}

TEST_F(FolderState, StartupRecordNamesTheStartupDirectory)
{
    CFolderState state(m_dir.c_str());
    CFileRecord record = Record("old", "old path");
    // The whole record is replaced, not just the path: the old title is cleared and the 0x5A
    // marker set by Record becomes 0.
    state.CopyStartupTo(record);
    EXPECT_STREQ(record.m_title, "");
    EXPECT_EQ(record.m_path, m_dir.string());
    EXPECT_EQ(record.m_reserved[0], 0);

    fs::current_path(m_dir);
    // Without an argument the start-up directory is the current one, so the directory has to be
    // changed before the object is constructed.
    CFolderState fromCurrent;
    EXPECT_EQ(std::string(fromCurrent.GetStartupRecord().m_path), fs::current_path().string());

    // This path has 301 characters, more than the record takes. It is dropped entirely instead of
    // being cut short, and with no start-up directory EnterSubfolder refuses even when asked to
    // create.
    const std::string tooLong = "/" + std::string(300, 'a');
    CFolderState unusable(tooLong.c_str());
    EXPECT_STREQ(unusable.GetStartupRecord().m_path, "");
    EXPECT_FALSE(unusable.EnterSubfolder("Libraries", TRUE));
}

TEST_F(FolderState, EnterSubfolderCreatesOnlyWhenAsked)
{
    CFolderState state(m_dir.c_str());
    // Start somewhere else, so that the refused call below can be seen to leave the current
    // directory alone.
    fs::current_path("/");
    EXPECT_FALSE(state.EnterSubfolder("Libraries", FALSE));
    EXPECT_FALSE(fs::exists(m_dir / "Libraries"));
    EXPECT_EQ(fs::current_path(), fs::path("/"));

    EXPECT_TRUE(state.EnterSubfolder("Libraries", TRUE));
    EXPECT_TRUE(fs::is_directory(m_dir / "Libraries"));
    EXPECT_EQ(fs::current_path(), m_dir / "Libraries");
    // The working record still names the start-up directory, where RestoreDirectory goes back to.
    EXPECT_EQ(std::string(state.GetWorkingRecord().m_path), m_dir.string());
    EXPECT_TRUE(state.RestoreDirectory());
    EXPECT_EQ(fs::current_path(), m_dir);
}

TEST_F(FolderState, EnterSubfolderIsTakenFromTheStartupDirectory)
{
    fs::create_directories(m_dir / "Libraries");
    fs::create_directories(m_dir / "Elsewhere" / "Libraries");
    CFolderState state(m_dir.c_str());
    // Entered from another folder that has a sub-folder of the same name.
    fs::current_path(m_dir / "Elsewhere");
    EXPECT_TRUE(state.EnterSubfolder("Libraries", FALSE));
    EXPECT_EQ(fs::current_path(), m_dir / "Libraries");
    // Twice in a row, and a nested name created under the start-up directory.
    EXPECT_TRUE(state.EnterSubfolder("Libraries", FALSE));
    EXPECT_EQ(fs::current_path(), m_dir / "Libraries");
    // Neither level exists yet, so creating has to make Parts first and then Drafts inside it.
    EXPECT_TRUE(state.EnterSubfolder("Parts/Drafts", TRUE));
    EXPECT_EQ(fs::current_path(), m_dir / "Parts" / "Drafts");
    // No name: the start-up directory itself; an absolute name as it is.
    EXPECT_TRUE(state.EnterSubfolder(nullptr, FALSE));
    EXPECT_EQ(fs::current_path(), m_dir);
    EXPECT_TRUE(state.EnterSubfolder((m_dir / "Elsewhere").c_str(), FALSE));
    EXPECT_EQ(fs::current_path(), m_dir / "Elsewhere");
    // A file is no folder, even when creating is asked for.
    EXPECT_FALSE(state.EnterSubfolder("Strings.lib", TRUE));
}

TEST_F(FolderState, ChooseOpenFileFillsTheRecord)
{
    CFolderState state(m_dir.c_str());
    fs::current_path(m_dir);
    // The answer has no extension. The default one is added, giving Strings.lib, which SetUp wrote
    // and which therefore passes the check that an opened file exists.
    Answer("Strings");
    CFileRecord record = Record("", "");
    ASSERT_TRUE(state.ChooseOpenFile(record, kTitleId, kFilterId, kExtensionId));
    EXPECT_STREQ(record.m_title, "Strings.lib");
    EXPECT_EQ(record.m_path, (m_dir / "Strings.lib").string());
    EXPECT_EQ(record.m_reserved[0], 0x5A);

    ASSERT_EQ(m_requests.size(), 1u);
    const FileDialogRequest& request = m_requests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, "Load Library");
    // The filter reaches the dialog exactly as the table has it, with its bars still in place as
    // separators.
    EXPECT_EQ(request.filter, "Library Files (*.lib)|*.lib||");
    EXPECT_EQ(request.defaultExt, "lib");
    EXPECT_EQ(request.initialDir, m_dir.string());
    EXPECT_TRUE(request.flags & OFN_FILEMUSTEXIST);
    EXPECT_TRUE(request.flags & OFN_HIDEREADONLY);
    EXPECT_TRUE(request.flags & OFN_SHOWHELP);
    EXPECT_FALSE(request.flags & OFN_OVERWRITEPROMPT);
}

TEST_F(FolderState, CancelAndRefusedChoicesLeaveTheRecord)
{
    CFolderState state(m_dir.c_str());
    fs::current_path(m_dir);
    // With its extension the name has 254 characters, which fits the 256-byte title. The folder
    // adds 27 characters and a slash, so the full path would be 282 long, and the choice is
    // refused.
    const std::string longName(250, 'n'); // fits a title, but not a path inside the folder
    const struct {
        const char* name;
        bool save;
        std::optional<std::string> answer;
    } cases[] = {
        { "cancel open", false, std::nullopt },
        { "cancel save", true, std::nullopt },
        { "missing file", false, "Missing.lib" },
        { "path too long", true, longName + ".lib" },
    };
    // In each case the dialog is cancelled or its answer is rejected. The record must then come
    // back unchanged, because title and path may be written only once a choice has been accepted.
    for (const auto& c : cases) {
        Answer(c.answer);
        CFileRecord record = Record("Keep", "/keep/Keep.lib");
        const BOOL chosen = c.save ? state.ChooseSaveFile(record, kTitleId, kFilterId, kExtensionId)
                                   : state.ChooseOpenFile(record, kTitleId, kFilterId, kExtensionId);
        EXPECT_FALSE(chosen) << c.name;
        EXPECT_STREQ(record.m_title, "Keep") << c.name;
        EXPECT_STREQ(record.m_path, "/keep/Keep.lib") << c.name;
        EXPECT_EQ(record.m_reserved[0], 0x5A) << c.name;
    }
}

TEST_F(FolderState, ChooseSaveFileStartsFromTheRecordTitle)
{
    CFolderState state(m_dir.c_str());
    fs::current_path(m_dir);
    Answer("Chords");
    // Title and path differ on purpose: the dialog must be offered "My Chords" from the title, not
    // "My Chords.lib" from the path.
    CFileRecord record = Record("My Chords", "My Chords.lib");
    ASSERT_TRUE(state.ChooseSaveFile(record, kTitleId, kFilterId, kExtensionId));
    EXPECT_STREQ(record.m_title, "Chords.lib");
    EXPECT_EQ(record.m_path, (m_dir / "Chords.lib").string());
    ASSERT_EQ(m_requests.size(), 1u);
    EXPECT_TRUE(m_requests[0].save);
    EXPECT_EQ(m_requests[0].fileName, "My Chords");
    EXPECT_TRUE(m_requests[0].flags & OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(m_requests[0].flags & OFN_NOCHANGEDIR);
    EXPECT_FALSE(m_requests[0].flags & OFN_FILEMUSTEXIST);
    EXPECT_EQ(fs::current_path(), m_dir);

    // No string ids: no title, filter or extension.
    m_requests.clear();
    Answer("Plain");
    ASSERT_TRUE(state.ChooseSaveFile(record, 0, 0, 0));
    EXPECT_STREQ(record.m_title, "Plain");
    // Index 0 is the second dialog's request only because the list was cleared above. Id 0 gives
    // an empty string, and with an empty extension the chosen name "Plain" stays as it was.
    EXPECT_EQ(m_requests[0].title, "");
    EXPECT_EQ(m_requests[0].filter, "");
    EXPECT_EQ(m_requests[0].defaultExt, "");
}

TEST_F(FolderState, AddDefaultExtension)
{
    // The size is the capacity of the whole buffer, terminating zero included. "Strings" plus
    // ".lib" makes 11 characters and needs 12 bytes: size 12 succeeds, while size 11 returns FALSE
    // and leaves the path unchanged. A path that already ends in the extension counts as success
    // without a change.
    const struct {
        const char* path;
        const char* extension;
        size_t size;
        BOOL result;
        const char* after;
    } cases[] = {
        { "Strings", "lib", 260, TRUE, "Strings.lib" },
        { "Strings.lib", "lib", 260, TRUE, "Strings.lib" },
        { "Strings.LIB", "lib", 260, TRUE, "Strings.LIB" },
        { "Stringslib", "lib", 260, TRUE, "Stringslib.lib" }, // ends with the letters, not with ".lib"
        { "Strings.li", "lib", 260, TRUE, "Strings.li.lib" },
        { "\xC9tude.\xC9", "\xE9", 260, TRUE, "\xC9tude.\xC9" }, // Windows-1252 letters fold too
        { "", "lib", 260, FALSE, "" },
        { "Strings", "", 260, FALSE, "Strings" },
        { "Strings", "lib", 12, TRUE, "Strings.lib" }, // exact fit
        { "Strings", "lib", 11, FALSE, "Strings" },
        { "lib", "lib", 260, TRUE, "lib.lib" },
    };
    for (const auto& c : cases) {
        char path[300];
        // Filling the buffer with 'x' makes a write past the stated size visible. The largest size
        // is 260, so path[c.size] still lies inside the 300 bytes.
        std::memset(path, 'x', sizeof path);
        std::strcpy(path, c.path);
        EXPECT_EQ(CFolderState::AddDefaultExtension(path, c.extension, c.size), c.result) << c.path;
        EXPECT_STREQ(path, c.after) << c.path;
        EXPECT_EQ(path[c.size], 'x') << c.path;
    }
    // There is no zero within the four bytes, so the search for the end of the text must stop at
    // the given size and report failure.
    char unterminated[4] = { 'a', 'b', 'c', 'd' };
    EXPECT_FALSE(CFolderState::AddDefaultExtension(unterminated, "lib", sizeof unterminated));
    EXPECT_EQ(std::string(unterminated, 4), "abcd");
    EXPECT_FALSE(CFolderState::AddDefaultExtension(nullptr, "lib"));
}

TEST_F(FolderState, CutPathAt)
{
    // The path is cut at the first match, and folder names are searched too: in
    // "/scores/a-part/Song-part" the match in the folder wins and "/scores/a" remains. An absent
    // or empty text cuts nothing.
    const struct {
        const char* path;
        const char* text;
        const char* after;
    } cases[] = {
        { "/scores/Song-part", "-part", "/scores/Song" },
        { "/scores/a-part/Song-part", "-part", "/scores/a" },
        { "/scores/Song", "-part", "/scores/Song" },
        { "/scores/Song", "", "/scores/Song" },
        { "-part", "-part", "" },
    };
    for (const auto& c : cases) {
        char path[64];
        std::strcpy(path, c.path);
        CFolderState::CutPathAt(path, c.text);
        EXPECT_STREQ(path, c.after) << c.path;
    }
    // A null path must simply be ignored; there is no result to compare.
    CFolderState::CutPathAt(nullptr, "-part");
}

TEST_F(FolderState, ProgramFilePath)
{
    // On Linux this link points to the running executable, which gives the expected folder
    // independently of the function under test.
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    char buffer[MAX_PATH];
    ASSERT_TRUE(GetProgramFilePath(buffer, sizeof buffer, "MASTER.INS"));
    EXPECT_EQ(std::string(buffer), (folder / "MASTER.INS").string());
    // A null or empty name yields the folder itself, without a trailing slash.
    ASSERT_TRUE(GetProgramFilePath(buffer, sizeof buffer, nullptr));
    EXPECT_EQ(std::string(buffer), folder.string());
    ASSERT_TRUE(GetProgramFilePath(buffer, sizeof buffer, ""));
    EXPECT_EQ(std::string(buffer), folder.string());

    // Path length plus the terminating zero. The vector has one byte more than that as a guard.
    const size_t needed = (folder / "MASTER.INS").string().size() + 1;
    std::vector<char> exact(needed + 1, 'x');
    EXPECT_TRUE(GetProgramFilePath(exact.data(), needed, "MASTER.INS"));
    std::fill(exact.begin(), exact.end(), 'x');
    // One byte too few: the result is an empty string instead of a shortened path, and the byte at
    // needed - 1, the first beyond the stated size, keeps its 'x'.
    EXPECT_FALSE(GetProgramFilePath(exact.data(), needed - 1, "MASTER.INS"));
    EXPECT_STREQ(exact.data(), "");
    EXPECT_EQ(exact[needed - 1], 'x');
    EXPECT_FALSE(GetProgramFilePath(nullptr, 10, "MASTER.INS"));
}

} // namespace
