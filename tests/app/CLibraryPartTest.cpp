// The library parts at start-up: the default library the preferences name is read, and a name that reads nothing
// (no name, no such file, a damaged file, another kind's file) leaves the kind's built-in contents with start-up
// going on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstrMgr/CAllotLib.h"
#include "InstrMgr/CLibrary.h"
#include "app/CLibraryPart.h"
#include "score/AllotTable.h"
#include "score/CPreferences.h"
#include "tests/support/MessageLog.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<BYTE>;

// Start-up reads process-wide state: the library folders, the preferences name, the current table,
// the file record and the message responder. SetUp saves or redirects what the test changes and
// TearDown puts it back, so that tests run later in the same process don't see it.
class LibraryPartStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's folder; the
        // removal clears what an earlier process with the same id left behind.
        m_dir = fs::temp_directory_path() / ("brevano-library-part-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        fs::create_directories(m_dir / "shipped");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        std::memcpy(m_current, GetCurrentAllotTable(), kAllotTableSize);
        m_name = GetPreferences().GetLibraryName(kKind);
        // Messages go into m_messages instead of a box that would wait for an answer. The
        // responder writes to this fixture's member, so TearDown must take it out before the
        // fixture is gone.
        m_previous = SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        SetMessageBoxResponder(m_previous);
        GetPreferences().SetLibraryName(kKind, m_name.c_str());
        GetLibraryRecord(LibraryKind::kAllotment) = CFileRecord {};
        std::memcpy(GetCurrentAllotTable(), m_current, kAllotTableSize);
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before a part reads it.
    void Write(const fs::path& path, const Bytes& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // An allotment library file of one table (or of `count` tables without their bytes), under another magic.
    static Bytes AllotmentFile(const char* magic, const Bytes& table, int count = 1)
    {
        Bytes file(magic, magic + 4);
        const Bytes head = { 16, 0, 'A', 'R', 'R', 'Y', 64, 0, static_cast<BYTE>(count), 0 };
        file.insert(file.end(), head.begin(), head.end());
        // Any count but 1 gives a file that announces its tables, states a length of 0 and ends
        // there.
        const size_t length = count == 1 ? table.size() : 0;
        // The length takes four bytes, lowest first: 0x0180 would be written as 80 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<BYTE>(length >> shift));
        if (count == 1)
            file.insert(file.end(), table.begin(), table.end());
        return file;
    }
    static Bytes Current() { return Bytes(GetCurrentAllotTable(), GetCurrentAllotTable() + kAllotTableSize); }

    static constexpr int kKind = static_cast<int>(LibraryKind::kAllotment);
    fs::path m_dir;
    std::vector<std::string> m_messages;
    MessageBoxResponder m_previous;
    BYTE m_current[kAllotTableSize] {};
    std::string m_name;
};

TEST_F(LibraryPartStart, TheNamedFileIsReadAndANameThatReadsNothingLeavesTheBuiltInTable)
{
    Bytes builtIn(kAllotTableSize);
    SetBuiltInAllotTable(builtIn.data());
    Bytes chosen = builtIn;
    chosen[0] = 0x21;
    chosen[10] = 0x07;
    Write(m_dir / "user" / "Chosen.lib", AllotmentFile("VATL", chosen));
    Write(m_dir / "user" / "Damaged.lib", AllotmentFile("VATL", chosen, 2));
    // The table itself is whole; only the magic differs. The file lies in the shipped folder, so
    // its message also shows that this folder is searched.
    Write(m_dir / "shipped" / "Foreign.lib", AllotmentFile("VEEL", chosen));
    struct Case {
        const char* name;
        bool reads;
        // Null where start-up must stay silent.
        const char* told;
    };
    const Case cases[] = {
        { "Chosen", true, nullptr },
        { "", false, nullptr },
        { "Missing", false, nullptr },
        { "Damaged", false, nullptr },
        { "Foreign", false, "The specified library is the wrong type." },
    };
    for (const Case& c : cases) {
        m_messages.clear();
        // Table and record are wiped for each case, so that what the checks find was put there by
        // this Create and not left by the case before.
        std::memset(GetCurrentAllotTable(), 0, kAllotTableSize);
        GetLibraryRecord(LibraryKind::kAllotment) = CFileRecord {};
        GetPreferences().SetLibraryName(kKind, c.name);
        CLibraryPart part(LibraryKind::kAllotment, "Allotment Library", [] { return std::make_unique<CAllotLib>(); });
        EXPECT_TRUE(part.Create(nullptr)) << c.name << ": start-up goes on";
        const CLibrary* library = GetLibrary(LibraryKind::kAllotment);
        ASSERT_NE(library, nullptr) << c.name;
        EXPECT_EQ(Current(), c.reads ? chosen : builtIn) << c.name;
        ASSERT_EQ(library->GetCount(), 1) << c.name;
        EXPECT_EQ(Bytes(library->GetEntry(0), library->GetEntry(0) + kAllotTableSize), c.reads ? chosen : builtIn)
            << c.name;
        EXPECT_STREQ(GetLibraryRecord(LibraryKind::kAllotment).m_title, c.reads ? c.name : "") << c.name;
        // The whole list is compared, so an extra or repeated message fails too.
        EXPECT_EQ(m_messages, c.told ? std::vector<std::string> { c.told } : std::vector<std::string> {}) << c.name;
        part.Destroy();
    }
}

} // namespace
