/*
 * Checks how a beat chart divides a measure 1024 units wide into slots, each with a position, a
 * width, an allotment and a time. A chart is filled either evenly, from a note value code and a
 * time step, or from a measure's slot records, whose allotments are turned into shares of a total.
 * ChartFixture supplies a chart with its size and count already set, which both fills rely on, and
 * ExpectSlots compares the result slot by slot. The last tests cover refused fills, a count too
 * large for the record, and the exact stored bytes.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "items/CBeatChart.h"
#include "score/AllotTable.h"
#include "tests/support/ItemBuilders.h"

namespace {

// A chart record with room for n slots, in its own memory.
class ChartFixture {
public:
    // The chart is built in place inside the vector, so m_chart points into m_memory and the
    // vector must not be resized afterwards. The size is set along with the count because GetCount
    // reports no more slots than the size has room for. Each slot takes 8 bytes.
    explicit ChartFixture(int n) : m_memory(ItemRecord::kObjectWord + BeatChartRecord::kSlots + 8 * n + 8)
    {
        m_chart = new (m_memory.data()) CBeatChart;
        m_chart->SetSize(static_cast<int16_t>(ItemRecord::kObjectWord + BeatChartRecord::kSlots + 8 * n));
        m_chart->SetCount(static_cast<int16_t>(n));
    }
    CBeatChart* operator->() { return m_chart; }
    CBeatChart& Chart() { return *m_chart; }

private:
    std::vector<BYTE> m_memory;
    CBeatChart* m_chart { nullptr };
};

// One input slot: its start time, the units allotted to it, and extra units that push its note to
// the right.
struct Source {
    uint16_t time, allotment, extra;
};

// Builds the slot records as FillFromSlots reads them, one after another and numbered from 0. The
// limit on the last slot is a property of the whole measure and is written in the first record
// only, so an empty list has nowhere to put it.
std::vector<BYTE> Sources(const std::vector<Source>& slots, int16_t limitLast = 0)
{
    std::vector<BYTE> b(SlotSourceRecord::kSize * slots.size(), 0);
    for (size_t i = 0; i < slots.size(); ++i) {
        BYTE* r = b.data() + SlotSourceRecord::kSize * i;
        StoreU16(r + SlotSourceRecord::kIndex, static_cast<uint16_t>(i));
        StoreU16(r + SlotSourceRecord::kTime, slots[i].time);
        StoreU16(r + SlotSourceRecord::kAllotment, slots[i].allotment);
        StoreU16(r + SlotSourceRecord::kExtra, slots[i].extra);
    }
    if (!slots.empty())
        StoreI16(b.data() + SlotSourceRecord::kLimitLast, limitLast);
    return b;
}

struct Slot {
    int x, width, allotment, time;
};

// A wrong count ends this helper at once, before any slot is read past the end of the chart or of
// the list. The assertion leaves only the helper, so the caller goes on to its next case.
void ExpectSlots(CBeatChart& chart, const std::vector<Slot>& expected, const char* name)
{
    ASSERT_EQ(chart.GetCount(), static_cast<int>(expected.size())) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(chart.GetSlotPos(static_cast<int>(i)), expected[i].x) << name << " slot " << i;
        EXPECT_EQ(chart.GetSlotWidth(static_cast<int>(i)), expected[i].width) << name << " slot " << i;
        EXPECT_EQ(chart.GetSlotAllotment(static_cast<int>(i)), expected[i].allotment) << name << " slot " << i;
        EXPECT_EQ(chart.GetSlotTime(static_cast<int>(i)), expected[i].time) << name << " slot " << i;
    }
}

// Each slot is 1024 / count wide, rounded down, and the last one takes what is left, so the widths
// always add up to 1024. For 6/8, 1024 / 6 gives 170, five slots reach 850, and the last is 174
// wide. Times are the slot number times the step.
TEST(CBeatChart, UniformFillsForCommonMeters)
{
    struct Case {
        const char* name;
        int count;
        int16_t code, step;
        std::vector<Slot> slots;
    };
    const std::vector<Case> cases = {
        { "one slot covers the measure", 1, 1, 1920, { { 0, 1024, 720, 0 } } },
        { "2/4 in quarters", 2, 3, 480, { { 0, 512, 360, 0 }, { 512, 512, 360, 480 } } },
        { "3/4 in quarters", 3, 3, 480, { { 0, 341, 360, 0 }, { 341, 341, 360, 480 }, { 682, 342, 360, 960 } } },
        { "4/4 in quarters",
          4,
          3,
          480,
          { { 0, 256, 360, 0 }, { 256, 256, 360, 480 }, { 512, 256, 360, 960 }, { 768, 256, 360, 1440 } } },
        { "6/8 in eighths",
          6,
          4,
          240,
          { { 0, 170, 240, 0 },
            { 170, 170, 240, 240 },
            { 340, 170, 240, 480 },
            { 510, 170, 240, 720 },
            { 680, 170, 240, 960 },
            { 850, 174, 240, 1200 } } },
        { "5/4 in quarters",
          5,
          3,
          480,
          { { 0, 204, 360, 0 },
            { 204, 204, 360, 480 },
            { 408, 204, 360, 960 },
            { 612, 204, 360, 1440 },
            { 816, 208, 360, 1920 } } },
    };
    for (const Case& c : cases) {
        ChartFixture chart(c.count);
        chart->FillUniform(c.code, c.step);
        ExpectSlots(chart.Chart(), c.slots, c.name);
    }
}

TEST(CBeatChart, UniformFillTakesTheDocumentsAllotments)
{
    BYTE table[kAllotTableSize];
    // The built-in values go in first, because the array starts out uninitialized and only one
    // entry is changed after that. The 100 put there comes out as an allotment of 600, in place of
    // the usual 360 for a quarter.
    SetBuiltInAllotTable(table);
    StoreI16(table + 2 * 8, 100); // quarter, plain: 5 spaces
    ChartFixture chart(2);
    chart->FillUniform(3, 480, table);
    EXPECT_EQ(chart->GetSlotAllotment(0), 600);
    EXPECT_EQ(chart->GetSlotAllotment(1), 600);
}

// A slot's width is 1024 x allotment / total, rounded down, and the last slot runs to 1024. With
// 480 of 1200 the first is 409 wide, a quarter of 360 gets 307, and the last, from 716, gets 308.
// Extra units move a slot's start but do not widen the slot before it: 360 of 960 is 384 wide, yet
// the next begins at 480 / 960, which is 512. A limited last slot copies the width before it, so a
// single slot still fills the measure.
TEST(CBeatChart, FillsFromTheMeasuresSlots)
{
    struct Case {
        const char* name;
        std::vector<Source> sources;
        int32_t total;
        int16_t limitLast;
        std::vector<Slot> slots;
    };
    const std::vector<Case> cases = {
        { "4/4 quarters",
          { { 0, 360, 0 }, { 480, 360, 0 }, { 960, 360, 0 }, { 1440, 360, 0 } },
          1440,
          0,
          { { 0, 256, 360, 0 }, { 256, 256, 360, 480 }, { 512, 256, 360, 960 }, { 768, 256, 360, 1440 } } },
        { "3/4 quarters widened to the minimum",
          { { 0, 360, 0 }, { 480, 360, 0 }, { 960, 360, 0 } },
          1440,
          0,
          { { 0, 256, 360, 0 }, { 256, 256, 360, 480 }, { 512, 512, 360, 960 } } },
        { "half and two quarters",
          { { 0, 480, 0 }, { 960, 360, 0 }, { 1440, 360, 0 } },
          1200,
          0,
          { { 0, 409, 480, 0 }, { 409, 307, 360, 960 }, { 716, 308, 360, 1440 } } },
        { "extra units start the notes later than the share",
          { { 0, 360, 0 }, { 480, 360, 120 } },
          960,
          0,
          { { 0, 384, 360, 0 }, { 512, 512, 360, 480 } } },
        { "the last slot limited to the width before it",
          { { 0, 360, 0 }, { 480, 360, 0 } },
          1440,
          1,
          { { 0, 256, 360, 0 }, { 256, 256, 360, 480 } } },
        { "a single slot", { { 0, 720, 0 } }, 2880, 1, { { 0, 1024, 720, 0 } } },
    };
    for (const Case& c : cases) {
        ChartFixture chart(static_cast<int>(c.sources.size()));
        const std::vector<BYTE> sources = Sources(c.sources, c.limitLast);
        ASSERT_TRUE(chart->FillFromSlots(sources.data(), c.total)) << c.name;
        ExpectSlots(chart.Chart(), c.slots, c.name);
    }
}

// The total is a divisor, so zero and negative totals are refused. The chart is filled beforehand
// so that the byte comparison can show that a refusal leaves the old slots untouched.
TEST(CBeatChart, RefusesAFillWithoutUnitsAndKeepsItsRecord)
{
    ChartFixture chart(2);
    chart->FillUniform(3, 480);
    const std::vector<BYTE> before = fixture::StoredBytesOf(&chart.Chart());
    const std::vector<BYTE> sources = Sources({ { 0, 360, 0 }, { 480, 360, 0 } });
    EXPECT_FALSE(chart->FillFromSlots(sources.data(), 0));
    EXPECT_FALSE(chart->FillFromSlots(sources.data(), -5));
    EXPECT_EQ(fixture::StoredBytesOf(&chart.Chart()), before);
    // A count beyond the record reads as the slots that fit; the fill stays inside the record.
    chart->SetCount(40);
    EXPECT_EQ(chart->GetCount(), 2);
    chart->FillUniform(3, 480);
    EXPECT_EQ(chart->GetSlotWidth(1), 512);
}

TEST(CBeatChart, FilledRecordIsByteExact)
{
    ChartFixture chart(3);
    chart->FillUniform(3, 480);
    // Values of 16 bits are stored low byte first: 85, 1 stands for 85 + 256 = 341, and 170, 2 for
    // 170 + 512 = 682.
    const std::vector<BYTE> expected = {
        36,  0, 9,  0, 0,   0, 0,   0, 0, 0, // header: stored size 12 + 3 x 8
        3,   0,                              // count
        0,   0, 85, 1, 104, 1, 0,   0,       // x 0, width 341, allotment 360, time 0
        85,  1, 85, 1, 104, 1, 224, 1,       // x 341, width 341, 360, time 480
        170, 2, 86, 1, 104, 1, 192, 3,       // x 682, width 342, 360, time 960
    };
    std::vector<BYTE> stored = fixture::StoredBytesOf(&chart.Chart());
    // The size field holds the memory size in memory; the stored form holds the stored size.
    StoreI16(stored.data(), static_cast<int16_t>(LoadI16(stored.data()) - ItemRecord::kObjectWord));
    EXPECT_EQ(stored, expected);
}

} // namespace
