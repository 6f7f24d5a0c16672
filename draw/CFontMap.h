#pragma once
// A music-font map: for each of the 256 music codes, whether the symbol is drawn with a character of another
// font instead, which character, in which font and moved by how much. A document may carry one (the "FMAP"
// chunk); while its document is active it is the current map, through which every symbol of the drawing surface
// passes. The map is kept as the 2568 bytes it is stored as.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CFile;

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
    static constexpr int kFontNumber = 0; // i16 map font number
    static constexpr int kPointSize = 2;  // i16 map font size
    static constexpr int kReserved = 4;   // u32, kept as read
    static constexpr int kEntries = 8;
    static constexpr int kEntrySize = 10;
    static constexpr int kEntryCount = 256;
    static constexpr int kSize = kEntries + kEntryCount * kEntrySize; // 2568
    // Entry fields.
    static constexpr int kEntryMapped = 0;
    static constexpr int kEntryReserved = 1;
    static constexpr int kEntryCode = 2;
    static constexpr int kEntryFont = 4;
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

    BYTE* Bytes() { return m_bytes; }
    const BYTE* Bytes() const { return m_bytes; }

    // Reads an "FMAP" chunk: at most the map's 2568 bytes, the excess skipped; a shorter chunk is read for its
    // length and the rest of the map keeps what it held (a new map's defaults). A chunk with another tag is
    // skipped whole and leaves the map as it was. A chunk running past the file is refused with error 101.
    void Read(CFile& file);
    // "FMAP", length 2568, the map's bytes.
    void Write(CFile& file) const;

    // The map symbols are drawn through; null when the active document has none.
    static CFontMap* GetCurrent();
    static void SetCurrent(CFontMap* map);

private:
    BYTE m_bytes[kSize] {};
};
