/*
 * Checks that raising an error stores its code and throws the matching exception type. The stored
 * code outlasts a test, so each test that reads it sets a known value first.
 */
#include <gtest/gtest.h>

#include "foundation/ErrorCode.h"
#include "platform/core/CException.h"

TEST(ErrorCode, ThrowUserErrorStoresTheCodeAndRaises)
{
    for (WORD code : {kErrCancelled, kErrNotReadable, kErrNewerVersion}) {
        SetErrorCode(kErrNone);
        EXPECT_THROW(ThrowUserError(code), CUserException) << code;
        EXPECT_EQ(GetErrorCode(), code);
    }
}

TEST(ErrorCode, ThrowUserErrorWithZeroDoesNothing)
{
    // A nonzero code is stored first, so that a call wrongly storing 0 would show.
    SetErrorCode(kErrNewerVersion);
    EXPECT_NO_THROW(ThrowUserError(0));
    EXPECT_EQ(GetErrorCode(), kErrNewerVersion);
    SetErrorCode(kErrNone);
}

TEST(ErrorCode, ThrowMemoryErrorSetsOutOfMemory)
{
    SetErrorCode(kErrNone);
    EXPECT_THROW(ThrowMemoryError(), CMemoryException);
    EXPECT_EQ(GetErrorCode(), kErrOutOfMemory);
    SetErrorCode(kErrNone);
}

TEST(ErrorCode, CheckErrorIsTrueForAnyNonzeroCode)
{
    EXPECT_FALSE(CheckError(kErrNone));
    for (WORD code : {WORD{1}, WORD{100}, WORD{101}, WORD{0xFFFF}})
        EXPECT_TRUE(CheckError(code)) << code;
    DebugTrace("No Beam found");
    // A null message must be accepted; the check is simply that the call returns.
    DebugTrace(nullptr);
}
