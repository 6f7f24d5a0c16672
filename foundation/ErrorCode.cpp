/*
 * Holds one process-wide error code; both throwing routines store it before raising, so a handler
 * can still read the cause afterwards.
 */
#include "foundation/ErrorCode.h"

#include "platform/core/CException.h"

namespace {
WORD g_errorCode = kErrNone;
} // namespace

WORD GetErrorCode()
{
    return g_errorCode;
}

void SetErrorCode(WORD code)
{
    g_errorCode = code;
}

void ThrowMemoryError()
{
    g_errorCode = kErrOutOfMemory;
    AfxThrowMemoryException();
}

void ThrowUserError(WORD code)
{
    // Zero leaves any earlier code standing.
    if (code == kErrNone)
        return;
    g_errorCode = code;
    AfxThrowUserException();
}

BOOL CheckError(WORD code)
{
    return code != kErrNone ? TRUE : FALSE;
}

void DebugTrace(const char* text)
{
    (void)text;
}
