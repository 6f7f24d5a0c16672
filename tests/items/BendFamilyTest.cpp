// Bends, barres, pedals and groups drawn through the recording artist on a laid-out score: the shapes of every bend
// kind, the amounts and their limits, barre labels and their short-line rule, half-pedal notches, a group's height
// and hit areas; and the point counts a stored bend or pedal may carry.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "items/CBarre.h"
#include "items/CBend.h"
#include "items/CGroup.h"
#include "items/CPedal.h"
#include "score/CBar.h"
#include "score/CClickLocation.h"
#include "score/CDragState.h"
#include "score/CStaff.h"
#include "score/ItemList.h"
#include "tests/items/SpannerTestSupport.h"

namespace {

using fixture::Bytes;
using fixture::Span;

// A record of the bend family made where the user clicked at position 100, line 0, with a tool kind.
Bytes MadeAt(BYTE type, BYTE kind)
{
    fixture::ItemFixture item(Span({ .type = type }), 64);
    auto* bend = item.As<CBend>();
    // The kind is set before the placement, since InitAtLocation lays out points that depend on
    // it: a bend of kind 0 gets none, one of kind 4 gets two. Barres and pedals pass through the
    // same CBend calls.
    bend->SetKind(kind);
    CClickLocation location;
    location.position = 100;
    location.line = 0;
    bend->InitAtLocation(&location);
    return item.Stored();
}

using BendFamily = SpannerScore;

// Replays the recorded calls of one DrawShape in order and boils them down to short strings, so a
// wrong order fails as well as a wrong shape. Kinds 2 to 6 draw one segment more than they have
// points: kind 4, with two points, gives a straight arrow, a dashed line and a curved arrow. Kind
// 14 draws nothing at all, neither shape nor text.
TEST_F(BendFamily, EveryBendKindDrawsItsArrowsLinesOrGlyph)
{
    struct Case {
        BYTE kind;
        std::vector<std::string> shape; // op and, for arrows, s(traight) or c(urved); for glyph lines the code
    };
    const Case cases[] = {
        { 0, { "arrow s" } },
        { 1, { "arrow c" } },
        { 2, { "arrow s", "arrow c" } },
        { 3, { "arrow c", "arrow c" } },
        { 4, { "arrow s", "dashed 1", "arrow c" } },
        { 5, { "arrow c", "dashed 1", "arrow c" } },
        { 6, { "line", "line" } },
        { 7, { "glyph 228" } },
        { 8, { "glyph 229" } },
        { 9, { "glyph 230" } },
        { 10, { "glyph 231" } },
        { 11, { "glyph 232" } },
        { 12, { "glyph 233" } },
        { 13, { "glyph 162" } },
        { 14, {} },
    };
    for (const Case& c : cases) {
        // The framework has run SetUp once before the body. It runs again for each case so that
        // First finds this case's bend and not one added earlier, and the artist is cleared so
        // that only this case's calls are read.
        SetUp();
        m_artist.Clear();
        Add(0, 0, { MadeAt(kBendItem, c.kind) });
        auto* bend = First<CBend>(0, 0, kBendItem);
        bend->PrepareDraw();
        // The font is read between PrepareDraw and DrawShape, because it is the one in force when
        // the drawing starts. From there the loop follows each SetFont, so a glyph drawn after a
        // switch to the text font would be noticed.
        const std::pair<int, int> musicFont { m_artist.GetFontSpec().face, m_artist.GetFontSpec().size };
        bend->DrawShape();
        std::vector<std::string> shape;
        std::pair<int, int> font = musicFont;
        for (const RecordingArtist::Call& call : m_artist.Calls()) {
            if (call.op == "SetFont") {
                font = { call.args[0], call.args[1] };
            } else if (call.op == "DrawGlissando") {
                EXPECT_EQ(font, musicFont) << "kind " << int(c.kind) << ": wavy lines are music-font glyphs";
            }
            if (call.op == "DrawBendArrow") {
                shape.push_back(call.args[4] ? "arrow s" : "arrow c");
            } else if (call.op == "DrawDashedLine2") {
                shape.push_back("dashed " + std::to_string(call.args[4]));
            } else if (call.op == "DrawLine2") {
                shape.push_back("line");
            } else if (call.op == "DrawGlissando") {
                shape.push_back("glyph " + std::to_string(call.args[4]));
            }
        }
        EXPECT_EQ(shape, c.shape) << "kind " << int(c.kind);
        // Kinds 0-5 show their default amount "1/2" at the end.
        const auto texts = m_artist.CallsOf("DrawTextLeft");
        if (c.kind <= 5) {
            ASSERT_EQ(texts.size(), 1u) << "kind " << int(c.kind);
            EXPECT_EQ(texts[0].text, "1/2");
        } else {
            EXPECT_TRUE(texts.empty()) << "kind " << int(c.kind);
        }
    }
}

// Kind 0 ends where it starts, at 100, while the other kinds listed end 256 further on, at 356.
// Points are stored as offsets from the start: 128 is the half of 256, and 85 and 170 are its
// thirds rounded down. Each point adds 10 bytes to the size, so kind 4 comes to 38 + 8 + 20 = 66.
TEST_F(BendFamily, PlacedBendsGetTheirPointsBySpan)
{
    struct Case {
        BYTE kind;
        std::vector<int16_t> offsets;
        uint16_t endPos;
    };
    const Case cases[] = {
        { 0, {}, 100 },          { 2, { 0 }, 356 },   { 3, { 128 }, 356 }, { 4, { 0, 170 }, 356 },
        { 5, { 85, 170 }, 356 }, { 6, { 128 }, 356 }, { 9, {}, 356 },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(MadeAt(kBendItem, c.kind), 0);
        auto* bend = item.As<CBend>();
        ASSERT_EQ(bend->GetPointCount(), static_cast<int>(c.offsets.size())) << int(c.kind);
        EXPECT_EQ(bend->GetSize(), 38 + 8 + 10 * static_cast<int>(c.offsets.size())) << int(c.kind);
        for (int i = 0; i < bend->GetPointCount(); ++i) {
            EXPECT_EQ(bend->GetPointValue(i), c.offsets[static_cast<size_t>(i)]) << int(c.kind);
            EXPECT_EQ(bend->GetPointY(i), -360) << int(c.kind);
        }
        EXPECT_EQ(bend->GetEndPos(), c.endPos) << int(c.kind);
        EXPECT_TRUE(bend->IsUpward());
    }
}

// Amounts count in quarters, so 12 reads "3" and 4 reads "Full". One drag moves the amount by a
// single step whatever its length: from 2, a dy of 2 gives 1 and not 0. Upward drags, with a
// negative dy, raise it, and a dy of 1 is too short to change anything.
TEST_F(BendFamily, AmountsStopAtTwelveEitherWay)
{
    struct Case {
        int8_t start;
        int16_t dy;
        int expected;
        const char* text;
    };
    const Case cases[] = {
        { 12, -5, 12, "3" }, { -12, 5, -12, "-3" }, { 11, -2, 12, "3" }, { 2, 2, 1, "1/4" }, { 2, 1, 2, "1/2" },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(MadeAt(kBendItem, 0), 0);
        auto* bend = item.As<CBend>();
        bend->SetAmount(c.start);
        CDragState drag;
        drag.dy = c.dy;
        // Handle 0 is the start and the points follow from 1, so the count plus one is the end
        // handle, the one whose drag changes the bend's own amount. With kind 0 there are no
        // points and the end is handle 1.
        Current().handleHit = static_cast<int16_t>(bend->GetPointCount() + 1);
        bend->DragPoint(&drag);
        EXPECT_EQ(bend->GetAmount(), c.expected) << int(c.start);
        EXPECT_EQ(CBend::AmountText(bend->GetAmount()), c.text) << int(c.start);
    }
    // A stored amount out of range is written as the largest there is.
    EXPECT_EQ(CBend::AmountText(100), "3");
    // The lowest signed byte has no positive counterpart in a byte, so this value checks that the
    // limit is applied without a plain sign change going wrong.
    EXPECT_EQ(CBend::AmountText(-128), "-3");
    EXPECT_EQ(CBend::AmountText(4), "Full");
}

// Handles on the shape count up from 0 at the start, and amount boxes count down from -1, the
// end's box first and then the box of the first point. The sign of handleHit therefore tells a
// shape handle from an amount.
TEST_F(BendFamily, BendHandlesAreItsPointsThenItsAmountBoxes)
{
    Add(0, 0, { MadeAt(kBendItem, 3) });
    auto* bend = First<CBend>(0, 0, kBendItem);
    const std::vector<POINT> p = Points(bend);
    ASSERT_EQ(p.size(), 3u);
    // A freshly placed point writes no amount, as the single text expected of kind 3 in the
    // drawing test shows. An amount is stored here so that the point has a box to be hit.
    StoreU8(bend->GetPoint(0) + BendRecord::kPointAmount, 4);
    const int space = Current().staff->GetSpace();
    const int textX = Current().staff->UnitsToPixels(45);
    const int textY = Current().staff->UnitsToPixels(-45);
    struct Case {
        const char* name;
        POINT at;
        int16_t handle;
    };
    const Case cases[] = {
        { "start", p[0], 0 },
        { "the point", p[1], 1 },
        { "end", p[2], 2 },
        { "the end amount", { p[2].x + textX + space / 2, p[2].y + textY - space / 2 }, -1 },
        { "the point's amount", { p[1].x + textX + space / 2, p[1].y + textY - space / 2 }, -2 },
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(bend->HitTestHandle(c.at.x, c.at.y)) << c.name;
        EXPECT_EQ(Current().handleHit, c.handle) << c.name;
    }
    // The rectangle takes in the amount boxes and 2 more on every side.
    CRect rect;
    bend->GetRect(&rect);
    // The point's box is the topmost part of this bend, so the top edge is worked out from p[1]
    // and not from the end: its text origin, one staff space up for the height of the text, then
    // the margin of 2.
    EXPECT_EQ(rect.top, p[1].y + textY - space - 2);
}

// The first half checks the label alone, a prefix letter followed by the fret as a Roman numeral,
// with prefix 0 giving no letter. The second half draws real records and checks how the length
// decides about the line.
TEST_F(BendFamily, BarreLabelsAndTheirShortLineRule)
{
    struct Case {
        int fret;
        int prefix;
        const char* label;
    };
    for (const Case c : { Case { 14, 1, "BXIV" }, Case { 9, 1, "BIX" }, Case { 19, 2, "CXIX" }, Case { 4, 0, "IV" } }) {
        fixture::ItemFixture item(MadeAt(kBarreItem, 0), 0);
        auto* barre = item.As<CBarre>();
        barre->SetFret(c.fret);
        // The prefix shares its byte with other style bits, so the low five are kept and only the
        // bits above them are replaced.
        barre->SetStyle(static_cast<BYTE>((barre->GetStyle() & 0x1F) | (c.prefix << BarreRecord::kPrefixShift)));
        EXPECT_EQ(barre->Label(), c.label) << c.fret;
    }
    struct LineCase {
        const char* name;
        uint16_t endPos;
        uint16_t drawnEnd;
        size_t lines;
    };
    // The barre starts at 100. An end at 130 leaves 30, less than the shortest length of 80, so
    // after drawing GetEndPos gives 180 and there is no room for a line. An end at 300 is left as
    // it was and one dashed line is drawn.
    const LineCase lines[] = {
        { "30 after its start: lengthened to 80, no line", 130, 180, 0 },
        { "200 after its start: a line", 300, 300, 1 },
    };
    for (const LineCase& c : lines) {
        SetUp();
        m_artist.Clear();
        Bytes record = MadeAt(kBarreItem, 0);
        StoreU16(record.data() + SpannerRecord::kEndPos, c.endPos);
        StoreU8(record.data() + BarreRecord::kFret, 14 << BarreRecord::kFretShift);
        Add(0, 0, { record });
        auto* barre = First<CBarre>(0, 0, kBarreItem);
        barre->PrepareDraw();
        barre->DrawShape();
        EXPECT_EQ(barre->GetEndPos(), c.drawnEnd) << c.name;
        EXPECT_EQ(m_artist.CallsOf("DrawDashedLine").size(), c.lines) << c.name;
        const auto texts = m_artist.CallsOf("DrawTextLeft");
        ASSERT_FALSE(texts.empty()) << c.name;
        EXPECT_EQ(texts.back().text, "BXIV") << c.name;
        // The default fraction 1/2 comes first: its numerator and its denominator.
        ASSERT_EQ(texts.size(), 3u) << c.name;
        EXPECT_EQ(texts[0].text, "1_") << c.name;
        EXPECT_EQ(texts[1].text, "2") << c.name;
    }
}

// The handle and the drag direction choose which value changes. On handle 0 a vertical drag steps
// the fraction through the codes 0 to 5 and round again, and a horizontal one steps the fret,
// where a dx of 3 still gives one step, 14 to 15. On handle 1 the drag flips the hook and leaves
// fraction and fret alone.
TEST_F(BendFamily, BarreValuesStepAndWrap)
{
    struct Case {
        const char* name;
        int fraction;
        bool horizontal;
        int16_t dx, dy;
        int16_t handle;
        int fractionAfter;
        int fretAfter;
        bool hookAfter;
    };
    const Case cases[] = {
        { "up wraps 5 to 0", 5, false, 0, -3, 0, 0, 14, true },
        { "down wraps 0 to 5", 0, false, 0, 3, 0, 5, 14, true },
        { "a stored code out of range wraps into the table", 9, false, 0, 3, 0, 0, 14, true },
        { "right raises the fret", 3, true, 3, 0, 0, 3, 15, true },
        { "the end handle toggles the hook", 3, false, 0, 3, 1, 3, 14, false },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(MadeAt(kBarreItem, 0), 0);
        auto* barre = item.As<CBarre>();
        barre->SetFret(14);
        StoreU8(barre->Rec() + BarreRecord::kFraction, static_cast<BYTE>(c.fraction));
        CDragState drag;
        // Flag value 1 marks the drag as horizontal, so that DragPoint takes dx; without it the
        // drag goes by dy.
        drag.flags = c.horizontal ? 1 : 0;
        drag.dx = c.dx;
        drag.dy = c.dy;
        Current().handleHit = c.handle;
        barre->DragPoint(&drag);
        EXPECT_EQ(barre->GetFraction(), c.fractionAfter) << c.name;
        EXPECT_EQ(barre->GetFret(), c.fretAfter) << c.name;
        EXPECT_EQ(barre->HasHook(), c.hookAfter) << c.name;
    }
}

// A damaged fraction byte must not index past the fraction table. The one text left is the label,
// "BI", which also shows what a new barre starts with: prefix B and fret 1. An intact new barre
// would write three texts, two of them for its fraction.
TEST_F(BendFamily, AStoredFractionBeyondTheTableDrawsNone)
{
    Bytes record = MadeAt(kBarreItem, 0);
    StoreU8(record.data() + BarreRecord::kFraction, 0xF0);
    Add(0, 0, { record });
    auto* barre = First<CBarre>(0, 0, kBarreItem);
    barre->PrepareDraw();
    barre->DrawShape();
    const auto texts = m_artist.CallsOf("DrawTextLeft");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "BI");
}

