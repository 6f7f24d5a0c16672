/*
 * Fetches strings by id and cuts them into the shapes callers need. The loaders that fill a buffer
 * go through LoadText, which makes sure the built-in table is registered before the lookup, and
 * most finish in CopyCut, which bounds and terminates the result. LoadCachedString instead answers
 * a pointer held by the string dictionary, which RegisterStringTable empties.
 */
#include "foundation/ResString.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CStringDict.h"
#include "foundation/EmbeddedResources.h"
#include "platform/res/StringTable.h"

namespace {

constexpr UINT kInstrumentRowBase = 5300;
constexpr UINT kLyricMarkBase = 9000;

// Makes the first registration happen once even when several threads load strings at the same
// time.
std::once_flag g_tableRegistered;

void RegisterEmbeddedTable()
{
    const EmbeddedResource* table = FindEmbeddedResource("strings.txt");
    if (table)
        SetStringTableText(reinterpret_cast<const char*>(table->data), table->size);
}

// Copies text into buffer, cut to the buffer, always terminated.
void CopyCut(const std::string& text, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const size_t len = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), len);
    buffer[len] = '\0';
}

bool LoadText(UINT id, std::string& text)
{
    EnsureStringTable();
    return LoadStringResource(id, text);
}

} // namespace

void EnsureStringTable()
{
    std::call_once(g_tableRegistered, RegisterEmbeddedTable);
}

void RegisterStringTable()
{
    // Uses up the once-flag first. Otherwise a later first load would register the built-in table
    // again, over any table set in the meantime.
    EnsureStringTable();
    RegisterEmbeddedTable();
    // The cache is emptied after the table is in place, so that lookups from here on do not find
    // texts cached from the former table.
    GetStringDict().RemoveAll();
}

char* LoadResString(UINT id, char* buffer, size_t size)
{
    std::string text;
    LoadText(id, text);
    CopyCut(text, buffer, size);
    return buffer;
}

const char* LoadCachedString(UINT id)
{
    const char* text = GetStringDict().Lookup(id);
    return text ? text : "";
}

BOOL LoadTipString(UINT id, char* buffer, size_t size)
{
    std::string text;
    const bool found = LoadText(id, text);
    const size_t newline = text.find('\n');
    // "Open\nOpen a file" gives "Open a file".
    CopyCut(newline == std::string::npos ? text : text.substr(newline + 1), buffer, size);
    return found ? TRUE : FALSE;
}

BOOL LoadFilterString(UINT id, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return FALSE;
    // Until a list is complete the buffer holds the empty list (one or two NULs, as room allows).
    std::memset(buffer, 0, std::min<size_t>(size, 2));
    std::string text;
    if (!LoadText(id, text) || text.empty())
        return FALSE;

    // Splits at each '^', keeping empty fields so that the pair check below can see them.
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('^', start);
        fields.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // A final '^' only ends the list.
    if (fields.size() > 1 && fields.back().empty())
        fields.pop_back();
    // Counts the fields in leading complete pairs. "A^*.a^B" has three fields and good stops at 2,
    // so the buffer gets the pair A and *.a while the answer is FALSE.
    size_t good = 0;
    while (good + 1 < fields.size() && !fields[good].empty() && !fields[good + 1].empty())
        good += 2;

    std::string list;
    for (size_t i = 0; i < good; ++i) {
        list += fields[i];
        list += '\0';
    }
    list += '\0';
    // The full size, with every NUL, is checked before copying, so the buffer keeps the empty list
    // rather than part of one.
    if (good == 0 || list.size() > size)
        return FALSE;
    std::memcpy(buffer, list.data(), list.size());
    return good == fields.size() ? TRUE : FALSE;
}

BOOL GetStringResField(int row, int field, char* buffer, size_t size)
{
    CopyCut(std::string(), buffer, size);
    std::string text;
    // A negative row is refused before the cast, which would turn it into a huge unsigned offset.
    if (row < 0 || !LoadText(kInstrumentRowBase + static_cast<UINT>(row), text) || text.empty())
        return FALSE;
    size_t start = 0;
    // Steps past one colon per field: in "Piano:1:2", field 1 starts at offset 6 and ends before
    // the colon at 7, giving "1".
    for (int k = 0; k < field && start != std::string::npos; ++k) {
        const size_t colon = text.find(':', start);
        start = colon == std::string::npos ? std::string::npos : colon + 1;
    }
    // The string exists but has no such field, so the answer is TRUE and the buffer keeps the
    // empty text set at the start.
    if (field < 0 || start == std::string::npos)
        return TRUE;
    const size_t end = text.find(':', start);
    CopyCut(text.substr(start, end == std::string::npos ? std::string::npos : end - start), buffer, size);
    return TRUE;
}

char* LoadLyricMark(int n, char* buffer, size_t size)
{
    CopyCut(std::string(), buffer, size);
    // A negative n leaves the empty text stored above.
    if (n >= 0)
        LoadResString(kLyricMarkBase + static_cast<UINT>(n), buffer, size);
    return buffer;
}
