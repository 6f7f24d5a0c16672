// Ottava chains on a laid-out score: deleting from the first record, a drop that puts the end before the start, the
// text repeated at a system start, the two-octave kind and a stored kind without a glyph.
#include <gtest/gtest.h>

#include <vector>

#include "items/COttava.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "tests/items/SpannerTestSupport.h"

namespace {

class Ottavas : public SpannerScore {
protected:
    // Gathers the ottava records of one measure on track 0, in record order. An ottava over
    // several measures keeps one record in each, so a chain is checked by asking measure by
    // measure.
    std::vector<COttava*> Live(int bar)
    {
        std::vector<COttava*> found;
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, bar))) {
            if (rec->IsOttava()) {
                found.push_back(static_cast<COttava*>(rec));
            }
        }
        return found;
    }
    int Add(int first, uint16_t startPos, int last, uint16_t endPos, CScore::OttavaSpec spec = {})
    {
        // The result is used as a truth value, and tests assert it before looking for records.
        // Both positions lie within their own measure, so the end position may be the smaller
        // number when the measures differ.
        return Score().AddOttava(first, startPos, last, endPos, 0, spec);
    }
};

TEST_F(Ottavas, DeletingTheFirstOfFourRecordsRemovesAll)
{
    ASSERT_TRUE(Add(0, 200, 3, 800));
    // The chain is proved to have one record per measure first. Without this, the empty measures
    // after the delete would prove nothing.
    for (int b = 0; b < 4; ++b) {
        ASSERT_EQ(Live(b).size(), 1u) << b;
    }
    First<COttava>(0, 0, kOttavaItem)->Delete();
    for (int b = 0; b < 4; ++b) {
        EXPECT_TRUE(Live(b).empty()) << b;
    }
}

TEST_F(Ottavas, TheRangeRunsFromTheRecordToTheEnd)
{
    ASSERT_TRUE(Add(0, 200, 3, 800));
    struct Case {
        int bar;
        int16_t first, last;
    };
    // The range starts at the record asked, not at the head of the chain: measure 2 of the chain 0
    // to 3 answers 2 to 3, and the last record answers 3 to 3.
    for (const Case c : { Case { 0, 0, 3 }, Case { 2, 2, 3 }, Case { 3, 3, 3 } }) {
        auto* ottava = First<COttava>(0, c.bar, kOttavaItem);
        // Neither bound of a valid range is -1, so an output left unwritten fails the comparison.
        int16_t first = -1;
        int16_t last = -1;
        ottava->GetBarRange(&first, &last, Score().GetTrackBar(0, c.bar));
        EXPECT_EQ(first, c.first) << c.bar;
        EXPECT_EQ(last, c.last) << c.bar;
    }
}

TEST_F(Ottavas, AnEndDroppedBeforeTheStartEndsSixteenAfterItWithoutALine)
{
    ASSERT_TRUE(Add(0, 500, 1, 300));
    auto* end = First<COttava>(0, 1, kOttavaItem);
    ASSERT_TRUE(end->Ends());
    CDragState drag;
    drag.flags = 1; // mainly horizontal
    drag.moved = true;
    // Far enough left to carry the end from position 300 in measure 1 past the start at 500 in
    // measure 0.
    drag.dpos = -1400;
    // The part under the pointer decides what a drag moves, so it is set before the drag begins.
    // The hook part moves the end.
    Current().handleHit = COttava::kHookPart;
    end->BeginDrag(&drag);
    end->DragMove(&drag);
    end->EndDrag(&drag);
    // The records are looked up again because the drop removes the one in measure 1, and end must
    // not be used after it. The remaining record both starts and ends, at 500 + 16 = 516.
    const std::vector<COttava*> first = Live(0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0]->Starts());
    EXPECT_TRUE(first[0]->Ends());
    EXPECT_EQ(first[0]->GetPos(), 500);
    EXPECT_EQ(first[0]->GetEndPos(), 516);
    EXPECT_EQ(first[0]->GetOttavaFlags() & OttavaRecord::kLine, 0);
    EXPECT_TRUE(Live(1).empty());
}

TEST_F(Ottavas, AOneMeasureEndKeepsClearOfItsStart)
{
    ASSERT_TRUE(Add(1, 300, 1, 700));
    auto* ottava = First<COttava>(0, 1, kOttavaItem);
    CDragState drag;
    drag.flags = 1;
    // 700 - 300 would leave the end at 400, just 100 after the start, and is refused. The next
    // move counts from the unchanged 700, so -200 gives 500, which is far enough from 300.
    drag.dpos = -300;
    Current().handleHit = COttava::kHookPart;
    ottava->DragMove(&drag);
    EXPECT_EQ(ottava->GetEndPos(), 700);
    drag.dpos = -200;
    ottava->DragMove(&drag);
    EXPECT_EQ(ottava->GetEndPos(), 500);
}