TEST_F(BendFamily, AHalfPedalNotchesBelowWhenNotUpward)
{
    for (const bool upward : { true, false }) {
        SetUp();
        m_artist.Clear();
        Bytes record = MadeAt(kPedalItem, 1);
        if (!upward) {
            // Only the upward bit is cleared, so the two runs differ in nothing but the side on
            // which the notch is drawn.
            record[SpannerRecord::kFlags] &= static_cast<BYTE>(~SpannerRecord::kUpward);
        }
        Add(0, 0, { record });
        auto* pedal = First<CPedal>(0, 0, kPedalItem);
        const std::vector<POINT> p = Points(pedal);
        ASSERT_EQ(p.size(), 3u);
        pedal->PrepareDraw();
        pedal->DrawShape();
        const auto moves = m_artist.CallsOf("MoveTo");
        const auto lines = m_artist.CallsOf("LineTo");
        ASSERT_EQ(moves.size(), 1u);
        // One change takes six lines after the move: three for the notch and three for the rest of
        // the pedal. Index 2 is the line that ends at the notch's tip and index 5 the one that
        // ends the closing tick, which is why those two are checked below.
        ASSERT_EQ(lines.size(), 6u);
        const int lineY = p[0].y;
        // The start tick, the notch's tip and the end tick all lie on one side of the line.
        const int side = upward ? -1 : 1;
        EXPECT_EQ((moves[0].args[1] - lineY) * side > 0, true) << upward;
        EXPECT_EQ((lines[2].args[1] - lineY) * side > 0, true) << upward;
        EXPECT_EQ(lines[2].args[0], p[1].x) << upward;
        EXPECT_EQ((lines[5].args[1] - lineY) * side > 0, true) << upward;
    }
}

