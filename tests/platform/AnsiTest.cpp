/*
 * Pins down the Windows-1252 text helpers: conversion to and from UTF-8, upper and lower casing,
 * comparison and bounded copying. Nearly all tests walk a table of named cases and print the name
 * or the strings on failure. Conversions are compared as hex dumps, so a wrong byte shows even
 * where it has no printable form. The plain conversion may lose characters and puts question marks
 * in their place, while the lossless pair must bring back the exact UTF-8 bytes, even malformed
 * ones.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/Ansi.h"

namespace {
// Bytes are read as unsigned char because a negative char would widen to an int such as FFFFFFE9
// and be cut to "FFF". The four chars of part hold two digits, a space and the terminator.
std::string Hex(const std::string& s)
{
    std::string out;
    char part[4];
    for (unsigned char c : s) {
        std::snprintf(part, sizeof(part), "%02X ", c);
        out += part;
    }
    return out;
}
} // namespace

TEST(Ansi, ConvertsToUtf8)
{
    struct Case {
        const char* name;
        std::string ansi;
        std::string utf8;
    };
    // Each row must hold in both directions, so only characters with a 1252 form belong here. Byte
    // 0x80 is U+20AC, hence E2 82 AC, while the five unassigned bytes map to the code point of the
    // same number: 0x81 becomes C2 81. The embedded zero needs an explicit length of 3, or the
    // string would end after "a".
    const Case cases[] = {
        {"ascii", "Bar 12", "Bar 12"},
        {"latin-1 range", "Caf\xE9 \xC0\xFF\xA0", "Caf\xC3\xA9 \xC3\x80\xC3\xBF\xC2\xA0"},
        {"euro", "\x80", "\xE2\x82\xAC"},
        {"quotes and dashes", "\x93q\x94\x96\x97", "\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\x93\xE2\x80\x94"},
        {"caron letters", "\x8A\x9A\x8E\x9E", "\xC5\xA0\xC5\xA1\xC5\xBD\xC5\xBE"},
        {"ligatures and y", "\x8C\x9C\x9F", "\xC5\x92\xC5\x93\xC5\xB8"},
        {"unassigned bytes keep their value", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"embedded zero", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(AnsiToUtf8(c.ansi)), Hex(c.utf8)) << c.name;
        EXPECT_EQ(Hex(Utf8ToAnsi(c.utf8)), Hex(c.ansi)) << c.name;
    }
}

TEST(Ansi, EveryByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The string holds the zero byte too, so a conversion that stops at a terminator would return
    // nothing here.
    EXPECT_EQ(Hex(Utf8ToAnsi(AnsiToUtf8(all))), Hex(all));
    // The result is compared as an int from 0 to 255: byte 0xE9 must come back as 233, not as -23.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(static_cast<char>(b))), b) << b;
}

TEST(Ansi, Utf8WithoutA1252FormBecomesQuestionMarks)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string ansi;
    };
    // The number of marks is part of the contract. A well-formed character without a 1252 form
    // gives one mark whatever its length, and so does a cut-off sequence, after which the next
    // ASCII letter survives: E2 82 'z' gives "?z". C0 and FF can never start a sequence, so in C0
    // AF each byte gets its own mark.
    const Case cases[] = {
        {"greek letter", "a\xCE\xB1z", "a?z"},
        {"cjk", "\xE4\xB8\xAD", "?"},
        {"emoji (4 bytes)", "\xF0\x9F\x8E\xB5!", "?!"},
        {"C1 control with a 1252 meaning elsewhere", "\xC2\x80", "?"},
        {"stray continuation", "a\x80z", "a?z"},
        {"truncated sequence at end", "a\xE2\x82", "a?"},
        {"truncated sequence before ascii", "\xE2\x82z", "?z"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three-byte", "\xE0\x80\xAF", "?"},
        {"surrogate", "\xED\xA0\x80", "?"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"},
        {"invalid lead", "\xFF\xFE", "??"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Utf8ToAnsi(c.utf8)), Hex(c.ansi)) << c.name;
    // -1 means there is no 1252 byte. U+0080 has none because byte 0x80 is taken by the euro sign,
    // U+20AC.
    EXPECT_EQ(UnicodeToAnsi(0x3B1), -1);
    EXPECT_EQ(UnicodeToAnsi(0x80), -1);
    EXPECT_EQ(UnicodeToAnsi(0x20AC), 0x80);
}

TEST(Ansi, CasingKnowsThe1252Letters)
{
    struct Case {
        const char* name;
        unsigned char lower;
        unsigned char upper;
    };
    // The distance between the cases is not constant: a grave differs by 0x20, s caron by 0x10,
    // and y diaeresis goes from 0xFF to 0x9F. Subtracting 0x20 from 0xFF would give 0xDF, the
    // sharp s.
    const Case pairs[] = {
        {"a", 'a', 'A'},       {"z", 'z', 'Z'},         {"a grave", 0xE0, 0xC0},
        {"thorn", 0xFE, 0xDE}, {"e acute", 0xE9, 0xC9}, {"s caron", 0x9A, 0x8A},
        {"oe", 0x9C, 0x8C},    {"z caron", 0x9E, 0x8E}, {"y diaeresis", 0xFF, 0x9F},
    };
    for (const Case& c : pairs) {
        EXPECT_EQ(static_cast<unsigned char>(AnsiToUpper(static_cast<char>(c.lower))), c.upper) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(AnsiToLower(static_cast<char>(c.upper))), c.lower) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(AnsiToUpper(static_cast<char>(c.upper))), c.upper) << c.name;
        EXPECT_EQ(static_cast<unsigned char>(AnsiToLower(static_cast<char>(c.lower))), c.lower) << c.name;
    }
    // Characters without a case partner in 1252 stay as they are.
    const unsigned char caseless[] = {'1',
                                      '@',
                                      '[',
                                      '_',
                                      0xD7 /* times */,
                                      0xF7 /* divide */,
                                      0xDF /* sharp s */,
                                      0xB5 /* micro */,
                                      0x83 /* florin */,
                                      0x80,
                                      0xA0,
                                      0x00};
    // 0xD7 and 0xF7 lie among the accented letters and differ by 0x20 just like a real pair, so
    // casing by range alone would swap them.
    for (unsigned char c : caseless) {
        EXPECT_EQ(static_cast<unsigned char>(AnsiToUpper(static_cast<char>(c))), c) << int(c);
        EXPECT_EQ(static_cast<unsigned char>(AnsiToLower(static_cast<char>(c))), c) << int(c);
    }

    // The literal is split because a hex escape takes in every hex digit that follows: the "e"
    // would otherwise become part of \xDF.
    char text[] = "Gr\xFC\xDF"
                  "e \x9C\x9Fuvre";
    AnsiUpper(text);
    EXPECT_EQ(Hex(text), Hex("GR\xDC\xDF"
                             "E \x8C\x9FUVRE"));
    // Lowering does not restore the first text: 0x9F was already a capital there and now becomes
    // 0xFF.
    AnsiLower(text);
    EXPECT_EQ(Hex(text), Hex("gr\xFC\xDF"
                             "e \x9C\xFFuvre"));
    AnsiUpper(nullptr);
    AnsiLower(nullptr);
}

