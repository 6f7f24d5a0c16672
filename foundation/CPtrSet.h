#pragma once
// CPtrSet is a pointer array kept sorted, without duplicates, by the pointer values read as signed
// numbers; lookups are binary searches.

#include "foundation/CWPtrArray.h"

class CPtrSet : public CWPtrArray {
public:
    explicit CPtrSet(int growthStep = 16, int initialCount = 0);
    ~CPtrSet() override;

    // Index of the first element not below p (the count when all are below).
    int FindIndex(const void* p) const;
    BOOL Contains(const void* p) const;
    // A present p answers TRUE, or FALSE when strict, and adds nothing; otherwise p goes to its sorted
    // place (FALSE when memory runs out).
    BOOL Add(void* p, BOOL strict = FALSE);
};
