#pragma once
// A chord suffix record in memory of its own, for the tests of suffixes.

#include <vector>

#include "items/CSuffix.h"
#include "items/SuffixRecord.h"
#include "platform/core/WinTypes.h"
#include "score/ItemRecord.h"

namespace suffixtest {

// A suffix in memory of its own with room for `elements` more elements.
class SuffixFixture {
public:
    explicit SuffixFixture(int elements = 4)
        : m_memory(ItemRecord::kObjectWord + SuffixRecord::kStoredSize + SuffixRecord::Element::kSize * elements)
    {
        m_suffix = new (m_memory.data()) CSuffix;
    }
    CSuffix* operator->() { return m_suffix; }
    CSuffix* Get() { return m_suffix; }

private:
    std::vector<BYTE> m_memory;
    CSuffix* m_suffix { nullptr };
};

} // namespace suffixtest
