#pragma once
// A font as records and the drawing surface name it: a font number into the program's font table, a size in
// points and style bits. Records keep it as 6 stored bytes; Load and Store read and write that form.

#include <cstdint>

#include "platform/core/LittleEndian.h"

struct FontSpec {
    static constexpr uint8_t kBold = 1;
    static constexpr uint8_t kItalic = 2;
    static constexpr uint8_t kUnderline = 4;

    // Stored form: i16 font number, i16 size in points, u8 style, u8 spare.
    static constexpr int kFaceOffset = 0;
    static constexpr int kSizeOffset = 2;
    static constexpr int kStyleOffset = 4;
    static constexpr int kSpareOffset = 5;
    static constexpr int kStoredSize = 6;

    int16_t face { -1 }; // -1: no font
    int16_t size { 9 };
    uint8_t style { 0 };
    uint8_t spare { 0 };

    static FontSpec Load(const void* stored)
    {
        const auto* p = static_cast<const uint8_t*>(stored);
        return FontSpec { LoadI16(p + kFaceOffset), LoadI16(p + kSizeOffset), LoadU8(p + kStyleOffset),
                          LoadU8(p + kSpareOffset) };
    }
    void Store(void* stored) const
    {
        auto* p = static_cast<uint8_t*>(stored);
        StoreI16(p + kFaceOffset, face);
        StoreI16(p + kSizeOffset, size);
        StoreU8(p + kStyleOffset, style);
        StoreU8(p + kSpareOffset, spare);
    }
    bool operator==(const FontSpec& other) const = default;
};
