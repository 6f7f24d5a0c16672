#pragma once
// The framework's binary file object, and CMemFile, the same interface over a growable memory buffer.
// Read answers the bytes it could read (fewer at the end of the file); every other failure raises CFileException.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/CException.h"
#include "platform/core/WinTypes.h"

// The CFileException cause of a system error number (genericException for one with no cause of its own).
int FileExceptionCause(int err);

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or raises CFileException.
    CFile(const char* fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause in *error when given; nothing is raised.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    // Creates a new file for writing; fails when anything (a link included) already has the name, so no other file
    // is ever followed or overwritten. permissions below 0: the usual ones less the user's mask; otherwise exactly
    // those. FALSE on failure, with the cause in *error when given.
    BOOL CreateNew(const char* fileName, int permissions, CFileException* error = nullptr);
    virtual void Close();
    // Closes without raising, whatever state the file is in.
    virtual void Abort();

    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual LONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    LONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    // Flushes and has the system put the file's bytes on the disk; raises CFileException when it cannot.
    virtual void SyncToDisk();

    bool IsOpen() const { return m_file != nullptr; }
    const std::string& GetFilePath() const { return m_path; }

protected:
    [[noreturn]] void ThrowFromErrno(int cause) const;

private:
    enum class LastOp { none, read, write };
    // stdio needs a positioning call between writing and reading on the same stream.
    void SwitchTo(LastOp op);

    std::FILE* m_file { nullptr };
    std::string m_path;
    LastOp m_lastOp { LastOp::none };
};

// A file held in memory: starts empty (or with given bytes) and grows as it is written.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<BYTE> bytes) : m_data(std::move(bytes)) {}
    // Takes what is left of an open file, from its position to its end, in one read, and starts at its first byte:
    // a reader that seeks and measures as it goes then asks the system for nothing more. Raises as the file's own
    // Read does, or CMemoryException when the bytes do not fit in memory.
    void LoadFrom(CFile& source);

    BOOL Open(const char*, UINT, CFileException* error = nullptr) override;
    void Close() override {}
    void Abort() override {}
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    LONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_data.size(); }
    void SetLength(ULONGLONG length) override;
    ULONGLONG GetPosition() const override { return m_position; }
    void Flush() override {}
    void SyncToDisk() override {}

    const std::vector<BYTE>& Data() const { return m_data; }
    std::vector<BYTE>& Data() { return m_data; }

private:
    void Resize(ULONGLONG length);

    std::vector<BYTE> m_data;
    size_t m_position { 0 };
};
