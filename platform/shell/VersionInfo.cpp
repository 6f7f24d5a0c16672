/*
 * Finds the running program's path and serves its version strings in three steps: ask for the
 * size, copy the block, then look a name up in the copy. The block is a run of name, NUL, value,
 * NUL, and the copy gets one more NUL as its end mark. g_versionInfoLock guards the registered
 * block; lookups need no lock because they read the caller's copy.
 */
#include "platform/shell/VersionInfo.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {
std::mutex g_versionInfoLock;
// Name and value pairs, each NUL-terminated, after a 4-byte count of bytes: the block handed out.
std::string g_block;

bool IsOwnFile(LPCSTR path)
{
    if (!path)
        return false;
    std::error_code ec;
    // Compares the files themselves, not the spelling of the paths, so a relative path or a link
    // to the program matches too. A path that cannot be examined counts as foreign.
    return std::filesystem::equivalent(path, ProgramPath(), ec) && !ec;
}
} // namespace

std::string ProgramPath()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

void SetVersionStrings(const std::vector<std::pair<std::string, std::string>>& strings)
{
    std::string block;
    for (const auto& [name, value] : strings) {
        // Names must not be empty: VerQueryValue takes an empty name for the end of the block.
        block += name;
        block += '\0';
        block += value;
        block += '\0';
    }
    std::lock_guard<std::mutex> guard(g_versionInfoLock);
    g_block = block;
}

DWORD GetModuleFileName(LPVOID, LPSTR buffer, DWORD size)
{
    std::string path = ProgramPath();
    if (!buffer || size == 0)
        return 0;
    // A longer path is cut to leave room for the NUL: size 5 gives 4 characters.
    DWORD n = static_cast<DWORD>(std::min<size_t>(path.size(), size - 1));
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return n;
}

DWORD GetFileVersionInfoSize(LPCSTR path, DWORD* handle)
{
    if (handle)
        *handle = 0;
    std::lock_guard<std::mutex> guard(g_versionInfoLock);
    if (!IsOwnFile(path) || g_block.empty())
        return 0;
    // One more for the end mark: "ProductName" with value "X" makes 12 + 2 = 14 bytes, so the
    // answer is 15.
    return static_cast<DWORD>(g_block.size() + 1);
}

BOOL GetFileVersionInfo(LPCSTR path, DWORD, DWORD length, LPVOID data)
{
    std::lock_guard<std::mutex> guard(g_versionInfoLock);
    // The length is tested again because the strings may have been replaced since the size was
    // asked for.
    if (!IsOwnFile(path) || !data || length < g_block.size() + 1 || g_block.empty())
        return FALSE;
    std::memcpy(data, g_block.data(), g_block.size());
    static_cast<char*>(data)[g_block.size()] = 0; // the empty name ends the block
    return TRUE;
}

BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer)
        return FALSE;
    std::string wanted = subBlock;
    // Only the part after the last backslash counts, so the language is ignored; a name without a
    // backslash is used whole.
    size_t slash = wanted.find_last_of('\\');
    if (slash != std::string::npos)
        wanted = wanted.substr(slash + 1);
    auto* p = static_cast<const char*>(block);
    while (*p) {
        const char* name = p;
        const char* value = name + std::strlen(name) + 1;
        if (wanted == name) {
            *buffer = const_cast<char*>(value);
            // The value is not copied: the pointer stays good only as long as the caller's block.
            if (length)
                *length = static_cast<UINT>(std::strlen(value) + 1);
            return TRUE;
        }
        p = value + std::strlen(value) + 1;
    }
    return FALSE;
}
