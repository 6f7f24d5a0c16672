// The measure: its defaults, margins, lengths, cached items and copies, and the mapping of time to position to x.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/BeatChartRecord.h"
#include "items/CBeatChart.h"
#include "items/TempoRecord.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CEngraverSettings.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ObjectIds.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// A document with one track and two systems: measures 0-2 on the first, 3-4 on the second.
class Measures : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture::ScoreBuilder builder(Score());
        builder.AddTrack("Piano");
        // Lines are added to a page by its index, so the page comes first. The measure counts 3
        // and 2 give the five measures, numbered through across both systems.
        const int page = builder.AddPage();
        builder.AddLine(page, 3, 40, 600);
        builder.AddLine(page, 2, 40, 600);
        builder.Finish();
        Current() = CurrentContext {};
    }
    // The document is a member and outlives this call, so the context lets go of its staves and
    // measures before they are destroyed.
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *m_doc.GetScore(); }
    CBar& Bar(int i) { return *Score().GetBar(i); }
    // Gives a measure a chart of explicit (position, time) entries in place of its own.
    void SetChart(CBar& bar, const std::vector<std::pair<uint16_t, uint16_t>>& entries)
    {
        // A chart is made with at least one slot. For an empty list the count is then set to 0,
        // which gives a chart without entries, a different case from no chart at all. A failed
        // assertion leaves just this helper, not the test that called it.
        ASSERT_TRUE(bar.MakeBeatChart(static_cast<int>(entries.empty() ? 1 : entries.size())));
        CBeatChart* chart = bar.GetBeatChart();
        chart->SetCount(static_cast<int16_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i) {
            // The slots follow the chart's header one after another, and both fields of an entry
            // are written straight into the record.
            BYTE* slot = chart->Rec() + BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * static_cast<int>(i);
            StoreU16(slot + BeatChartRecord::kSlotX, entries[i].first);
            StoreU16(slot + BeatChartRecord::kSlotTime, entries[i].second);
        }
    }

    CVesDoc m_doc;
};

TEST_F(Measures, InitGivesA44MeasureWithAChartOfOneSlotPerBeat)
{
    CBar& bar = Bar(0);
    EXPECT_EQ(LoadU8(bar.Meter() + MeterRecord::kNumerator), 4);
    EXPECT_EQ(LoadU8(bar.Meter() + MeterRecord::kDenominator), 4);
    // Four beats of 480 make 1920, and the played length starts out equal to it.
    EXPECT_EQ(bar.GetBarLength(), 1920);
    EXPECT_EQ(bar.GetBeatLength(), 480);
    EXPECT_EQ(bar.GetTempo(), 96);
    EXPECT_EQ(bar.GetPlayedLength(), 1920);
    EXPECT_EQ(bar.GetBarNumberSource(), -1);
    EXPECT_EQ(LoadU8(bar.Meter() + MeterRecord::kFlags2) & 1, 1) << "the first measure's meter";
    EXPECT_EQ(LoadU8(Bar(1).Meter() + MeterRecord::kFlags2) & 1, 0);
    const CBeatChart* chart = bar.GetBeatChart();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->GetCount(), 4);
    // The 1024 positions of a measure are shared evenly by the four beats, 256 each, so position
    // and time start out proportional.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chart->GetSlotPos(i), 256 * i) << i;
        EXPECT_EQ(chart->GetSlotTime(i), 480 * i) << i;
        EXPECT_EQ(chart->GetSlotAllotment(i), 360) << "a quarter's room from the document's table";
    }
}

