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

TEST(CPreferences, NoteAndMarkSettingsAtTheirOffsets)
{
    CPreferences prefs;
    EXPECT_TRUE(prefs.GetPlayNotes());
    prefs.SetPlayNotes(false);
    EXPECT_EQ(prefs.GetBlock()[23], 0);
    EXPECT_EQ(prefs.GetJazzWavySymbol(), 6);
    // Text-style font i lies at 4456 + 6 i; an index outside the thirteen reads as no font.
    prefs.SetTextStyleFont(CPreferences::kMultiRestStyle, FontSpec { 3, 12, FontSpec::kBold, 0 });
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 4456 + 72), 3);
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 4456 + 74), 12);
    EXPECT_EQ(prefs.GetBlock()[4456 + 76], FontSpec::kBold);
    EXPECT_EQ(prefs.GetTextStyleFont(CPreferences::kMultiRestStyle).face, 3);
    EXPECT_EQ(prefs.GetTextStyleFont(13).face, -1);
    prefs.SetTextStyleFont(-1, FontSpec { 9, 9, 0, 0 });
    prefs.SetFingeringFont(FontSpec { 5, 20, 0, 0 });
    prefs.SetTextMarkFont(FontSpec { 6, 14, 2, 0 });
    prefs.SetTextMarkChar('x');
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 1540), 5);
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 1546 + 2), 14);
    EXPECT_EQ(prefs.GetBlock()[1552], 'x');
    EXPECT_EQ(prefs.GetTextMarkFont().style, 2);
}
