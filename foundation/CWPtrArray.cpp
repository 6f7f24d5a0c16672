/*
 * Stores raw pointers as elements of the inherited storage, copying them in and out bytewise.
 * Removing elements or destroying the array frees the slots, not the objects pointed to.
 */
#include "foundation/CWPtrArray.h"

#include <cstring>

CWPtrArray::CWPtrArray(int growthStep, int initialCount) : CCollection(sizeof(void*), growthStep, initialCount) {}

CWPtrArray::~CWPtrArray()
{
    m_storage.StorageFree();
}

void* CWPtrArray::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    void* p = nullptr;
    std::memcpy(&p, m_storage.StorageElementAt(index), sizeof p);
    return p;
}

BOOL CWPtrArray::InsertAt(int index, void* p)
{
    // Only -1 means append; other indices go unchanged to the storage, whose refusal becomes
    // FALSE.
    if (index == -1)
        index = GetCount();
    if (!m_storage.StorageInsertAt(index, 1))
        return FALSE;
    std::memcpy(m_storage.StorageElementAt(index), &p, sizeof p);
    return TRUE;
}

BOOL CWPtrArray::RemoveAt(int index)
{
    return m_storage.StorageRemoveAt(index, 1);
}

void CWPtrArray::RemoveAll()
{
    m_storage.StorageFree();
}
