/*
 * Checks reads and skips against what the file really holds, raising a user error when it falls
 * short.
 */
#include "foundation/RecordIo.h"

#include "foundation/ErrorCode.h"
#include "platform/file/CFile.h"

void ReadExact(CFile* file, void* buffer, UINT n)
{
    if (n > 0 && file->Read(buffer, n) != n) {
        ThrowUserError(kErrNotReadable);
    }
}

uint64_t BytesLeft(CFile* file)
{
    const ULONGLONG length = file->GetLength();
    const ULONGLONG position = file->GetPosition();
    // A position past the end gives 0; the unsigned subtraction would wrap to a huge count.
    return position < length ? length - position : 0;
}

void SkipBytes(CFile* file, uint32_t n)
{
    if (n > BytesLeft(file)) {
        ThrowUserError(kErrNotReadable);
    }
    file->Seek(static_cast<LONGLONG>(n), CFile::current);
}