TEST_F(Measures, CalcMarginsFollowsTheEngravingSettingsAndTheSystemSize)
{
    struct Case {
        const char* name;
        int16_t size;
        int16_t keyWidth;
        bool showMeter;
        BYTE start, end;
        int16_t extraEnd;
        bool extraFlag;
        int16_t leadIn, tail, keyArea, meterArea;
    };
    // Default settings: plain start gap 120, key gap 180 (300 with a meter), meter gap 240; meter width 3 x 60.
    const Case cases[] = {
        { "plain", 6, 0, false, 0, 0, 0, false, 7, 6, 0, 0 },
        { "key", 6, 180, false, 0, 0, 0, false, 25, 6, 18, 0 },
        { "meter", 6, 0, true, 0, 0, 0, false, 28, 6, 0, 21 },
        { "key and meter", 6, 180, true, 0, 0, 0, false, 52, 6, 24, 21 },
        { "start style 1", 6, 0, false, 1, 0, 0, false, 9, 6, 0, 0 },
        { "start style 7", 6, 0, false, 7, 0, 0, false, 12, 6, 0, 0 },
        { "start style 2", 6, 0, false, 2, 0, 0, false, 18, 6, 0, 0 },
        { "end style 4", 6, 0, false, 0, 4, 0, false, 7, 12, 0, 0 },
        { "end style 3", 6, 0, false, 0, 3, 0, false, 7, 18, 0, 0 },
        { "extra end space", 6, 0, false, 0, 0, 60, true, 7, 9, 0, 0 },
        { "extra end space without its flag", 6, 0, false, 0, 0, 60, false, 7, 6, 0, 0 },
        { "size 7 rounds to nearest", 7, 0, false, 0, 0, 0, false, 8, 7, 0, 0 },
        { "size 10", 10, 0, false, 0, 0, 0, false, 12, 10, 0, 0 },
    };
    const CEngraverSettings settings;
    for (const Case& c : cases) {
        // The same measure serves all cases, so each input of the calculation is set again, the
        // flags as a whole byte.
        CBar& bar = Bar(0);
        bar.SetWidth(300);
        bar.SetKeyWidth(c.keyWidth);
        bar.SetFlagsB(
            static_cast<BYTE>((c.showMeter ? BarRecord::kShowMeter : 0) | (c.extraFlag ? BarRecord::kExtraEnd : 0)));
        bar.SetBarlines(c.start, c.end);
        bar.SetExtraEndSpace(c.extraEnd);
        // Measure 0 starts its system, and with false as the last argument its meter still gets
        // room. The calls without that argument further down leave the meter out.
        const int16_t noteArea = bar.CalcMargins(c.size, settings, false);
        EXPECT_EQ(bar.GetLeadIn(), c.leadIn) << c.name;
        EXPECT_EQ(bar.GetTail(), c.tail) << c.name;
        EXPECT_EQ(bar.GetKeyArea(), c.keyArea) << c.name;
        EXPECT_EQ(bar.GetMeterArea(), c.meterArea) << c.name;
        EXPECT_EQ(noteArea, bar.GetNoteAreaWidth()) << c.name;
        // The three parts must fill the width exactly, so rounding in the margins is taken up by
        // the note area: 7 + 287 + 6 = 300.
        EXPECT_EQ(bar.GetLeadIn() + bar.GetNoteAreaWidth() + bar.GetTail(), 300) << c.name;
    }
    // A measure that starts its system leaves its meter to the system's start: its margins are those of a measure
    // that shows none. Measure 0 is the first of system 0.
    CBar& first = Bar(0);
    // The checks below mean something just for a measure at the start of a system, so this is made
    // sure of first.
    ASSERT_TRUE(first.StartsSystem());
    first.SetBarlines(0, 0);
    first.SetFlagsB(BarRecord::kShowMeter);
    for (const int16_t keyWidth : { 0, 180 }) {
        first.SetKeyWidth(keyWidth);
        first.CalcMargins(6, settings);
        // With a key the lead-in is 18 + 7 = 25 and not 24 + 7: the wider key gap is for a key
        // that has a meter beside it, and here the meter does not count.
        EXPECT_EQ(first.GetLeadIn(), keyWidth == 0 ? 7 : 25) << keyWidth;
        EXPECT_EQ(first.GetMeterArea(), 0) << keyWidth;
        EXPECT_EQ(first.GetKeyArea(), keyWidth == 0 ? 0 : 18) << keyWidth;
    }
}

