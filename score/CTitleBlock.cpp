#include "score/CTitleBlock.h"

#include <cstring>

#include "foundation/ErrorCode.h"
#include "foundation/ResString.h"
#include "platform/file/CFile.h"
#include "score/RecordIo.h"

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
    if (n > available) {
        ThrowUserError(kErrNotReadable);
    }
    ReadExact(&file, buffer, n);
    available -= n;
}

} // namespace

void CTitleBlock::SetDefaults(int16_t kind, int16_t alignment)
{
    std::memset(m_record, 0, sizeof m_record);
    StoreI16(m_record + TitleBlockRecord::kKind, kind);
    StoreI16(m_record + TitleBlockRecord::kAlignment, alignment);
    for (int slot = 0; slot < TitleBlockRecord::kSlotCount; ++slot) {
        StoreFont(Font(slot), 12, 0);
    }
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
    std::memset(s + TitleBlockRecord::kSlotText, 0, TitleBlockRecord::kTextCapacity);
    const size_t length = text ? strnlen(text, TitleBlockRecord::kMaxTextLength) : 0;
    std::memcpy(s + TitleBlockRecord::kSlotText, text, length);
    StoreI16(s + TitleBlockRecord::kSlotLength, static_cast<int16_t>(length));
}

uint32_t CTitleBlock::GetStoredSize() const
{
    uint32_t size = 8 + (IsPageBlock() ? 6 : 0);
    for (int slot = 0; slot < GetSlotCount(); ++slot) {
        size += 2 + static_cast<uint32_t>(GetText(slot).size()) + TitleBlockRecord::kFontSize;
    }
    return size;
}

void CTitleBlock::Read(CFile& file, uint32_t& available)
{
    // The block is built in a copy, so a refused block leaves this one as it was.
    BYTE record[TitleBlockRecord::kSize];
    std::memcpy(record, m_record, sizeof record);
    BYTE head[8];
    ReadBounded(file, head, sizeof head, available);
    std::memcpy(record, head, sizeof head);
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
