#pragma once
// The score's page texts: an item array whose records are built as CPageText objects. After reading, every record gets
// the array's own item class.

#include "score/CItemArray.h"

class CPageTextArray : public CItemArray {
public:
    CPageTextArray() = default;

    void ReadData(CFile& file) override;
    size_t GetObjectSize() const override { return sizeof(CPageTextArray); }
    CScoreItem* ConstructElement(void* record) override;
    ItemListKind ListKind() const override { return ItemListKind::pageTexts; }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};