TEST_F(Measures, CalcMarginsReadsTheDocumentsSettingsAndItsSystemsSize)
{
    m_doc.GetEngraving().Set(EngravingRecord::kBarlineToFirst, 360);
    // The system's space takes the place of the size passed in the test before, and the changed
    // setting above that of the default settings.
    Score().GetLine(0)->SetSpace(12);
    CBar& bar = Bar(1);
    bar.SetWidth(200);
    bar.SetFlagsB(0);
    bar.SetKeyWidth(0);
    // Without arguments the measure fetches both values itself. Measure 1 does not open its system
    // and shows neither key nor meter, so the lead-in is the plain gap alone.
    bar.CalcMargins();
    EXPECT_EQ(bar.GetLeadIn(), 38) << "(360 + 20) x 12 / 120";
    // The tail grows with the size in the same way: 120 x 12 / 120 = 12.
    EXPECT_EQ(bar.GetTail(), 12);
}

TEST_F(Measures, TimeMapsToPositionThroughTheBeatChart)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> chart; // empty: no chart at all
        bool hasChart;
        uint16_t played;
        bool partial;
        int16_t time;
        int16_t pos;
    };
    // Between two entries the position is interpolated: 240 is half of 480, so half of 256. Behind
    // the last entry the measure's end at 1024 serves as the next one: 1680 is halfway from 1440
    // to 1920, so 768 + 128 = 896.
    const std::vector<std::pair<uint16_t, uint16_t>> beats = { { 0, 0 }, { 256, 480 }, { 512, 960 }, { 768, 1440 } };
    // Before the first entry the first pair's slope is carried on: 100 - 480 x 400 / 480 = -300. A
    // tie rounds up, 12 x 100 / 480 = 2.5 giving 3. Where the last entry already sits at the
    // measure's length there is no stretch left, and the answer is 1023. Two entries at one time
    // give no slope to divide by.
    const Case cases[] = {
        { "on the first entry", beats, true, 1920, false, 0, 0 },
        { "between entries", beats, true, 1920, false, 240, 128 },
        { "on an entry", beats, true, 1920, false, 480, 256 },
        { "on the last entry", beats, true, 1920, false, 1440, 768 },
        { "after the last entry", beats, true, 1920, false, 1680, 896 },
        { "at the measure's end", beats, true, 1920, false, 1920, 1024 },
        { "negative time is linear", beats, true, 1920, false, -480, -256 },
        { "before an offset first entry", { { 100, 480 }, { 500, 960 } }, true, 1920, false, 0, -300 },
        { "rounded to nearest", { { 0, 0 }, { 100, 480 } }, true, 1920, false, 12, 3 },
        { "rounded down below a half", { { 0, 0 }, { 100, 480 } }, true, 1920, false, 7, 1 },
        { "last entry at the measure's length", { { 0, 0 }, { 600, 1920 } }, true, 1920, false, 1920, 1023 },
        { "past the last entry at the length", { { 0, 0 }, { 600, 1920 } }, true, 1920, false, 2000, 1023 },
        { "entries at one time", { { 0, 480 }, { 300, 480 } }, true, 1920, false, 0, 0 },
        { "a chart without entries maps linearly", {}, true, 1920, false, 960, 512 },
        { "no chart: time 0", {}, false, 1920, false, 0, 0 },
        { "no chart: the measure's length", {}, false, 1920, false, 1920, 1024 },
        { "no chart: a longer played length spans the scale", {}, false, 2400, false, 1200, 512 },
    };
    for (const Case& c : cases) {
        CBar& bar = Bar(0);
        if (c.hasChart) {
            // Freeing and initialising gives a measure with its own default chart, which SetChart
            // then replaces, so a case does not see the chart of the one before.
            bar.FreeItems(true);
            ASSERT_TRUE(bar.Init());
            SetChart(bar, c.chart);
        } else {
            // Without the item array there is no chart, and the time is scaled by the played
            // length: 1200 of 2400 is 512 of 1024.
            bar.FreeItems(true);
        }
        // This comes after Init, which sets the played length back to that of the meter.
        bar.SetPlayedLength(c.played);
        EXPECT_EQ(bar.TimeToPos(c.time), c.pos) << c.name;
    }
    EXPECT_EQ(Bar(1).TimeToPosLinear(960), 512);
}

