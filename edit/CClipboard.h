#pragma once
// The program's own clipboard for score items: one movable block in a private format named by a four-byte tag.
// Copy fills it from the selection; Paste and the page pane's paste read it. It lives as long as the program.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CClipboard {
public:
    // The tag of a block written by Copy: "VECB" in memory order.
    static constexpr uint32_t kScoreItemsTag = 0x42434556;

    CClipboard() = default;
    ~CClipboard();
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;

    // Keeps a copy of the block's bytes under the tag; the caller keeps and frees its own block. When memory runs
    // out the clipboard stays empty.
    void SetData(uint32_t tag, HGLOBAL block);
    void Clear();
    bool IsEmpty() const { return m_block == nullptr; }
    uint32_t GetTag() const { return m_tag; }
    HGLOBAL GetBlock() const { return m_block; }

private:
    uint32_t m_tag { 0 };
    HGLOBAL m_block { nullptr };
};

// The program's clipboard.
CClipboard& TheClipboard();
