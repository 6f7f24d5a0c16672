#pragma once
// The program's one error code, and the routines that set it and raise the framework's exceptions.
// File readers clear the code before a read, set it when they refuse, and the document turns it into
// the message the user sees. Used on the GUI thread only.

#include "platform/core/WinTypes.h"

constexpr WORD kErrNone = 0;
constexpr WORD kErrCancelled = 1;
constexpr WORD kErrOutOfMemory = 100;
constexpr WORD kErrNotReadable = 101;
constexpr WORD kErrNewerVersion = 103;

WORD GetErrorCode();
void SetErrorCode(WORD code);

// Sets the code to 100 and raises CMemoryException.
[[noreturn]] void ThrowMemoryError();
// With a nonzero code: stores it and raises CUserException. With 0: does nothing and returns.
void ThrowUserError(WORD code);
// TRUE when code is nonzero; shows nothing.
BOOL CheckError(WORD code);
// Receives internal diagnostics ("Invalid Item", "No Beam found" ...) and does nothing with them.
void DebugTrace(const char* text);
