#pragma once
// CDict keeps (key, value) pairs sorted by key, one pair per key, in the containers' heap storage.
// Keys order as signed numbers of their own width (see SignedKey); lookups are binary searches.
// Keys and values are plain data (integers, pointers) and are copied byte for byte.

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "foundation/CCollection.h"

template <class K, class V> class CDict : public CCollection {
    static_assert(std::is_trivially_copyable_v<K> && std::is_trivially_copyable_v<V>,
                  "dictionary keys and values are plain data");

public:
    explicit CDict(int growthStep = 16, int initialCount = 0) : CCollection(sizeof(Assoc), growthStep, initialCount) {}
    ~CDict() override { m_storage.StorageFree(); }

    // Index of the first pair whose key is not below key (the count when all are below).
    int FindIndex(K key) const
    {
        const auto wanted = SignedKey(key);
        int lo = 0;
        int hi = GetCount();
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (SignedKey(KeyAt(mid)) < wanted)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // TRUE when key is present; its value goes to *value when value is given.
    BOOL Lookup(K key, V* value = nullptr) const
    {
        const int index = FindIndex(key);
        if (!Holds(index, key))
            return FALSE;
        if (value)
            *value = ValueAt(index);
        return TRUE;
    }

    // Replaces the value of a present key, else inserts the pair; FALSE (nothing changed) when memory runs out.
    BOOL SetAt(K key, V value)
    {
        const int index = FindIndex(key);
        if (Holds(index, key)) {
            StoreValue(index, value);
            return TRUE;
        }
        return InsertPair(index, key, value);
    }

    // Inserts the pair only when key is absent; FALSE when it is present or memory runs out.
    BOOL Add(K key, V value)
    {
        const int index = FindIndex(key);
        if (Holds(index, key))
            return FALSE;
        return InsertPair(index, key, value);
    }

    // FALSE when key is absent.
    BOOL RemoveKey(K key)
    {
        const int index = FindIndex(key);
        if (!Holds(index, key))
            return FALSE;
        return m_storage.StorageRemoveAt(index, 1);
    }

    void RemoveAll() { m_storage.StorageFree(); }

    // The index-th pair in ascending key order; FALSE (outputs untouched) for an index outside the dictionary.
    BOOL GetAssocAt(int index, K* key, V* value) const
    {
        if (index < 0 || index >= GetCount())
            return FALSE;
        if (key)
            *key = KeyAt(index);
        if (value)
            *value = ValueAt(index);
        return TRUE;
    }

private:
    struct Assoc {
        K key;
        V value;
    };

    K KeyAt(int index) const
    {
        K key;
        std::memcpy(&key, m_storage.StorageElementAt(index) + offsetof(Assoc, key), sizeof key);
        return key;
    }
    V ValueAt(int index) const
    {
        V value;
        std::memcpy(&value, m_storage.StorageElementAt(index) + offsetof(Assoc, value), sizeof value);
        return value;
    }
    void StoreValue(int index, const V& value)
    {
        std::memcpy(m_storage.StorageElementAt(index) + offsetof(Assoc, value), &value, sizeof value);
    }
    bool Holds(int index, K key) const { return index < GetCount() && SignedKey(KeyAt(index)) == SignedKey(key); }
    BOOL InsertPair(int index, K key, V value)
    {
        if (!m_storage.StorageInsertAt(index, 1))
            return FALSE;
        std::memcpy(m_storage.StorageElementAt(index) + offsetof(Assoc, key), &key, sizeof key);
        StoreValue(index, value);
        return TRUE;
    }
};
