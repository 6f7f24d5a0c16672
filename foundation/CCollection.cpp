/*
 * Manages one heap block of equal-sized elements for the containers. Inserting and removing both
 * go through StorageSetCount, which resizes the block and keeps the spare elements zero. Since it
 * may move or free the block, element addresses taken before a call must not be used after it.
 */
#include "foundation/CCollection.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/mem/GlobalMemory.h"

void CStorage::StorageInit(int elementSize, int growthStep, int initialCount)
{
    (void)initialCount;
    // Frees any earlier block, so a second call does not leak. Both sizes are kept at 1 or more
    // because StorageSetCount divides by them.
    StorageFree();
    m_elementSize = elementSize > 0 ? elementSize : 1;
    m_growthStep = growthStep > 0 ? growthStep : 1;
}

void CStorage::StorageFree()
{
    std::free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_count = 0;
}

BOOL CStorage::StorageSetCount(int n)
{
    if (n < 1) {
        StorageFree();
        return TRUE;
    }
    // Rounds up to whole steps, in 64 bits so that the sum cannot overflow: 17 elements with a
    // step of 16 give 32 / 16 * 16 = 32.
    const int64_t capacity = (static_cast<int64_t>(n) + m_growthStep - 1) / m_growthStep * m_growthStep;
    if (capacity > INT_MAX || static_cast<uint64_t>(capacity) > SIZE_MAX / static_cast<uint64_t>(m_elementSize))
        return FALSE;
    const int newCapacity = static_cast<int>(capacity);
    if (newCapacity != m_capacity) {
        const bool growing = newCapacity > m_capacity;
        if (growing && AllocShouldFail())
            return FALSE;
        auto* data = static_cast<BYTE*>(std::realloc(m_data, StorageByteSize(newCapacity)));
        if (data) {
            if (growing)
                std::memset(data + StorageByteSize(m_capacity), 0, StorageByteSize(newCapacity - m_capacity));
            m_data = data;
            m_capacity = newCapacity;
        } else if (growing) {
            return FALSE;
        }
        // A shrink that the allocator refuses keeps the larger data: it still holds every element.
    }
    // Elements dropped from the end become spare ones, which are kept zero.
    const int dropEnd = m_count < m_capacity ? m_count : m_capacity;
    if (n < dropEnd)
        std::memset(StorageElementAt(n), 0, StorageByteSize(dropEnd - n));
    m_count = n;
    return TRUE;
}

BOOL CStorage::StorageInsertAt(int index, int n)
{
    if (index < 0 || index > m_count || n < 0 || n > INT_MAX - m_count)
        return FALSE;
    if (n == 0)
        return TRUE;
    const int oldCount = m_count;
    if (!StorageSetCount(oldCount + n))
        return FALSE;
    // The ranges may overlap, hence memmove. Opening 2 elements at index 1 of 5 moves four
    // elements from index 1 to 3.
    std::memmove(StorageElementAt(index + n), StorageElementAt(index), StorageByteSize(oldCount - index));
    std::memset(StorageElementAt(index), 0, StorageByteSize(n));
    return TRUE;
}

BOOL CStorage::StorageRemoveAt(int index, int n)
{
    if (index < 0 || n < 0 || index > m_count || n > m_count - index)
        return FALSE;
    if (n == 0)
        return TRUE;
    // The tail moves down first, because lowering the count clears or frees the end.
    std::memmove(StorageElementAt(index), StorageElementAt(index + n), StorageByteSize(m_count - index - n));
    return StorageSetCount(m_count - n);
}
