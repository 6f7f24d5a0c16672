/*
 * Opens one registry key in the constructor, moves typed values through it and closes it in the
 * destructor. A null m_hKey is the closed state, which each getter and setter tests before it
 * touches the registry. Getters accept a value only if its stored type matches, and they read into
 * local storage first, so a failed read never leaves half a value with the caller.
 */
#include "foundation/CRegKeyBase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/LittleEndian.h"
#include "platform/registry/Registry.h"

namespace {

HKEY RootKeyFor(int32_t selector)
{
    switch (selector) {
    case -1:
        return HKEY_LOCAL_MACHINE;
    case -2:
        return HKEY_CURRENT_USER;
    case -3:
        return HKEY_CLASSES_ROOT;
    default:
        return nullptr;
    }
}

// Copies text into buffer, cut to fit, always terminated; answers the length copied.
int32_t CopyBounded(const std::string& text, char* buffer, int32_t bufferSize)
{
    // Needs a bufferSize of at least 1, which GetString has checked. A text of 10 characters in a
    // buffer of 8 is cut to 7 and answers 7.
    size_t n = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int32_t>(n);
}

} // namespace

CRegKeyBase::CRegKeyBase(const char* basePath, const char* subKey, int32_t mode, int32_t rootSelector) : m_mode(mode)
{
    HKEY root = RootKeyFor(rootSelector);
    if (!root)
        return;
    std::string path = basePath ? basePath : "";
    if (subKey && subKey[0]) {
        path += '\\';
        path += subKey;
    }
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_ALL_ACCESS, &m_hKey) == ERROR_SUCCESS)
        return;
    m_hKey = nullptr;
    // Tried after any failed open, whatever the reason. The handle is set back to null when
    // creation fails too, so m_hKey is either an open key or null.
    if (m_mode == 1 && RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                      &m_hKey, nullptr) != ERROR_SUCCESS)
        m_hKey = nullptr;
}

CRegKeyBase::~CRegKeyBase()
{
    if (m_hKey)
        RegCloseKey(m_hKey);
}

void CRegKeyBase::SetString(const char* name, const char* text)
{
    if (!m_hKey)
        return;
    if (!text)
        text = "";
    // The length counts the terminating zero: "abc" is stored as 4 bytes.
    RegSetValueEx(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                  static_cast<DWORD>(std::strlen(text) + 1));
}

int32_t CRegKeyBase::GetString(const char* name, const char* defaultText, char* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize <= 0)
        return 0;
    // The default may live in the caller's buffer; keep it before anything is read.
    std::string fallback = defaultText ? defaultText : "";
    if (m_hKey) {
        // Read into a scratch copy: the caller's buffer receives only a whole, terminated text.
        std::vector<char> scratch(static_cast<size_t>(bufferSize));
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(bufferSize);
        // The size goes in as the room available and comes back as the bytes stored; a value
        // larger than the room makes the query fail, and the default is used.
        if (RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(scratch.data()), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            // A value stored without its terminating zero still needs room for one; a zero-length value is empty.
            bool terminated = size > 0 && scratch[size - 1] == 0;
            // With a buffer of 4, "abc" fits both with its zero (4 bytes) and without it (3
            // bytes), but "abcd" without a zero fills all 4 and gets the default.
            if (terminated || size < static_cast<DWORD>(bufferSize)) {
                size_t length = strnlen(scratch.data(), size);
                std::memcpy(buffer, scratch.data(), length);
                buffer[length] = 0;
                return static_cast<int32_t>(length);
            }
        }
    }
    return CopyBounded(fallback, buffer, bufferSize);
}

void CRegKeyBase::GetCString(const char* name, const char* defaultText, CString& text)
{
    if (m_hKey) {
        // The value may change between asking its size and reading it; a few tries settle that.
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = 0;
            DWORD size = 0;
            if (RegQueryValueEx(m_hKey, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
                break;
            std::vector<char> value(size + 1); // one more for a text stored without its terminating zero
            // Here size still holds the first answer and limits the read. A value that has grown
            // since gives ERROR_MORE_DATA, and the next try asks for its size again; after four
            // such tries the default is assigned.
            LONG result = RegQueryValueEx(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
            if (result == ERROR_MORE_DATA)
                continue;
            if (result != ERROR_SUCCESS || type != REG_SZ)
                break;
            // The size now counts the bytes really read, at most the size first reported, so this
            // index lies inside the vector.
            value[size] = 0;
            text = value.data();
            return;
        }
    }
    text = defaultText ? defaultText : "";
}

void CRegKeyBase::SetDword(const char* name, DWORD value)
{
    if (!m_hKey)
        return;
    BYTE data[4];
    StoreU32(data, value);
    RegSetValueEx(m_hKey, name, 0, REG_DWORD, data, sizeof data);
}

DWORD CRegKeyBase::GetDword(const char* name, DWORD defaultValue)
{
    if (!m_hKey)
        return defaultValue;
    BYTE data[4];
    DWORD type = 0;
    DWORD size = sizeof data;
    // The size test also turns away a value marked REG_DWORD that holds fewer than 4 bytes, which
    // would leave part of data unset.
    if (RegQueryValueEx(m_hKey, name, nullptr, &type, data, &size) != ERROR_SUCCESS || type != REG_DWORD ||
        size != sizeof data)
        return defaultValue;
    return LoadU32(data);
}

void CRegKeyBase::SetBinary(const char* name, const void* data, DWORD byteCount)
{
    if (!m_hKey)
        return;
    RegSetValueEx(m_hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), byteCount);
}

DWORD CRegKeyBase::GetBinary(const char* name, void* buffer, DWORD expectedBytes)
{
    if (!m_hKey || !buffer || expectedBytes == 0)
        return 0;
    std::vector<BYTE> data(expectedBytes);
    DWORD type = 0;
    DWORD size = expectedBytes;
    // A longer value makes the query fail and a shorter one reports a smaller size; both end here,
    // before the caller's buffer is written.
    if (RegQueryValueEx(m_hKey, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size != expectedBytes)
        return 0;
    std::memcpy(buffer, data.data(), expectedBytes);
    return expectedBytes;
}