// Changes are numbered from 1 for RemovePoint but from 0 for GetPointValue. Taking away the last
// remaining change, or naming one that does not exist, marks the whole pedal as removed; in the
// second case both stored points stay in place.
TEST_F(BendFamily, RemovingPedalChanges)
{
    struct Case {
        const char* name;
        int changes;
        int remove;
        int left;
        bool removed;
    };
    const Case cases[] = {
        { "the only change removes the pedal", 1, 1, 0, true },
        { "one of two leaves the other", 2, 1, 1, false },
        { "a change that is not there removes the pedal", 2, 3, 2, true },
    };
    for (const Case& c : cases) {
        Bytes record = MadeAt(kPedalItem, 1);
        if (c.changes == 2) {
            // The last point is copied out first, because inserting a vector's own range into
            // itself is not allowed: the insertion may move the memory the iterators refer to. The
            // size field and the point count are then raised to match the longer record.
            const Bytes change(record.end() - BendRecord::kPointSize, record.end());
            record.insert(record.end(), change.begin(), change.end());
            StoreI16(record.data() + ItemRecord::kSize, static_cast<int16_t>(record.size()));
            StoreI16(record.data() + BendRecord::kPointCount, 2);
            // The second change gets its own position, 400, so that the test can tell which one
            // survived: after change 1 is removed, 400 must have moved down to index 0.
            StoreI16(record.data() + BendRecord::kPoints + BendRecord::kPointSize + BendRecord::kPointPos, 400);
        }
        fixture::ItemFixture item(record, 0);
        auto* pedal = item.As<CPedal>();
        pedal->RemovePoint(c.remove);
        EXPECT_EQ(pedal->GetPointCount(), c.left) << c.name;
        EXPECT_EQ(pedal->IsRemoved(), c.removed) << c.name;
        EXPECT_EQ(pedal->CalcSize(), 38 + 8 + 10 * c.left) << c.name;
        if (c.changes == 2 && c.left == 1) {
            EXPECT_EQ(pedal->GetPointValue(0), 400) << c.name;
        }
    }
}

