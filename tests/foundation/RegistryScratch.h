/*
 * A base fixture that points the process-wide registry store at a unique temporary folder before
 * the test body runs, and detaches and deletes it afterwards. Its static helpers read and write
 * keys through the registry API, so tests can check what the profile code really stored.
 */
#pragma once
// Gives a test a settings store of its own in a fresh folder, removed again at the end of the test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"

class RegistryScratch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // XDG_CONFIG_HOME wins when set and not empty; otherwise the system's temporary folder is
        // used. The parent may not exist yet, and mkdtemp does not create it.
        const char* base = std::getenv("XDG_CONFIG_HOME");
        std::filesystem::path parent =
            base && base[0] ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / "settings-test-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern must be writable and holds the real
        // folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        SetRegistryStoreFolder(m_folder.string());
    }
    void TearDown() override
    {
        // The store is moved off the folder before the folder is deleted.
        SetRegistryStoreFolder(std::string());
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::filesystem::remove_all(m_folder, ec);
    }

    // Direct access to the store, bypassing the code under test.
    static bool KeyExists(HKEY root, const char* path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Returns void because ASSERT_EQ needs it. A failed assertion leaves this helper but does not
    // stop the calling test.
    static void PutValue(const char* path, const char* name, DWORD type, const std::vector<BYTE>& data,
                         HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The stored type and bytes; type 0xFFFFFFFF when the value cannot be read.
    static std::pair<DWORD, std::vector<BYTE>> ValueOf(const char* path, const char* name,
                                                       HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        std::pair<DWORD, std::vector<BYTE>> result{0xFFFFFFFFu, {}};
        if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return result;
        DWORD type = 0, size = 0;
        // The first query passes no buffer and learns the size; the second fetches the bytes into
        // a vector of that size. If either fails, the result keeps its 0xFFFFFFFF marker.
        if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::vector<BYTE> data(size);
            if (RegQueryValueEx(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS)
                result = {type, data};
        }
        RegCloseKey(key);
        return result;
    }
    // Looks at the folder on disk, not at the keys the registry calls report.
    bool StoreIsEmpty() const { return std::filesystem::is_empty(m_folder); }

    std::filesystem::path m_folder;
};