TEST(Ansi, Compare)
{
    struct Case {
        const char* a;
        const char* b;
        int exact;
        int noCase;
    };
    // The results are exactly -1, 0 or 1, not just a sign. The row with '_' fixes the direction of
    // folding: 0x5F is below 'a' (0x61) but above 'A' (0x41), so folding to upper case would turn
    // the order round.
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},
        {"", "", 0, 0},
        {"\xC9t\xE9", "\xE9T\xC9", -1, 0}, // Été / éTÉ
        {"\x8A"
         "a",
         "\x9A"
         "A",
         -1, 0},                 // Ša / šA
        {"\x9F", "\xFF", -1, 0}, // Ÿ / ÿ
        {"z", "\xE9", -1, -1},   // bytes compare as unsigned
        {"_", "a", -1, -1},      // folded to lower case: '_' sorts before letters
        {"Piano", "piano 2", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiCompare(c.a, c.b), c.exact) << c.a << " | " << c.b;
        // Swapping the arguments must negate the result, which keeps the order usable for sorting.
        EXPECT_EQ(AnsiCompare(c.b, c.a), -c.exact) << c.b << " | " << c.a;
        EXPECT_EQ(AnsiCompareNoCase(c.a, c.b), c.noCase) << c.a << " | " << c.b;
        EXPECT_EQ(AnsiCompareNoCase(c.b, c.a), -c.noCase) << c.b << " | " << c.a;
        EXPECT_EQ(lstrcmpi(c.a, c.b), c.noCase) << c.a << " | " << c.b;
        EXPECT_EQ(lstrcmpA(c.a, c.b), c.exact) << c.a << " | " << c.b;
    }
    // Null compares as an empty string: equal to "" and before "a".
    EXPECT_EQ(AnsiCompareNoCase(nullptr, ""), 0);
    EXPECT_EQ(AnsiCompare(nullptr, "a"), -1);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrlen("\xE9t\xE9"), 3);
}

