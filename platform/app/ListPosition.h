#pragma once
// Walking the framework's lists (templates of the application, documents of a template, views of a document) by
// POSITION: a position is the index of the next element plus one, so null ends the walk.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/app/CObject.h"

template <class T> POSITION FirstListPosition(const std::vector<T*>& list)
{
    return list.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// The element at the position, moving the position on (null after the last); null for a position past the end.
template <class T> T* NextInList(const std::vector<T*>& list, POSITION& position)
{
    if (!position)
        return nullptr;
    const size_t i = reinterpret_cast<uintptr_t>(position) - 1;
    if (i >= list.size()) {
        position = nullptr;
        return nullptr;
    }
    position = i + 1 < list.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 2)) : nullptr;
    return list[i];
}
