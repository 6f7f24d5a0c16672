// A half-done step is undone when its scope is left early (by an exception or a return) and kept once committed.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/CRollback.h"

namespace {

enum class Exit { kCommit, kEarlyReturn, kThrow };

// Takes a block and hands it on at the end; the count of blocks still held afterwards.
void Step(Exit exit, int& held)
{
    ++held;
    CRollback release([&held] { --held; });
    if (exit == Exit::kThrow) {
        throw std::runtime_error("record damaged");
    }
    if (exit == Exit::kEarlyReturn) {
        return;
    }
    release.Commit();
}

TEST(CRollback, TheCleanUpRunsUnlessTheStepWasCommitted)
{
    struct Case {
        const char* name;
        Exit exit;
        int held;
    };
    const Case cases[] = {
        { "committed", Exit::kCommit, 1 },
        { "left by a return", Exit::kEarlyReturn, 0 },
        { "left by an exception", Exit::kThrow, 0 },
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