TEST(Ansi, BoundedCopyNeverWritesPastTheSize)
{
    struct Case {
        const char* name;
        const char* src;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"fits", "abc", 10, "abc"},        {"exact fit", "abc", 4, "abc"},  {"cut", "abcdef", 4, "abc"},
        {"only terminator", "abc", 1, ""}, {"null source", nullptr, 5, ""}, {"empty source", "", 5, ""},
    };
    for (const Case& c : cases) {
        char buffer[12];
        // The buffer is larger than every size in the table, so the '#' fill shows a write past
        // the limit. With "abcdef" and size 4, bytes 0 to 3 become "abc" and the terminator, and
        // bytes 4 to 11 must still be '#'.
        std::memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(AnsiCopyN(buffer, c.src, c.size), buffer) << c.name;
        EXPECT_STREQ(buffer, c.expected) << c.name;
        for (size_t i = static_cast<size_t>(c.size); i < sizeof(buffer); ++i)
            EXPECT_EQ(buffer[i], '#') << c.name << ": wrote at " << i;
    }
    char untouched[4] = {'#', '#', '#', '#'};
    // A size of zero or less leaves no room even for a terminator, so nothing is written and the
    // destination is still returned.
    EXPECT_EQ(lstrcpyn(untouched, "abc", 0), untouched);
    EXPECT_EQ(lstrcpyn(untouched, "abc", -1), untouched);
    EXPECT_EQ(untouched[0], '#');
    EXPECT_EQ(lstrcpyn(nullptr, "abc", 4), nullptr);

    // Copying a string onto the start of itself keeps the right characters.
    char overlap[] = "xxabcdef";
    // Size 5 means four characters and the terminator. The source lies two bytes ahead, so each
    // character has to be read before the copy overwrites it.
    lstrcpyn(overlap, overlap + 2, 5);
    EXPECT_STREQ(overlap, "abcd");
}

TEST(Ansi, NamesComeBackExactlyThroughTheLosslessForms)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::string ansi; // empty: only the round trip is checked
    };
    const Case cases[] = {
        {"1252 letter stays one byte", "Sp\xC3\xA5r", "Sp\xE5r"},
        {"letters 1252 lacks", "\xD0\x9F\xD1\x8C\xD0\xB5\xD1\x81\xD0\xB0.brv", ""},
        {"greek between ascii", "a\xCE\xB1z", "a\x81" "3B1;z"},
        {"emoji", "\xF0\x9F\x8E\xB5", ""},
        {"the stand-in's own byte as a character", "\xC2\x81", "\x81" "81;"},
        {"byte that is no UTF-8", "a\xFFz", "a\x81" "DCFF;z"},
        {"truncated sequence", "a\xE2\x82", ""},
        {"text that looks like a stand-in", "\xC2\x81" "41;", ""},
    };
    for (const Case& c : cases) {
        const std::string inside = Utf8ToAnsiLossless(c.utf8);
        if (!c.ansi.empty()) {
            EXPECT_EQ(Hex(inside), Hex(c.ansi)) << c.name;
        }
        EXPECT_EQ(Hex(AnsiToUtf8Lossless(inside)), Hex(c.utf8)) << c.name;
    }
    // A byte 0x81 that starts no stand-in converts as ever.
    EXPECT_EQ(Hex(AnsiToUtf8Lossless("\x81z")), Hex(AnsiToUtf8("\x81z")));
    EXPECT_EQ(Hex(AnsiToUtf8Lossless("\x81" "D800;")), Hex(AnsiToUtf8("\x81" "D800;")));
}
