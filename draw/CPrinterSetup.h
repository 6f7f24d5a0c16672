#pragma once
// The document's printer settings (the "RPNT" chunk). Until printing comes, the stored settings are kept as the
// bytes they were read as and written back unchanged; none are applied.

#include <cstdint>
#include <vector>

#include "platform/core/WinTypes.h"

class CFile;

class CPrinterSetup {
public:
    // Larger stored settings than this are not kept: the chunk is skipped.
    static constexpr uint32_t kMaxSize = 65536;

    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    void SetBytes(std::vector<BYTE> bytes) { m_bytes = std::move(bytes); }

    // Reads an "RPNT" chunk and keeps its bytes; answers 1 because stored settings are not applied (the page
    // geometry then follows the document's page scale). A chunk with another tag, or an oversized one, is skipped.
    // A chunk running past the file is refused with error 101.
    int ReadChunk(CFile& file);
    // "RPNT", the length of the kept bytes, the bytes.
    void WriteChunk(CFile& file) const;

private:
    std::vector<BYTE> m_bytes;
};
