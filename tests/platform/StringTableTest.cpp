/*
 * Checks the text table that maps numeric ids to strings, from parsing to lookup. Each test
 * registers a table with SetTable and reads it back, either into a std::string with
 * LoadStringResource or into a fixed buffer with LoadString. The table is shared by the whole
 * process: a new text replaces all of the old one, and the fixture empties it after each test. The
 * last test reads from four threads while the main thread keeps replacing the table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/res/StringTable.h"

namespace {
void SetTable(const std::string& text)
{
    SetStringTableText(text.data(), text.size());
}

// Each test states the table it needs; the table is left empty afterwards for other tests.
class StringTable : public ::testing::Test {
protected:
    void TearDown() override { SetStringTableText(nullptr, 0); }
};
} // namespace

TEST_F(StringTable, ParsesEntriesCommentsBlankLinesAndEscapes)
{
    // Ids need not be in order, lines may end in LF or CR LF, and the last one may have no line
    // end at all.
    SetTable("# The program's strings\n"
             "\n"
             "144\tBrevano\n"
             "   \n"
             "2500\tStarts recording\\nRecord (Enter Key on Numeric Pad)\r\n"
             "6060\tScore : \n"
             "7\tTab\\there, back\\\\slash, \\q stays, trailing \\\n"
             "8\t\n"
             "9\t\tleading tab kept\n"
             "10\tno final newline");
    struct Case {
        UINT id;
        const char* text;
    };
    // Only the first tab separates, so entry 9 keeps its second one. A backslash before an unknown
    // letter or at the end of the line stays, and so does the space after "Score :".
    const Case cases[] = {
        {144, "Brevano"},
        {2500, "Starts recording\nRecord (Enter Key on Numeric Pad)"},
        {6060, "Score : "},
        {7, "Tab\there, back\\slash, \\q stays, trailing \\"},
        {8, ""},
        {9, "\tleading tab kept"},
        {10, "no final newline"},
    };
    for (const Case& c : cases) {
        // The filler shows that entry 8 really stores an empty text, while the failed lookup below
        // leaves the string alone.
        std::string text = "unchanged";
        EXPECT_TRUE(LoadStringResource(c.id, text)) << c.id;
        EXPECT_EQ(text, c.text) << c.id;
    }
    std::string text = "unchanged";
    EXPECT_FALSE(LoadStringResource(145, text));
    EXPECT_EQ(text, "unchanged");
}

TEST_F(StringTable, SkipsMalformedLines)
{
    // 4294967296 is one more than 32 bits can hold and would become id 0 if it were simply cut
    // down.
    const std::string malformed[] = {
        "no tab at all",
        "\tno id",
        "12a\tletters in id",
        "-5\tnegative id",
        " 13\tleading space",
        "14 \tspace before tab",
        "4294967296\tid beyond 32 bits",
        "99999999999999999999999\thuge id",
    };
    std::string table;
    for (const std::string& line : malformed)
        table += line + "\n";
    // A good line after all the bad ones shows that they are skipped one by one and do not end the
    // parsing.
    table += "15\tgood\n";
    SetTable(table);
    std::string text;
    EXPECT_TRUE(LoadStringResource(15, text));
    EXPECT_EQ(text, "good");
    // These are the ids a careless parser would make of the lines above: 12 from "12a", 5 from
    // "-5", 0 from a missing or wrapped number, 4294967295 from one held at the limit.
    for (UINT id : {0u, 5u, 12u, 13u, 14u, 4294967295u})
        EXPECT_FALSE(LoadStringResource(id, text)) << id;
    SetTable("4294967295\tlargest id\n");
    EXPECT_TRUE(LoadStringResource(4294967295u, text));
    EXPECT_EQ(text, "largest id");
}

TEST_F(StringTable, ReplacesTheWholeTableAndLaterLinesWin)
{
    SetTable("1\tfirst\n1\tsecond\n2\ttwo\n");
    std::string text;
    EXPECT_TRUE(LoadStringResource(1, text));
    EXPECT_EQ(text, "second");
    SetTable("3\tthree\n");
    EXPECT_FALSE(LoadStringResource(1, text));
    EXPECT_FALSE(LoadStringResource(2, text));
    EXPECT_TRUE(LoadStringResource(3, text));
    // The size bounds the text: nothing past it is read.
    const char bytes[] = "4\tfour\n5\tfive";
    // Four bytes are the digit, the tab and "fo", so the entry ends in the middle of its word.
    SetStringTableText(bytes, 4);
    EXPECT_TRUE(LoadStringResource(4, text));
    EXPECT_EQ(text, "fo");
    EXPECT_FALSE(LoadStringResource(5, text));
}

TEST_F(StringTable, LoadStringCopiesBoundedAndTerminated)
{
    SetTable("1\tHello\n2\t\n");
    struct Case {
        const char* name;
        UINT id;
        int size;
        int expectedCount;
        const char* expectedText;
    };
    // The size includes the terminator and the returned count does not: "Hello" fits in 6, while 5
    // leaves "Hell" and a count of 4. A missing entry still writes the terminator.
    const Case cases[] = {
        {"room to spare", 1, 16, 5, "Hello"},      {"exact fit", 1, 6, 5, "Hello"},  {"one short", 1, 5, 4, "Hell"},
        {"room for terminator only", 1, 1, 0, ""}, {"missing entry", 99, 16, 0, ""}, {"empty entry", 2, 16, 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[20];
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(LoadString(c.id, buffer, c.size), c.expectedCount) << c.name;
        EXPECT_STREQ(buffer, c.expectedText) << c.name;
        // The largest size is 16 of 20 bytes, so at least four filler bytes are left to show an
        // overrun.
        for (size_t i = static_cast<size_t>(c.size); i < sizeof(buffer); ++i)
            EXPECT_EQ(buffer[i], 'x') << c.name << ": wrote past the buffer at " << i;
    }
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // With no room even for a terminator the buffer must stay untouched.
    EXPECT_EQ(LoadString(1, buffer, 0), 0);
    EXPECT_EQ(LoadString(1, buffer, -3), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(LoadString(1, nullptr, 10), 0);
}

TEST_F(StringTable, KeepsWindows1252BytesAsTheyAre)
{
    // These bytes are not valid UTF-8, so any conversion on the way would change or drop them.
    SetTable("20\tCaf\xE9 \x80 \x9F\n");
    std::string text;
    ASSERT_TRUE(LoadStringResource(20, text));
    EXPECT_EQ(text, "Caf\xE9 \x80 \x9F");
}

TEST_F(StringTable, ReadsWhileTheTableIsReplaced)
{
    // Readers on other threads see a whole entry of one version or the other, never a torn one.
    SetTable("1\ta\n2\ta\n");
    std::atomic<bool> stop{false};
    // The readers only count, and the one check is made after they have all been joined.
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                char buffer[8];
                const int n = LoadString(1, buffer, sizeof(buffer));
                // A moment with an empty table would give a length of 0 and be counted as well.
                if (n != 1 || (buffer[0] != 'a' && buffer[0] != 'b'))
                    ++torn;
            }
        });
    for (int i = 0; i < 2000; ++i)
        SetTable(i % 2 ? "1\ta\n2\ta\n" : "1\tb\n2\tb\n");
    // The readers loop until this is set, so it must come before the joins.
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
}
