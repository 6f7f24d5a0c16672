#pragma once
// The string cache: texts of the string table by number, each loaded once and then kept for the life of
// the program, so a text can be handed out as a plain pointer (message boxes, window titles, captions).

#include <cstddef>
#include <mutex>

#include "foundation/CDict.h"
#include "platform/core/WinTypes.h"

class CStringDict {
public:
    CStringDict() = default;
    ~CStringDict();
    CStringDict(const CStringDict&) = delete;
    CStringDict& operator=(const CStringDict&) = delete;

    // The text of string id, loaded on first use; null when the table has no such string or memory runs
    // out. The text stays valid until RemoveAll.
    const char* Lookup(UINT id);
    // Copies the text of string id into buffer (size bytes, always terminated; a longer text is cut).
    // FALSE, with empty text, when the string does not exist.
    BOOL Load(UINT id, char* buffer, size_t size);
    // Forgets every cached text (after the string table was replaced).
    void RemoveAll();
    int GetCount() const;

private:
    mutable std::mutex m_lock;
    CDict<LONG, char*> m_texts;
};

// The program's one string cache.
CStringDict& GetStringDict();
