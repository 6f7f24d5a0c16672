// Saving through a temporary file: a failure at any step keeps the old file byte for byte and tells the user;
// saving through a link, keeping permissions, and temporary names that are already taken.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/app/CArchive.h"
#include "platform/app/CDocument.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/file/CFile.h"
#include "platform/file/SafeSave.h"
#include "tests/support/MessageLog.h"

namespace {

namespace fs = std::filesystem;

// A document that writes its parts one write each.
class CPartsDoc : public CDocument {
public:
    // Joined they read "new contents here", and the three parts that SetUp puts in are what give a
    // save the write indexes 0, 1 and 2.
    std::vector<std::string> parts;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            for (const std::string& part : parts) {
                ar.Write(part.data(), static_cast<UINT>(part.size()));
            }
        }
    }
};

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the test's name and the process id, so tests running side by side in
        // separate processes do not see each other's files.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::current_path() / "safe-save-test" / (std::string(info->name()) + "-" + std::to_string(getpid()));
        // Names() compares the whole folder, so anything left by an earlier run that never reached
        // TearDown has to go first.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        SetMessageBoxResponder(RecordMessages(m_messages));
        m_doc.parts = { "new ", "contents ", "here" };
    }
    void TearDown() override
    {
        // The step responder in the failure test refers to loop variables. A failed ASSERT leaves
        // that loop early with the responder still set, so it is removed here as well.
        SetSaveStepResponder({});
        SetMessageBoxResponder({});
        fs::remove_all(m_dir);
    }

    std::string PathOf(const char* name) const { return (m_dir / name).string(); }
    // Reads the bytes without newline translation. A file that cannot be opened gives an empty
    // string, so a lost file also fails a comparison with old contents that were not empty.
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file when Put returns. Earlier contents are cut off.
    static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // Lists only the entries directly in the folder. A link counts under its own name, and what
    // lies inside a subfolder is not seen.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    fs::path m_dir;
    CPartsDoc m_doc;
    std::vector<std::string> m_messages;
};

TEST_F(SafeSave, AFailureAtAnyStepKeepsTheOldFileAndTellsTheUser)
{
    const std::string path = PathOf("notes.dat");
    const std::string old = "the old file\n";
    // The step and index pick the one call that fails, and err is the errno value it fails with.
    struct Case {
        SaveStep step;
        int index;
        int err;
    };
    // The write fails in turn at the first, the middle and the last part, so the old file is
    // checked with nothing, some and nearly all of the new text written.
    const Case cases[] = {
        { SaveStep::open, 0, EACCES },  { SaveStep::write, 0, ENOSPC }, { SaveStep::write, 1, EIO },
        { SaveStep::write, 2, ENOSPC }, { SaveStep::flush, 0, EIO },    { SaveStep::rename, 0, EXDEV },
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.step)) + "/" + std::to_string(c.index);
        // Each round starts from the old file, an empty message list and a modified document, so
        // no result can come from the round before.
        Put(path, old);
        m_messages.clear();
        m_doc.SetModifiedFlag(TRUE);
        // Zero lets a step go ahead. For { write, 1, EIO } the write with index 0 passes and the
        // one with index 1 fails.
        SetSaveStepResponder([&](SaveStep step, int index) { return step == c.step && index == c.index ? c.err : 0; });
        EXPECT_FALSE(m_doc.OnSaveDocument(path.c_str())) << name;
        EXPECT_EQ(Contents(path), old) << name;
        EXPECT_EQ(Names(), std::set<std::string> { "notes.dat" }) << name << ": no temporary file is left";
        ASSERT_EQ(m_messages.size(), 1u) << name;
        EXPECT_EQ(m_messages[0], "The file could not be written:\n" + path) << name;
        // The changes are still unsaved, so the document must go on counting as modified.
        EXPECT_TRUE(m_doc.IsModified()) << name;
    }

    // The same document and path save normally once nothing fails, so the failed attempts left
    // nothing behind that blocks a later save.
    SetSaveStepResponder({});
    m_messages.clear();
    EXPECT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(Contents(path), "new contents here");
    EXPECT_EQ(Names(), std::set<std::string> { "notes.dat" });
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(SafeSave, AFailingWriterKeepsTheOldFile)
{
    const std::string path = PathOf("notes.dat");
    Put(path, "old");
    CFileException error;
    // Here the writer itself throws after some output. The exception does not reach the caller:
    // the result is false and its cause is found in error.
    EXPECT_FALSE(SaveFileSafely(
        path.c_str(),
        [](CFile& file) {
            file.Write("partial", 7);
            AfxThrowFileException(CFileException::diskFull, ENOSPC, "");
        },
        &error));
    EXPECT_EQ(error.m_cause, CFileException::diskFull);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Names(), std::set<std::string> { "notes.dat" });
}