TEST_F(Measures, PositionsMapToXAndBackAcrossTheNoteArea)
{
    CBar& bar = Bar(0);
    bar.SetLeft(100);
    bar.SetWidth(300);
    bar.SetKeyWidth(0);
    bar.SetFlagsB(0);
    bar.SetBarlines(0, 0);
    bar.CalcMargins(6, CEngraverSettings {});
    // 300 less a lead-in of 7 and a tail of 6. The x values below are worked out from this width.
    ASSERT_EQ(bar.GetNoteAreaWidth(), 287);
    struct Case {
        int32_t pos;
        int32_t x;
    };
    // The note area starts at 100 + 7 = 107. Position 512 lies 512 x 287 / 1024 = 143.5 further,
    // rounded to 144, so at 251. Positions outside 0 to 1024 follow the same line and are not
    // clamped.
    const Case cases[] = { { 0, 107 }, { 512, 251 }, { 1024, 394 }, { -100, 79 }, { 2048, 681 } };
    for (const Case& c : cases) {
        EXPECT_EQ(bar.PosToX(c.pos), c.x) << c.pos;
    }
    // The way back does not return to 512: 144 x 1024 / 287 is 513.8, rounded to 514, because one
    // pixel stands for more than three positions.
    EXPECT_EQ(bar.XToPos(251), 514);
    EXPECT_EQ(bar.XToPos(107), 0);
    // A width is converted without the measure's left edge or lead-in, so the full note area is
    // 1024.
    EXPECT_EQ(bar.WidthToPos(287), 1024);

    // A note area of at least 1024 pixels gives every position its own x.
    bar.SetNoteAreaWidth(2048);
    // At 2048 pixels neighbouring positions lie two pixels apart, so the way there and back must
    // be exact, also a little outside the measure.
    for (int32_t p = -50; p <= 1100; ++p) {
        ASSERT_EQ(bar.XToPos(bar.PosToX(p)), p) << p;
    }
}

TEST_F(Measures, StepPosToNextXSkipsPositionsThatShareAnX)
{
    CBar& bar = Bar(0);
    bar.SetLeft(0);
    bar.SetWidth(300);
    bar.CalcMargins(6, CEngraverSettings {});
    for (int16_t p : { int16_t { 0 }, int16_t { 3 }, int16_t { 500 }, int16_t { 1023 } }) {
        for (int d : { 1, -1 }) {
            const int16_t next = bar.StepPosToNextX(p, d);
            EXPECT_NE(bar.PosToX(next), bar.PosToX(p)) << p << " " << d;
            // The position just before the new one must still share the old x, which proves that
            // the step stopped at the first change. In a note area of 287 pixels a step up from 0
            // passes 1, at 0.28 of a pixel, and stops at 2, at 0.56, which rounds to the next
            // pixel.
            EXPECT_EQ(bar.PosToX(next - d), bar.PosToX(p)) << "nothing skipped that has another x: " << p << " " << d;
            // The sign of the step gives the direction, so a step down must not end above its
            // start.
            EXPECT_GT((next - p) * d, 0) << p << " " << d;
        }
        EXPECT_EQ(bar.StepPosToNextX(p, 0), p);
    }
    // A note area of no width has one x for every position: the step ends at the end of the range, at once.
    bar.SetNoteAreaWidth(0);
    // Positions are 16-bit, so with no other x to be found the step ends at the limit of that type
    // and does not wrap round to the other sign.
    EXPECT_EQ(bar.StepPosToNextX(10, 1), SHRT_MAX);
    EXPECT_EQ(bar.StepPosToNextX(10, -1), SHRT_MIN);
    // With no width there is nothing to divide by, and both conversions answer 0.
    EXPECT_EQ(bar.XToPos(500), 0);
    EXPECT_EQ(bar.WidthToPos(500), 0);
}

