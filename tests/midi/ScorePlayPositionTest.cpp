// Where playback stands, as the score reads it from the playback position: the measure, beat and tick, held inside
// the score.
#include <gtest/gtest.h>

#include "midi/PlayPosition.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/MeterRecord.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// A document with two tracks and one page of two systems of 3 and 2 measures.
class ScoreObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::ScoreBuilder builder(Score());
        builder.AddTrack("One");
        builder.AddTrack("Two");
        const int page = builder.AddPage();
        builder.AddLine(page, 3);
        builder.AddLine(page, 2);
        builder.Finish();
    }
    void TearDown() override { SetPlayPosition(0, 0); }
    CScore& Score() { return *m_doc.GetScore(); }

    CVesDoc m_doc;
};

TEST_F(ScoreObject, PlayPositionStaysInsideTheScoreAndSurvivesAMeterWithoutBeats)
{
    struct Case {
        int32_t measure, tick;
        int16_t bar, beat;
    };
    const Case cases[] = { { 0, 0, 0, 0 }, { 1, 1000, 1, 2 }, { 10, 500, 4, 1 }, { -3, 100, 0, 0 } };
    for (const Case& c : cases) {
        SetPlayPosition(c.measure, c.tick);
        int16_t bar = -1;
        int16_t beat = -1;
        int32_t tick = -1;
        Score().GetPlayPosition(&bar, &beat, &tick);
        EXPECT_EQ(bar, c.bar) << c.measure;
        EXPECT_EQ(beat, c.beat) << c.measure;
        EXPECT_EQ(tick, c.tick) << c.measure;
    }
    StoreU16(Score().GetBar(4)->Meter() + MeterRecord::kBeatLength, 0);
    SetPlayPosition(4, 700);
    int16_t beat = -1;
    Score().GetPlayPosition(nullptr, &beat, nullptr);
    EXPECT_EQ(beat, 0);
}

} // namespace
