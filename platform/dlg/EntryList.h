#pragma once
// Inside the dialog layer: the entries of a list or combo box, texts with item data kept in insertion order or
// sorted as the program compares texts (case ignored), and the answers both boxes give their messages (text by
// index, search, item data). A wrong index answers -1, the error value of both boxes.

#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

class EntryList {
public:
    struct Entry {
        std::string text;
        DWORD_PTR data { 0 };
        bool selected { false }; // list boxes of several selected entries
    };

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    Entry& At(int index) { return m_entries[static_cast<size_t>(index)]; }
    const Entry& At(int index) const { return m_entries[static_cast<size_t>(index)]; }
    std::vector<Entry>::iterator begin() { return m_entries.begin(); }
    std::vector<Entry>::iterator end() { return m_entries.end(); }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

    // At the index (-1: at the end) or, sorted, after the entries that do not come later; answers where it went,
    // -1 for an index past the end.
    int Insert(int index, const std::string& text, bool sorted);
    bool Erase(int index);
    void Clear() { m_entries.clear(); }

    // The text into the buffer (which must hold it) with its length; -1 for a wrong index or no buffer.
    LRESULT CopyText(int index, LPARAM buffer) const;
    LRESULT TextLength(int index) const;
    // The first entry after startAfter (going round; -1 from the start) that begins with the text, or is it.
    int Find(int startAfter, const char* text, bool exact) const;
    LRESULT Data(int index) const;
    bool SetData(int index, DWORD_PTR data);

private:
    std::vector<Entry> m_entries;
};