// Nine changes run through point building, drawing and the rectangle. The point list holds the
// nine and both ends, 11 in all, and the drawing takes 3 x 9 + 3 = 30 lines.
TEST_F(BendFamily, APedalWithManyChangesKeepsAllItsPoints)
{
    Bytes record = MadeAt(kPedalItem, 1);
    const int changes = 9;
    const Bytes change(record.end() - BendRecord::kPointSize, record.end());
    // The loop starts at 1 because the record from MadeAt already holds the first change. The
    // others are placed 60 apart, from 60 to 480.
    for (int i = 1; i < changes; ++i) {
        record.insert(record.end(), change.begin(), change.end());
        StoreI16(record.data() + BendRecord::kPoints + i * BendRecord::kPointSize + BendRecord::kPointPos,
                 static_cast<int16_t>(60 * i));
    }
    StoreI16(record.data() + ItemRecord::kSize, static_cast<int16_t>(record.size()));
    StoreI16(record.data() + BendRecord::kPointCount, changes);
    Add(0, 0, { record });
    auto* pedal = First<CPedal>(0, 0, kPedalItem);
    EXPECT_EQ(Points(pedal).size(), static_cast<size_t>(changes + 2));
    pedal->PrepareDraw();
    pedal->DrawShape();
    EXPECT_EQ(m_artist.CallsOf("LineTo").size(), static_cast<size_t>(3 * changes + 3));
    CRect rect;
    pedal->GetRect(&rect);
    EXPECT_GE(rect.right, Points(pedal).back().x);
}

