/*
 * Loads string-table texts on demand and keeps heap copies that the dictionary owns. Lookup serves
 * a cached copy or loads and stores one under the lock, and Load builds on it to fill a caller's
 * buffer. RemoveAll frees the copies, so pointers from Lookup end there.
 */
#include "foundation/CStringDict.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "foundation/ResString.h"
#include "platform/res/StringTable.h"

CStringDict::~CStringDict()
{
    RemoveAll();
}

const char* CStringDict::Lookup(UINT id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const LONG key = static_cast<LONG>(id);
    char* text = nullptr;
    if (m_texts.Lookup(key, &text))
        return text;
    EnsureStringTable();
    std::string loaded;
    // A failed load is not cached, so the next call for that id tries again.
    if (!LoadStringResource(id, loaded))
        return nullptr;
    text = new (std::nothrow) char[loaded.size() + 1];
    if (!text)
        return nullptr;
    std::memcpy(text, loaded.c_str(), loaded.size() + 1);
    if (!m_texts.SetAt(key, text)) {
        delete[] text;
        return nullptr;
    }
    return text;
}

BOOL CStringDict::Load(UINT id, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return FALSE;
    const char* text = Lookup(id);
    buffer[0] = '\0';
    if (!text)
        return FALSE;
    // With size 4, "Hello" is cut to "Hel" and its terminator.
    const size_t len = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, len);
    buffer[len] = '\0';
    return TRUE;
}

void CStringDict::RemoveAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    char* text = nullptr;
    // The texts go first, while the dictionary still holds their addresses.
    for (int i = 0; m_texts.GetAssocAt(i, nullptr, &text); ++i)
        delete[] text;
    m_texts.RemoveAll();
}

int CStringDict::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_texts.GetCount();
}

CStringDict& GetStringDict()
{
    static CStringDict dict;
    return dict;
}
