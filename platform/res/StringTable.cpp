/*
 * Turns registered text into an id-to-text map and answers lookups from it. New text is parsed
 * line by line into a local map, with each text unescaped on the way, and the finished map is then
 * swapped in. Readers share g_tableLock while the swap takes it exclusively, so a lookup sees the
 * old table or the new one, not a mix.
 */
#include "platform/res/StringTable.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace {
using Table = std::unordered_map<UINT, std::string>;

std::shared_mutex g_tableLock;
Table g_table;

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A backslash in last place has no partner: it is kept, and text[i + 1] below stays in
        // range.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text[i + 1];
        if (next == 'n')
            out += '\n';
        else if (next == 't')
            out += '\t';
        else if (next == '\\')
            out += '\\';
        else {
            // Not an escape we know: the backslash stays as written.
            out += c;
            continue;
        }
        // Both characters are used up together, so an escaped backslash followed by n gives a
        // backslash and the letter n, not a line break.
        ++i;
    }
    return out;
}

// One "<id><TAB><text>" line; false for anything else.
bool ParseLine(std::string_view line, UINT& id, std::string& text)
{
    const size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos)
        return false;
    uint64_t value = 0;
    for (size_t i = 0; i < tab; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so value cannot overflow however long the number is: 4294967296
        // fails at its last digit.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    id = static_cast<UINT>(value);
    text = Unescape(line.substr(tab + 1));
    return true;
}

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(" \t") == std::string_view::npos;
}
} // namespace

void SetStringTableText(const char* text, size_t size)
{
    Table table;
    std::string_view rest = text ? std::string_view(text, size) : std::string_view();
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The blank test comes first because front() needs a non-empty line.
        if (IsBlank(line) || line.front() == '#')
            continue;
        UINT id = 0;
        std::string entry;
        if (ParseLine(line, id, entry))
            table[id] = std::move(entry);
    }
    // Taken only after parsing, so readers wait just for the swap. The lock is released before
    // table is destroyed, which frees the old entries outside it.
    std::unique_lock lock(g_tableLock);
    g_table.swap(table);
}

bool LoadStringResource(UINT id, std::string& out)
{
    std::shared_lock lock(g_tableLock);
    const auto it = g_table.find(id);
    if (it == g_table.end())
        return false;
    out = it->second;
    return true;
}

int LoadString(UINT id, char* buffer, int bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    std::shared_lock lock(g_tableLock);
    const auto it = g_table.find(id);
    size_t n = 0;
    if (it != g_table.end()) {
        // One place is kept for the NUL: with bufferSize 4, "Hello" gives n = 3 and "Hel".
        n = it->second.size() < static_cast<size_t>(bufferSize) - 1 ? it->second.size()
                                                                    : static_cast<size_t>(bufferSize) - 1;
        std::memcpy(buffer, it->second.data(), n);
    }
    buffer[n] = '\0';
    return static_cast<int>(n);
}
