#pragma once
// One open settings key for the lifetime of the object: reads and writes text, 32-bit and binary values in it.
// Nothing here reports an error: a closed key, a missing value or one of another type gives the default on reads,
// and writes to a closed key do nothing.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CString;

class CRegKeyBase {
public:
    // Opens root\basePath\subKey (or root\basePath when subKey is null or empty). rootSelector -1 is the machine's
    // key, -2 the user's, -3 the classes root; any other leaves the object closed. mode 1 creates a missing key,
    // any other mode only opens.
    CRegKeyBase(const char* basePath, const char* subKey, int32_t mode, int32_t rootSelector);
    virtual ~CRegKeyBase();
    CRegKeyBase(const CRegKeyBase&) = delete;
    CRegKeyBase& operator=(const CRegKeyBase&) = delete;

    BOOL IsOpen() const { return m_hKey != nullptr; }

    // Text values: stored with their terminating zero.
    void SetString(const char* name, const char* text);
    // Reads the text into buffer (always terminated inside it) and answers its length; when the key is closed, the
    // value is missing, not text or too long for the buffer, the default (cut to the buffer) is copied instead.
    int32_t GetString(const char* name, const char* defaultText, char* buffer, int32_t bufferSize);
    // Reads text of any length, or assigns the default.
    void GetCString(const char* name, const char* defaultText, CString& text);

    void SetDword(const char* name, DWORD value);
    DWORD GetDword(const char* name, DWORD defaultValue);

    void SetBinary(const char* name, const void* data, DWORD byteCount);
    // Reads the value only when it is binary and exactly expectedBytes long: answers expectedBytes, else 0 with the
    // buffer untouched.
    DWORD GetBinary(const char* name, void* buffer, DWORD expectedBytes);

protected:
    HKEY m_hKey{nullptr};
    int32_t m_mode{0};
};