TEST_F(Measures, SpanPositionsRunIntoTheFollowingMeasuresAndSystems)
{
    struct Case {
        const char* name;
        int from;
        int32_t pos;
        int stopAt; // a measure whose flag stops the count, -1 none
        int reached;
        int32_t reachedPos;
    };
    // Each measure passed takes 1024 off the position: 2100 leaves 1076 in the next measure and 52
    // in the one after. A flagged measure ends the count and keeps what is left, so stopping at
    // measure 1 gives 1076 there.
    const Case cases[] = {
        { "inside the first measure", 0, 100, -1, 0, 100 },      { "two measures on", 0, 2100, -1, 2, 52 },
        { "stopped by the first measure", 0, 2100, 0, 0, 2100 }, { "stopped by the next measure", 0, 2100, 1, 1, 1076 },
        { "onto the next system", 1, 2100, -1, 3, 52 },          { "past the last measure", 3, 5000, -1, 4, 3976 },
    };
    for (const Case& c : cases) {
        for (int i = 0; i < Score().GetBarCount(); ++i) {
            // The score's last measure is flagged in each case, so the count has an end. Writing
            // the flag on every measure also clears the one set by the case before.
            Bar(i).SetLastRecord(i == c.stopAt || i == Score().GetBarCount() - 1);
        }
        int32_t expected = Bar(c.reached).PosToX(c.reachedPos);
        // A span is measured along one unbroken row. When it reaches the second system, x is
        // shifted as if measure 3 began where measure 2 ends.
        if (Bar(c.reached).GetLineIndex() != Bar(c.from).GetLineIndex()) {
            // The second system continues the row after the first system's last measure.
            expected += Bar(2).GetRight() - Bar(3).GetLeft();
        }
        // The starting measure is passed as an argument, so measure 0 can answer for a span that
        // begins elsewhere.
        EXPECT_EQ(Bar(0).SpanPosToX(c.from, c.pos, 0), expected) << c.name;
    }
    // An offset in staff units is converted by the current staff.
    Current().staff = Score().GetLine(0)->GetStaff(0);
    // The staff's space is 6, so 120 units are 120 x 6 / 120 = 6 pixels, and -240 units are -12.
    EXPECT_EQ(Bar(0).SpanPosToX(0, 100, 120), Bar(0).PosToX(100) + 6);
    EXPECT_EQ(Bar(0).PosToXScaled(100, -240), Bar(0).PosToX(100) - 12);
}

TEST_F(Measures, XToOffsetFindsTheStaffUnitsThatReachAnX)
{
    CBar& bar = Bar(0);
    const CBarItem* anyItem = bar.GetFirstItem();
    // With an item the offset is read in units of the current staff, so a staff must be set before
    // the search.
    Current().staff = Score().GetLine(0)->GetStaff(0);
    const int32_t base = bar.PosToX(100);
    struct Case {
        int32_t dx;
        bool item;
        int32_t units;
    };
    // Through the staff (space 6): 20 units a pixel; through the page at 100 %: 20 twips a pixel.
    const Case cases[] = { { 0, true, 0 }, { 3, true, 60 }, { -3, true, -60 }, { 3, false, 60 }, { 10, false, 200 } };
    for (const Case& c : cases) {
        const int32_t u = bar.XToOffset(base + c.dx, 100, c.item ? anyItem : nullptr);
        EXPECT_EQ(u, c.units) << c.dx << (c.item ? " staff" : " page");
    }
    // A staff of no space never reaches the x: the search ends all the same.
    CStaff* staff = Score().GetLine(0)->GetStaff(0);
    staff->SetSpace(0);
    (void)bar.XToOffset(base + 5, 100, anyItem);
}

