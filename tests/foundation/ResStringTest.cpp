/*
 * Checks how strings are fetched from the string table by number: cut to a buffer, split into a
 * tip, turned into a file filter list, split into colon fields, or kept in a cache. The fixture
 * copies the program's table, appends entries with known shapes and installs the result, then
 * empties the shared cache so that earlier tests cannot answer for it. Buffer tests prefill with
 * 'x' and check the byte just past the given size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/CStringDict.h"
#include "foundation/EmbeddedResources.h"
#include "foundation/ResString.h"
#include "platform/res/StringTable.h"

namespace {

// Runs each test on the program's table plus a few entries of its own, and puts the program's table
// back afterwards.
class ResString : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureStringTable();
        const EmbeddedResource* table = FindEmbeddedResource("strings.txt");
        ASSERT_NE(table, nullptr);
        std::string text(reinterpret_cast<const char*>(table->data), table->size);
        // The leading newline separates the additions from the table's last line. "\\n" puts a
        // backslash and an n into the table, which come back as a real newline when the string is
        // loaded. Numbers 5300 to 5302 serve as rows 0 to 2 of the colon-separated data.
        text += "\n60000\tA plain text\n"
                "60001\tStatus part\\nTip part\n"
                "60002\tFirst\\nSecond\\nThird\n"
                "60003\tNo newline\n"
                "60010\tInstrument Files (*.ins)^*.ins\n"
                "60011\tA (*.a)^*.a^B (*.b)^*.b^\n"
                "60012\tA (*.a)^*.a^B (*.b)\n"
                "60013\tLonely\n"
                "60014\tA^^B^*.b\n"
                "60015\t^*.a\n"
                "5300\t1:0:Alto:A.:77:53:0:0:0:0:1:0:52\n"
                "5301\t::x:\n"
                "5302\t\n";
        SetStringTableText(text.data(), text.size());
        // The cache keeps texts after the table changes, so old entries must go once the new table
        // is in place.
        GetStringDict().RemoveAll();
    }
    void TearDown() override { RegisterStringTable(); }
};

TEST_F(ResString, ProgramStringsAreThere)
{
    const struct {
        UINT id;
        const char* text;
    } cases[] = { { 3600, "cm." },
                  { 3601, "in." },
                  { 9000, "_" },
                  { 9001, "-" },
                  { 9002, "^" },
                  { 28009, "Close" },
                  { 28069, "Out of memory." } };
    for (const auto& c : cases) {
        char buffer[kResStringSize];
        EXPECT_STREQ(LoadResString(c.id, buffer), c.text) << c.id;
        EXPECT_STREQ(LoadCachedString(c.id), c.text) << c.id;
    }
}

TEST_F(ResString, LoadResStringCutsToTheBufferAndEmptiesOnAMissingString)
{
    // "A plain text" has 12 characters: 13 bytes hold it whole, while 12 bytes drop the last
    // letter to make room for the terminator. Unlike numbers, strings are cut rather than refused.
    const struct {
        UINT id;
        size_t size;
        const char* text;
    } cases[] = { { 60000, 64, "A plain text" },
                  { 60000, 13, "A plain text" },
                  { 60000, 12, "A plain tex" },
                  { 60000, 2, "A" },
                  { 60000, 1, "" },
                  { 59999, 64, "" } };
    for (const auto& c : cases) {
        char buffer[80];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadResString(c.id, buffer, c.size), buffer);
        EXPECT_STREQ(buffer, c.text) << c.id << " in " << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << c.id << " in " << c.size;
    }
    char untouched = 'x';
    LoadResString(60000, &untouched, 0);
    // Size 0 leaves no room for a terminator, so nothing may be written.
    EXPECT_EQ(untouched, 'x');
}

TEST_F(ResString, TipStringIsThePartAfterTheFirstNewline)
{
    // Just the first newline splits, so the tip of 60002 keeps its second one. Without a newline
    // the whole string is the tip. The result tells whether the string exists, not whether it
    // fitted: 60002 in one byte gives empty text and still TRUE.
    const struct {
        UINT id;
        size_t size;
        BOOL found;
        const char* text;
    } cases[] = {
        { 60001, 64, TRUE, "Tip part" },   { 60002, 64, TRUE, "Second\nThird" },
        { 60003, 64, TRUE, "No newline" }, { 60001, 4, TRUE, "Tip" },
        { 59999, 64, FALSE, "" },          { 60002, 1, TRUE, "" },
    };
    for (const auto& c : cases) {
        char buffer[80];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadTipString(c.id, buffer, c.size), c.found) << c.id;
        EXPECT_STREQ(buffer, c.text) << c.id << " in " << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << c.id << " in " << c.size;
    }
}

TEST_F(ResString, FilterStringBecomesANulSeparatedList)
{
    // The '^' marks become NULs and one more NUL ends the list. For 60010 that is 24 + 1 + 5 + 1 +
    // 1 = 32 bytes, so 32 fits and 31 gives an empty list instead of a cut one. A closing '^' adds
    // no field. A description without a pattern is dropped while the pairs before it stay, but the
    // result is FALSE; an empty field rejects the whole list.
    const struct {
        const char* name;
        UINT id;
        size_t size;
        BOOL result;
        std::string list; // including the final NULs
    } cases[] = {
        { "one pair", 60010, 64, TRUE, std::string("Instrument Files (*.ins)\0*.ins\0\0", 32) },
        { "exact fit", 60010, 32, TRUE, std::string("Instrument Files (*.ins)\0*.ins\0\0", 32) },
        { "one byte short", 60010, 31, FALSE, std::string("\0\0", 2) },
        { "trailing ^", 60011, 64, TRUE, std::string("A (*.a)\0*.a\0B (*.b)\0*.b\0\0", 25) },
        { "odd fields keep the pairs", 60012, 64, FALSE, std::string("A (*.a)\0*.a\0\0", 13) },
        { "one field", 60013, 64, FALSE, std::string("\0\0", 2) },
        { "empty field", 60014, 64, FALSE, std::string("\0\0", 2) },
        { "empty description", 60015, 64, FALSE, std::string("\0\0", 2) },
        { "missing", 59999, 64, FALSE, std::string("\0\0", 2) },
    };
    for (const auto& c : cases) {
        char buffer[80];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LoadFilterString(c.id, buffer, c.size), c.result) << c.name;
        // The list holds NULs inside, so it is compared by length; a C string comparison would
        // stop after the first description.
        EXPECT_EQ(std::string(buffer, c.list.size()), c.list) << c.name;
        EXPECT_EQ(buffer[c.size], 'x') << c.name;
    }
    char one[2] = { 'x', 'x' };
    // One byte has room for a single NUL, not the usual two, and the byte after it must survive.
    EXPECT_FALSE(LoadFilterString(60010, one, 1));
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(one[1], 'x');
    EXPECT_FALSE(LoadFilterString(60010, nullptr, 64));
}

TEST_F(ResString, StringResFieldCountsColonSeparatedFieldsFromZero)
{
    // Row 0 has 13 fields, numbered 0 to 12. Field 13, 99 or -1 gives empty text but still TRUE,
    // because the result tells whether the row has any text. Row 2 exists but is empty, so it
    // counts as absent, like rows 65 and -1. In row 1 the two leading colons make fields 0 and 1
    // empty and put "x" in field 2.
    const struct {
        int row, field;
        size_t size;
        BOOL result;
        const char* text;
    } cases[] = {
        // Rows 0-2 are set above; row 65 comes after the program's last instrument row.
        { 0, 0, 64, TRUE, "1" }, { 0, 2, 64, TRUE, "Alto" }, { 0, 3, 64, TRUE, "A." }, { 0, 12, 64, TRUE, "52" },
        { 0, 13, 64, TRUE, "" }, { 0, 99, 64, TRUE, "" },    { 0, -1, 64, TRUE, "" },  { 0, 2, 3, TRUE, "Al" },
        { 1, 0, 64, TRUE, "" },  { 1, 2, 64, TRUE, "x" },    { 1, 3, 64, TRUE, "" },   { 2, 0, 64, FALSE, "" },
        { 65, 0, 64, FALSE, "" }, { -1, 0, 64, FALSE, "" },
    };
    for (const auto& c : cases) {
        char buffer[80];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetStringResField(c.row, c.field, buffer, c.size), c.result) << c.row << ":" << c.field;
        EXPECT_STREQ(buffer, c.text) << c.row << ":" << c.field;
        EXPECT_EQ(buffer[c.size], 'x') << c.row << ":" << c.field;
    }
}

TEST_F(ResString, LyricMarks)
{
    const char* marks[] = { "_", "-", "^" };
    for (int n = 0; n < 3; ++n) {
        char buffer[4];
        EXPECT_STREQ(LoadLyricMark(n, buffer, sizeof buffer), marks[n]) << n;
    }
    // Numbers outside 0 to 2 must clear the buffer; it starts as "abc" so that leaving it alone
    // would fail.
    for (int n : { -1, 3, 1000000 }) {
        char buffer[4] = "abc";
        EXPECT_STREQ(LoadLyricMark(n, buffer, sizeof buffer), "") << n;
    }
}

TEST_F(ResString, CachedStringIsLoadedOnceAndKept)
{
    CStringDict& dict = GetStringDict();
    // Zero because SetUp emptied the shared cache; the counts below rely on it.
    EXPECT_EQ(dict.GetCount(), 0);
    const char* first = LoadCachedString(60000);
    EXPECT_STREQ(first, "A plain text");
    EXPECT_EQ(dict.GetCount(), 1);
    // The cache answers from what it loaded, so the same pointer comes back and a changed table is not read.
    const std::string other = "60000\tChanged\n";
    SetStringTableText(other.data(), other.size());
    EXPECT_EQ(LoadCachedString(60000), first);
    EXPECT_STREQ(LoadCachedString(60000), "A plain text");
    // A missing string is not cached and reads as empty text.
    EXPECT_STREQ(LoadCachedString(59999), "");
    // The two calls differ for a missing string: Lookup answers null, whereas LoadCachedString
    // turns that into empty text.
    EXPECT_EQ(dict.Lookup(59999), nullptr);
    EXPECT_EQ(dict.GetCount(), 1);

    char buffer[8];
    // Load copies the cached text, not the changed table's, and cuts it to seven characters and a
    // terminator. A cut text still counts as success.
    EXPECT_TRUE(dict.Load(60000, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "A plain");
    EXPECT_FALSE(dict.Load(59999, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(dict.Load(60000, nullptr, 8));
}

TEST(StringDict, OwnCacheStartsEmptyAndFreesItsTexts)
{
    // This test does not use the fixture, so it installs the program's table itself.
    RegisterStringTable();
    CStringDict dict;
    EXPECT_EQ(dict.GetCount(), 0);
    EXPECT_STREQ(dict.Lookup(28069), "Out of memory.");
    EXPECT_STREQ(dict.Lookup(28009), "Close");
    EXPECT_EQ(dict.GetCount(), 2);
    dict.RemoveAll();
    EXPECT_EQ(dict.GetCount(), 0);
    // RemoveAll leaves the dictionary usable. The entry loaded here is still held when dict goes
    // out of scope, so the destructor has something to free.
    EXPECT_STREQ(dict.Lookup(28009), "Close"); // loaded again; the destructor frees it (checked by the leak checker)
}

} // namespace
