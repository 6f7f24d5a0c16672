/*
 * Finds patches by a linear scan over fixed-size records and returns the matching record itself,
 * not a copy, so with duplicates the first one wins.
 */
#include "score/CPatchTable.h"

#include <cstring>
#include <new>

#include "platform/core/LittleEndian.h"

CPatchTable::CPatchTable()
{
    SetRecordSize(PatchRecord::kSize);
}

BYTE* CPatchTable::Find(int16_t port, int16_t channel, int32_t patch) const
{
    for (int i = 0; i < GetCount(); ++i) {
        auto* record = static_cast<BYTE*>(GetAt(i));
        // The patch number is cut to 16 bits as it is stored, while the channel byte is read
        // unsigned, so a negative channel matches no record.
        if (LoadI16(record + PatchRecord::kPort) == port && LoadU8(record + PatchRecord::kChannel) == channel &&
            LoadI16(record + PatchRecord::kPatch) == static_cast<int16_t>(patch)) {
            return record;
        }
    }
    return nullptr;
}

BYTE* CPatchTable::FindPatch(int32_t patch) const
{
    for (int i = 0; i < GetCount(); ++i) {
        auto* record = static_cast<BYTE*>(GetAt(i));
        if (LoadI16(record + PatchRecord::kPatch) == static_cast<int16_t>(patch)) {
            return record;
        }
    }
    return nullptr;
}

BOOL CPatchTable::ValidateHeader(SHORT recordSize, SHORT count, LONG length) const
{
    // Three records, for example, need a length of exactly 420.
    return recordSize == PatchRecord::kSize && count >= 0 && length == static_cast<LONG>(count) * PatchRecord::kSize
               ? TRUE
               : FALSE;
}

std::unique_ptr<CStdArray> CPatchTable::NewEmpty() const
{
    return std::unique_ptr<CStdArray>(new (std::nothrow) CPatchTable);
}

void CopyPatchName(const BYTE* record, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    const char* name = reinterpret_cast<const char*>(record + PatchRecord::kName);
    const size_t length = strnlen(name, PatchRecord::kNameSize);
    // With size 8 and a 20-character name, 7 characters are copied and the eighth byte takes the
    // terminator.
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
}
