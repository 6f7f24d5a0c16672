// A punch point's fields turned into a measure and a time: the beat of the measure named, held to the score's
// measures, and 480 ticks without a score or measures.
#include "document/CScoreWindowDoc.h"
#include "tests/app/ScoreWindowSupport.h"

#include "app/PunchFields.h"
#include "edit/CNumericPane.h"
#include "score/CBar.h"

using namespace scorewin;

// Three numeric fields are filled from a table of cases and read back through one PunchFields as a
// measure counted from 0 and a time in ticks. The measure is the field's value less 1, even
// outside the score; only the measure whose beat length is read is held to the score's range. The
// time is (beat - 1) beats plus the clocks.
TEST_F(ScoreWindowTest, PunchFieldsGivePositionsInsideTheScore)
{
    auto doc = PagesDocument(3);
    CScore* score = doc->GetScore();
    const int beat = score->GetBar(2)->GetBeatLength();
    ASSERT_GT(beat, 0);
    CWnd* parent = main;
    CNumericPane measure;
    CNumericPane beatField;
    CNumericPane clock;
    ASSERT_TRUE(measure.Create(parent, RECT { 0, 0, 30, 16 }, 1, 0, 999));
    ASSERT_TRUE(beatField.Create(parent, RECT { 30, 0, 60, 16 }, 1, 1, 99));
    ASSERT_TRUE(clock.Create(parent, RECT { 60, 0, 90, 16 }, 0, 0, 999));
    PunchFields fields;
    fields.SetFields(&measure, &beatField, &clock);

    CScoreWindowDoc empty;
    struct Case {
        const char* name;
        CScore* score;
        int16_t measure;
        int16_t beat;
        int16_t clock;
        int16_t expectedMeasure;
        int32_t expectedTime;
    };
    // Field measure 9 of 3 still gives 8, while the last measure supplies the beat. Without
    // measures, beat 3 gives (3 - 1) * 480 = 960. The one `beat`, read from the third measure,
    // serves every row, so the fixture's measures must share a beat length.
    const Case cases[] = {
        { "first measure", score, 1, 1, 0, 0, 0 },
        { "third beat and some clocks", score, 2, 3, 17, 1, 2 * beat + 17 },
        { "a measure past the last takes the last one's beat", score, 9, 2, 0, 8, beat },
        { "a measure field at 0 reads the first measure's beat", score, 0, 2, 5, -1, beat + 5 },
        { "no score: 480 ticks a beat", nullptr, 4, 2, 0, 3, 480 },
        { "an empty score: 480 ticks a beat", empty.GetScore(), 1, 3, 0, 0, 960 },
    };
    for (const Case& c : cases) {
        fields.SetScore(c.score);
        measure.SetValue(c.measure);
        beatField.SetValue(c.beat);
        clock.SetValue(c.clock);
        int16_t m = 0;
        int32_t t = 0;
        fields.GetPosition(m, t);
        EXPECT_EQ(m, c.expectedMeasure) << c.name;
        EXPECT_EQ(t, c.expectedTime) << c.name;
    }
}
