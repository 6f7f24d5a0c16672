/*
 * Checks CString and its loading of text from the string table. Most checks let the string convert
 * to a C string and compare the characters; the length is checked apart where it matters. Null
 * pointers, negative counts and positions beyond the end are ordinary input here, each with a
 * defined result. The accented bytes are Windows-1252 characters, written as escapes so that the
 * source file's encoding does not matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/CString.h"
#include "platform/res/StringTable.h"

TEST(CString, Construction)
{
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_EQ(CString().GetLength(), 0);
    EXPECT_STREQ(CString(), "");
    EXPECT_STREQ(CString("abc"), "abc");
    // The cast selects the constructor that takes a C string. A null pointer gives an empty
    // string.
    EXPECT_STREQ(CString(static_cast<const char*>(nullptr)), "");
    EXPECT_STREQ(CString("abcdef", 3), "abc");
    EXPECT_STREQ(CString("abc", 0), "");
    EXPECT_STREQ(CString("abc", -2), "");
    // With a null pointer the length is ignored, and no characters are read.
    EXPECT_STREQ(CString(nullptr, 5), "");
    EXPECT_STREQ(CString('x', 3), "xxx");
    EXPECT_STREQ(CString('x'), "x");
    EXPECT_STREQ(CString('x', 0), "");
    const CString original("copy me");
    CString copy(original);
    // Changing the copy must leave the original's text untouched.
    copy.SetAt(0, 'C');
    EXPECT_STREQ(original, "copy me");
    EXPECT_STREQ(copy, "Copy me");
}

TEST(CString, AssignmentAndConcatenation)
{
    CString s;
    s = "first";
    EXPECT_STREQ(s, "first");
    s = 'c';
    EXPECT_STREQ(s, "c");
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s = "ab";
    s += "cd";
    s += 'e';
    s += CString("f");
    EXPECT_STREQ(s, "abcdef");
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_STREQ(CString("a") + CString("b"), "ab");
    EXPECT_STREQ(CString("a") + "b", "ab");
    // The left operand is not a CString here, so the class needs operators for a C string and for
    // a single character on that side.
    EXPECT_STREQ("a" + CString("b"), "ab");
    EXPECT_STREQ(CString("a") + 'b', "ab");
    EXPECT_STREQ('a' + CString("b"), "ab");

    // Text taken from the string itself.
    s = "abcdef";
    // The source points into the string's own buffer, so the text must be taken over before that
    // buffer is overwritten or released.
    s = static_cast<const char*>(s) + 2;
    EXPECT_STREQ(s, "cdef");
    // Appending may need a larger buffer, and the argument still points into the old one.
    s += static_cast<const char*>(s);
    EXPECT_STREQ(s, "cdefcdef");
    s += s;
    EXPECT_EQ(s.GetLength(), 16);
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, ElementAccessIsBounded)
{
    CString s("abc");
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s.GetAt(2), 'c');
    // Index 3 equals the length, so it is already out of range and reads as a zero character.
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    EXPECT_EQ(s[100], '\0');
    s.SetAt(1, 'X');
    // Writes outside the text are ignored. One at index 3 would otherwise replace the terminating
    // zero.
    s.SetAt(3, 'Y');
    s.SetAt(-1, 'Z');
    EXPECT_STREQ(s, "aXc");
    EXPECT_EQ(s.GetLength(), 3);
}

TEST(CString, ComparisonAndOrder)
{
    // Holds the expected results for a against b, with and without regard to case.
    struct Case {
        const char* a;
        const char* b;
        int compare;
        int noCase;
    };
    // The bytes C9 and E9 are the same accented letter in upper and lower case, so they differ
    // only when case counts. Placing "b" before E9 requires unsigned bytes, because E9 is negative
    // as a signed char.
    const Case cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "abd", -1, -1},  {"Abc", "abc", -1, 0}, {"ab", "abc", -1, -1},
        {"", "a", -1, -1},    {"\xC9", "\xE9", -1, 0}, {"b", "\xE9", -1, -1},
    };
    for (const Case& c : cases) {
        const CString a(c.a);
        const CString b(c.b);
        // The result must be exactly -1, 0 or 1, not merely have the right sign.
        EXPECT_EQ(a.Compare(c.b), c.compare) << c.a << " | " << c.b;
        // Swapping the two strings must turn the sign around.
        EXPECT_EQ(b.Compare(c.a), -c.compare) << c.a << " | " << c.b;
        EXPECT_EQ(a.CompareNoCase(c.b), c.noCase) << c.a << " | " << c.b;
        EXPECT_EQ(a == b, c.compare == 0) << c.a << " | " << c.b;
        EXPECT_EQ(a == c.b, c.compare == 0) << c.a << " | " << c.b;
        EXPECT_EQ(c.a == b, c.compare == 0) << c.a << " | " << c.b;
        EXPECT_EQ(a != b, c.compare != 0) << c.a << " | " << c.b;
        EXPECT_EQ(a != c.b, c.compare != 0) << c.a << " | " << c.b;
        EXPECT_EQ(a < b, c.compare < 0) << c.a << " | " << c.b;
        EXPECT_EQ(a < c.b, c.compare < 0) << c.a << " | " << c.b;
        EXPECT_EQ(c.a < b, c.compare < 0) << c.a << " | " << c.b;
        EXPECT_EQ(b<a, c.compare> 0) << c.a << " | " << c.b;
        EXPECT_EQ(a > b, c.compare > 0) << c.a << " | " << c.b;
        EXPECT_EQ(a <= b, c.compare <= 0) << c.a << " | " << c.b;
        EXPECT_EQ(a >= b, c.compare >= 0) << c.a << " | " << c.b;
    }
    // A null pointer compares like an empty string, so "a" is greater and an empty string is
    // equal.
    EXPECT_EQ(CString("a").Compare(nullptr), 1);
    EXPECT_EQ(CString().CompareNoCase(nullptr), 0);
    // Strings that differ only after an embedded zero are different strings.
    EXPECT_NE(CString("a\0b", 3), CString("a\0c", 3));
}

TEST(CString, PartsAreClamped)
{
    const CString s("abcdef");
    struct Case {
        const char* name;
        CString got;
        const char* expected;
    };
    // A negative start becomes 0 and the count stays as given, so Mid(-1, 2) is "ab" and not "a".
    // A negative count or a start beyond the end gives an empty string, and too large a count
    // stops at the end of the text.
    const Case cases[] = {
        {"Left(2)", s.Left(2), "ab"},       {"Left(0)", s.Left(0), ""},           {"Left(-1)", s.Left(-1), ""},
        {"Left(99)", s.Left(99), "abcdef"}, {"Right(2)", s.Right(2), "ef"},       {"Right(0)", s.Right(0), ""},
        {"Right(-3)", s.Right(-3), ""},     {"Right(99)", s.Right(99), "abcdef"}, {"Mid(2)", s.Mid(2), "cdef"},
        {"Mid(6)", s.Mid(6), ""},           {"Mid(99)", s.Mid(99), ""},           {"Mid(-2)", s.Mid(-2), "abcdef"},
        {"Mid(1, 3)", s.Mid(1, 3), "bcd"},  {"Mid(4, 10)", s.Mid(4, 10), "ef"},   {"Mid(1, 0)", s.Mid(1, 0), ""},
        {"Mid(1, -1)", s.Mid(1, -1), ""},   {"Mid(-1, 2)", s.Mid(-1, 2), "ab"},   {"Mid(7, 2)", s.Mid(7, 2), ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got, c.expected) << c.name;
}

TEST(CString, Find)
{
    const CString s("a.b.c");
    struct Case {
        const char* name;
        int got;
        int expected;
    };
    // The start position is itself searched, so Find('.', 3) answers 3. Results count from the
    // beginning of the whole string, not from the start position. A negative start means 0, and -1
    // means not found.
    const Case cases[] = {
        {"char", s.Find('.'), 1},
        {"char from start", s.Find('.', 2), 3},
        {"char at start", s.Find('.', 3), 3},
        {"char missing", s.Find('x'), -1},
        {"char start past end", s.Find('a', 99), -1},
        {"char negative start", s.Find('a', -5), 0},
        {"string", s.Find("b.c"), 2},
        {"string from start", s.Find(".", 2), 3},
        {"string missing", s.Find("c.d"), -1},
        {"string longer than text", s.Find("a.b.c.d"), -1},
        {"string start past end", s.Find("a", 6), -1},
        {"null string", s.Find(static_cast<const char*>(nullptr)), -1},
        {"reverse", s.ReverseFind('.'), 3},
        {"reverse first char", s.ReverseFind('a'), 0},
        {"reverse missing", s.ReverseFind('x'), -1},
        {"in empty", CString().Find('a'), -1},
        {"reverse in empty", CString().ReverseFind('a'), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(CString, CasingAndTrimming)
{
    CString s("Caf\xE9 \x9Cuvre \xFF\xDF");
    s.MakeUpper();
    // 9C and FF have their capitals at 8C and 9F, far from the distance between plain letters. DF
    // has no capital in this character set and must stay as it is.
    EXPECT_STREQ(s, "CAF\xC9 \x8CUVRE \x9F\xDF");
    s.MakeLower();
    EXPECT_STREQ(s, "caf\xE9 \x9Cuvre \xFF\xDF");

    struct Case {
        const char* input;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {"  \t\r\n text \v\f ", "text \v\f ", "  \t\r\n text"},
        {"none", "none", "none"},
        {"   ", "", ""},
        {"", "", ""},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"}, // no-break space is not white space here
    };
    for (const Case& c : cases) {
        CString left(c.input);
        left.TrimLeft();
        EXPECT_STREQ(left, c.left) << '"' << c.input << '"';
        // A fresh copy of the input, so each side is trimmed on its own.
        CString right(c.input);
        right.TrimRight();
        EXPECT_STREQ(right, c.right) << '"' << c.input << '"';
    }
    CString zeros("00120");
    // Only the leading zeros go; the one at the end stays until TrimRight.
    zeros.TrimLeft('0');
    EXPECT_STREQ(zeros, "120");
    zeros.TrimRight('0');
    EXPECT_STREQ(zeros, "12");
    CString marks("-=x=-");
    // The argument is a set of characters, not a piece of text to match, so "-=" is removed
    // although the set is written "=-".
    marks.TrimLeft("=-");
    marks.TrimRight("=-");
    EXPECT_STREQ(marks, "x");
    // A null set trims nothing.
    marks.TrimLeft(static_cast<const char*>(nullptr));
    EXPECT_STREQ(marks, "x");
}

TEST(CString, FormatAnyLength)
{
    CString s;
    // The 04 pads the hexadecimal number with zeros to four digits, so BE becomes "00be".
    s.Format("%d-%s-%c-%04x", 42, "abc", 'z', 0xBE);
    EXPECT_STREQ(s, "42-abc-z-00be");
    // Long enough to show that the result is not cut to a small fixed size: 5000 characters and
    // two brackets make 5002.
    const std::string big(5000, 'q');
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(std::string(s), "[" + big + "]");
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    // Formatting with the string's own text as an argument.
    s = "self";
    // Both arguments point at the text that the result replaces, so formatting must be finished
    // before the old text goes.
    s.Format("<%s|%s>", static_cast<const char*>(s), s.GetString());
    EXPECT_STREQ(s, "<self|self>");
}

TEST(CString, BufferAccess)
{
    CString s("abc");
    // The number counts characters without the terminating zero, so the strcpy below may write 11
    // bytes.
    char* p = s.GetBuffer(10);
    EXPECT_STREQ(p, "abc");
    std::strcpy(p, "0123456789");
    // Without an argument the new length is found by looking for the first zero.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "0123456789");
    EXPECT_EQ(s.GetLength(), 10);

    // A smaller request still hands out the whole current text.
    p = s.GetBuffer(2);
    EXPECT_STREQ(p, "0123456789");
    // Ends the text after four characters, which ReleaseBuffer then takes as the length.
    p[4] = '\0';
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "0123");

    p = s.GetBuffer(8);
    std::memcpy(p, "wxyz", 4);
    // The explicit length wins over the four characters copied in, and the string is ended after
    // "wx".
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "wx");
    EXPECT_EQ(s.GetLength(), 2);

    // A length beyond the buffer is clamped rather than trusted.
    s.GetBuffer(3);
    s.ReleaseBuffer(1000);
    EXPECT_EQ(s.GetLength(), 3);

    // The length is set at once, so the text can be filled in without a ReleaseBuffer afterwards.
    p = s.GetBufferSetLength(4);
    std::memcpy(p, "ABCD", 4);
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_STREQ(s, "ABCD");
    s.GetBufferSetLength(1);
    EXPECT_STREQ(s, "A");

    CString empty;
    // A negative request still has to give a usable pointer, here to the terminating zero of an
    // empty string.
    p = empty.GetBuffer(-5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, '\0');
    empty.ReleaseBuffer();
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CString, LoadStringFromTheTable)
{
    // Each entry is a number, a tab and the text up to the end of the line. The space at the end
    // of "Score : " belongs to the text and must survive.
    const std::string table = "6060\tScore : \n8100\tText Style\n";
    SetStringTableText(table.data(), table.size());
    CString s("old");
    EXPECT_TRUE(s.LoadString(6060));
    EXPECT_STREQ(s, "Score : ");
    EXPECT_TRUE(s.LoadString(8100));
    EXPECT_STREQ(s, "Text Style");
    // An unknown number answers FALSE and also empties the string, so the text loaded before does
    // not remain.
    EXPECT_FALSE(s.LoadString(4801));
    EXPECT_TRUE(s.IsEmpty());
    // The table lies outside the string object, so it is cleared here to keep these entries from
    // reaching other tests in the same process.
    SetStringTableText(nullptr, 0);
}
