#pragma once
// The program's version information (product name, version, copyright ...) and the path of the running
// program. The program registers its version strings at start-up; the query functions read them the way the
// about box asks for them ("\StringFileInfo\<language>\ProductName").

#include <string>
#include <utility>
#include <vector>

#include "platform/core/WinTypes.h"

// The full path of the running program; empty when the system does not tell it.
std::string ProgramPath();

void SetVersionStrings(const std::vector<std::pair<std::string, std::string>>& strings);
// The full path of the running program; module is ignored (there is one module). Answers the length copied.
DWORD GetModuleFileName(LPVOID module, LPSTR buffer, DWORD size);
// Version information exists for the running program's own file only.
DWORD GetFileVersionInfoSize(LPCSTR path, DWORD* handle);
BOOL GetFileVersionInfo(LPCSTR path, DWORD handle, DWORD length, LPVOID data);
// The string named by the last part of subBlock, pointing into block; its length counts the closing NUL.
BOOL VerQueryValue(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
