#pragma once
// What the library tests share: library file bytes built piece by piece, a library's saved bytes, a file's bytes,
// a kind with fonts, the message boxes a test's code shows (recorded instead of shown), and the fixture of the
// kinds with fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "InstrMgr/CLibrary.h"
#include "platform/commdlg/MessageBox.h"
#include "foundation/ResString.h"
#include "platform/file/CFile.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/MessageLog.h"

namespace librarytest {

using Bytes = std::vector<BYTE>;

inline void Append(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

inline void AppendI16(Bytes& bytes, int value)
{
    bytes.push_back(static_cast<BYTE>(value & 0xFF));
    bytes.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

inline void AppendI32(Bytes& bytes, long value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<BYTE>((value >> shift) & 0xFF));
}

// A chunk: its tag, the header fields as given (record size, count, data length), then the data bytes.
inline Bytes Chunk(const std::string& tag, int recordSize, int count, long length, const Bytes& data)
{
    Bytes bytes;
    Append(bytes, tag);
    AppendI16(bytes, recordSize);
    AppendI16(bytes, count);
    AppendI32(bytes, length);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// The bytes the library writes as its file.
inline Bytes Saved(const CLibrary& library)
{
    CMemFile file;
    library.WriteTo(file);
    return file.Data();
}

inline Bytes ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A kind whose entries name text fonts, for the parts of the file and the dialog only such kinds have.
class FontedLibrary : public CLibrary {
public:
    FontedLibrary()
    {
        SetMagic("VTST");
        SetEntrySize(4);
        CreateFonts();
    }
    std::unique_ptr<CLibrary> Clone() const override
    {
        std::unique_ptr<FontedLibrary> copy(new FontedLibrary(*this));
        return copy->CopiedWhole(*this) ? std::move(copy) : nullptr;
    }

private:
    FontedLibrary(const FontedLibrary&) = default;
};

// For its life, the message boxes shown are answered by default and their texts kept in `messages`.
class RecordedMessages {
public:
    RecordedMessages() : m_previous(SetMessageBoxResponder(RecordMessages(messages))) {}
    ~RecordedMessages() { SetMessageBoxResponder(m_previous); }
    RecordedMessages(const RecordedMessages&) = delete;
    RecordedMessages& operator=(const RecordedMessages&) = delete;

    std::vector<std::string> messages;

private:
    MessageBoxResponder m_previous;
};

// The fixture of the kinds with fonts: the drawing set up, the program's strings, message boxes recorded.
class DrawingLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        RegisterStringTable();
    }

    RecordedMessages m_recorded;
};

} // namespace librarytest
