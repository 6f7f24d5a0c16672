#pragma once
// The settings registry: keys holding typed values (text, 32-bit numbers, binary records) under three root keys.
// Stored as readable text files under $XDG_CONFIG_HOME/brevano/registry (or ~/.config/...), one file per root key,
// each rewritten atomically on every change. Key paths and value names are compared without regard to case.

#include <string>

#include "platform/core/WinTypes.h"

// Predefined root keys; always open, closing them does nothing.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t{1});
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t{2});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t{3});

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Results.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_WRITE_FAULT = 29;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_KEY_DELETED = 1018; // the key behind an open handle was deleted

// Access rights and options are accepted for shape only: every open key may be read and written.
using REGSAM = DWORD;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Dispositions reported by RegCreateKeyEx.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below key; a null or empty sub-key opens key itself. Path parts are separated by '\'.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result);
// Opens the key, creating it and any missing parents first.
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                    void* security, HKEY* result, DWORD* disposition);
// Reads a value (a null or empty name is the key's unnamed value). With data null the size alone is answered.
// When *size is too small for the value: ERROR_MORE_DATA, *size set to the size needed, data left untouched.
LONG RegQueryValueEx(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// Stores size bytes of data as the value's contents, exactly as given (text includes its terminating zero).
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, LPCSTR name);
// Deletes a sub-key that has no sub-keys of its own (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
LONG RegCloseKey(HKEY key);

// Test support: keeps the store in the given folder from now on (and reads it from there); an empty folder name
// returns to the standard place.
void SetRegistryStoreFolder(const std::string& folder);
std::string GetRegistryStoreFolder();
// Forgets what is held in memory; the store is read from its files again on next use. Open keys stay valid.
void ReloadRegistryStore();
