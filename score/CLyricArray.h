#pragma once
// The score's lyric lines: an item array whose records are built as CLyricLine objects. After reading, every record
// gets the array's own item class.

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

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};
