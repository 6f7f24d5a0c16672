/*
 * Holds the font map as raw bytes in its stored layout, so Read and Write move the block
 * unconverted and the accessors load or store single fields at fixed offsets. It also keeps the
 * pointer to the current map, shared by the whole program.
 */
#include "draw/CFontMap.h"

#include <algorithm>
#include <cstring>

#include "draw/DrawSettings.h"
#include "foundation/ChunkIo.h"
#include "foundation/RecordIo.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"

namespace {

const DWORD kFontMapChunkTag = MakeTag("FMAP");
// Not owned: whoever sets a map here has to replace or clear it before that map is destroyed.
CFontMap* g_current = nullptr;

} // namespace

CFontMap::CFontMap()
{
    Reset();
}

void CFontMap::Reset()
{
    // Clears everything first, since the font and size set next lie in the same bytes.
    std::memset(m_bytes, 0, sizeof m_bytes);
    SetFont(GetDefaultFonts().defaultMusic.face);
    SetPointSize(GetDefaultFonts().defaultMusic.size);
}

int16_t CFontMap::GetFont() const
{
    return LoadI16(m_bytes + kFontNumber);
}

void CFontMap::SetFont(int16_t number)
{
    StoreI16(m_bytes + kFontNumber, number);
}

int16_t CFontMap::GetPointSize() const
{
    return LoadI16(m_bytes + kPointSize);
}

void CFontMap::SetPointSize(int16_t size)
{
    StoreI16(m_bytes + kPointSize, size);
}

FontMapEntry CFontMap::GetEntry(int code) const
{
    // Only the low byte of the code counts, so the offset stays inside the table: 0x141 selects
    // entry 65, at byte 8 + 650 = 658.
    const BYTE* e = m_bytes + kEntries + kEntrySize * (code & 0xFF);
    return FontMapEntry { LoadU8(e + kEntryMapped), LoadU8(e + kEntryReserved), LoadU16(e + kEntryCode),
                          LoadI16(e + kEntryFont),  LoadI16(e + kEntryDx),      LoadI16(e + kEntryDy) };
}

void CFontMap::SetEntry(int code, const FontMapEntry& entry)
{
    BYTE* e = m_bytes + kEntries + kEntrySize * (code & 0xFF);
    StoreU8(e + kEntryMapped, entry.mapped);
    StoreU8(e + kEntryReserved, entry.reserved);
    StoreU16(e + kEntryCode, entry.code);
    StoreI16(e + kEntryFont, entry.face);
    StoreI16(e + kEntryDx, entry.dx);
    StoreI16(e + kEntryDy, entry.dy);
}

void CFontMap::Read(CFile& file)
{
    const ChunkHead head = ReadChunkHead(file);
    if (head.tag != kFontMapChunkTag) {
        SkipBytes(&file, head.length);
        return;
    }
    // The map is read no further than its chunk, so a short chunk never takes the next chunk's bytes.
    const uint32_t known = std::min<uint32_t>(head.length, kSize);
    // The map changes only once both the read and the skip have returned. A chunk of 1000 bytes
    // then replaces the first 1000 and leaves the other 1568 alone.
    BYTE bytes[kSize];
    ReadExact(&file, bytes, known);
    SkipBytes(&file, head.length - known);
    std::memcpy(m_bytes, bytes, known);
}

void CFontMap::Write(CFile& file) const
{
    WriteChunkHead(file, kFontMapChunkTag, kSize);
    file.Write(m_bytes, kSize);
}

CFontMap* CFontMap::GetCurrent()
{
    return g_current;
}

void CFontMap::SetCurrent(CFontMap* map)
{
    g_current = map;
}
