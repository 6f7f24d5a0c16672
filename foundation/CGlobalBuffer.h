#pragma once
// CGlobalBuffer is a growable byte buffer in one movable global-memory block that counts the records
// appended to it. The block stays locked while the buffer has it; its address may change on each growth.

#include "platform/core/WinTypes.h"

class CGlobalBuffer {
public:
    CGlobalBuffer() = default;
    ~CGlobalBuffer();
    CGlobalBuffer(const CGlobalBuffer&) = delete;
    CGlobalBuffer& operator=(const CGlobalBuffer&) = delete;

    // Appends n bytes and counts one record; FALSE (nothing appended) when memory runs out.
    BOOL Append(const void* bytes, DWORD n);
    // Address of the bytes; null while no block was ever allocated.
    BYTE* GetData() const;
    // Number of successful Append calls.
    DWORD GetCount() const { return m_count; }
    // Bytes in use.
    DWORD GetByteSize() const { return m_usedBytes; }
    // Gives the block exactly n bytes and answers its address; null (buffer unchanged) when memory runs out.
    // The record count is not changed.
    BYTE* SetSize(DWORD n);

private:
    // Resizes or first allocates the block; FALSE with the block as it was when memory runs out.
    BOOL ResizeBlock(DWORD n);

    DWORD m_count{0};
    DWORD m_usedBytes{0};
    HGLOBAL m_block{nullptr};
};
