#pragma once
// CStorage is the growable element storage of the small containers; CCollection is their common base.
// Elements live in ordinary heap memory; the capacity moves in whole growth steps, and every element
// beyond the count is kept zero, so growing the count always exposes zeroed elements.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/core/WinTypes.h"

class CStorage {
public:
    CStorage() = default;
    ~CStorage() { StorageFree(); }
    CStorage(const CStorage&) = delete;
    CStorage& operator=(const CStorage&) = delete;

    // Sets element size and growth step with no data and count 0. A count set and at once cleared again
    // leaves nothing allocated, so the initial count has no lasting effect and is not allocated here.
    void StorageInit(int elementSize, int growthStep, int initialCount);
    // Count 0, data freed.
    void StorageFree();
    // Capacity becomes n rounded up to whole growth steps (data freed below 1); FALSE with nothing changed
    // when the data cannot grow. Shrinking never fails: when the data cannot shrink it stays larger.
    BOOL StorageSetCount(int n);
    // Opens n zeroed elements at index (0 <= index <= count); FALSE for a bad range or when memory runs out.
    BOOL StorageInsertAt(int index, int n);
    // Removes n elements at index, the tail moves down; FALSE for a bad range.
    BOOL StorageRemoveAt(int index, int n);
    size_t StorageByteSize(int n) const { return static_cast<size_t>(n) * static_cast<size_t>(m_elementSize); }
    // Address of element index; null while there is no data.
    BYTE* StorageElementAt(int index) const { return m_data ? m_data + StorageByteSize(index) : nullptr; }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetElementSize() const { return m_elementSize; }
    int GetGrowthStep() const { return m_growthStep; }

private:
    BYTE* m_data{nullptr};
    int m_elementSize{1};
    int m_count{0};
    int m_capacity{0};
    int m_growthStep{1};
};

class CCollection {
public:
    virtual ~CCollection() = default;
    CCollection(const CCollection&) = delete;
    CCollection& operator=(const CCollection&) = delete;

    int GetCount() const { return m_storage.GetCount(); }

protected:
    CCollection(int elementSize, int growthStep, int initialCount)
    {
        m_storage.StorageInit(elementSize, growthStep, initialCount);
    }

    CStorage m_storage;
};

// Sorted containers order keys as signed numbers of the key's own width: pointers as intptr_t,
// 32-bit keys as int32_t. Every operation of a container uses this one order.
template <class K> auto SignedKey(K key)
{
    if constexpr (std::is_pointer_v<K>)
        return reinterpret_cast<intptr_t>(key);
    else if constexpr (std::is_enum_v<K>)
        return static_cast<std::make_signed_t<std::underlying_type_t<K>>>(key);
    else {
        static_assert(std::is_integral_v<K>, "container keys are pointers or integers");
        return static_cast<std::make_signed_t<K>>(key);
    }
}
