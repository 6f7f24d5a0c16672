#include "InstrMgr/CFontLib.h"

#include <cstring>
#include <new>

#include "draw/CFontArray.h"
#include "draw/CFontMap.h"
#include "draw/DrawSettings.h"
#include "foundation/ErrorCode.h"
#include "platform/core/LittleEndian.h"

namespace {

// Codes below the space are never redirected; their entries are kept as they are.
constexpr int kFirstMappedCode = 32;

} // namespace

CFontLib::CFontLib()
{
    SetMagic("FMAP");
    SetEntrySize(CFontMap::kEntrySize);
    CreateFonts();
    BYTE entry[CFontMap::kEntrySize] {};
    StoreI16(entry + CFontMap::kEntryFont, GetDefaultFonts().defaultMusic.face);
    for (int code = 0; code < CFontMap::kEntryCount; ++code)
        AddEntry(entry);
}

std::unique_ptr<CLibrary> CFontLib::Clone() const
{
    std::unique_ptr<CFontLib> copy(new (std::nothrow) CFontLib(*this));
    if (!copy || !copy->CopiedWhole(*this))
        return nullptr;
    return copy;
}

void CFontLib::ReadData(CFile& file)
{
    CLibrary::ReadData(file);
    // A map is looked up by code: a short file would leave codes without entries.
    if (GetCount() != CFontMap::kEntryCount)
        ThrowUserError(kErrNotReadable);
}

void CFontLib::MapFonts(BOOL beforeSave)
{
    CFontArray* table = GetFonts();
    // Saving records the program's numbers afresh; loading turns the file's numbers into the program's.
    CFontArray::SetKeepMissingFaces(beforeSave != FALSE);
    if (beforeSave)
        table->RemoveAll();
    for (int code = kFirstMappedCode; code < GetCount(); ++code) {
        BYTE* font = GetEntry(code) + CFontMap::kEntryFont;
        int16_t face = LoadI16(font);
        CFontArray::ResolveFont(table, &face);
        StoreI16(font, face);
    }
    CFontArray::SetKeepMissingFaces(false);
}

void CFontLib::CopyToMap(CFontMap& map) const
{
    for (int code = 0; code < CFontMap::kEntryCount && code < GetCount(); ++code)
        GetEntryCopy(code, map.Bytes() + CFontMap::kEntries + code * CFontMap::kEntrySize);
}

void CFontLib::TakeFromMap(const CFontMap& map)
{
    for (int code = 0; code < CFontMap::kEntryCount && code < GetCount(); ++code) {
        const BYTE* entry = map.Bytes() + CFontMap::kEntries + code * CFontMap::kEntrySize;
        if (std::memcmp(GetEntry(code), entry, CFontMap::kEntrySize) != 0) {
            SetEntry(code, entry);
            SetModified(true);
        }
    }
}
