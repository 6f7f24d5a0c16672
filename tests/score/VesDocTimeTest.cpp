// The document's score time for the performance views: the cursor as a time and back, times as measure, beat and
// tick with the last meter going on past the end, the score's length, and the selection handed over from a pane.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/ResString.h"
#include "platform/app/CView.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

namespace {

// Three measures with different meters, so that a conversion using one fixed measure or beat
// length gives wrong answers. Measure 0 keeps the 4/4 it was built with.
class VesDocTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        m_doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(Score().BuildStructure(3, 1));
        m_doc->LayoutAllPages(FALSE);
        // 4/4, 3/4, 6/8: 1920 + 1440 + 1440 ticks.
        Score().GetBar(1)->SetMeter(3, 4);
        Score().GetBar(2)->SetMeter(6, 8);
    }
    // The invalidator belongs to the class, not to a document. The one set below captures a test's
    // locals by reference and must not remain after them.
    void TearDown() override { CVesDoc::SetPaneInvalidator({}); }
    CScore& Score() { return *m_doc->GetScore(); }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(VesDocTime, TimesSplitIntoMeasureBeatAndTickAndBack)
{
    ASSERT_EQ(Score().GetBar(2)->GetBeatLength(), 240);
    EXPECT_EQ(m_doc->GetScoreLength(), 4800);
    // Measures and beats count from 1, ticks from 0. Time 3600 is 240 past the third measure's
    // start at 3360, which is one eighth-note beat: measure 3, beat 2, tick 0. The last case is
    // 250 ticks into measure 5, so beat 2, tick 10.
    const struct {
        int time, bar, beat, tick;
    } cases[] = {
        { 0, 1, 1, 0 },        { 479, 1, 1, 479 },    { 1919, 1, 4, 479 },  { 1920, 2, 1, 0 },
        { 3359, 2, 3, 479 },   { 3360, 3, 1, 0 },     { 3600, 3, 2, 0 },    { 4799, 3, 6, 239 },
        // Past the end the last measure's length and meter go on.
        { 4800, 4, 1, 0 },     { 4800 + 1440 + 250, 5, 2, 10 },
    };
    for (const auto& c : cases) {
        int bar = 0, beat = 0, tick = 0;
        m_doc->TimeToBarBeatTick(c.time, bar, beat, tick);
        EXPECT_EQ(bar, c.bar) << c.time;
        EXPECT_EQ(beat, c.beat) << c.time;
        EXPECT_EQ(tick, c.tick) << c.time;
        EXPECT_EQ(m_doc->BarBeatTickToTime(c.bar, c.beat, c.tick), c.time) << c.time;
    }
    EXPECT_LT(m_doc->BarBeatTickToTime(0, 1, 0), 0) << "before the score";
}

TEST_F(VesDocTime, TheCursorMovesToTheMeasureHoldingATime)
{
    // Here measures count from 0. A time past the end is held at the end of the last measure:
    // 90000 gives measure 2 with 1440 ticks, and the cursor then reads back as 4800.
    const struct {
        int time, bar, within;
    } cases[] = { { 0, 0, 0 }, { 2000, 1, 80 }, { 3360, 2, 0 }, { 4700, 2, 1340 }, { 90000, 2, 1440 } };
    for (const auto& c : cases) {
        m_doc->SetCursorTime(c.time);
        EXPECT_EQ(m_doc->GetCursor().bar, c.bar) << c.time;
        EXPECT_EQ(m_doc->GetCursor().time, c.within) << c.time;
        EXPECT_EQ(m_doc->GetCursor().position, Score().GetBar(c.bar)->TimeToPos(static_cast<int16_t>(c.within)));
        EXPECT_EQ(m_doc->GetCursorTime(), Score().GetBarStartTime(c.bar) + c.within) << c.time;
    }
}

TEST_F(VesDocTime, APaneTakingTheSelectionRepaintsTheOtherPanes)
{
    CView* told = nullptr;
    int calls = 0;
    CVesDoc::SetPaneInvalidator([&](CView* except) {
        told = except;
        ++calls;
    });
    // Only the address matters: it is handed on and compared.
    auto* pane = reinterpret_cast<CView*>(0x1000);
    m_doc->SelectInView(pane);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(told, pane);
    // With an empty function set, taking the selection must still work and simply notify nobody.
    CVesDoc::SetPaneInvalidator({});
    m_doc->SelectInView(pane);
    EXPECT_EQ(calls, 1) << "nothing listens";
}

} // namespace
