/*
 * Reads and writes the 8-byte heads through a raw byte buffer, so the file layout does not depend
 * on the struct's. ReadChunkHead turns the quiet false of TryReadChunkHead into a user error.
 */
#include "foundation/ChunkIo.h"

#include "foundation/ErrorCode.h"
#include "foundation/RecordIo.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"

bool TryReadChunkHead(CFile& file, ChunkHead& head)
{
    if (BytesLeft(&file) < ChunkHead::kSize) {
        return false;
    }
    BYTE raw[ChunkHead::kSize];
    ReadExact(&file, raw, sizeof raw);
    head.tag = LoadU32(raw);
    head.length = LoadU32(raw + 4);
    return true;
}

ChunkHead ReadChunkHead(CFile& file)
{
    ChunkHead head;
    if (!TryReadChunkHead(file, head)) {
        ThrowUserError(kErrNotReadable);
    }
    return head;
}

void WriteChunkHead(CFile& file, DWORD tag, uint32_t length)
{
    BYTE raw[ChunkHead::kSize];
    StoreU32(raw, tag);
    StoreU32(raw + 4, length);
    file.Write(raw, sizeof raw);
}

void ExpectTag(CFile& file, DWORD tag)
{
    BYTE raw[4];
    ReadExact(&file, raw, sizeof raw);
    // Stepping back before the comparison leaves the position at the tag even when the error is
    // thrown.
    file.Seek(-4, CFile::current);
    if (LoadU32(raw) != tag) {
        ThrowUserError(kErrNotReadable);
    }
}
