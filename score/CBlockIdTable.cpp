/*
 * Hands out small numeric ids for global memory handles from one process-wide table. An id is a
 * handle's position plus one, and a removed id goes on a free list that Add draws from, newest
 * first, before growing the table. The table only maps ids and does not free the blocks.
 */
#include "score/CBlockIdTable.h"

#include <new>
#include <vector>

namespace {

struct Table {
    std::vector<HGLOBAL> blocks; // index + 1 is the id
    std::vector<uint32_t> freeIds;
    int inUse { 0 };
};

Table& TheTable()
{
    static Table table;
    return table;
}

} // namespace

uint32_t CBlockIdTable::Add(HGLOBAL block)
{
    Table& t = TheTable();
    try {
        uint32_t id;
        if (!t.freeIds.empty()) {
            id = t.freeIds.back();
            t.freeIds.pop_back();
            t.blocks[id - 1] = block;
        } else {
            t.blocks.push_back(block);
            id = static_cast<uint32_t>(t.blocks.size());
        }
        ++t.inUse;
        return id;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

HGLOBAL CBlockIdTable::Get(uint32_t id)
{
    const Table& t = TheTable();
    return id > 0 && id <= t.blocks.size() ? t.blocks[id - 1] : nullptr;
}

void CBlockIdTable::Remove(uint32_t id)
{
    Table& t = TheTable();
    // An empty slot was released before; listing its id twice would hand it to two blocks.
    if (id == 0 || id > t.blocks.size() || t.blocks[id - 1] == nullptr) {
        return;
    }
    t.blocks[id - 1] = nullptr;
    --t.inUse;
    try {
        t.freeIds.push_back(id);
    } catch (const std::bad_alloc&) {
        // The id is simply not reused.
    }
}

int CBlockIdTable::CountInUse()
{
    return TheTable().inUse;
}
