/*
 * Append and SetSize both go through ResizeBlock, which unlocks the block, reallocates it and
 * locks it again, so an address from GetData holds only until the next resize.
 */
#include "foundation/CGlobalBuffer.h"

#include <cstring>

#include "foundation/ErrorCode.h"
#include "foundation/MemoryBlocks.h"

CGlobalBuffer::~CGlobalBuffer()
{
    DiscardGlobalBlock(m_block);
    m_block = nullptr;
}

BOOL CGlobalBuffer::ResizeBlock(DWORD n)
{
    if (!m_block) {
        m_block = AllocGlobalBlock(n);
        if (!m_block)
            return FALSE;
        m_usedBytes = 0;
    } else {
        UnlockGlobalBlock(m_block);
        if (ReAllocGlobalBlock(&m_block, n) != kErrNone) {
            LockGlobalBlock(m_block);
            return FALSE;
        }
    }
    LockGlobalBlock(m_block);
    return TRUE;
}

BOOL CGlobalBuffer::Append(const void* bytes, DWORD n)
{
    // Subtracting keeps the sum from wrapping: with 0xFFFFFFF0 bytes in use, 0x0F more pass and
    // 0x10 are refused.
    if (n > 0xFFFFFFFFu - m_usedBytes)
        return FALSE;
    if (!ResizeBlock(m_usedBytes + n))
        return FALSE;
    if (n > 0)
        std::memcpy(GetData() + m_usedBytes, bytes, n);
    m_usedBytes += n;
    ++m_count;
    return TRUE;
}

BYTE* CGlobalBuffer::GetData() const
{
    return static_cast<BYTE*>(GetGlobalBlockPtr(m_block));
}

BYTE* CGlobalBuffer::SetSize(DWORD n)
{
    if (!ResizeBlock(n))
        return nullptr;
    m_usedBytes = n;
    return GetData();
}
