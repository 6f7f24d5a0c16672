#include "draw/CFontMap.h"

#include "draw/DrawSettings.h"
#include "platform/core/LittleEndian.h"

namespace {
CFontMap* g_current = nullptr;
}

CFontMap::CFontMap()
{
    Reset();
}

void CFontMap::Reset()
{
    m_bytes.fill(0);
    SetFont(GetDefaultFonts().defaultMusic.face);
    SetPointSize(GetDefaultFonts().defaultMusic.size);
}

int16_t CFontMap::GetFont() const
{
    return LoadI16(m_bytes.data() + kFontOffset);
}

void CFontMap::SetFont(int16_t number)
{
    StoreI16(m_bytes.data() + kFontOffset, number);
}

int16_t CFontMap::GetPointSize() const
{
    return LoadI16(m_bytes.data() + kPointSizeOffset);
}

void CFontMap::SetPointSize(int16_t size)
{
    StoreI16(m_bytes.data() + kPointSizeOffset, size);
}

FontMapEntry CFontMap::GetEntry(int code) const
{
    const BYTE* e = m_bytes.data() + kEntriesOffset + kEntrySize * (code & 0xFF);
    return FontMapEntry { LoadU8(e + kEntryMapped), LoadU8(e + kEntryReserved), LoadU16(e + kEntryCode),
                          LoadI16(e + kEntryFace),  LoadI16(e + kEntryDx),      LoadI16(e + kEntryDy) };
}

void CFontMap::SetEntry(int code, const FontMapEntry& entry)
{
    BYTE* e = EntryBytes(code);
    StoreU8(e + kEntryMapped, entry.mapped);
    StoreU8(e + kEntryReserved, entry.reserved);
    StoreU16(e + kEntryCode, entry.code);
    StoreI16(e + kEntryFace, entry.face);
    StoreI16(e + kEntryDx, entry.dx);
    StoreI16(e + kEntryDy, entry.dy);
}

CFontMap* CFontMap::GetCurrent()
{
    return g_current;
}

void CFontMap::SetCurrent(CFontMap* map)
{
    g_current = map;
}
