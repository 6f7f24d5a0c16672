#include <gtest/gtest.h>

#include "app/CPreferences.h"
#include "platform/core/LittleEndian.h"

namespace {

TEST(CPreferences, DefaultsAtTheirBlockOffsets)
{
    CPreferences prefs;
    const BYTE* b = prefs.GetBlock();
    EXPECT_EQ(LoadU16(b + 0), 4564);
    EXPECT_EQ(LoadU16(b + 2), 256);
    struct Word {
        int offset, value;
    };
    const Word words[] = { { 4, 1 },    { 58, 1 },     { 60, 76 },     { 62, 120 }, { 64, 50 },   { 68, 9 },
                           { 104, 80 }, { 106, 40 },   { 188, 5 },     { 228, 30 }, { 246, 120 }, { 258, 110 },
                           { 4356, 3 }, { 4360, 720 }, { 4388, 1800 }, { 4420, 1 }, { 4430, 16 } };
    for (const Word& w : words)
        EXPECT_EQ(LoadI16(b + w.offset), w.value) << "offset " << w.offset;
    const int ones[] = { 6, 7, 8, 9, 10, 11, 12, 16, 22, 23, 24, 25, 26, 30, 31, 55, 144, 145, 196 };
    for (int offset : ones)
        EXPECT_EQ(b[offset], 1) << "offset " << offset;
    EXPECT_EQ(b[33], 60);
    EXPECT_EQ(b[56], 0);
    EXPECT_EQ(LoadI32(b + 150), -1);
    EXPECT_TRUE(prefs.GetDragChromatically());
    EXPECT_EQ(prefs.GetOctaveOffset(), 1); // middle C is C4
    EXPECT_EQ(prefs.GetNameStyle(), CPreferences::kLetterNames);
    EXPECT_FALSE(prefs.GetKeepNameCase());
    EXPECT_EQ(prefs.GetAccidentalDistance(), 0);
}

TEST(CPreferences, NamingFieldsRefuseValuesOutsideTheirChoices)
{
    CPreferences prefs;
    prefs.SetOctaveOffset(2);
    prefs.SetOctaveOffset(3);
    prefs.SetOctaveOffset(-1);
    EXPECT_EQ(prefs.GetOctaveOffset(), 2);
    prefs.SetNameStyle(CPreferences::kSolfegeNames);
    prefs.SetNameStyle(7);
    EXPECT_EQ(prefs.GetNameStyle(), CPreferences::kSolfegeNames);
    // A damaged block reads as the defaults' choices.
    prefs.GetBlock()[22] = 9;
    prefs.GetBlock()[17] = 9;
    EXPECT_EQ(prefs.GetOctaveOffset(), 1);
    EXPECT_EQ(prefs.GetNameStyle(), CPreferences::kLetterNames);
    prefs.SetAccidentalDistance(300);
    EXPECT_EQ(prefs.GetAccidentalDistance(), 255);
    prefs.SetDefaults();
    EXPECT_EQ(prefs.GetOctaveOffset(), 1);
}

} // namespace