TEST_F(Measures, LengthsFromTheMeterAndTheNotes)
{
    CBar& bar = Bar(1);
    struct Case {
        bool partial;
        uint16_t played;
        uint16_t gap;
        uint16_t playLength;
    };
    // A partial measure is as long as what is played in it: 1440 leaves a gap of 480. At 2000 it
    // is longer than its meter, and the gap is 0, since a negative one would wrap in an unsigned
    // value. Without the partial flag the played length is ignored.
    const Case cases[] = { { true, 1440, 480, 1440 }, { true, 2000, 0, 2000 }, { false, 1440, 0, 1920 } };
    for (const Case& c : cases) {
        bar.SetFlagsB(c.partial ? BarRecord::kPartial : 0);
        bar.SetPlayedLength(c.played);
        EXPECT_EQ(bar.GetPickupGap(), c.gap) << c.played;
        EXPECT_EQ(bar.GetPlayLength(), c.playLength) << c.played;
    }
    EXPECT_EQ(bar.CalcActualLength(), 1920) << "no notes: the bar length";
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note({ .time = 480, .value = 3 }) });
    // The time before the first note does not count: the note begins at 480 and is 480 long, so
    // the length is 480 and not 960.
    EXPECT_EQ(Bar(1).CalcActualLength(), 480);
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note({ .type = kRestItem, .time = 960, .value = 2 }) });
    // With the half rest from 960 to 1920 added, the length is 480 + 960 = 1440, again without the
    // empty first beat. Rests count like notes.
    EXPECT_EQ(Bar(1).CalcActualLength(), 1440);
}

