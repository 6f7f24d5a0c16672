/*
 * Edits, expands and stores one title, header or footer text block, held as a flat byte record
 * with fixed text slots. The kind in the record decides whether the block has page fields and how
 * many slots count, so sizing, reading and writing all branch on it. The stored form writes each
 * text at its real length instead of the full slot, and GetStoredSize, Read and Write must agree
 * on that layout. Drawing text goes through ExpandText, with a time its caller passes in.
 */
#include "score/CTitleBlock.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/ErrorCode.h"
#include "foundation/RecordIo.h"
#include "foundation/ResString.h"
#include "platform/file/CFile.h"

namespace {

constexpr UINT kTitleTextString = 6615;

void StoreFont(BYTE* font, int16_t points, BYTE style)
{
    StoreI16(font, 0);
    StoreI16(font + 2, points);
    StoreU8(font + 4, style);
    StoreU8(font + 5, 0);
}

// Reads n bytes of the chunk, which must still hold them.
void ReadBounded(CFile& file, void* buffer, uint32_t n, uint32_t& available)
{
    // The check comes before the subtraction because the count is unsigned and would wrap round to
    // a huge value.
    if (n > available) {
        ThrowUserError(kErrNotReadable);
    }
    ReadExact(&file, buffer, n);
    available -= n;
}

TitleClock& Clock()
{
    // A static inside the function is built on first use, so a clock can be set even while other
    // static objects are being constructed.
    static TitleClock clock;
    return clock;
}

// Dates and times as a score shows them whatever the machine's language: "12 Dec 2026", "15:30".
std::string DateText(const std::tm& when)
{
    static constexpr const char* kMonths[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // A month out of range falls back to January, which keeps the index inside the table. The year
    // field counts from 1900, so 126 prints as 2026.
    const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d %s %d", when.tm_mday, kMonths[month], when.tm_year + 1900);
    return text;
}

std::string TimeText(const std::tm& when)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", when.tm_hour, when.tm_min);
    return text;
}

} // namespace

void SetTitleClock(TitleClock clock)
{
    Clock() = std::move(clock);
}

std::tm TitleClockNow()
{
    if (Clock()) {
        return Clock()();
    }
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

void CTitleBlock::SetPageFields(bool alternate, int16_t firstPage, int16_t pageNumberOffset)
{
    StoreI16(m_record + TitleBlockRecord::kAlternatePages, alternate ? 1 : 0);
    StoreI16(m_record + TitleBlockRecord::kFirstPage, firstPage);
    StoreI16(m_record + TitleBlockRecord::kPageOffset, pageNumberOffset);
}

bool CTitleBlock::IsOnPage(int pageIndex) const
{
    if (!IsPageBlock()) {
        return pageIndex == 0;
    }
    // A first page of 3 shows the block from index 2 on; 0 and 1 both show it on every page.
    return pageIndex + 1 >= GetFirstPage();
}

int16_t CTitleBlock::GetAlignmentOnPage(int pageIndex) const
{
    const int16_t alignment = GetAlignment();
    // Index 1 is page 2, so left (0) and right (2) change places there, while 1 stays. Parity goes
    // by the place in the document, without the page-number offset.
    if (!IsPageBlock() || !GetAlternatePages() || (pageIndex + 1) % 2 != 0 || alignment == 1) {
        return alignment;
    }
    return alignment == 0 ? 2 : 0;
}

// Copies the text byte by byte and replaces each known two-character code. With an offset of 2,
// "Page #p" in a header at index 4 becomes "Page 7"; blocks other than headers and footers leave
// the offset out. In "##P" the first "#" is copied and the second starts the code.
std::string CTitleBlock::ExpandText(int slot, int pageIndex, const std::tm& now) const
{
    const std::string text = GetText(slot);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes above 127 can be. A "#" at the very end sees '\0' and is copied.
        const char next =
            i + 1 < text.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1]))) : '\0';
        if (text[i] != '#' || (next != 'P' && next != 'D' && next != 'T')) {
            out += text[i];
            continue;
        }
        if (next == 'P') {
            out += std::to_string(pageIndex + 1 + (IsPageBlock() ? GetPageNumberOffset() : 0));
        } else {
            out += next == 'D' ? DateText(now) : TimeText(now);
        }
        // Skips the code letter as well, which would otherwise be copied after the replacement.
        ++i;
    }
    return out;
}

void CTitleBlock::SetDefaults(int16_t kind, int16_t alignment)
{
    // Clearing the whole record also resets offsets, page fields and texts, so it has to come
    // before any field is stored.
    std::memset(m_record, 0, sizeof m_record);
    StoreI16(m_record + TitleBlockRecord::kKind, kind);
    StoreI16(m_record + TitleBlockRecord::kAlignment, alignment);
    for (int slot = 0; slot < TitleBlockRecord::kSlotCount; ++slot) {
        StoreFont(Font(slot), 12, 0);
    }
    // Runs after the loop, since it replaces the font the loop gave slot 0.
    if (kind == 0) {
        char title[TitleBlockRecord::kTextCapacity];
        LoadResString(kTitleTextString, title, sizeof title);
        SetText(0, title);
        StoreFont(Font(0), 24, 1);
    }
}

