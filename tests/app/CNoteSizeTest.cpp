// The note-size options: value ticks of the 21 values, tuplet and typed step lengths (kept in range, computed at
// full width), the played-duration rules and the plain palette's missing "Constant".
#include <gtest/gtest.h>

#include "app/CNoteSize.h"

namespace {

TEST(NoteSize, ValueTicksAndNearestValue)
{
    struct Case {
        int index;
        int ticks;
    };
    for (const Case c : { Case { 0, 1920 }, Case { 2, 480 }, Case { 6, 30 }, Case { 7, 2880 }, Case { 9, 720 },
                          Case { 14, 1280 }, Case { 16, 320 }, Case { 21, 0 }, Case { -1, 0 } }) {
        EXPECT_EQ(CNoteSize::GetValueTicks(c.index), c.ticks) << c.index;
    }
    EXPECT_EQ(CNoteSize::FindNearestValue(700), 9);
    EXPECT_EQ(CNoteSize::FindNearestValue(330), 16);
    EXPECT_EQ(CNoteSize::FindNearestValue(100000), 7);
}

TEST(NoteSize, TripletCellGivesThreeInTheTimeOfTwo)
{
    CNoteSize size;
    ASSERT_TRUE(size.ChooseValue(16));
    EXPECT_TRUE(size.IsTupletOn());
    EXPECT_EQ(size.GetTupletNumerator(), 3);
    EXPECT_EQ(size.GetTupletDenominator(), 2);
    EXPECT_EQ(size.GetValueIndex(), 2);
    EXPECT_EQ(size.GetStepLength(), 320);
    ASSERT_TRUE(size.ChooseValue(3));
    EXPECT_FALSE(size.IsTupletOn());
    EXPECT_EQ(size.GetStepLength(), 240);
    EXPECT_FALSE(size.ChooseValue(21));
}

TEST(NoteSize, StepsLongerThanTheLongestAreRefusedNotWrapped)
{
    CNoteSize size;
    size.SetNoteValue(7); // dotted whole, 2880
    // 2880 x 99 / 3 would not fit 16 bits; the tuplet is refused and nothing changes.
    EXPECT_FALSE(size.SetTuplet(true, 3, 99));
    EXPECT_FALSE(size.IsTupletOn());
    EXPECT_EQ(size.GetStepLength(), 2880);
    // A sixteenth at 3:99 is 3960: also too long.
    size.SetNoteValue(4);
    EXPECT_FALSE(size.SetTuplet(true, 3, 99));
    ASSERT_TRUE(size.SetTuplet(true, 3, 18));
    EXPECT_EQ(size.GetStepLength(), 720);
    // Choosing a long value under a wide tuplet turns the tuplet off rather than overflowing.
    size.SetNoteValue(7);
    EXPECT_FALSE(size.IsTupletOn());
    EXPECT_EQ(size.GetStepLength(), 2880);
    EXPECT_FALSE(size.SetTuplet(true, 2, 3)) << "numerator below 3";
    EXPECT_FALSE(size.SetTuplet(true, 100, 2)) << "numerator above 99";
}

TEST(NoteSize, TypedStepLengthTurnsTheTupletOffAndShowsTheNearestValue)
{
    CNoteSize size;
    ASSERT_TRUE(size.ChooseValue(16));
    ASSERT_TRUE(size.SetStepTicks(700));
    EXPECT_FALSE(size.IsTupletOn());
    EXPECT_EQ(size.GetStepLength(), 700);
    EXPECT_EQ(size.GetShownValue(), 9);
    EXPECT_EQ(size.GetShownDifference(), -20);
    EXPECT_FALSE(size.SetStepTicks(0));
    EXPECT_FALSE(size.SetStepTicks(2881));
    EXPECT_EQ(size.GetStepLength(), 700);
}

TEST(NoteSize, PlayedDurationRules)
{
    CNoteSize window(true);
    EXPECT_EQ(window.GetDurationRule(), CNoteSize::kPercent);
    EXPECT_EQ(window.GetPlayedDuration(), 432); // 90 % of a quarter
    window.SetPercent(50);
    EXPECT_EQ(window.GetPlayedDuration(960), 480);
    ASSERT_TRUE(window.SetDurationRule(CNoteSize::kConstantGap));
    EXPECT_EQ(window.GetPlayedDuration(480), 360);
    EXPECT_EQ(window.GetPlayedDuration(200), 200) << "a gap of half the step or more is not kept";
    ASSERT_TRUE(window.SetDurationRule(CNoteSize::kConstant));
    EXPECT_EQ(window.GetPlayedDuration(1920), 480);

    CNoteSize plain(false);
    EXPECT_FALSE(plain.SetDurationRule(CNoteSize::kConstant));
    EXPECT_EQ(plain.GetDurationRule(), CNoteSize::kPercent);
    EXPECT_TRUE(plain.SetDurationRule(CNoteSize::kConstantGap));
}

} // namespace
