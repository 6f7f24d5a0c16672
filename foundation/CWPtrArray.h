#pragma once
// CWPtrArray is a growable array of pointers in the containers' heap storage; later elements move down
// when one is removed. Indices outside the array are refused rather than trusted.

#include "foundation/CCollection.h"

class CWPtrArray : public CCollection {
public:
    explicit CWPtrArray(int growthStep = 16, int initialCount = 0);
    ~CWPtrArray() override;

    // Element index; null for an index outside 0..count-1.
    void* GetAt(int index) const;
    // Inserts p at index (0..count); -1 appends. FALSE for any other index or when memory runs out.
    BOOL InsertAt(int index, void* p);
    BOOL Add(void* p) { return InsertAt(-1, p); }
    // Removes element index, later ones move down; FALSE for an index outside the array.
    BOOL RemoveAt(int index);
    void RemoveAll();
};
