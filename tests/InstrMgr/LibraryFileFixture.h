#pragma once
// The library file tests' fixture and helpers: a library file's bytes built from its header fields, an allotment
// table unlike the built-in one, an entry's bytes, and scratch user and shipped folders for the libraries, with the
// current allotment table and the message boxes' texts kept.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "InstrMgr/CLibrary.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/SafeSave.h"
#include "score/AllotTable.h"
#include "tests/InstrMgr/LibraryTestSupport.h"

namespace librarytest {

// A library file: magic, version, an entry chunk with the given header fields and data bytes.
inline Bytes LibraryFile(const std::string& magic, int version, int recordSize, int count, long length,
                         const Bytes& data)
{
    Bytes bytes;
    Append(bytes, magic);
    AppendI16(bytes, version);
    Append(bytes, "ARRY");
    AppendI16(bytes, recordSize);
    AppendI16(bytes, count);
    AppendI32(bytes, length);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// A table unlike the built-in one: every value its own.
inline Bytes OddTable()
{
    Bytes table(kAllotTableSize);
    for (int i = 0; i < kAllotTableSize / 2; ++i)
        StoreI16(table.data() + i * 2, static_cast<int16_t>(200 + i));
    return table;
}

// The bytes of the library's entry at `index`; none past its end.
inline Bytes EntryAt(const CLibrary& library, int index)
{
    const BYTE* entry = library.GetEntry(index);
    return entry ? Bytes(entry, entry + library.GetEntrySize()) : Bytes {};
}

inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The libraries read from and save to scratch user and shipped folders; the current allotment table is put back.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("brevano-library-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "user");
        std::filesystem::create_directories(m_dir / "shipped");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
        std::memcpy(m_current, GetCurrentAllotTable(), kAllotTableSize);
    }
    void TearDown() override
    {
        SetSaveStepResponder({});
        std::memcpy(GetCurrentAllotTable(), m_current, kAllotTableSize);
        SetLibraryFolders({}, {});
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    RecordedMessages m_recorded;
    BYTE m_current[kAllotTableSize] {};
};

} // namespace librarytest