TEST_F(SafeSave, SavingThroughALinkReplacesTheFileItLeadsTo)
{
    fs::create_directories(m_dir / "real");
    const std::string real = PathOf("real/notes.dat");
    Put(real, "old");
    const std::string link = PathOf("link.dat");
    // The link's target is relative, so it is resolved from the folder of the link and not from
    // the current directory.
    fs::create_symlink("real/notes.dat", link);
    ASSERT_TRUE(m_doc.OnSaveDocument(link.c_str()));
    // Renaming a new file over link.dat itself would turn the link into a plain file and leave the
    // real one old.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "real/notes.dat");
    EXPECT_EQ(Contents(real), "new contents here");
    EXPECT_EQ(Names(), (std::set<std::string> { "link.dat", "real" }));
    EXPECT_EQ(FinalLinkTarget(link.c_str()), PathOf("real/notes.dat"));
}

TEST_F(SafeSave, TheNewFileKeepsTheOldFilesPermissions)
{
    const std::string path = PathOf("notes.dat");
    // chmod is not subject to the umask, so the old file has exactly these modes. None of them is
    // the 0644 that a new file gets under the common mask 022.
    for (mode_t mode : { 0640, 0604, 0600 }) {
        Put(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also holds.
        EXPECT_EQ(st.st_mode & 07777, mode);
    }
    // A file that did not exist gets the usual permissions less the user's mask.
    const mode_t mask = umask(022);
    // The umask can only be read by setting it, so the user's own value is put back at once,
    // before the save.
    umask(mask);
    const std::string fresh = PathOf("fresh.dat");
    ASSERT_TRUE(m_doc.OnSaveDocument(fresh.c_str()));
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    // With a mask of 022 this is 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(SafeSave, TemporaryNamesAlreadyTakenAreNeitherFollowedNorOverwritten)
{
    const std::string path = PathOf("notes.dat");
    Put(path, "old");
    // The first temporary name is taken by a plain file and the next by a link. Opening that link
    // for writing would change victim.dat.
    Put(PathOf("notes.dat.saving"), "someone else's");
    Put(PathOf("victim.dat"), "must stay");
    fs::create_symlink("victim.dat", PathOf("notes.dat.saving-1"));
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    EXPECT_EQ(Contents(path), "new contents here");
    EXPECT_EQ(Contents(PathOf("notes.dat.saving")), "someone else's");
    EXPECT_EQ(Contents(PathOf("victim.dat")), "must stay");
    EXPECT_TRUE(fs::is_symlink(PathOf("notes.dat.saving-1")));
    // Exactly the four names from before remain, so the save's own temporary file is gone too.
    EXPECT_EQ(Names(), (std::set<std::string> { "notes.dat", "notes.dat.saving", "notes.dat.saving-1", "victim.dat" }));
}

TEST_F(SafeSave, PlacesThatCannotTakeTheFileAreRefused)
{
    fs::create_directories(m_dir / "folder");
    EXPECT_FALSE(m_doc.OnSaveDocument(PathOf("folder").c_str())) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
    EXPECT_FALSE(m_doc.OnSaveDocument(PathOf("missing/notes.dat").c_str()));
    EXPECT_FALSE(m_doc.OnSaveDocument(""));
    // One message for each of the three refusals: the folder, the missing parent folder and the
    // empty path.
    EXPECT_EQ(m_messages.size(), 3u);
}

} // namespace
