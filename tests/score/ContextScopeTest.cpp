// The shared current context saved for a scope: it comes back when the scope ends, also by an exception thrown in
// the middle of a walk over the systems an item spans, and stays as set when the scope is told to keep it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CTie.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ContextScope.h"

namespace {

class ContextScopeInScore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(Score().BuildStructure(6, 1));
        m_doc.LayoutAllPages(FALSE);
        Current() = CurrentContext {};
    }
    void TearDown() override { Current() = CurrentContext {}; }
    CScore& Score() { return *m_doc.GetScore(); }

    CVesDoc m_doc;
};

TEST_F(ContextScopeInScore, TheContextComesBackAtTheEndOrIsKept)
{
    Score().GetTrackBar(0, 1)->SetContext();
    const CurrentContext before = Current();
    try {
        CContextScope scope;
        Score().GetTrackBar(0, 4)->SetContext();
        throw std::runtime_error("edit failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Current().bar, before.bar);
    EXPECT_EQ(Current().line, before.line);
    EXPECT_EQ(Current().trkBar, before.trkBar);
    {
        CContextScope scope;
        Score().GetTrackBar(0, 4)->SetContext();
        scope.Keep();
    }
    EXPECT_EQ(Current().bar, Score().GetBar(4));
    EXPECT_EQ(Current().trkBar, Score().GetTrackBar(0, 4));
}

TEST_F(ContextScopeInScore, AWalkOverSpannedSystemsThatThrowsLeavesTheItemsContext)
{
    std::vector<uint64_t> memory(32, 0);
    auto* tie = new (memory.data()) CTie;
    tie->SetEnd(4, 0);
    Score().GetTrackBar(0, 1)->SetContext();
    int visits = 0;
    EXPECT_THROW(tie->ForEachSpannedSystem([&visits](CBarItem*) -> bool {
        if (++visits == 2) {
            throw std::runtime_error("visit failed");
        }
        return false;
    }),
                 std::runtime_error);
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(Current().bar, Score().GetBar(1));
    EXPECT_EQ(Current().line, Score().GetLine(0));
    EXPECT_EQ(Current().trkBar, Score().GetTrackBar(0, 1));
}

} // namespace
