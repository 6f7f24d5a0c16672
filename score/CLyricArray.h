#pragma once
// The score's lyric lines: an item array whose records are built as CLyricLine objects. After reading, every record
// gets the array's own item class.

#include <cstdint>

#include "score/CItemArray.h"

class CLyricArray : public CItemArray {
public:
    CLyricArray() = default;

    void ReadData(CFile& file) override;
    size_t GetObjectSize() const override { return sizeof(CLyricArray); }
    CScoreItem* ConstructElement(void* record) override;
    ItemListKind ListKind() const override { return ItemListKind::lyricLines; }
    // Rewrites the font number of every run of every line, in index order.
    void ResolveFonts(CFontArray* table);

    // The stored size a line with text has: 46 + L + 2 + 8R + 6S + 2 (the last word reserved); 46 without text.
    static int64_t FullStoredSize(int16_t textLength, int16_t runs, int16_t syllables);

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;

private:
    // Lines saved without their reserved word get it, so they are saved whole.
    void AddReservedWords();
};
