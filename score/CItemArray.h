#pragma once
// A record array whose records are items of differing lengths, in their memory form back to back; in a file they
// lie in their stored form, each one object word shorter. The page texts and lyric lines of a score are kept in
// such arrays, and the score arrays derive from it. Before each operation on a record the array's record size
// is set to that record's own size.

#include "foundation/CStdArray.h"

#include "score/ItemList.h"

class CFontArray;
class CScoreItem;

class CItemArray : public CStdArray {
public:
    CItemArray() = default;

    // Steps i records from the first; never past the records' bytes.
    void* GetAt(int index) const override;
    // Sets the record size to the record's own memory size and answers it.
    SHORT GetItemSize(const void* record) override;
    // The header's byte length counts stored records; the array's byte size counts memory records.
    void ReadHeader(CFile& file) override;
    // Reads the stored records and builds each item object by its type code. A damaged list is refused with
    // error 101 and leaves the array as it was.
    void ReadData(CFile& file) override;
    void WriteHeader(CFile& file, DWORD tag) const override;
    void WriteData(CFile& file) const override;
    size_t GetObjectSize() const override { return sizeof(CItemArray); }

    /// Virtual operations added by the item array (slot order)
    // Gives every record the object word of the array's item class; each keeps its own size.
    virtual void ReconstructElements();
    // Builds the array's item class over the record.
    virtual CScoreItem* ConstructElement(void* record);

    // The kinds of record the array holds; reading refuses any other. A plain item array holds a measure's own
    // items.
    virtual ItemListKind ListKind() const { return ItemListKind::measureItems; }

    // Lets every element rewrite its font numbers through the table, in index order.
    void ForEachResolveFonts(CFontArray* table);

protected:
    BOOL ValidateHeader(SHORT recordSize, SHORT count, LONG length) const override;
    std::unique_ptr<CStdArray> NewEmpty() const override;
};
