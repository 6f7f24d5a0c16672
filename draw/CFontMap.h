#pragma once
// A document's music-font map: for each of the 256 music symbol codes, whether it is drawn with a character of
// another font and where. Kept as the 2568 bytes it is stored as (the "FMAP" chunk); drawing through it comes with
// the drawing surface.

#include "platform/core/WinTypes.h"

class CFile;

class CFontMap {
public:
    static constexpr int kSize = 2568;
    // The map's own font number, and the entries of the 256 symbol codes with their font numbers.
    static constexpr int kFontNumber = 0;
    static constexpr int kEntries = 8;
    static constexpr int kEntryCount = 256;
    static constexpr int kEntrySize = 10;
    static constexpr int kEntryFont = 4;

    CFontMap() = default;

    BYTE* Bytes() { return m_bytes; }
    const BYTE* Bytes() const { return m_bytes; }

    // Reads an "FMAP" chunk: at most the map's 2568 bytes (a shorter chunk leaves the rest as it was), the excess
    // skipped; a chunk with another tag is skipped whole and leaves the map as it was. A chunk running past the
    // file is refused with error 101.
    void Read(CFile& file);
    // "FMAP", length 2568, the map's bytes.
    void Write(CFile& file) const;

private:
    BYTE m_bytes[kSize] {};
};
