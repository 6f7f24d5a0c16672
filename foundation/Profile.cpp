/*
 * Reads and writes single settings, each call building its own CRegKeyBase from the registry root
 * and the section name. No key is kept between calls, so a changed root takes effect at the next
 * call.
 */
#include "foundation/Profile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/CRegKeyBase.h"
#include "platform/core/CString.h"

const char* g_pszRegistryRoot = "Software\\Talvenor Dorir Software\\Talvenor Brevano\\1.0";

namespace {
constexpr int32_t kCreateMode = 1;
constexpr int32_t kCurrentUser = -2;
} // namespace

void WriteProfileDword(const char* section, const char* name, DWORD value)
{
    CRegKeyBase key(g_pszRegistryRoot, section, kCreateMode, kCurrentUser);
    key.SetDword(name, value);
}

DWORD ReadProfileDword(const char* section, const char* name, DWORD defaultValue)
{
    CRegKeyBase key(g_pszRegistryRoot, section, kCreateMode, kCurrentUser);
    return key.GetDword(name, defaultValue);
}

void WriteProfileText(const char* section, const char* name, const char* text)
{
    CRegKeyBase key(g_pszRegistryRoot, section, kCreateMode, kCurrentUser);
    key.SetString(name, text);
}

// The default is copied out before anything is read, since the same buffer later receives the
// result. A null buffer or a size of 0 or less does nothing.
void ReadProfileText(const char* section, const char* name, char* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return;
    // The default is what the buffer holds, read no further than its size.
    std::string defaultText(buffer, strnlen(buffer, static_cast<size_t>(bufferSize)));
    CString text;
    {
        CRegKeyBase key(g_pszRegistryRoot, section, kCreateMode, kCurrentUser);
        key.GetCString(name, defaultText.c_str(), text);
    }
    // One byte is kept back for the terminator: with a bufferSize of 8, a ten-character text is
    // cut to 7 characters.
    size_t length = std::min(static_cast<size_t>(text.GetLength()), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, static_cast<const char*>(text), length);
    buffer[length] = 0;
}
