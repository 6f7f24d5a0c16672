#include "foundation/Profile.h"

#include "foundation/CRegKeyBase.h"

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
