/*
 * Holds one global block at a time: SetData frees the previous copy before making the new one, and
 * the destructor frees the last.
 */
#include "edit/CClipboard.h"

#include <cstring>

#include "platform/mem/GlobalMemory.h"

CClipboard::~CClipboard()
{
    Clear();
}

void CClipboard::SetData(uint32_t tag, HGLOBAL block)
{
    Clear();
    m_tag = tag;
    // A null block empties the clipboard yet leaves the new tag set.
    if (block == nullptr) {
        return;
    }
    const SIZE_T size = GlobalSize(block);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy == nullptr) {
        return;
    }
    std::memcpy(GlobalLock(copy), GlobalLock(block), size);
    GlobalUnlock(block);
    GlobalUnlock(copy);
    m_block = copy;
}

void CClipboard::Clear()
{
    if (m_block != nullptr) {
        GlobalFree(m_block);
        m_block = nullptr;
    }
}

CClipboard& TheClipboard()
{
    static CClipboard clipboard;
    return clipboard;
}
