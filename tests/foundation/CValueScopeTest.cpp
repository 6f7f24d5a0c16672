// A shared variable saved for a scope comes back however the scope ends: at its end, by an early return, or by an
// exception; a value given for the scope holds only inside it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/CValueScope.h"

namespace {

bool g_switch = false;

struct Flags {
    bool printing { false };
    int pass { 0 };
};

enum class ScopeExit { kEnd, kEarlyReturn, kThrow };

// Turns the switch on and changes the flags inside a scope, leaving it as `exit` says; whether the switch was on
// inside.
bool RunScope(ScopeExit exit, Flags& flags)
{
    CValueScope on(g_switch, true);
    CValueScope keepFlags(flags);
    flags.printing = true;
    flags.pass = 7;
    if (exit == ScopeExit::kEarlyReturn) {
        return g_switch;
    }
    if (exit == ScopeExit::kThrow) {
        throw std::runtime_error("drawing failed");
    }
    return g_switch;
}

TEST(CValueScope, TheSavedValueComesBackHoweverTheScopeEnds)
{
    struct Case {
        const char* name;
        ScopeExit exit;
    };
    for (const Case c : { Case { "end", ScopeExit::kEnd }, Case { "early return", ScopeExit::kEarlyReturn },
                          Case { "exception", ScopeExit::kThrow } }) {
        g_switch = false;
        Flags flags { false, 3 };
        bool inside = false;
        try {
            inside = RunScope(c.exit, flags);
        } catch (const std::runtime_error&) {
            inside = c.exit == ScopeExit::kThrow;
        }
        EXPECT_TRUE(inside) << c.name;
        EXPECT_FALSE(g_switch) << c.name;
        EXPECT_FALSE(flags.printing) << c.name;
        EXPECT_EQ(flags.pass, 3) << c.name;
    }
}

TEST(CValueScope, NestedScopesUnwindInTurn)
{
    int level = 1;
    {
        CValueScope outer(level, 2);
        {
            CValueScope inner(level, 3);
            EXPECT_EQ(level, 3);
            EXPECT_EQ(inner.Saved(), 2);
        }
        EXPECT_EQ(level, 2);
    }
    EXPECT_EQ(level, 1);
}

} // namespace
