/*
 * Checks the conversion between numbers and text: 16-bit integers written or appended to a buffer,
 * and fixed-point values formatted and parsed with a chosen number of decimals. The buffers are
 * mostly prefilled with 'x', so a missing terminator or a write past the given size shows up.
 * Formatting and parsing share a program-wide decimal separator, which the last formatting and
 * parsing tests change, so the fixture restores it after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "foundation/NumberText.h"

namespace {

// Restores the decimal separator a test changed.
class NumberText : public ::testing::Test {
protected:
    // The separator outlives the test object; a ',' left behind would break the following tests
    // that expect '.'.
    void TearDown() override { SetDecimalSeparator('.'); }
};

TEST_F(NumberText, IntToStrWritesEvery16BitValue)
{
    const struct {
        SHORT n;
        const char* text;
    } cases[] = { { 0, "0" }, { 7, "7" }, { -7, "-7" }, { 1234, "1234" }, { 32767, "32767" }, { -32768, "-32768" } };
    for (const auto& c : cases) {
        char buffer[kIntTextSize];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(IntToStr(c.n, buffer), c.text) << c.n;
    }
}

TEST_F(NumberText, IntToStrNeverWritesPastTheBufferAndNeverLeavesACutNumber)
{
    // The guard bytes after `size` must survive; a number that does not fit leaves empty text.
    const struct {
        SHORT n;
        size_t size;
        // -32768 has six characters and needs seven bytes with its terminator. With six bytes the
        // result is empty text, not "-3276", which would read as a valid but wrong number.
        const char* text;
    } cases[] = { { -32768, 7, "-32768" }, { -32768, 6, "" }, { 123, 4, "123" }, { 123, 3, "" }, { 5, 1, "" } };
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        IntToStr(c.n, buffer, c.size);
        EXPECT_STREQ(buffer, c.text) << c.n << " in " << c.size;
        // The byte at index size is the first one outside the buffer the function was told about.
        EXPECT_EQ(buffer[c.size], 'x') << c.n << " in " << c.size;
    }
    IntToStr(1, nullptr, 7); // a null buffer is ignored
    char untouched = 'x';
    // With size 0 there is no room even for the terminator, so the byte must stay as it was.
    IntToStr(1, &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(NumberText, IntCatAppendsOnlyWhatFitsWhole)
{
    const struct {
        const char* before;
        SHORT n;
        size_t size;
        // "x" plus -1 makes "x-1", which fills four bytes with its terminator. "x" plus -10 would
        // need five, so the old text stays and no part of the number is added.
        const char* after;
    } cases[] = {
        { "Bar ", 12, 16, "Bar 12" }, { "", -32768, 7, "-32768" }, { "x", -1, 4, "x-1" },
        { "x", -10, 4, "x" },         { "abc", 5, 4, "abc" },      { "abc", 5, 5, "abc5" },
    };
    for (const auto& c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        std::strcpy(buffer, c.before);
        IntCat(buffer, c.n, c.size);
        EXPECT_STREQ(buffer, c.after) << c.before << " + " << c.n << " in " << c.size;
        EXPECT_EQ(buffer[c.size], std::strlen(c.before) == c.size ? '\0' : 'x') << c.before;
    }
    // No terminator inside the given size: nothing is read past it and nothing is written.
    char unterminated[4] = { 'a', 'b', 'c', 'd' };
    IntCat(unterminated, 1, sizeof unterminated);
    EXPECT_EQ(std::string(unterminated, 4), "abcd");
}

TEST_F(NumberText, FormatFixedPointWritesIntegerSeparatorAndDigits)
{
    // The value counts units of the last decimal: 1205 with 2 decimals is 12.05, and the zero
    // after the separator must not be lost. -5 with 1 decimal is -0.5, where the integer part is 0
    // and cannot carry the sign. Decimal counts 0 and 3 are treated as 2. INT32_MIN has no
    // positive counterpart in 32 bits, so it tests how the sign is split off.
    const struct {
        LONG value;
        int decimals;
        const char* text;
    } cases[] = {
        { 1234, 2, "12.34" },
        { 1205, 2, "12.05" },
        { 5, 2, "0.05" },
        { 0, 2, "0.00" },
        { 125, 1, "12.5" },
        { 0, 1, "0.0" },
        { -5, 1, "-0.5" },
        { -1234, 2, "-12.34" },
        { -15, 1, "-1.5" },
        { 1234, 3, "12.34" },
        { 1234, 0, "12.34" },
        { INT32_MAX, 2, "21474836.47" },
        { INT32_MIN, 1, "-214748364.8" },
    };
    for (const auto& c : cases) {
        char buffer[32];
        EXPECT_STREQ(FormatFixedPoint(c.value, c.decimals, buffer, sizeof buffer), c.text)
            << c.value << "/" << c.decimals;
    }
}

TEST_F(NumberText, FormatFixedPointUsesTheProgramSeparatorAndStaysInsideTheBuffer)
{
    SetDecimalSeparator(',');
    char buffer[8];
    EXPECT_STREQ(FormatFixedPoint(1234, 2, buffer, sizeof buffer), "12,34");
    // Refilling removes the "12,34" of the previous call, so an empty result proves this call
    // wrote the terminator.
    std::memset(buffer, 'x', sizeof buffer);
    FormatFixedPoint(1234, 2, buffer, 5); // "12,34" needs 6 bytes
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(buffer[5], 'x');
    FormatFixedPoint(1234, 2, buffer, 6);
    EXPECT_STREQ(buffer, "12,34");
}

TEST_F(NumberText, ParseFixedPointReadsWellFormedAndJunkText)
{
    // The result is the number scaled by the decimal count: "12.5" with 2 decimals is 1250.
    // "1.2.3" stops at the second separator, leaving 1.2 and so 120. "7x.5" stops at the x, and
    // the 7 is still scaled, to 70. "21474836.48" would be 2147483648, one more than INT32_MAX, so
    // it clamps.
    const struct {
        const char* text;
        int decimals;
        LONG value;
    } cases[] = {
        { "12.34", 2, 1234 },
        { "12.5", 2, 1250 }, // a missing decimal counts as zero
        { "12", 2, 1200 },   // no separator
        { "12.", 2, 1200 },
        { ".5", 1, 5 },
        { ".", 2, 0 },
        { "0.", 1, 0 },
        { "0007.25", 2, 725 },  // leading zeros skipped
        { "  3.7", 1, 37 },     // leading blanks skipped
        { "12.3456", 2, 1234 }, // further decimals dropped, not rounded
        { "12.39", 1, 123 },
        { "-1.5", 1, -15 },
        { "-0.05", 2, -5 },
        { "1.2.3", 2, 120 }, // only one separator
        { "7x.5", 1, 70 },   // reading stops at junk
        { "4.5cm", 2, 450 },
        { "abc", 2, 0 },
        { "", 1, 0 },
        { "-", 1, 0 },
        { "--5", 1, 0 },
        { "1,5", 1, 10 },  // ',' is not the separator now
        { "1.5", 0, 150 }, // an unknown decimal count is taken as 2
        { "21474836.47", 2, INT32_MAX },
        { "21474836.48", 2, INT32_MAX },
        { "99999999999999999999999999", 2, INT32_MAX },
        { "-99999999999999999999999999.99", 1, INT32_MIN },
        { "-214748364.8", 1, INT32_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFixedPoint(c.text, c.decimals), c.value) << '"' << c.text << "\" /" << c.decimals;
    EXPECT_EQ(ParseFixedPoint(nullptr, 2), 0);
}

TEST_F(NumberText, ParseFixedPointFollowsTheProgramSeparatorAndReadsBackWhatFormatWrote)
{
    SetDecimalSeparator(',');
    EXPECT_EQ(ParseFixedPoint("1,5", 1), 15);
    // With ',' in force the '.' is junk: reading stops after the 1, which one decimal scales to
    // 10.
    EXPECT_EQ(ParseFixedPoint("1.5", 1), 10);
    for (char separator : { '.', ',' }) {
        SetDecimalSeparator(separator);
        // Small magnitudes matter here: 9 with 2 decimals is written as "0.09" and must not come
        // back as 90, and -1 with 1 decimal is "-0.1", whose sign stands before a zero.
        for (LONG v : { 0, 1, -1, 9, 10, 99, 100, 101, -250, 32767, -32768, 1000000 }) {
            for (int decimals : { 1, 2 }) {
                char buffer[32];
                FormatFixedPoint(v, decimals, buffer, sizeof buffer);
                EXPECT_EQ(ParseFixedPoint(buffer, decimals), v) << buffer << " sep " << separator;
            }
        }
    }
}

} // namespace
