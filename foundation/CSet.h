#pragma once
// CSet is the typed form of CPtrSet: pointers to T kept sorted by address, without duplicates.

#include <type_traits>

#include "foundation/CPtrSet.h"

template <class T> class CSet : public CPtrSet {
    static_assert(std::is_pointer_v<T>, "CSet holds pointers");

public:
    explicit CSet(int growthStep = 16, int initialCount = 0) : CPtrSet(growthStep, initialCount) {}

    // Element index in ascending order; null for an index outside the set.
    T GetAt(int index) const { return static_cast<T>(CPtrSet::GetAt(index)); }
    int FindIndex(T p) const { return CPtrSet::FindIndex(p); }
    BOOL Contains(T p) const { return CPtrSet::Contains(p); }
    // A present p answers TRUE (FALSE when strict) and adds nothing; FALSE when memory runs out.
    BOOL Add(T p, BOOL strict = FALSE) { return CPtrSet::Add(ToVoid(p), strict); }

private:
    static void* ToVoid(T p) { return const_cast<void*>(static_cast<const void*>(p)); }
};
