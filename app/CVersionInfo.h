#pragma once
// The version information of the running program (product name, version, copyright), read the way the about box
// shows it. The strings are made by the build and handed to the platform at start-up (RegisterBuildVersion).

#include <memory>
#include <string>

#include "platform/core/WinTypes.h"

class CVersionInfo {
public:
    // Reads the version block of the program's own file; an unreadable one gives empty texts.
    CVersionInfo();
    ~CVersionInfo();
    CVersionInfo(const CVersionInfo&) = delete;
    CVersionInfo& operator=(const CVersionInfo&) = delete;

    // Copies the named string ("ProductName" ...) into buffer, cut to fit and always terminated; capacity gives
    // the buffer's size and comes back as the bytes written, terminator included. FALSE when the string is absent
    // or there is no room even for the terminator.
    BOOL GetVersionString(LPCSTR name, LPSTR buffer, DWORD* capacity) const;
    // The same as a text; empty when absent.
    std::string GetString(LPCSTR name) const;

    bool HasBlock() const { return m_block != nullptr; }

private:
    DWORD m_size { 0 };
    std::unique_ptr<BYTE[]> m_block;
    char m_tableName[9] {};
};

// The product's name, version and copyright as the build gives them, registered as the program file's version
// strings.
void RegisterBuildVersion();
// The version text the build gives ("1.0").
const char* BuildVersion();
