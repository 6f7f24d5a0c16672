/*
 * Registers the build's version strings with the platform and reads such strings back from the
 * running program's own file. The constructor loads the version block once, and lookups then
 * search that copy. If any loading step fails, no block is kept and each lookup reports the string
 * as absent.
 */
#include "app/CVersionInfo.h"

#include <cstdio>
#include <cstring>

#include "platform/shell/VersionInfo.h"

#ifndef BREVANO_VERSION
#error "the build gives the program's version"
#endif
#ifndef BREVANO_COPYRIGHT
#error "the build gives the program's copyright"
#endif

namespace {
constexpr unsigned kLanguage = 0x0409;
constexpr unsigned kCodePage = 1252;
constexpr size_t kMaxValueName = 260;
} // namespace

const char* BuildVersion()
{
    return BREVANO_VERSION;
}

void RegisterBuildVersion()
{
    SetVersionStrings({ { "ProductName", "Brevano" },
                        { "ProductVersion", BREVANO_VERSION },
                        { "FileVersion", BREVANO_VERSION },
                        { "LegalCopyright", BREVANO_COPYRIGHT } });
}

CVersionInfo::CVersionInfo()
{
    // Language and code page take four hex digits each: 0x0409 and 1252 give "040904e4", which
    // with its terminator exactly fills the nine bytes.
    std::snprintf(m_tableName, sizeof m_tableName, "%04x%04x", kLanguage, kCodePage);
    char path[MAX_PATH] = "";
    if (GetModuleFileName(nullptr, path, sizeof path) == 0)
        return;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(path, &handle);
    if (size == 0)
        return;
    auto block = std::make_unique<BYTE[]>(size);
    if (!GetFileVersionInfo(path, handle, size, block.get()))
        return;
    m_size = size;
    m_block = std::move(block);
}

CVersionInfo::~CVersionInfo() = default;

BOOL CVersionInfo::GetVersionString(LPCSTR name, LPSTR buffer, DWORD* capacity) const
{
    if (!m_block || !name || !buffer || !capacity || *capacity == 0)
        return FALSE;
    std::string query = std::string("\\StringFileInfo\\") + m_tableName + "\\" + name;
    if (query.size() > kMaxValueName)
        query.resize(kMaxValueName);
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValue(m_block.get(), query.c_str(), &value, &length) || value == nullptr)
        return FALSE;
    // A value longer than the buffer is cut, and the buffer still ends in a terminator.
    const DWORD text = static_cast<DWORD>(strnlen(static_cast<const char*>(value), length));
    // One byte is held back for the terminator: with a capacity of 5, "1.0.2" becomes "1.0." and
    // capacity comes back as 5. The zero check above keeps the subtraction from wrapping.
    const DWORD copied = text < *capacity - 1 ? text : *capacity - 1;
    std::memcpy(buffer, value, copied);
    buffer[copied] = '\0';
    *capacity = copied + 1;
    return TRUE;
}

std::string CVersionInfo::GetString(LPCSTR name) const
{
    // Texts over 255 characters come back cut.
    char text[256];
    DWORD capacity = sizeof text;
    return GetVersionString(name, text, &capacity) ? std::string(text) : std::string();
}
