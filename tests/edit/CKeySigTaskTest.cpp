/*
 * Checks the key signature command's static helpers without a document or dialog: scroll position
 * to key and back, key names by style, and the written key and direction for transposing.
 */
#include <gtest/gtest.h>

#include "edit/CKeySigTask.h"
#include "foundation/ResString.h"
#include "items/KeyClefTables.h"

namespace {

TEST(CKeySigTask, ScrollPositionsAndKeys)
{
    // From left to right: seven sharps (14) down to one (8), no accidentals (0), then one flat (1)
    // to seven (7).
    const int keys[15] = { 14, 13, 12, 11, 10, 9, 8, 0, 1, 2, 3, 4, 5, 6, 7 };
    for (int pos = 0; pos <= 14; ++pos) {
        EXPECT_EQ(CKeySigTask::KeyForScrollPos(pos), keys[pos]) << pos;
        EXPECT_EQ(CKeySigTask::ScrollPosForKey(keys[pos]), pos) << pos;
    }
    // Positions outside the range are held at its ends, but an unknown key goes to position 7, the
    // middle, which is key 0.
    EXPECT_EQ(CKeySigTask::KeyForScrollPos(-3), 14);
    EXPECT_EQ(CKeySigTask::KeyForScrollPos(40), 7);
    EXPECT_EQ(CKeySigTask::ScrollPosForKey(99), 7);
}

TEST(CKeySigTask, KeyNames)
{
    RegisterStringTable();
    struct Case {
        int key, style;
        const char* text;
    };
    const Case cases[] = {
        { 0, 0, "C Major/A Minor" },    { 6, 0, "Gb Major/Eb Minor" }, { 14, 0, "C# Major/A# Minor" },
        { 7, 0, "Cb Major/Ab Minor" },  { 2, 1, "B Major/G Minor" },   { 12, 1, "H Major/G# Minor" },
        { 8, 2, "sol Major/mi Minor" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKeySigTask::FormatKeyNames(c.key, c.style), c.text) << c.key << "/" << c.style;
}

TEST(CKeySigTask, TransposingTracksAndDirections)
{
    // A B flat instrument (sounding two semitones lower) is written a tone higher: concert E flat shows as F.
    EXPECT_EQ(CKeySigTask::KeyForTrack(3, -2), 1);
    // Concert C is written as D, two sharps: key 9.
    EXPECT_EQ(CKeySigTask::KeyForTrack(0, -2), 9);
    EXPECT_EQ(CKeySigTask::KeyForTrack(7, 0), 7);
    EXPECT_EQ(CKeySigTask::KeyForTrack(7, -12), 7);
    KeySigChoices choices;
    EXPECT_EQ(choices.cancellation, 0);
    EXPECT_EQ(CKeySigTask::GetDirection(choices), 0);
    choices.transpose = true;
    // Transposing goes up unless up is cleared.
    EXPECT_EQ(CKeySigTask::GetDirection(choices), 1);
    choices.up = false;
    EXPECT_EQ(CKeySigTask::GetDirection(choices), -1);
}

} // namespace