std::string CTitleBlock::GetText(int slot) const
{
    if (slot < 0 || slot >= TitleBlockRecord::kSlotCount) {
        return {};
    }
    const int length = LoadI16(Slot(slot) + TitleBlockRecord::kSlotLength);
    // Bytes() hands out the record for writing, so the length field may hold anything; clamping it
    // keeps the copy inside the slot.
    const int n = length < 0                                  ? 0
                  : length > TitleBlockRecord::kMaxTextLength ? TitleBlockRecord::kMaxTextLength
                                                              : length;
    return std::string(reinterpret_cast<const char*>(Slot(slot) + TitleBlockRecord::kSlotText), static_cast<size_t>(n));
}

void CTitleBlock::SetText(int slot, const char* text)
{
    if (slot < 0 || slot >= TitleBlockRecord::kSlotCount) {
        return;
    }
    BYTE* s = Slot(slot);
    // The whole text area is cleared first, so a shorter text leaves no tail of the old one in the
    // record.
    std::memset(s + TitleBlockRecord::kSlotText, 0, TitleBlockRecord::kTextCapacity);
    const size_t length = text ? strnlen(text, TitleBlockRecord::kMaxTextLength) : 0;
    std::memcpy(s + TitleBlockRecord::kSlotText, text, length);
    StoreI16(s + TitleBlockRecord::kSlotLength, static_cast<int16_t>(length));
}

uint32_t CTitleBlock::GetStoredSize() const
{
    // Must match what Write puts out: a footer with a 5-byte text takes 8 + 6 + 2 + 5 bytes and
    // one font.
    uint32_t size = 8 + (IsPageBlock() ? 6 : 0);
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        size += 2 + static_cast<uint32_t>(GetText(slot).size()) + TitleBlockRecord::kFontSize;
    }
    return size;
}

// Parses the stored form piece by piece, checking each piece against the bytes left in the chunk.
// Starting from the present record means that fields the stored form lacks, such as the unused
// slots of a header, keep their values. When a block is refused partway, the file position and
// `available` have already moved past the pieces read.
void CTitleBlock::Read(CFile& file, uint32_t& available)
{
    // The block is built in a copy, so a refused block leaves this one as it was.
    BYTE record[TitleBlockRecord::kSize];
    std::memcpy(record, m_record, sizeof record);
    BYTE head[8];
    ReadBounded(file, head, sizeof head, available);
    std::memcpy(record, head, sizeof head);
    // The kind comes from the bytes just read, not from this block, whose own kind may differ
    // until the final copy.
    const bool pageBlock = LoadI16(head + TitleBlockRecord::kKind) >= TitleBlockRecord::kFirstPageKind;
    if (pageBlock) {
        ReadBounded(file, record + TitleBlockRecord::kAlternatePages, 6, available);
    }
    const int slots = pageBlock ? 1 : TitleBlockRecord::kSlotCount;
    for (int slot = 0; slot < slots; ++slot) {
        BYTE* s = record + TitleBlockRecord::kSlots + TitleBlockRecord::kSlotSize * slot;
        BYTE lengthField[2];
        ReadBounded(file, lengthField, sizeof lengthField, available);
        const int16_t length = LoadI16(lengthField);
        // The length is checked before it is converted to unsigned and used to fill the slot.
        if (length < 0 || length > TitleBlockRecord::kMaxTextLength) {
            ThrowUserError(kErrNotReadable);
        }
        std::memset(s + TitleBlockRecord::kSlotText, 0, TitleBlockRecord::kTextCapacity);
        ReadBounded(file, s + TitleBlockRecord::kSlotText, static_cast<uint32_t>(length), available);
        StoreI16(s + TitleBlockRecord::kSlotLength, length);
        ReadBounded(file, s + TitleBlockRecord::kSlotFont, TitleBlockRecord::kFontSize, available);
    }
    std::memcpy(m_record, record, sizeof record);
}

// Writes the pieces in the order Read takes them: 8 leading bytes, page fields for headers and
// footers, then length, text and font for each slot. The length comes from the clamped text, so it
// always matches the bytes that follow.
void CTitleBlock::Write(CFile& file) const
{
    file.Write(m_record, 8);
    if (IsPageBlock()) {
        file.Write(m_record + TitleBlockRecord::kAlternatePages, 6);
    }
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        const std::string text = GetText(slot);
        BYTE lengthField[2];
        StoreI16(lengthField, static_cast<int16_t>(text.size()));
        file.Write(lengthField, sizeof lengthField);
        if (!text.empty()) {
            file.Write(text.data(), static_cast<UINT>(text.size()));
        }
        file.Write(Slot(slot) + TitleBlockRecord::kSlotFont, TitleBlockRecord::kFontSize);
    }
}