// The height stays from 6 to 99. A downward drag on handle 1 or 3 raises it and an upward drag
// lowers it, one step per drag: from 24, a dy of 3 gives 25. Here a dy of 1 already counts, unlike
// with bend amounts.
TEST_F(BendFamily, AGroupsHeightStaysWithinItsRange)
{
    struct Case {
        int start;
        int16_t handle;
        int16_t dy;
        int expected;
    };
    for (const Case c :
         { Case { 99, 1, 5, 99 }, Case { 6, 3, -5, 6 }, Case { 24, 1, 3, 25 }, Case { 24, 3, -1, 23 } }) {
        fixture::ItemFixture item(Span({ .type = kGroupItem }), 0);
        auto* group = item.As<CGroup>();
        group->SetHeight(c.start);
        CDragState drag;
        drag.dy = c.dy;
        Current().handleHit = c.handle;
        group->DragMove(&drag);
        EXPECT_EQ(group->GetHeight(), c.expected) << c.start << " " << c.dy;
    }
}

// Each parenthesis has two handles, the upper part and the lowest third, and the lower ones, 1 and
// 3, are those whose drag changes the height. The probes are taken from the group's own rectangle,
// one pixel inside its edges.
TEST_F(BendFamily, GroupHitAreas)
{
    Bytes record = Span({ .type = kGroupItem, .pos = 100, .startLine = 4, .endLine = -4, .endPos = 500 });
    record[GroupRecord::kHeight] = 24;
    Add(0, 0, { record });
    auto* group = First<CGroup>(0, 0, kGroupItem);
    CRect rect;
    group->GetRect(&rect);
    ASSERT_FALSE(rect.IsRectEmpty());
    const int space = Current().staff->GetSpace();
    const int middle = (rect.top + rect.bottom) / 2;
    struct Case {
        const char* name;
        POINT at;
        BOOL hit;
        int16_t handle;
    };
    const Case cases[] = {
        { "left parenthesis, upper part", { rect.left + 1, rect.top + 1 }, TRUE, 0 },
        { "left parenthesis, lowest third", { rect.left + 1, rect.bottom - 1 }, TRUE, 1 },
        { "right parenthesis", { rect.right - 1, rect.top + 1 }, TRUE, 2 },
        { "right parenthesis, lowest third", { rect.right - 1, rect.bottom - 1 }, TRUE, 3 },
        { "between the two, far from both", { (rect.left + rect.right) / 2, middle }, FALSE, 0 },
        { "outside", { rect.right + space, middle }, FALSE, 0 },
    };
    // With more than three spaces of width, the middle is over one and a half spaces from either
    // edge, so the probe between the parentheses cannot touch one of them.
    ASSERT_GT(rect.Width(), 3 * space);
    for (const Case& c : cases) {
        EXPECT_EQ(group->HitTestHandle(c.at.x, c.at.y), c.hit) << c.name;
        // The handle is checked on a miss too. The case before the first miss leaves 3 behind, so
        // an expected 0 proves that a failed hit test resets the handle.
        EXPECT_EQ(Current().handleHit, c.handle) << c.name;
    }
}

