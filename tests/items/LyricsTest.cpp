// Lyrics: the tokenizer's cuts and a line's record built from its text (the distribution of a line onto the notes
// is the lyric task's, with the editing tests).
#include "tests/draw/ArtistTestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ResString.h"
#include "items/CLyric.h"
#include "items/CLyricLine.h"
#include "items/LyricRecord.h"
#include "items/LyricTokens.h"
#include "items/NoteRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemList.h"
#include "score/ScorePages.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using fixture::VerseLine;

// Equality is the defaulted member-wise one, so a case fails on a wrong kind even when the text
// was cut in the right place.
struct Token {
    std::string text;
    BYTE kind;
    bool operator==(const Token&) const = default;
};

// Collects tokens until NextLyricToken returns false. The position is carried from one call to the
// next, and start and end form a half-open range, so "Hel" in "Hel-lo" is the range 0 to 3.
std::vector<Token> Tokens(const std::string& text)
{
    std::vector<Token> out;
    int pos = 0;
    int start = 0;
    int end = 0;
    BYTE kind = 0;
    while (NextLyricToken(text.data(), static_cast<int>(text.size()), &pos, &start, &end, &kind)) {
        out.push_back({ text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)), kind });
    }
    return out;
}

TEST(LyricTokens, CutsTextAsTyped)
{
    struct Case {
        std::string text;
        std::vector<Token> tokens;
    };
    // The expected kinds are 0 for sung text, 1 for an underscore, 2 for a hyphen and 3 for a
    // blank that skips. One space after a word only ends it, so "a  b" yields a single skip for
    // its second space. A carriage return is dropped, while the line feed stays as the first byte
    // of the following token.
    const Case cases[] = {
        { "Hel-lo world", { { "Hel", 0 }, { "-", 2 }, { "lo", 0 }, { "world", 0 } } },
        { "love_ _ you", { { "love", 0 }, { "_", 1 }, { " ", 3 }, { "_", 1 }, { " ", 3 }, { "you", 0 } } },
        { "a  b", { { "a", 0 }, { " ", 3 }, { "b", 0 } } },
        { "la\r\nla", { { "la", 0 }, { "\nla", 0 } } },
        { "", {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
    }
}

// The syllables a line keeps: "love_ _ you" drops the skips after the extenders.
TEST(LyricTokens, ALineKeepsItsSyllablesAndRefusesARecordTooLong)
{
    const std::vector<BYTE> b = BuildLyricLine(VerseLine("love_ _ you"));
    ASSERT_FALSE(b.empty());
    // Counts one byte more than the eleven characters typed.
    const int length = LoadI16(b.data() + LyricLineRecord::kTextLength);
    EXPECT_EQ(length, 12);
    // Six tokens are cut from this text, and the two skips are left out, which leaves love, two
    // extenders and you.
    EXPECT_EQ(LoadI16(b.data() + LyricLineRecord::kSyllableCount), 4);
    // Past the fixed part come 12 bytes of text, 2 and 8 bytes, four syllables of 6 bytes and 2
    // closing bytes: 48 in all.
    EXPECT_EQ(LoadI16(b.data()), LyricLineRecord::kFixedSize + 12 + 2 + 8 + 4 * 6 + 2);
    const BYTE* syllables = b.data() + LyricLineRecord::kText + length + 2 + 8;
    const int starts[] = { 0, 4, 6, 8 };
    const BYTE kinds[] = { 0, 1, 1, 0 };
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(LoadI16(syllables + 6 * j), starts[j]) << j;
        // The kind takes the low two bits of its byte, so the mask keeps the other bits out of the
        // comparison.
        EXPECT_EQ(syllables[6 * j + SyllableRecord::kKindRun] & 3, kinds[j]) << j;
    }
    // Many syllables: the buffer is sized from the counts, and a record past 32767 bytes is refused.
    std::string many;
    // The 3000 syllables need 18000 bytes on top of 9000 bytes of text, which still fits a signed
    // 16-bit size.
    for (int i = 0; i < 3000; ++i) {
        many += "la ";
    }
    const std::vector<BYTE> big = BuildLyricLine(VerseLine(many));
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(static_cast<size_t>(LoadI16(big.data())), big.size());
    // This triples the text to 27000 bytes with 9000 syllables. The syllables alone would take
    // 54000 bytes, so the builder has to answer with an empty vector.
    many += many + many;
    EXPECT_TRUE(BuildLyricLine(VerseLine(many)).empty());
}

} // namespace
