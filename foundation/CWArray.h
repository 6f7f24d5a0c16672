#pragma once
// CWArray is the typed form of CWPtrArray: a growable array of pointers to T, in insertion order.

#include <type_traits>

#include "foundation/CWPtrArray.h"

template <class T> class CWArray : public CWPtrArray {
    static_assert(std::is_pointer_v<T>, "CWArray holds pointers");

public:
    explicit CWArray(int growthStep = 16, int initialCount = 0) : CWPtrArray(growthStep, initialCount) {}

    // Element index; null for an index outside the array.
    T GetAt(int index) const { return static_cast<T>(CWPtrArray::GetAt(index)); }
    // Inserts p at index (0..count); -1 appends. FALSE for any other index or when memory runs out.
    BOOL InsertAt(int index, T p) { return CWPtrArray::InsertAt(index, ToVoid(p)); }
    BOOL Add(T p) { return InsertAt(-1, p); }

private:
    static void* ToVoid(T p) { return const_cast<void*>(static_cast<const void*>(p)); }
};