TEST_F(Measures, VoiceEndBeforeATime)
{
    // Voice 0 has quarters at 0 and 480 and a half rest from 960 to 1920; voice 1 has one note
    // that fills the measure.
    fixture::AddTrackItems(Score(), 0, 0,
                           { fixture::Note({ .time = 0, .value = 3 }), fixture::Note({ .time = 480, .value = 3 }),
                             fixture::Note({ .time = 720, .value = 4, .grace = true }),
                             fixture::Note({ .type = kRestItem, .time = 960, .value = 2 }),
                             fixture::Note({ .time = 0, .voice = 1, .value = 1 }) });
    struct Case {
        int track, voice;
        int32_t time;
        int32_t end;
    };
    // A note counts when it starts before the time, not at it: 480 gives the first note's end,
    // while 481 takes in the second and gives 960. The end is not cut at the time asked about, so
    // voice 1 before 100 gives 1920. A voice without notes, or a track outside the score, gives 0.
    const Case cases[] = { { 0, 0, 0, 0 },      { 0, 0, 480, 480 },  { 0, 0, 481, 960 }, { 0, 0, 960, 960 },
                           { 0, 0, 961, 1920 }, { 0, 1, 100, 1920 }, { 0, 2, 100, 0 },   { 5, 0, 100, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(Bar(0).GetVoiceEndBefore(c.track, c.voice, c.time), c.end)
            << c.track << "/" << c.voice << " before " << c.time;
    }
}

TEST_F(Measures, CachedItemsAreRebuiltFromTheArrayAndTheLastOfAKindWins)
{
    CBar& bar = Bar(2);
    // A tempo mark at time 0 takes the place of the measure's default of 96.
    fixture::AddBarItem(bar, fixture::Tempo(0, 120));
    EXPECT_EQ(bar.GetTempo(), 120);
    fixture::AddBarItem(bar, fixture::Tempo(240, 60));
    EXPECT_EQ(bar.GetTempo(), 120) << "a tempo mark later in the measure";
    fixture::AddBarItem(bar, fixture::Ending());
    EXPECT_NE(bar.GetEnding(), nullptr);

    // A second chart behind the first is the cached one.
    Bytes chart = fixture::Item({ .type = kBeatChartItem, .storedSize = BeatChartRecord::kSlots + 2 * 8 });
    // Two entries against the four of the measure's own chart, so the count tells which of the two
    // is cached.
    StoreI16(chart.data() + BeatChartRecord::kCount, 2);
    fixture::AddBarItem(bar, chart);
    ASSERT_NE(bar.GetBeatChart(), nullptr);
    EXPECT_EQ(bar.GetBeatChart()->GetCount(), 2);

    // A removed item is skipped.
    bar.GetBeatChart()->SetFlags(BarItemRecord::kRemoved);
    // The array is walked again once the flag has changed. With the second chart skipped, the
    // cache falls back to the first one and its four entries.
    bar.RelinkItems();
    EXPECT_EQ(bar.GetBeatChart()->GetCount(), 4);

    // Without an item array nothing is cached and nothing is read.
    bar.FreeItems(true);
    EXPECT_EQ(bar.GetItems(), nullptr);
    EXPECT_EQ(bar.GetBeatChart(), nullptr);
    EXPECT_EQ(bar.GetEnding(), nullptr);
    EXPECT_EQ(bar.GetFirstItem(), nullptr);
    // A chart lives in the item array, so without one it cannot be made, and the caller is told by
    // the result.
    EXPECT_FALSE(bar.MakeBeatChart(3));
    // With no chart the time is mapped linearly: 960 x 1024 / 1920 = 512.
    EXPECT_EQ(bar.TimeToPos(960), 512);
}

TEST_F(Measures, ACopyOwnsItsOwnItemArray)
{
    fixture::AddBarItem(Bar(0), fixture::Ending());
    // The address is kept from before the copy, so that an array replaced by another with the same
    // contents would be noticed.
    CItemArray* targetArray = Bar(1).GetItems();
    ASSERT_TRUE(Bar(0).CopyTo(&Bar(1)));
    EXPECT_EQ(Bar(1).GetItems(), targetArray) << "the target keeps its own array";
    EXPECT_EQ(Bar(1).GetItems()->GetCount(), Bar(0).GetItems()->GetCount());
    EXPECT_NE(Bar(1).GetEnding(), nullptr);
    // The link is the measure's own index and must not be overwritten with the source's 0, or
    // measure 1 would take itself for measure 0.
    EXPECT_EQ(Bar(1).GetLink(), 1) << "the target keeps its place";
    // Freeing the source's items is the real test of ownership: the ending in the copy has to
    // outlast them.
    Bar(0).FreeItems(true);
    EXPECT_NE(Bar(1).GetEnding(), nullptr) << "the copy does not share the source's items";
    EXPECT_EQ(Bar(1).GetTotalSize(), Bar(1).GetSize() + Bar(1).GetItems()->GetByteSize());
}

TEST_F(Measures, ACopyOfAMeasureWithoutItemsLeavesTheTargetWithoutItems)
{
    // The target starts with an ending and a chart, so there is something for the copy to take
    // away. The cached pointers must go with the array, or they would point to freed items.
    fixture::AddBarItem(Bar(1), fixture::Ending());
    Bar(0).FreeItems(true);
    ASSERT_TRUE(Bar(0).CopyTo(&Bar(1)));
    EXPECT_EQ(Bar(1).GetItems(), nullptr);
    EXPECT_EQ(Bar(1).GetEnding(), nullptr) << "the target's old items are gone";
    EXPECT_EQ(Bar(1).GetBeatChart(), nullptr);
    // With no array the total is the measure's own size, and nothing is added for items.
    EXPECT_EQ(Bar(1).GetTotalSize(), Bar(1).GetSize());
    EXPECT_EQ(Bar(1).GetLink(), 1);
}

TEST_F(Measures, AnInsertedItemGoesBeforeTheFirstLiveItemWithALaterTime)
{
    struct Case {
        const char* name;
        std::vector<int16_t> times; // tempo marks already there, in array order; negative: removed at -time
        int16_t time;
        int index; // where the new one lands in the array (the beat chart at time 0 is element 0)
    };
    // For the last case the array holds the chart at 0, then 480, the removed 960 and 1440. Time
    // 700 passes over the removed one and stops before 1440, which makes it element 3.
    const Case cases[] = {
        { "behind items of the same time", { 480, 960 }, 480, 2 },
        { "before a later one", { 480, 960 }, 100, 1 },
        { "behind the beat chart at time 0", { 480 }, 0, 1 },
        { "at the end", { 480, 960 }, 1900, 3 },
        { "a removed later item does not stop it", { 480, -960, 1440 }, 700, 3 },
    };
    for (const Case& c : cases) {
        CBar& bar = Bar(2);
        // Initialising again leaves the beat chart as the one item, so the indexes of each case
        // count from the same start.
        ASSERT_TRUE(bar.Init());
        for (int16_t t : c.times) {
            fixture::AddBarItem(bar, fixture::Tempo(static_cast<int16_t>(t < 0 ? -t : t), 100));
            if (t < 0) {
                // The times are listed in ascending order, so the mark just added is the array's
                // last element and the one to flag.
                auto* last = static_cast<CBarItem*>(bar.GetItems()->GetAt(bar.GetItems()->GetCount() - 1));
                last->SetFlags(last->GetFlags() | BarItemRecord::kRemoved);
            }
        }
        // The number 77 sets the new mark apart from those already there, which have 100; with
        // equal times nothing else would show which came first.
        fixture::Bytes mark = fixture::Tempo(c.time, 77);
        fixture::AddBarItem(bar, mark);
        auto* placed = static_cast<CBarItem*>(bar.GetItems()->GetAt(c.index));
        EXPECT_TRUE(placed->IsTempo()) << c.name;
        EXPECT_EQ(placed->GetSignedTime(), c.time) << c.name;
        EXPECT_EQ(LoadI16(placed->Rec() + TempoRecord::kNumber), 77) << c.name;
        // The marks listed, the new one and the beat chart: a removed item stays in the array and
        // is counted too.
        EXPECT_EQ(bar.GetItems()->GetCount(), static_cast<int>(c.times.size()) + 2) << c.name;
        EXPECT_NE(bar.GetBeatChart(), nullptr) << c.name << ": the measure re-linked";
    }
}

TEST_F(Measures, TheBarNumberShownFollowsTheSourceMeasure)
{
    fixture::AddBarItem(Bar(1), fixture::Item({ .type = kBarNumberItem }));
    CBarItem* own = Bar(1).GetBarNumber(true);
    ASSERT_NE(own, nullptr);
    auto setSource = [this](int bar, int16_t source) {
        // The source is written straight into the record, so even a measure number outside the
        // score can be set up.
        StoreI16(Bar(bar).Rec() + BarRecord::kBarNumberSource, source);
    };
    struct Case {
        const char* name;
        int bar;
        int16_t source;
        bool ownOnly;
        CBarItem* expected;
        int16_t sourceAfter;
    };
    // A measure's own item comes before its source, so source 3 changes nothing for measure 1. The
    // five measures are 0 to 4, which makes 5 the first number past the score.
    const Case cases[] = {
        { "its own item", 1, 3, false, own, 3 },
        { "the source measure's item", 3, 1, false, own, 1 },
        { "own only", 3, 1, true, nullptr, 1 },
        { "no source", 3, -1, false, nullptr, -1 },
        { "a source without an item", 3, 2, false, nullptr, 2 },
        { "a source past the score is cleared", 3, 5, false, nullptr, -1 },
    };
    for (const Case& c : cases) {
        // Set anew for each case, because the call below can itself change the source.
        setSource(c.bar, c.source);
        EXPECT_EQ(Bar(c.bar).GetBarNumber(c.ownOnly), c.expected) << c.name;
        // Read after GetBarNumber, which is what sets a source past the score to -1; a valid
        // source without an item is left as it was.
        EXPECT_EQ(Bar(c.bar).GetBarNumberSource(), c.sourceAfter) << c.name;
    }
}

} // namespace
