/*
 * Keeps names for numbers and turns a number into display text. A lookup asks the list itself
 * first, then the lists it is based on, and falls back to the number in decimal. CRealNameList
 * holds its names in a vector sorted by number: SetName keeps the order that the binary search
 * behind the other lookups by number relies on. Links between lists are plain pointers, so a dying
 * list has itself forgotten through ForgetNameList.
 */
#include "InstrMgr/CNameList.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "InstrMgr/InstrumentDefinitions.h"

std::string TrimDefinitionText(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string CleanDefinitionName(const std::string& name)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t first = name.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // For " a=b " the first and last non-blanks are at 1 and 3, so 3 characters are kept and
    // become "a-b".
    std::string cleaned = name.substr(first, name.find_last_not_of(blanks) - first + 1);
    for (char& c : cleaned) {
        if (c == '=')
            c = '-';
        else if (c == ';')
            c = ',';
        else if (c == '"')
            c = '\'';
    }
    return cleaned;
}

CNameList::~CNameList()
{
    ForgetNameList(this);
}

// Compares display names, so a based-on name or the decimal text of an unnamed number matches too.
// The lowest match wins; *n is untouched on failure.
BOOL CNameList::FindName(const std::string& text, int* n) const
{
    for (int i = 0; i < GetSize(); ++i) {
        if (strcasecmp(GetNameOrNumber(i).c_str(), text.c_str()) == 0) {
            *n = i;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CNameList::GetNextName(int*, int*, std::string*) const
{
    return FALSE;
}

void CNameList::SetBasedOn(CNameList* list)
{
    // A refused list also clears the link held before. Only a direct self-link is caught here;
    // longer loops are left to the step limit in GetNameOrNumber.
    m_basedOn = (list == this || (list != nullptr && list->IsGenerated())) ? nullptr : list;
}

std::string CNameList::GetNameOrNumber(int n) const
{
    if (n == -1)
        return "---";
    std::string name = GetName(n);
    if (!name.empty())
        return name;
    // A chain that loops or runs long ends after 8 lists, this one counted.
    const CNameList* list = m_basedOn;
    for (int step = 1; step < 8 && list != nullptr && list != this; ++step, list = list->m_basedOn) {
        name = list->GetName(n);
        if (!name.empty())
            return name;
    }
    return std::to_string(n);
}

CRealNameList::CRealNameList(const std::string& name, int size) : m_size(size)
{
    SetListName(name);
}

// The caller owns the result. The base list is shared, not copied.
CNameList* CRealNameList::Clone(const std::string& name) const
{
    auto* copy = new CRealNameList(name, m_size);
    copy->SetBasedOn(GetBasedOn());
    copy->m_names = m_names;
    return copy;
}

namespace {

using Entries = std::vector<std::pair<int, std::string>>;

// Gives the first entry not below n, perhaps the end or a higher number: with 3 and 7 stored, 5
// lands on 7. Callers must therefore check the number.
Entries::const_iterator FindEntry(const Entries& names, int n)
{
    return std::lower_bound(names.begin(), names.end(), n,
                            [](const std::pair<int, std::string>& entry, int key) { return entry.first < key; });
}

} // namespace

BOOL CRealNameList::HasName(int n) const
{
    const auto at = FindEntry(m_names, n);
    return (at != m_names.end() && at->first == n) ? TRUE : FALSE;
}

void CRealNameList::SetName(int n, const std::string& text)
{
    const auto at = m_names.begin() + (FindEntry(m_names, n) - m_names.cbegin());
    const bool present = at != m_names.end() && at->first == n;
    if (text.empty()) {
        if (present)
            m_names.erase(at);
    } else if (present) {
        at->second = text;
    } else {
        // The search position is where n belongs, so inserting there keeps the vector sorted.
        m_names.insert(at, { n, text });
    }
}

// Unlike the base version, searches only this list's explicit names.
BOOL CRealNameList::FindName(const std::string& text, int* n) const
{
    for (const auto& [number, name] : m_names) {
        if (strcasecmp(name.c_str(), text.c_str()) == 0) {
            *n = number;
            return TRUE;
        }
    }
    return FALSE;
}

// *pos is an index into the vector, not a number, so adding or removing names during a walk shifts
// it.
BOOL CRealNameList::GetNextName(int* pos, int* n, std::string* text) const
{
    if (*pos < -1)
        return FALSE;
    const int next = *pos + 1;
    if (next >= static_cast<int>(m_names.size()))
        return FALSE;
    *pos = next;
    *n = m_names[static_cast<size_t>(next)].first;
    *text = m_names[static_cast<size_t>(next)].second;
    return TRUE;
}

std::string CRealNameList::GetName(int n) const
{
    const auto at = FindEntry(m_names, n);
    return (at != m_names.end() && at->first == n) ? at->second : std::string();
}
