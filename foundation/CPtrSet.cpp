/*
 * Add asks FindIndex for the slot before it inserts, which keeps the order the binary search
 * relies on.
 */
#include "foundation/CPtrSet.h"

CPtrSet::CPtrSet(int growthStep, int initialCount) : CWPtrArray(growthStep, initialCount) {}

CPtrSet::~CPtrSet() = default;

int CPtrSet::FindIndex(const void* p) const
{
    const intptr_t key = SignedKey(p);
    int lo = 0;
    int hi = GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // An equal element lowers hi, so the search ends on it: among keys 10, 20, 30, key 20
        // gives 1 and 25 gives 2.
        if (SignedKey(static_cast<const void*>(GetAt(mid))) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

BOOL CPtrSet::Contains(const void* p) const
{
    const int index = FindIndex(p);
    return index < GetCount() && GetAt(index) == p;
}

BOOL CPtrSet::Add(void* p, BOOL strict)
{
    const int index = FindIndex(p);
    if (index < GetCount() && GetAt(index) == p)
        return strict ? FALSE : TRUE;
    return InsertAt(index, p);
}
