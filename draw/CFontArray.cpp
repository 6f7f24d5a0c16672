/*
 * Keeps font numbers with their face names as fixed-size byte records in the base array, and
 * translates numbers through them. ResolveFont is the centre: it looks a number up with
 * FindNumber, then either maps the recorded face to a local font or appends a new record with
 * AddFont. Its treatment of missing faces depends on one file-wide flag, shared by all tables.
 */
#include "draw/CFontArray.h"

#include <cstring>
#include <new>

#include "draw/AppFontTable.h"
#include "platform/core/Ansi.h"
#include "platform/core/LittleEndian.h"

namespace {
bool g_keepMissingFaces = false;
}

CFontArray::CFontArray()
{
    SetRecordSize(FontRecord::kSize);
}

int CFontArray::AddFont(int16_t number, const char* face)
{
    BYTE record[FontRecord::kSize] {};
    StoreI16(record + FontRecord::kNumber, number);
    if (face != nullptr) {
        // Copies at most 31 characters and a terminator; the rest of the zeroed record stays 0.
        lstrcpyn(reinterpret_cast<char*>(record + FontRecord::kFace), face, FontRecord::kFaceSize);
    }
    return Add(record) != nullptr ? GetCount() - 1 : -1;
}

int16_t CFontArray::GetFontNumber(int index) const
{
    // An index out of range gives 0, which a caller cannot tell from a record whose number is 0.
    if (index < 0 || index >= GetCount()) {
        return 0;
    }
    return LoadI16(static_cast<BYTE*>(GetAt(index)) + FontRecord::kNumber);
}

void CFontArray::GetFaceName(int index, char* buffer, size_t size) const
{
    if (buffer == nullptr || size == 0) {
        return;
    }
    buffer[0] = '\0';
    if (index < 0 || index >= GetCount()) {
        return;
    }
    const char* face = reinterpret_cast<const char*>(static_cast<BYTE*>(GetAt(index)) + FontRecord::kFace);
    // A stored face may fill all 32 bytes without a terminator, so the scan stops at the field's
    // end.
    const size_t length = strnlen(face, FontRecord::kFaceSize);
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, face, n);
    buffer[n] = '\0';
}

int CFontArray::FindNumber(int16_t number) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (LoadI16(static_cast<BYTE*>(GetAt(i)) + FontRecord::kNumber) == number) {
            return i;
        }
    }
    return -1;
}

BOOL CFontArray::ValidateHeader(SHORT recordSize, SHORT count, LONG length) const
{
    // Three records, for example, need a length of exactly 102.
    return recordSize == FontRecord::kSize && count >= 0 && length == static_cast<LONG>(count) * FontRecord::kSize
               ? TRUE
               : FALSE;
}

std::unique_ptr<CStdArray> CFontArray::NewEmpty() const
{
    // When memory runs out the returned pointer is empty instead of an exception being thrown.
    return std::unique_ptr<CStdArray>(new (std::nothrow) CFontArray);
}

void CFontArray::ResolveFont(CFontArray* table, int16_t* number)
{
    // -1 stands for no font at all: there is no face to record or to look for.
    if (table == nullptr || number == nullptr || *number == -1) {
        return;
    }
    const int found = table->FindNumber(*number);
    if (found >= 0) {
        // One byte more than the field, so a face of 32 characters is not cut before the lookup.
        char face[FontRecord::kFaceSize + 1];
        table->GetFaceName(found, face, sizeof face);
        int local = FindAppFont(face, false);
        if (local < 0) {
            local = g_keepMissingFaces ? -1 : GetDefaultTextFont();
        }
        *number = static_cast<int16_t>(local);
        return;
    }
    // Worked on as a copy, so the caller's number is still untouched if AddFont fails.
    int16_t recorded = *number;
    if (recorded < 0 || recorded >= GetAppFontCount()) {
        recorded = static_cast<int16_t>(GetDefaultTextFont());
        // The default text font's record may be there already; one record per number is enough.
        if (table->FindNumber(recorded) >= 0) {
            *number = recorded;
            return;
        }
    }
    char face[FontRecord::kFaceSize];
    GetAppFontName(recorded, face, sizeof face);
    if (table->AddFont(recorded, face) < 0) {
        return;
    }
    *number = recorded;
}

void CFontArray::SetKeepMissingFaces(bool keep)
{
    g_keepMissingFaces = keep;
}

bool CFontArray::GetKeepMissingFaces()
{
    return g_keepMissingFaces;
}
