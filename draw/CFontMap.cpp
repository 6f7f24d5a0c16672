#include "draw/CFontMap.h"

#include <algorithm>
#include <cstring>

#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/ChunkIo.h"
#include "score/RecordIo.h"

namespace {
const DWORD kFontMapTag = MakeTag("FMAP");
}

void CFontMap::Read(CFile& file)
{
    const ChunkHead head = ReadChunkHead(file);
    if (head.tag != kFontMapTag) {
        SkipBytes(&file, head.length);
        return;
    }
    // The map is read no further than its chunk, so a short chunk never takes the next chunk's bytes.
    const uint32_t known = std::min<uint32_t>(head.length, kSize);
    BYTE bytes[kSize];
    ReadExact(&file, bytes, known);
    SkipBytes(&file, head.length - known);
    std::memcpy(m_bytes, bytes, known);
}

void CFontMap::Write(CFile& file) const
{
    WriteChunkHead(file, kFontMapTag, kSize);
    file.Write(m_bytes, kSize);
}
