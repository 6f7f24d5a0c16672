/*
 * Checks CFile against real files on disk and CMemFile against CFile itself. Each test works in a
 * folder of its own, and the fixture's helpers read and write there through standard streams, so
 * file content is judged without relying on CFile. Tests that read a file back first close the
 * CFile or let it leave its scope. Failures are compared by cause: a helper runs an action and
 * turns the exception into a number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/file/CFile.h"

namespace fs = std::filesystem;

namespace {
// Gives text the type that CMemFile::Data() answers, so the two compare directly. The length comes
// from the string, so zero bytes inside it are kept.
std::vector<BYTE> TextBytes(const std::string& s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

// A private folder under the build tree for each test, removed afterwards.
class CFileTest : public ::testing::Test {
protected:
    // The test name and the process id together keep folders apart when several test processes run
    // from the same working directory.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::current_path() / "cfile-test" / (std::string(info->name()) + "-" + std::to_string(getpid()));
        // An earlier run that stopped before TearDown may have left files under the same name.
        // Removing a folder that does not exist is no error.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Only joins the names and creates nothing, so tests can also ask for paths that must not
    // exist, such as "no-such-folder/file.bin".
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::string WriteFile(const std::string& name, const std::string& content) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is handed to a CFile.
        std::ofstream(PathOf(name), std::ios::binary) << content;
        return PathOf(name);
    }

    // A file that cannot be opened gives an empty string, the same answer as an empty file.
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Built from the current directory in SetUp, so it is an absolute path.
    fs::path m_dir;
};

// Runs the action and answers the cause of the CFileException it throws, or -1 if it throws
// nothing. Exceptions of other types pass through and fail the test.
int CauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CFileException& e) {
        return e.m_cause;
    }
    return -1;
}
} // namespace

TEST_F(CFileTest, WriteSeekReadLengthAndClose)
{
    const std::string path = PathOf("data.bin");
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.GetFilePath(), path);
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetLength(), 10u);
        EXPECT_EQ(file.GetPosition(), 10u);
        // The three origins in turn: 2 from the start is 2, 3 further on is 5, and 1 before the
        // end of 10 bytes is 9. That leaves a single byte for the next read.
        EXPECT_EQ(file.Seek(2, CFile::begin), 2);
        EXPECT_EQ(file.Seek(3, CFile::current), 5);
        EXPECT_EQ(file.Seek(-1, CFile::end), 9);
        char buffer[8] = {};
        // Read at the end answers the bytes that were there, then nothing.
        EXPECT_EQ(file.Read(buffer, 8), 1u);
        EXPECT_EQ(buffer[0], '9');
        EXPECT_EQ(file.Read(buffer, 8), 0u);
        file.SeekToBegin();
        EXPECT_EQ(file.Read(buffer, 4), 4u);
        EXPECT_EQ(std::string(buffer, 4), "0123");
        EXPECT_EQ(file.SeekToEnd(), 10);
        // The cut is made while the position is 10, beyond the new end of 4.
        file.SetLength(4);
        EXPECT_EQ(file.GetLength(), 4u);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        file.Close(); // closing twice is harmless
    }
    EXPECT_EQ(ReadFile("data.bin"), "0123");

    // Open reports through its return value, whereas the constructor used above throws on failure.
    CFile reader;
    ASSERT_TRUE(reader.Open(path.c_str(), CFile::modeRead));
    char buffer[8] = {};
    EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
}

TEST_F(CFileTest, OpenModesCreateTruncateOrKeep)
{
    const std::string path = WriteFile("keep.bin", "old content");
    {
        // modeNoTruncate keeps the 11 bytes already there. Writing starts at position 0, so "OLD"
        // replaces the first three bytes and the rest stays.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
        EXPECT_EQ(file.GetLength(), 11u);
        file.Write("OLD", 3);
    }
    EXPECT_EQ(ReadFile("keep.bin"), "OLD content");
    {
        // Without modeNoTruncate, modeCreate empties an existing file on opening, before anything
        // is written.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        EXPECT_EQ(file.GetLength(), 0u);
    }
    EXPECT_EQ(ReadFile("keep.bin"), "");
    const std::string fresh = PathOf("fresh.bin");
    {
        // The same pair of create flags must also make a file that does not exist yet.
        CFile file(fresh.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        file.Write("new", 3);
    }
    EXPECT_EQ(ReadFile("fresh.bin"), "new");
    {
        // Without modeCreate an existing file is written in place.
        CFile file(fresh.c_str(), CFile::modeWrite);
        file.Seek(1, CFile::begin);
        file.Write("E", 1);
    }
    EXPECT_EQ(ReadFile("fresh.bin"), "nEw");
}

TEST_F(CFileTest, OpenFailuresGiveTheirCause)
{
    WriteFile("plain.txt", "x");
    // 300 characters exceed the 255-byte limit that common Linux file systems put on one name, so
    // the system refuses the path itself.
    const std::string tooLong = PathOf(std::string(300, 'n'));
    struct Case {
        const char* name;
        std::string path;
        UINT flags;
        int cause;
    };
    // A vector rather than an array, because one more case is added below only when the user's
    // rights allow it.
    std::vector<Case> cases = {
        {"missing file", PathOf("missing.bin"), CFile::modeRead, CFileException::fileNotFound},
        {"missing file for writing", PathOf("missing.bin"), CFile::modeWrite, CFileException::fileNotFound},
        {"missing folder", PathOf("no-such-folder/file.bin"), CFile::modeRead, CFileException::badPath},
        {"missing folder on create", PathOf("no-such-folder/file.bin"), CFile::modeCreate | CFile::modeWrite,
         CFileException::badPath},
        {"file used as a folder", PathOf("plain.txt/file.bin"), CFile::modeRead, CFileException::badPath},
        {"name too long", tooLong, CFile::modeRead, CFileException::badPath},
        {"empty name", "", CFile::modeRead, CFileException::badPath},
        {"folder opened for reading", m_dir.string(), CFile::modeRead, CFileException::accessDenied},
        {"folder opened for writing", m_dir.string(), CFile::modeReadWrite, CFileException::accessDenied},
    };
    // Root is not held back by permission bits and could open the read-only file for writing, so
    // the case makes sense only for other users.
    if (geteuid() != 0) {
        const std::string locked = WriteFile("locked.bin", "x");
        chmod(locked.c_str(), 0400);
        cases.push_back({"read-only file for writing", locked, CFile::modeWrite, CFileException::accessDenied});
    }
    for (const Case& c : cases) {
        // Each case is tried both ways: Open answers FALSE and fills in the error object, while
        // the constructor throws an exception with the same cause.
        CFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.name;
        EXPECT_EQ(error.m_cause, c.cause) << c.name;
        // The error names the path just as the caller gave it, even when that is empty.
        EXPECT_EQ(error.m_strFileName, c.path) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
        EXPECT_EQ(CauseOf([&] { CFile thrown(c.path.c_str(), c.flags); }), c.cause) << c.name;
    }
    CFile file;
    // A null path is refused by the return value, here without an error object to fill.
    EXPECT_FALSE(file.Open(nullptr, CFile::modeRead));
}

TEST_F(CFileTest, OperationFailuresRaiseFileExceptions)
{
    const std::string path = WriteFile("data.bin", "abcdef");
    CFile reader(path.c_str(), CFile::modeRead);
    EXPECT_EQ(CauseOf([&] { reader.Write("x", 1); }), CFileException::accessDenied);
    EXPECT_EQ(CauseOf([&] { reader.Seek(-1, CFile::begin); }), CFileException::badSeek);
    // Ten before the end of a six-byte file would be position -4.
    EXPECT_EQ(CauseOf([&] { reader.Seek(-10, CFile::end); }), CFileException::badSeek);
    // A failed seek leaves the position where it was.
    EXPECT_EQ(reader.GetPosition(), 0u);

    CFile writer(PathOf("out.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
    char buffer[4];
    EXPECT_EQ(CauseOf([&] { writer.Read(buffer, 4); }), CFileException::accessDenied);

    // This object has not been opened, so its operations fail with the general cause rather than
    // accessDenied.
    CFile closed;
    EXPECT_EQ(CauseOf([&] { closed.Read(buffer, 4); }), CFileException::genericException);
    EXPECT_EQ(CauseOf([&] { closed.Write("x", 1); }), CFileException::genericException);
    EXPECT_EQ(CauseOf([&] { closed.Seek(0, CFile::begin); }), CFileException::genericException);
    EXPECT_EQ(CauseOf([&] { (void)closed.GetLength(); }), CFileException::genericException);
    // CauseOf drops the exception, so it is caught by hand here to check that it carries the path
    // of the file. FAIL ends the test if nothing was thrown.
    try {
        reader.Write("x", 1);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_strFileName, path);
    }
}

// C streams need a positioning call between reading and writing, and callers of CFile must not
// have to make one. Here "01" is read, "AB" goes to 2 and 3, "45" is read, and "CD" goes to 6 and
// 7, which leaves the position at 8.
TEST_F(CFileTest, ReadingAndWritingMayFollowEachOtherWithoutASeek)
{
    const std::string path = WriteFile("mixed.bin", "0123456789");
    {
        CFile file(path.c_str(), CFile::modeReadWrite);
        char buffer[4] = {};
        ASSERT_EQ(file.Read(buffer, 2), 2u);
        file.Write("AB", 2);
        ASSERT_EQ(file.Read(buffer, 2), 2u);
        EXPECT_EQ(std::string(buffer, 2), "45");
        file.Write("CD", 2);
        EXPECT_EQ(file.GetPosition(), 8u);
    }
    EXPECT_EQ(ReadFile("mixed.bin"), "01AB45CD89");
}

// The same script of operations on a disk file and on a memory file gives the same answers and bytes.
TEST_F(CFileTest, MemFileBehavesLikeAFile)
{
    const std::string path = PathOf("twin.bin");
    // Both objects are driven through the CFile interface, so one loop serves for both kinds.
    std::vector<std::unique_ptr<CFile>> files;
    files.push_back(std::make_unique<CFile>(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    files.push_back(std::make_unique<CMemFile>());
    std::vector<std::vector<std::string>> logs(2);
    for (size_t i = 0; i < files.size(); ++i) {
        CFile& f = *files[i];
        std::vector<std::string>& log = logs[i];
        char buffer[16] = {};
        f.Write("hello world", 11);
        log.push_back("len " + std::to_string(f.GetLength()) + " pos " + std::to_string(f.GetPosition()));
        log.push_back("seek " + std::to_string(f.Seek(6, CFile::begin)));
        UINT n = f.Read(buffer, 16);
        log.push_back("read " + std::string(buffer, n));
        log.push_back("at end " + std::to_string(f.Read(buffer, 16)));
        // From 11 back by 5 is 6, so the "W" below replaces the "w" of "world".
        log.push_back("seek " + std::to_string(f.Seek(-5, CFile::current)));
        f.Write("W", 1);
        // Past the end: the gap reads as zeros once written beyond it.
        log.push_back("seek " + std::to_string(f.Seek(3, CFile::end)));
        log.push_back("read past end " + std::to_string(f.Read(buffer, 4)));
        // The position is 11 + 3 = 14, so this one byte makes the length 15.
        f.Write("!", 1);
        log.push_back("len " + std::to_string(f.GetLength()));
        log.push_back("bad seek " + std::to_string(CauseOf([&] { f.Seek(-100, CFile::current); })));
        log.push_back("pos " + std::to_string(f.GetPosition()));
        f.SetLength(5);
        log.push_back("len " + std::to_string(f.GetLength()));
        f.SeekToBegin();
        n = f.Read(buffer, 16);
        log.push_back("all " + std::string(buffer, n));
        // Growing from 5 to 8 must add three zero bytes after "hello".
        f.SetLength(8);
        f.SeekToBegin();
        n = f.Read(buffer, 16);
        log.push_back("grown " + std::string(buffer, n));
    }
    // Comparing the logs with each other shows that the two kinds agree. The fixed list below then
    // catches a mistake they share.
    EXPECT_EQ(logs[0], logs[1]);
    // The last entry needs its length of 14 (6 for "grown ", 5 for "hello", 3 zeros), since a
    // plain literal would end at the first zero.
    const std::vector<std::string> expected = {
        "len 11 pos 11",
        "seek 6",
        "read world",
        "at end 0",
        "seek 6",
        "seek 14",
        "read past end 0",
        "len 15",
        "bad seek 9",
        "pos 15",
        "len 5",
        "all hello",
        std::string("grown hello\0\0\0", 14),
    };
    EXPECT_EQ(logs[1], expected);
    files[0]->Close();
    const std::vector<BYTE>& memory = static_cast<CMemFile&>(*files[1]).Data();
    EXPECT_EQ(TextBytes(ReadFile("twin.bin")), memory);
}

TEST_F(CFileTest, MemFileTakesTheRestOfAFileAndReadsItAsTheFileWould)
{
    const std::string path = WriteFile("rest.bin", "headerbody");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    file.Seek(6, CFile::begin);
    CMemFile rest;
    // Old content that LoadFrom must replace, not append to.
    rest.Write("old", 3);
    rest.LoadFrom(file);
    EXPECT_EQ(rest.Data(), TextBytes("body"));
    EXPECT_EQ(rest.GetPosition(), 0u);
    char buffer[8] {};
    EXPECT_EQ(rest.Read(buffer, 8), 4u);
    EXPECT_EQ(std::string(buffer, 4), "body");
    // At the end of the file, and past it, there is nothing left to take.
    for (const LONGLONG at : { 10LL, 20LL }) {
        file.Seek(at, CFile::begin);
        // Starts with a byte in it, so that an empty result proves the old content was dropped.
        CMemFile none(TextBytes("x"));
        none.LoadFrom(file);
        EXPECT_TRUE(none.Data().empty()) << at;
    }
    file.Close();
    CMemFile closed;
    EXPECT_THROW(closed.LoadFrom(file), CFileException);
}

TEST_F(CFileTest, MemFileGrowthBeyondMemoryIsAMemoryException)
{
    CMemFile file(TextBytes("abc"));
    // Seeking this far takes no memory. Only the write needs it, and its end, three bytes on, no
    // longer fits a signed 64-bit number.
    file.Seek(std::numeric_limits<LONGLONG>::max() - 1, CFile::begin);
    EXPECT_THROW(file.Write("xyz", 3), CMemoryException);
    EXPECT_THROW(file.SetLength(std::numeric_limits<ULONGLONG>::max()), CMemoryException);
    // Both failed calls must leave the length and the bytes as they were.
    EXPECT_EQ(file.GetLength(), 3u);
    EXPECT_EQ(file.Data(), TextBytes("abc"));
}
