#pragma once
// One of the document's title-page, header and footer text blocks: its kind, alignment and offset, the page fields
// of headers and footers, and its texts with their fonts. Kept as the 310-byte record the document holds; stored in
// the "TITL" chunk in a shorter form of its own.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/core/LittleEndian.h"
#include "platform/core/WinTypes.h"
#include "score/TitleBlockRecord.h"

class CFile;

class CTitleBlock {
public:
    CTitleBlock() = default;

    // A block of the kind and alignment; the title's first text is "Title" at 24 points, bold; other texts 12.
    void SetDefaults(int16_t kind, int16_t alignment);

    BYTE* Bytes() { return m_record; }
    const BYTE* Bytes() const { return m_record; }
    int16_t GetKind() const { return LoadI16(m_record + TitleBlockRecord::kKind); }
    int16_t GetAlignment() const { return LoadI16(m_record + TitleBlockRecord::kAlignment); }
    // Headers and footers have one text, the other blocks four.
    bool IsPageBlock() const { return GetKind() >= TitleBlockRecord::kFirstPageKind; }
    int GetSlotCount() const { return IsPageBlock() ? 1 : TitleBlockRecord::kSlotCount; }
    std::string GetText(int slot) const;
    // Sets a text, cut to the slot's capacity.
    void SetText(int slot, const char* text);
    BYTE* Font(int slot) { return Slot(slot) + TitleBlockRecord::kSlotFont; }
    const BYTE* Font(int slot) const { return Slot(slot) + TitleBlockRecord::kSlotFont; }
    int16_t GetXOffset() const { return LoadI16(m_record + TitleBlockRecord::kXOffset); }
    int16_t GetYOffset() const { return LoadI16(m_record + TitleBlockRecord::kYOffset); }

    // Headers and footers: shown from the first page on (a page number counted from 1; 0 also means the first
    // page), mirrored left and right on even page numbers when alternating, numbered from the page-number offset.
    bool GetAlternatePages() const { return LoadI16(m_record + TitleBlockRecord::kAlternatePages) != 0; }
    int16_t GetFirstPage() const { return LoadI16(m_record + TitleBlockRecord::kFirstPage); }
    int16_t GetPageNumberOffset() const { return LoadI16(m_record + TitleBlockRecord::kPageOffset); }
    void SetPageFields(bool alternate, int16_t firstPage, int16_t pageNumberOffset);
    // Titles, instructions, composer and copyright stand on the first page; headers and footers on the pages from
    // their first page on. Page indexes count from 0.
    bool IsOnPage(int pageIndex) const;
    // The alignment on a page: an alternating header or footer swaps left and right on even page numbers.
    int16_t GetAlignmentOnPage(int pageIndex) const;
    // A text as drawn on a page: "#P" the page number (index + 1 + the page-number offset), "#D" the date and
    // "#T" the time of `now` (the letter in either case); a "#" before anything else stays as it is.
    std::string ExpandText(int slot, int pageIndex, const std::tm& now) const;

    // Bytes the block takes in the "TITL" chunk.
    uint32_t GetStoredSize() const;
    // Reads the block's stored form from at most `available` bytes of the chunk and lowers `available` by what it
    // took. A block running past the chunk, or a text longer than its slot, is refused with error 101 and leaves
    // the block as it was.
    void Read(CFile& file, uint32_t& available);
    void Write(CFile& file) const;

private:
    BYTE* Slot(int slot) { return m_record + TitleBlockRecord::kSlots + TitleBlockRecord::kSlotSize * slot; }
    const BYTE* Slot(int slot) const
    {
        return m_record + TitleBlockRecord::kSlots + TitleBlockRecord::kSlotSize * slot;
    }

    BYTE m_record[TitleBlockRecord::kSize] {};
};

// The moment "#D" and "#T" show when blocks are drawn: the local time of the system clock, unless a clock of
// one's own is set (an empty one goes back to the system clock).
using TitleClock = std::function<std::tm()>;
void SetTitleClock(TitleClock clock);
std::tm TitleClockNow();
