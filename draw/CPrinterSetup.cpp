#include "draw/CPrinterSetup.h"

#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/ChunkIo.h"
#include "score/RecordIo.h"

namespace {
const DWORD kPrinterTag = MakeTag("RPNT");
}

int CPrinterSetup::ReadChunk(CFile& file)
{
    const ChunkHead head = ReadChunkHead(file);
    if (head.tag != kPrinterTag || head.length > kMaxSize) {
        SkipBytes(&file, head.length);
        return 1;
    }
    std::vector<BYTE> bytes(head.length);
    ReadExact(&file, bytes.data(), head.length);
    m_bytes = std::move(bytes);
    return 1;
}

void CPrinterSetup::WriteChunk(CFile& file) const
{
    WriteChunkHead(file, kPrinterTag, static_cast<uint32_t>(m_bytes.size()));
    if (!m_bytes.empty()) {
        file.Write(m_bytes.data(), static_cast<UINT>(m_bytes.size()));
    }
}
