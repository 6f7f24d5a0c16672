/*
 * Checks the zoom and unit conversions against worked numbers, above all the cut toward zero and
 * the ends of the 32-bit range. The table rows hold inputs beside the results they must give. The
 * unit setting is shared by the whole process, so the tests set it before they convert, and the
 * fixture puts inches back after each one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/Scaling.h"

namespace {

class Scaling : public ::testing::Test {
protected:
    // UnitNameFollowsTheMetricOption expects inches before it sets anything, so metric units left
    // on must not reach it; this runs after a failed check too.
    void TearDown() override { SetMetricUnits(FALSE); }
};

TEST_F(Scaling, UnzoomRectTruncatesTowardZero)
{
    const struct {
        RECT in;
        SHORT percent;
        RECT out;
    } cases[] = {
        { { 10, 20, 30, 40 }, 100, { 10, 20, 30, 40 } },
        { { 10, 20, 30, 40 }, 200, { 5, 10, 15, 20 } },
        { { 15, -15, 1, -1 }, 200, { 7, -7, 0, 0 } }, // 7.5 and -7.5 both toward zero
        { { 1, 2, 3, 4 }, 50, { 2, 4, 6, 8 } },
        { { 100, 0, 333, 7 }, 300, { 33, 0, 111, 2 } },
        { { 10, 10, 20, 20 }, -100, { -10, -10, -20, -20 } },
        { { INT32_MAX, INT32_MIN, 1000, -1000 }, 10, { INT32_MAX, INT32_MIN, 10000, -10000 } }, // held in range
        { { INT32_MAX, INT32_MIN, 0, 0 }, 800, { 268435455, -268435456, 0, 0 } },               // no overflow
    };
    for (const auto& c : cases) {
        // UnzoomRect changes its argument, so it gets a copy and c.in keeps its values for the
        // messages.
        RECT r = c.in;
        EXPECT_TRUE(UnzoomRect(r, c.percent)) << c.percent;
        EXPECT_EQ(r.left, c.out.left) << c.in.left << " at " << c.percent;
        EXPECT_EQ(r.top, c.out.top) << c.in.top << " at " << c.percent;
        EXPECT_EQ(r.right, c.out.right) << c.in.right << " at " << c.percent;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.in.bottom << " at " << c.percent;
    }
}

TEST_F(Scaling, UnzoomRectAtZeroPercentKeepsTheRectangle)
{
    RECT r { 1, 2, 3, 4 };
    EXPECT_FALSE(UnzoomRect(r, 0));
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
}

TEST_F(Scaling, TwipsAndMeasuresInBothUnits)
{
    const struct {
        BOOL metric;
        LONG twips, measure, estimate;
    } cases[] = {
        { FALSE, 1440, 100, 1440 },
        { FALSE, 12240, 850, 12240 }, // 8.5 inch
        { FALSE, 14, 0, 0 },
        { FALSE, 15, 1, 14 }, // 15 twips = 1.04 hundredths
        { FALSE, -15, -1, -14 },
        { TRUE, 1440, 254, 1440 },
        { TRUE, 567, 100, 566 }, // 1 cm is 566.9 twips
        { TRUE, 566, 99, 561 },
        { TRUE, 11906, 2100, 11905 }, // A4 width
        { FALSE, INT32_MAX, 149130808, 2147483635 },
    };
    for (const auto& c : cases) {
        SetMetricUnits(c.metric);
        EXPECT_EQ(TwipsToMeasure(c.twips), c.measure) << c.twips << (c.metric ? " cm" : " in");
        // The estimate starts from the measure, so it lacks what the first cut dropped: 15 twips
        // give 15 * 100 / 1440 = 1, and 1 * 1440 / 100 gives 14.
        EXPECT_EQ(EstimateTwipsFromMeasure(c.measure), c.estimate) << c.measure << (c.metric ? " cm" : " in");
    }
    SetMetricUnits(FALSE);
    EXPECT_EQ(EstimateTwipsFromMeasure(INT32_MAX), INT32_MAX); // held in range
}

TEST_F(Scaling, RefiningTheEstimateReachesTheShownMeasure)
{
    // The way a measure field reads back: start from the estimate and step until the measure matches.
    for (BOOL metric : { FALSE, TRUE }) {
        SetMetricUnits(metric);
        for (LONG shown : { 0, 1, 99, 100, 254, 850, 1100, 2970 }) {
            LONG twips = EstimateTwipsFromMeasure(shown);
            int steps = 0;
            // For 1 hundredth of an inch the estimate is 14, which reads as 0; one step to 15
            // reads as 1. The cap of 100 turns a measure that is never reached into a failed check
            // instead of an endless loop.
            while (TwipsToMeasure(twips) < shown && steps++ < 100)
                ++twips;
            while (TwipsToMeasure(twips) > shown && steps++ < 100)
                --twips;
            EXPECT_EQ(TwipsToMeasure(twips), shown) << shown << (metric ? " cm" : " in");
            EXPECT_LT(steps, 20) << shown;
        }
    }
}

TEST_F(Scaling, UnitNameFollowsTheMetricOption)
{
    EXPECT_FALSE(GetMetricUnits());
    EXPECT_EQ(std::string(GetUnitName()), "in.");
    SetMetricUnits(TRUE);
    EXPECT_TRUE(GetMetricUnits());
    EXPECT_EQ(std::string(GetUnitName()), "cm.");
}

} // namespace
