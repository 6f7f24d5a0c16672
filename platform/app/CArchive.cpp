/*
 * Turns typed values into little-endian bytes and moves them through a file in one direction,
 * fixed at construction. The insertion operators end in Write and the extraction operators in
 * ReadExactly, so the direction checks in Write and Read cover them too. Close has to be called to
 * flush, since the destructor does nothing.
 */
#include "platform/app/CArchive.h"

#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"

CArchive::CArchive(CFile* file, UINT mode) : m_pFile(file), m_mode(mode) {}

UINT CArchive::Read(void* buffer, UINT count)
{
    // The direction is checked first, so even a zero-byte read throws on a storing archive.
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    return (m_pFile && count) ? m_pFile->Read(buffer, count) : 0;
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    if (m_pFile && count)
        m_pFile->Write(buffer, count);
}

void CArchive::Flush()
{
    if (m_pFile && IsStoring())
        m_pFile->Flush();
}

void CArchive::Close()
{
    // Flush needs the file pointer, so it comes before the pointer is dropped. The CFile itself is
    // neither closed nor deleted here.
    Flush();
    m_pFile = nullptr;
}

void CArchive::ReadExactly(void* buffer, UINT count)
{
    // With 2 bytes left, a 4-byte extraction gets 2 and throws. After Close, Read gives 0, so
    // extraction throws as well.
    if (Read(buffer, count) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

CArchive& CArchive::operator<<(BYTE value)
{
    Write(&value, 1);
    return *this;
}

CArchive& CArchive::operator<<(WORD value)
{
    BYTE b[2];
    StoreU16(b, value);
    Write(b, 2);
    return *this;
}

CArchive& CArchive::operator<<(LONG value)
{
    BYTE b[4];
    StoreI32(b, value);
    Write(b, 4);
    return *this;
}

CArchive& CArchive::operator<<(DWORD value)
{
    BYTE b[4];
    StoreU32(b, value);
    Write(b, 4);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& value)
{
    ReadExactly(&value, 1);
    return *this;
}

CArchive& CArchive::operator>>(WORD& value)
{
    BYTE b[2];
    // A short read throws before the assignment, so the caller's variable keeps its old value.
    ReadExactly(b, 2);
    value = LoadU16(b);
    return *this;
}

CArchive& CArchive::operator>>(LONG& value)
{
    BYTE b[4];
    ReadExactly(b, 4);
    value = LoadI32(b);
    return *this;
}

CArchive& CArchive::operator>>(DWORD& value)
{
    BYTE b[4];
    ReadExactly(b, 4);
    value = LoadU32(b);
    return *this;
}
