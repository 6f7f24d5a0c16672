#pragma once
// Records keep their references to objects outside them (the score they belong to, an array they own) in the
// 32-bit words their stored layouts give those references. Such a word holds an id from this table, which turns
// it back into the object; id 0 stands for none. One table per object kind.

#include <cstdint>
#include <new>
#include <vector>

template <class T> class CObjectIds {
public:
    // A new id for the object; 0 when the table cannot grow.
    static uint32_t Add(T* object)
    {
        Table& t = TheTable();
        try {
            uint32_t id;
            if (!t.freeIds.empty()) {
                id = t.freeIds.back();
                t.freeIds.pop_back();
                t.objects[id - 1] = object;
            } else {
                t.objects.push_back(object);
                id = static_cast<uint32_t>(t.objects.size());
            }
            ++t.inUse;
            return id;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    // The object of an id; null for 0 or an id that is not in use.
    static T* Get(uint32_t id)
    {
        const Table& t = TheTable();
        return id > 0 && id <= t.objects.size() ? t.objects[id - 1] : nullptr;
    }
    // Forgets the id (the object itself is the caller's to delete).
    static void Remove(uint32_t id)
    {
        Table& t = TheTable();
        if (id == 0 || id > t.objects.size() || t.objects[id - 1] == nullptr) {
            return;
        }
        t.objects[id - 1] = nullptr;
        --t.inUse;
        try {
            t.freeIds.push_back(id);
        } catch (const std::bad_alloc&) {
            // The id is simply not reused.
        }
    }
    // The first object in use that the test accepts; null when none does.
    template <class Test> static T* Find(Test test)
    {
        for (T* object : TheTable().objects) {
            if (object != nullptr && test(object)) {
                return object;
            }
        }
        return nullptr;
    }
    // Ids in use, for leak checks in tests.
    static int CountInUse() { return TheTable().inUse; }

private:
    struct Table {
        std::vector<T*> objects; // index + 1 is the id
        std::vector<uint32_t> freeIds;
        int inUse { 0 };
    };
    // A constant-initialised member rather than a function's static: every record walk reaches its block through
    // here, and a function's static is checked for its first use on every call.
    static Table& TheTable() { return s_table; }
    static inline Table s_table;
};