// The stored point count is believed only if that many 10-byte points fit in the record. A bend
// that claims 2 points but holds 1 is refused, and so is a count of -1, while a count of 0 is
// sound.
TEST(BendRecords, PointsMustLieInsideTheStoredRecord)
{
    struct Case {
        const char* name;
        BYTE type;
        int16_t count;
        int extraPoints; // points the record really holds
        bool sound;
    };
    const Case cases[] = {
        { "bend without points", kBendItem, 0, 0, true },
        { "bend with its one point", kBendItem, 1, 1, true },
        { "bend claiming a point it lacks", kBendItem, 2, 1, false },
        { "bend with a negative count", kBendItem, -1, 0, false },
        { "pedal with seven changes", kPedalItem, 7, 7, true },
        { "pedal claiming more changes", kPedalItem, 8, 7, false },
    };
    for (const Case& c : cases) {
        Bytes record = Span({ .type = c.type });
        record.resize(record.size() + static_cast<size_t>(BendRecord::kPointSize * c.extraPoints), 0);
        // The size field is made to agree with the real length, so that in the refused cases the
        // point count is the only thing wrong.
        StoreI16(record.data() + ItemRecord::kSize, static_cast<int16_t>(record.size()));
        StoreI16(record.data() + BendRecord::kPointCount, c.count);
        EXPECT_EQ(IsSoundStoredRecord(record.data(), static_cast<int>(record.size())), c.sound) << c.name;
    }
}

} // namespace
