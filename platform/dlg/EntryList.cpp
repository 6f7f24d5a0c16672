/*
 * Holds the entries in one vector and addresses them by position. Methods taking the index of an
 * existing entry check it first and answer -1 or false for a wrong one, so a window procedure can
 * pass its message parameters on unchecked.
 */
#include "platform/dlg/EntryList.h"

#include <cstring>
#include <string_view>

#include "platform/core/Ansi.h"

int EntryList::Insert(int index, const std::string& text, bool sorted)
{
    if (index > Count())
        return -1;
    int at = index < 0 ? Count() : index;
    if (sorted) {
        // The scan stops at the first entry that compares greater, so equal texts keep their order
        // of arrival: "b" put into "A", "B", "c" lands at 2. The index given is then no longer
        // used.
        at = 0;
        while (at < Count() && AnsiCompareNoCase(At(at).text, text) <= 0)
            ++at;
    }
    m_entries.insert(m_entries.begin() + at, Entry { text, 0, false });
    return at;
}

bool EntryList::Erase(int index)
{
    if (!Valid(index))
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

LRESULT EntryList::CopyText(int index, LPARAM buffer) const
{
    if (!Valid(index) || !buffer)
        return -1;
    const std::string& text = At(index).text;
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

LRESULT EntryList::TextLength(int index) const
{
    return Valid(index) ? static_cast<LRESULT>(At(index).text.size()) : -1;
}

int EntryList::Find(int startAfter, const char* text, bool exact) const
{
    const int n = Count();
    if (n == 0)
        return -1;
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    // The entry at startAfter is tried last: with 3 entries and startAfter 1 the order is 2, 0, 1.
    // After the last entry start equals n, which the modulo below turns into 0.
    const int start = startAfter < 0 || startAfter >= n ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        const std::string& entry = At(i).text;
        if (exact ? AnsiCompareNoCase(entry, text) == 0
                  : AnsiCompareNoCase(std::string_view(entry).substr(0, length), text) == 0)
            return i;
    }
    return -1;
}

LRESULT EntryList::Data(int index) const
{
    return Valid(index) ? static_cast<LRESULT>(At(index).data) : -1;
}

bool EntryList::SetData(int index, DWORD_PTR data)
{
    if (!Valid(index))
        return false;
    At(index).data = data;
    return true;
}
