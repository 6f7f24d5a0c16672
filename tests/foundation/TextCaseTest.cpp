/*
 * Checks lower-casing and suffix matching that ignores case, including empty strings and a suffix
 * longer than its text.
 */
#include "foundation/TextCase.h"

#include <gtest/gtest.h>

TEST(TextCase, OnlyBasicLatinLettersChangeCase)
{
    EXPECT_EQ(LowerCase("Grand PIANO 2"), "grand piano 2");
    // A UTF-8 name keeps its bytes: "Ölfl\xc3\xb6te" has upper-case-looking bytes above 127.
    EXPECT_EQ(LowerCase("\xc3\x96LFL\xc3\xb6TE"), "\xc3\x96lfl\xc3\xb6te");
    EXPECT_EQ(LowerCase(""), "");
}

TEST(TextCase, EndsWithNoCase)
{
    struct Case {
        const char* text;
        const char* end;
        bool ends;
    };
    // "mid" is one character shorter than ".mid", so there is no tail of that length to compare;
    // "song.midi" fails because its last four characters are "midi".
    for (const Case& c :
         { Case { "Song.MID", ".mid", true }, Case { "song.mid", ".MID", true }, Case { ".mid", ".mid", true },
           Case { "mid", ".mid", false }, Case { "song.midi", ".mid", false }, Case { "song", "", true } })
        EXPECT_EQ(EndsWithNoCase(c.text, c.end), c.ends) << c.text << " / " << c.end;
}
