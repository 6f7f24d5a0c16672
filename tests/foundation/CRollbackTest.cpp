// A half-done step is undone when its scope is left early (by an exception or a return) and kept once committed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/CRollback.h"

namespace {

enum class RollbackExit { kCommit, kEarlyReturn, kThrow };

// Takes a block and hands it on at the end; the count of blocks still held afterwards.
void Step(RollbackExit exit, int& held)
{
    ++held;
    CRollback release([&held] { --held; });
    if (exit == RollbackExit::kThrow) {
        throw std::runtime_error("record damaged");
    }
    if (exit == RollbackExit::kEarlyReturn) {
        return;
    }
    release.Commit();
}

TEST(CRollback, TheCleanUpRunsUnlessTheStepWasCommitted)
{
    struct Case {
        const char* name;
        RollbackExit exit;
        int held;
    };
    const Case cases[] = {
        { "committed", RollbackExit::kCommit, 1 },
        { "left by a return", RollbackExit::kEarlyReturn, 0 },
        { "left by an exception", RollbackExit::kThrow, 0 },
    };
    for (const Case& c : cases) {
        int held = 0;
        try {
            Step(c.exit, held);
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(held, c.held) << c.name;
    }
}

} // namespace