TEST_F(Ottavas, TheTextIsRepeatedAtASystemStartOnlyWhenAsked)
{
    for (const bool repeat : { false, true }) {
        // A fresh score for each pass, so the ottava of the first pass is not found or drawn in
        // the second.
        SetUp();
        CScore::OttavaSpec spec;
        spec.repeatText = repeat;
        // Measure 2 starts the second system.
        ASSERT_TRUE(Add(1, 200, 2, 600, spec));
        // Drops earlier recorded calls, so the counts below belong to this one record's drawing.
        m_artist.Clear();
        auto* next = First<COttava>(0, 2, kOttavaItem);
        next->PrepareDraw();
        next->DrawShape();
        const auto symbols = m_artist.CallsOf("DrawSymbol");
        if (repeat) {
            ASSERT_EQ(symbols.size(), 1u);
            EXPECT_EQ(symbols[0].args[2], 180);
            EXPECT_EQ(m_artist.CallsOf("DrawChar").size(), 2u); // the two parentheses
        } else {
            EXPECT_TRUE(symbols.empty());
        }
        // The line runs from the measure's left to the end, then the hook.
        const auto lines = m_artist.CallsOf("DrawDashedLine");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].args[2], Score().GetBar(2)->PosToX(600));
        // A repeated text pushes the start of the line to the right of the measure's left edge;
        // without it the line starts no further right than that edge. The end stays at position
        // 600 either way.
        EXPECT_EQ(repeat, lines[0].args[0] > Score().GetBar(2)->GetLeft());
    }
}

TEST_F(Ottavas, GlyphsByKindAndText)
{
    struct Case {
        const char* name;
        int kind;
        bool longText;
        int glyph;
        int16_t transposition;
    };
    // Long texts use glyph 180 plus the kind. Short ones share 183 for one octave and use 184 for
    // two. The transposition is 12 semitones per octave, negative for the down kind.
    const Case cases[] = {
        { "up, long", 0, true, 180, 12 },      { "down, long", 1, true, 181, -12 },
        { "two up, long", 2, true, 182, 24 },  { "two up, short", 2, false, 184, 24 },
        { "down, short", 1, false, 183, -12 },
    };
    for (const Case& c : cases) {
        SetUp();
        CScore::OttavaSpec spec;
        spec.kind = c.kind;
        spec.longText = c.longText;
        ASSERT_TRUE(Add(0, 100, 0, 900, spec));
        auto* ottava = First<COttava>(0, 0, kOttavaItem);
        EXPECT_EQ(ottava->GetTransposition(), c.transposition) << c.name;
        ottava->PrepareDraw();
        ottava->DrawShape();
        const auto symbols = m_artist.CallsOf("DrawSymbol");
        ASSERT_EQ(symbols.size(), 1u) << c.name;
        EXPECT_EQ(symbols[0].args[2], c.glyph) << c.name;
    }
}

TEST_F(Ottavas, AStoredKindWithoutAGlyphDrawsAsAnOctaveUp)
{
    ASSERT_TRUE(Add(0, 100, 0, 900));
    auto* ottava = First<COttava>(0, 0, kOttavaItem);
    // Or-ing in 3 sets both low bits of the kind whatever was stored, giving a kind without a
    // glyph. Reading it answers 0, so the glyph follows the long-text bit alone: 180 with it, 183
    // without.
    ottava->SetOttavaFlags(static_cast<BYTE>(ottava->GetOttavaFlags() | (3 << OttavaRecord::kKindShift)));
    EXPECT_EQ(ottava->GetKind(), 0);
    EXPECT_EQ(ottava->GetGlyph(), 180);
    ottava->SetOttavaFlags(static_cast<BYTE>(ottava->GetOttavaFlags() & ~OttavaRecord::kLongText));
    EXPECT_EQ(ottava->GetGlyph(), 183);
}

TEST_F(Ottavas, HandlesAreTheTextTheHookAndTheLine)
{
    ASSERT_TRUE(Add(0, 100, 0, 900));
    auto* ottava = First<COttava>(0, 0, kOttavaItem);
    CRect text;
    CRect hook;
    CRect line;
    ottava->GetPartRect(&text, COttava::kTextPart);
    ottava->GetPartRect(&hook, COttava::kHookPart);
    ottava->GetPartRect(&line, COttava::kLinePart);
    ASSERT_FALSE(text.IsRectEmpty());
    ASSERT_FALSE(hook.IsRectEmpty());
    struct Case {
        const char* name;
        POINT at;
        int16_t handle;
    };
    // The right and bottom edges of a rectangle lie outside it, hence the -1. The line is probed
    // halfway along, away from the text and the hook at its ends.
    const Case cases[] = {
        { "text", { text.left + 1, text.top + 1 }, COttava::kTextPart },
        { "hook", { hook.right - 1, hook.bottom - 1 }, COttava::kHookPart },
        { "line", { (line.left + line.right) / 2, line.bottom - 1 }, COttava::kLinePart },
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ottava->HitTestHandle(c.at.x, c.at.y)) << c.name;
        EXPECT_EQ(Current().handleHit, c.handle) << c.name;
    }
}

} // namespace
