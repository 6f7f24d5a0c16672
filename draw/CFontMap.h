#pragma once
// A music-font map: for each of the 256 music codes, whether the symbol is drawn with a character of another
// font instead, which character, in which font and moved by how much. A document may carry one; while its
// document is active it is the current map, through which every symbol of the drawing surface passes.

#include <array>
#include <cstdint>

#include "platform/core/WinTypes.h"

// One code's entry as the drawing surface uses it.
struct FontMapEntry {
    BYTE mapped { 0 }; // 0: the symbol is drawn normally
    BYTE reserved { 0 };
    uint16_t code { 0 }; // character drawn in the entry's font
    int16_t face { 0 };  // font number of the entry's font
    int16_t dx { 0 };    // 96ths of the font size, positive to the right
    int16_t dy { 0 };    // 96ths of the font size, positive upward
};

class CFontMap {
public:
    // The map's bytes, the same in memory, in the document chunk and in a library entry.
    static constexpr int kFontOffset = 0;      // i16 map font number
    static constexpr int kPointSizeOffset = 2; // i16 map font size
    static constexpr int kReservedOffset = 4;  // u32, kept as read
    static constexpr int kEntriesOffset = 8;
    static constexpr int kEntrySize = 10;
    static constexpr int kEntryCount = 256;
    static constexpr int kSize = kEntriesOffset + kEntryCount * kEntrySize; // 2568
    // Entry fields.
    static constexpr int kEntryMapped = 0;
    static constexpr int kEntryReserved = 1;
    static constexpr int kEntryCode = 2;
    static constexpr int kEntryFace = 4;
    static constexpr int kEntryDx = 6;
    static constexpr int kEntryDy = 8;

    // A new map (Reset).
    CFontMap();

    // The default music font and size, reserved 0, every entry 0.
    void Reset();

    int16_t GetFont() const;
    void SetFont(int16_t number);
    int16_t GetPointSize() const;
    void SetPointSize(int16_t size);
    FontMapEntry GetEntry(int code) const;
    void SetEntry(int code, const FontMapEntry& entry);
    // The stored bytes of entry code (0-255).
    BYTE* EntryBytes(int code) { return m_bytes.data() + kEntriesOffset + kEntrySize * (code & 0xFF); }

    BYTE* Data() { return m_bytes.data(); }
    const BYTE* Data() const { return m_bytes.data(); }

    // The map symbols are drawn through; null when the active document has none.
    static CFontMap* GetCurrent();
    static void SetCurrent(CFontMap* map);

private:
    std::array<BYTE, kSize> m_bytes {};
};
