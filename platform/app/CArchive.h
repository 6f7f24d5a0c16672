#pragma once
// The framework's archive: a document's stream to or from its file during Serialize. Numbers are written
// little-endian field by field; reading past the end raises the archive exception (end of file).

#include <string>

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

class CFile;
class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    CArchive(CFile* file, UINT mode);
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return m_mode == load; }
    BOOL IsStoring() const { return m_mode == store; }
    CFile* GetFile() const { return m_pFile; }

    // Reads up to count bytes; answers how many were there.
    UINT Read(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    void Flush();
    void Close();

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(LONG value);
    CArchive& operator<<(DWORD value);
    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(LONG& value);
    CArchive& operator>>(DWORD& value);

    // The document being read or written.
    CDocument* m_pDocument { nullptr };

private:
    void ReadExactly(void* buffer, UINT count);

    CFile* m_pFile;
    UINT m_mode;
};
