#pragma once
// The profile functions: one value in one section of the application's own settings key, in the user's settings.
// Each opens the section (creating it when missing), does one read or write and closes it again.

#include <cstdint>

#include "platform/core/WinTypes.h"

// The application's settings key below the user's root; the application sets it at start-up.
extern const char* g_pszRegistryRoot;

void WriteProfileDword(const char* section, const char* name, DWORD value);
DWORD ReadProfileDword(const char* section, const char* name, DWORD defaultValue);
void WriteProfileText(const char* section, const char* name, const char* text);
// The buffer holds the default on entry and the text read on return, cut to bufferSize and always terminated.
void ReadProfileText(const char* section, const char* name, char* buffer, int32_t bufferSize = 256);
