#pragma once
// One of the document's title-page, header and footer text blocks: its kind, alignment and offset, the page fields
// of headers and footers, and its texts with their fonts. Kept as the 310-byte record the document holds; stored in
// the "TITL" chunk in a shorter form of its own.

#include <cstdint>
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
