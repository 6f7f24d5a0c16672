// Jump marks and endings over a twelve-measure score of two systems: text marks drawn through the recording
// artist as exact glyph and text calls, hit by character and glyph, and dragged; an ending drawn over three
// measures across a system break, hit by its parts and dragged; the records' damaged fields.
#include "tests/items/ItemPageTest.h"

#include <filesystem>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/CValueScope.h"
#include "items/CEnding.h"
#include "items/CGraphic.h"
#include "items/CJumper.h"
#include "items/CSymbol.h"
#include "items/CTextJumper.h"
#include "items/ItemShared.h"
#include "score/CDragState.h"
#include "score/CItemArray.h"
#include "score/ItemFactory.h"
#include "score/ScorePages.h"
#include "tests/support/PagePictures.h"
#include "tests/support/RepaintRecorder.h"

namespace {

using fixture::Bytes;

// A jumper record of a kind with its class's defaults, in stored form.
template <class T> Bytes Jumper(BYTE kind, const std::string& text = {})
{
    // The object is built in place over a zeroed buffer, so T together with its record has to fit
    // in the object word plus 80 bytes.
    alignas(void*) BYTE memory[ItemRecord::kObjectWord + 80] {};
    auto* jumper = new (memory) T;
    jumper->SetDefaults(kind);
    // Only a text jumper takes the text argument. For an ending it is ignored and the label stays
    // the one SetDefaults wrote.
    if constexpr (std::is_same_v<T, CTextJumper>) {
        jumper->SetText(text);
    }
    const BYTE* stored = StoredPart(memory);
    Bytes b(stored, stored + jumper->GetSize() - ItemRecord::kObjectWord);
    // The size field counts the stored bytes alone. GetSize includes the object word, so it is
    // subtracted for the copy and the field is set from the copy's length.
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(b.size()));
    return b;
}

// Fixture for jumpers in a measure's own list. PutMark adds a record and makes its measure
// current, DrawMark draws the item into the recorder, and SystemTop and Units turn stored heights
// into the pixel positions expected of the drawing.
class Jumpers : public ItemPageTest {
protected:
    // Puts a record into a measure's own list and answers it, its measure current and prepared for drawing.
    template <class T> T* PutMark(int bar, const Bytes& stored)
    {
        fixture::AddBarItem(*Bar(bar), stored);
        CItemArray* items = Bar(bar)->GetItems();
        // Searched from the end, so the last live jumper in the list is answered. Removed ones are
        // skipped, because tests delete a mark and then put another into the same measure.
        for (int i = items->GetCount() - 1; i >= 0; --i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            if (item->IsJumper() && !item->IsRemoved()) {
                Bar(bar)->SetContext();
                item->PrepareDraw();
                // The cast is unchecked: the caller must name a class that fits the record's kind,
                // or CJumper when the class itself is under test.
                return static_cast<T*>(item);
            }
        }
        // Reached when the list holds no live jumper, which callers turn into a failed assertion.
        return nullptr;
    }
    // The measure is made current again here, since another measure may have been set or drawn
    // after PutMark.
    void DrawMark(int bar, CBarItem* item)
    {
        Bar(bar)->SetContext();
        Draw(item);
    }
    // Top of the first staff of the measure's system in pixels. Stored heights of marks and
    // endings count upwards from it, so expected positions subtract from this value.
    int32_t SystemTop(int bar)
    {
        RECT r;
        Bar(bar)->GetLine()->GetStaff(0)->GetStaffRect(r);
        return r.top;
    }
    // Converts through the same first staff that jumpers are drawn over, so expected and drawn
    // positions share one scale and one rounding.
    int Units(int bar, int units) { return Bar(bar)->GetLine()->GetStaff(0)->UnitsToPixels(units); }
};

TEST_F(Jumpers, TheFactoryPicksTheClassByKindAndJumpersBelongToNoTrack)
{
    // Each kind goes into the measure of the same number, so no measure holds two jumpers and
    // PutMark cannot answer an earlier one.
    for (int kind = 0; kind <= 10; ++kind) {
        Bytes b = fixture::Item({ .type = kJumperItem, .subtype = static_cast<BYTE>(kind) });
        CJumper* j = PutMark<CJumper>(kind, b);
        ASSERT_NE(j, nullptr) << kind;
        // Kinds 0 to 7 are text jumpers and 9 and 10 are endings. Kind 8 is neither, so both casts
        // must fail for it.
        const bool ending = kind >= 9;
        EXPECT_EQ(dynamic_cast<CEnding*>(j) != nullptr, ending) << kind;
        EXPECT_EQ(dynamic_cast<CTextJumper*>(j) != nullptr, kind < 8) << kind;
        EXPECT_FALSE(j->IsInTrack()) << kind;
        EXPECT_FALSE(j->CanMoveInTime()) << kind;
        // Drawn over the system's first staff, never over a track's.
        EXPECT_EQ(Current().staff, Bar(kind)->GetLine()->GetStaff(0)) << kind;
    }
}

TEST_F(Jumpers, DamagedSpansAndTextsReadSafely)
{
    Bytes ending = Jumper<CEnding>(kJumperFirstEnding);
    // A stored span below 1 must read as 1, so that an ending covers at least its own measure.
    for (int16_t stored : { 0, -3 }) {
        StoreI16(ending.data() + JumperRecord::kTarget, stored);
        auto* e = PutMark<CEnding>(0, ending);
        EXPECT_EQ(e->GetSpan(), 1) << stored;
        e->Delete();
    }
    Bytes mark = Jumper<CTextJumper>(7);
    // All 32 bytes of the field are filled, leaving no terminator. The read has to stop by itself
    // after 31 characters instead of running into the bytes that follow.
    std::fill(mark.begin() + TextJumperRecord::kText, mark.begin() + TextJumperRecord::kText + 32, 'x');
    EXPECT_EQ(PutMark<CTextJumper>(1, mark)->GetText(), std::string(31, 'x'));
    // This record still carries the span of -3 from the loop above; only its label is looked at
    // here.
    std::fill(ending.begin() + EndingRecord::kLabel, ending.begin() + EndingRecord::kLabel + 32, 'y');
    EXPECT_EQ(PutMark<CEnding>(2, ending)->GetLabel(), std::string(31, 'y'));
}

TEST_F(Jumpers, TextMarksDrawTheirTextsAndGlyphsInline)
{
    struct Case {
        BYTE kind;
        std::string text;
        std::vector<std::string> runs; // the text runs, in order
        std::vector<int> glyphs;       // the glyphs, in order
    };
    // "#1" turns into glyph 176 and "#2" into glyph 177, and the text around them is split into
    // runs. "D.S. #1 al #2" gives "D.S. ", 176, " al ", 177. A "#" followed by anything else stays
    // text, so "#3 and #" is a single run, and an empty text draws nothing.
    const Case cases[] = {
        { 0, "#1", {}, { 176 } },
        { 1, "#2 Coda", { " Coda" }, { 177 } },
        { 2, "To Coda #2", { "To Coda " }, { 177 } },
        { 3, "D.S. al Coda", { "D.S. al Coda" }, {} },
        { 4, "D.S. al Fine", { "D.S. al Fine" }, {} },
        { 5, "D.C. al Coda", { "D.C. al Coda" }, {} },
        { 6, "D.C. al Fine", { "D.C. al Fine" }, {} },
        { 7, "Fine", { "Fine" }, {} },
        { 3, "D.S. #1 al #2", { "D.S. ", " al " }, { 176, 177 } },
        { 0, "#3 and #", { "#3 and #" }, {} },
        { 0, "", {}, {} },
    };
    int bar = 0;
    for (const Case& c : cases) {
        CTextJumper* mark = PutMark<CTextJumper>(bar, Jumper<CTextJumper>(c.kind, c.text));
        ASSERT_NE(mark, nullptr);
        DrawMark(bar, mark);
        // The runs are compared as a whole list, so a call left over from an earlier mark would
        // fail this case as surely as a missing one.
        EXPECT_EQ(Texts("DrawTextLeft"), c.runs) << c.text;
        std::vector<int> glyphs;
        for (const auto& args : Args("DrawChar")) {
            // A recorded DrawChar call holds x, y and then the glyph code.
            glyphs.push_back(args[2]);
        }
        EXPECT_EQ(glyphs, c.glyphs) << c.text;
        // An empty text draws nothing, so there is no extent or baseline to check.
        if (!c.text.empty()) {
            const int32_t baseline = SystemTop(bar) - Units(bar, TextJumperRecord::kDefaultHeight);
            const CRect& extent = m_recorder.Extent();
            // Kinds 0 and 1 start at the measure's left edge and the later kinds end at its right
            // edge. The extent spans text and glyphs together, so "To Coda #2" is flush by its
            // closing glyph, not by its text.
            if (c.kind >= 2) {
                EXPECT_EQ(extent.right, Bar(bar)->GetRight()) << c.text << ": flush right";
            } else {
                EXPECT_EQ(extent.left, Bar(bar)->GetLeft()) << c.text << ": from the left edge";
            }
            // Only text runs sit exactly on the baseline. Glyphs add vertical offsets of their
            // own, which the next test checks.
            for (const auto& args : Args("DrawTextLeft")) {
                EXPECT_EQ(args[1], baseline) << c.text;
            }
        }
        mark->Delete();
        // Moving on gives the next case a fresh measure, and the modulo keeps the index inside the
        // score however long the list of cases grows.
        bar = (bar + 1) % kBars;
    }
}

TEST_F(Jumpers, TheSegnoDropsByItsOwnOffsetAndASixthOfItsSize)
{
    CTextJumper* mark = PutMark<CTextJumper>(2, Jumper<CTextJumper>(0, "#1#2"));
    // The size comes from the record's own glyph font, so the expected drop follows the default
    // font instead of a fixed number.
    const int glyphPoints = FontSpec::Load(mark->Rec() + TextJumperRecord::kGlyphFont).size;
    ASSERT_GT(glyphPoints, 0);
    DrawMark(2, mark);
    const auto glyphs = Args("DrawChar");
    ASSERT_EQ(glyphs.size(), 2u);
    const int32_t baseline = SystemTop(2) - Units(2, TextJumperRecord::kDefaultHeight);
    // The division comes first and is a whole-number one: a 20-point glyph gives 20 / 6 = 3 and 3
    // * 20 = 60 units below the baseline. The sum is converted to pixels once, because converting
    // its terms separately could round differently.
    EXPECT_EQ(glyphs[0][1], baseline + Units(2, -90 + glyphPoints / 6 * 20 + 90));
    // The coda has no size term, so its -90 and 90 cancel and it stands on the baseline.
    EXPECT_EQ(glyphs[1][1], baseline + Units(2, -90 + 90));
    EXPECT_LT(glyphs[0][0], glyphs[1][0]);
}

TEST_F(Jumpers, EachCharacterAndGlyphIsHitAndDragsItsOwnOffsets)
{
    // This text yields all three parts: the runs "To " and " ", the segno and the coda. That makes
    // the four targets asserted below.
    CTextJumper* mark = PutMark<CTextJumper>(3, Jumper<CTextJumper>(2, "To #1 #2"));
    DrawMark(3, mark);
    struct Target {
        int x, y;
        int16_t part;
        // ySign is the direction in which the stored value grows. A text's height counts upwards,
        // so dragging down by 12 lowers it by 12, while a glyph's y offset counts downwards and
        // grows by 12.
        int xField, yField, ySign;
    };
    std::vector<Target> targets;
    for (const auto& args : Args("DrawTextLeft")) {
        // The recorded point is the left end of the baseline, so one pixel right and one up lies
        // within the character.
        targets.push_back({ args[0] + 1, args[1] - 1, CTextJumper::kTextPart, TextJumperRecord::kXOffset,
                            TextJumperRecord::kHeight, -1 });
    }
    for (const auto& args : Args("DrawChar")) {
        const bool segno = args[2] == CTextJumper::kSegnoGlyph;
        targets.push_back({ args[0] + 1, args[1] - 1, segno ? CTextJumper::kSegnoPart : CTextJumper::kCodaPart,
                            segno ? TextJumperRecord::kSegnoX : TextJumperRecord::kCodaX,
                            segno ? TextJumperRecord::kSegnoY : TextJumperRecord::kCodaY, 1 });
    }
    ASSERT_EQ(targets.size(), 4u);
    for (const Target& t : targets) {
        // Cleared before each target, so a part left by the previous hit cannot pass for this one.
        GetHitState() = HitState {};
        ASSERT_TRUE(mark->HitTest(t.x, t.y)) << t.part;
        EXPECT_EQ(GetHitState().part, t.part);
        EXPECT_EQ(GetHitState().level, CTextJumper::kHitLevel);
        const int16_t x = LoadI16(mark->Rec() + t.xField);
        const int16_t y = LoadI16(mark->Rec() + t.yField);
        CDragState drag;
        drag.dx = 40;
        drag.dy = 12;
        // The drag is told only the distance. The part to move is the one HitTest has just left in
        // the hit state, so the two calls must stay in this order.
        mark->DragMove(&drag);
        EXPECT_EQ(LoadI16(mark->Rec() + t.xField), x + 40) << t.part;
        EXPECT_EQ(LoadI16(mark->Rec() + t.yField), y + 12 * t.ySign) << t.part;
        // The targets were taken from a single drawing, so the mark has to return to its starting
        // place before the next point is tried.
        mark->ResetOffsets();
    }
    // Far above the mark, and any point of an empty mark, are no hits.
    EXPECT_FALSE(mark->HitTest(targets[0].x, targets[0].y - 200));
    mark->SetText("");
    EXPECT_FALSE(mark->HitTest(targets[0].x, targets[0].y));
}

// An ending over measures 4, 5 and 6: the system breaks after measure 5.
class EndingOverABreak : public Jumpers {
protected:
    // A span of 3 counts the first measure, so the ending at measure 4 covers 4, 5 and 6. The last
    // assertion makes sure measure 6 really opens the second system, without which the tests of
    // this fixture would not cross a break.
    void SetUp() override
    {
        Jumpers::SetUp();
        Bytes b = Jumper<CEnding>(kJumperFirstEnding);
        StoreI16(b.data() + JumperRecord::kTarget, 3);
        m_ending = PutMark<CEnding>(kFirst, b);
        ASSERT_NE(m_ending, nullptr);
        ASSERT_EQ(Bar(kFirst + 2)->GetLine(), Score().GetLine(1));
    }
    // Draws measure m whole and answers its lines.
    std::vector<std::vector<int>> LinesOf(int m)
    {
        // The recorder is emptied first but not afterwards, so a test can still read the label
        // text of the measure just drawn.
        m_recorder.Clear();
        Bar(m)->Draw();
        std::vector<std::vector<int>> lines;
        const int32_t y = BracketY(m);
        for (const auto& args : Args("DrawLine")) {
            // Keeps the lines that start at the bracket's height: the bracket line itself and the
            // hooks, which run down from it. Other lines of the measure, starting elsewhere, are
            // left out.
            if (args[1] == y) {
                lines.push_back(args);
            }
        }
        return lines;
    }
    // Worked out for each measure, because measure 6 lies on another system and so has a different
    // top.
    int32_t BracketY(int m) { return SystemTop(m) - Units(m, EndingRecord::kDefaultHeight); }
    POINT LeftCorner() { return { Bar(kFirst)->GetLeft(), static_cast<LONG>(BracketY(kFirst)) }; }

    static constexpr int kFirst = 4;
    CEnding* m_ending { nullptr };
};

TEST_F(EndingOverABreak, HooksAndLabelOnlyWhereTheyBelong)
{
    const int hook = Units(kFirst, EndingRecord::kDefaultHook);
    // First measure: the line from its left edge, the left hook and the label.
    auto first = LinesOf(4);
    const int32_t y4 = BracketY(4);
    // A recorded line holds x and y of its start, then x and y of its end. The hook therefore
    // shows as a line with equal x values that ends hook pixels lower.
    EXPECT_EQ(first, (std::vector<std::vector<int>> { { Bar(4)->GetLeft(), y4, Bar(4)->GetRight(), y4 },
                                                      { Bar(4)->GetLeft(), y4, Bar(4)->GetLeft(), y4 + hook } }));
    EXPECT_EQ(Texts("DrawTextLeft"), (std::vector<std::string> { "1." }));
    // Middle measure: the line only.
    auto middle = LinesOf(5);
    // Measure 5 shares the first system with measure 4, so y4 serves for both.
    EXPECT_EQ(middle, (std::vector<std::vector<int>> { { Bar(5)->GetLeft(), y4, Bar(5)->GetRight(), y4 } }));
    EXPECT_TRUE(Texts("DrawTextLeft").empty());
    // Last measure, on the next system: the line to its right end and the right hook.
    auto last = LinesOf(6);
    ASSERT_EQ(last.size(), 2u);
    const int32_t y6 = BracketY(6);
    EXPECT_EQ(last[0][0], Bar(6)->GetLeft());
    EXPECT_LE(last[0][2], Bar(6)->GetRight()) << "the right end sits a little inside the measure";
    EXPECT_GE(last[0][2], Bar(6)->GetRight() - 2);
    // The hook must start where the line was drawn to end, not at the measure's edge, or a gap
    // would show at the corner.
    EXPECT_EQ(last[1], (std::vector<int> { last[0][2], y6, last[0][2], y6 + hook }));
    EXPECT_TRUE(Texts("DrawTextLeft").empty());
    // The measure after it has nothing.
    EXPECT_TRUE(LinesOf(7).empty());
}

// A page (or a print job over its pages) holds a lookup that carries each measure's look back for an ending on to
// the next measure drawn. With one held, every measure draws what it draws without one, in a page's order and out
// of it: a carried answer must neither hide an ending met in between nor keep one the walk has passed.
TEST_F(EndingOverABreak, AHeldLookupDrawsWhatTheWalkDraws)
{
    // A second ending over measures 1 and 2, before the one over 4 to 6.
    Bytes b = Jumper<CEnding>(kJumperFirstEnding);
    // A span of 2 from measure 1 ends at measure 2, which leaves measure 3 uncovered between the
    // two endings.
    StoreI16(b.data() + JumperRecord::kTarget, 2);
    ASSERT_NE(PutMark<CEnding>(1, b), nullptr);
    std::vector<std::vector<std::vector<int>>> plain;
    // Drawn with no lookup held, these are the reference that the later passes are compared with.
    for (int m = 0; m < Score().GetBarCount(); ++m) {
        plain.push_back(LinesOf(m));
    }
    // These checks keep the comparison meaningful: if the covered measures drew no bracket, both
    // sides would be empty and agree for nothing.
    ASSERT_FALSE(plain[2].empty()) << "measure 2 draws the covering part of measure 1's ending";
    ASSERT_TRUE(plain[3].empty());
    ASSERT_FALSE(plain[5].empty());
    ASSERT_FALSE(plain[6].empty());
    const std::vector<std::vector<int>> orders {
        { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, // a page's order
        { 3, 5, 6, 7 },                           // a page starting after an ending began
        { 6, 5, 2, 7, 3, 11, 0, 2, 2, 6 },        // backwards and repeated
    };
    for (const std::vector<int>& order : orders) {
        // A new lookup for each order, held across its measures. In the third order, measure 5
        // finds the ending that began at 4, and measure 2 right after it must find the one from 1
        // instead; measure 7 must then find neither.
        CBar::EndingLookup lookup(&Score());
        for (int m : order) {
            EXPECT_EQ(LinesOf(m), plain[static_cast<size_t>(m)]) << "measure " << m;
        }
    }
}

TEST_F(EndingOverABreak, HitPartsAtTheHooksCornersAndLabel)
{
    const int hook = Units(kFirst, EndingRecord::kDefaultHook);
    Bar(kFirst)->SetContext();
    const POINT corner = LeftCorner();
    // The right corner: the last measure's right end on the next system.
    m_recorder.Clear();
    Bar(6)->Draw();
    const auto lines = Args("DrawLine");
    ASSERT_FALSE(lines.empty());
    // Read off the drawing because the right end sits slightly inside the measure. It takes the
    // first line recorded for measure 6, so a line drawn ahead of the bracket would move this
    // point.
    const POINT right { lines[0][2], lines[0][1] };
    // The label has a height and x offset of its own, so its point is worked out separately from
    // the corner.
    const int32_t labelY = SystemTop(kFirst) - Units(kFirst, EndingRecord::kDefaultLabelHeight);
    const int32_t labelX = Bar(kFirst)->GetLeft() + EndingRecord::kDefaultLabelX / 20; // at 100 %
    struct Case {
        POINT p;
        int16_t part;
    };
    const Case cases[] = {
        { { labelX + 1, labelY - 1 }, CEnding::kLabelPart },       { corner, CEnding::kLeftCornerPart },
        { { corner.x, corner.y + hook }, CEnding::kLeftHookPart }, { right, CEnding::kRightCornerPart },
        { { right.x, right.y + hook }, CEnding::kRightHookPart },
    };
    // Measure 6 was drawn in between, so the ending's own measure is made current again. The
    // right-hand points lie on the next system and still have to be hit from there.
    Bar(kFirst)->SetContext();
    for (const Case& c : cases) {
        GetHitState() = HitState {};
        ASSERT_TRUE(m_ending->HitTest(c.p.x, c.p.y)) << c.part;
        EXPECT_EQ(GetHitState().part, c.part);
        EXPECT_EQ(GetHitState().level, CEnding::kHitLevel);
    }
    // This point is under the line and clear of both hooks, in the open inside of the bracket,
    // which is not part of the ending.
    EXPECT_FALSE(m_ending->HitTest(corner.x + 30, corner.y + hook / 2));
    m_ending->SetLabel("");
    EXPECT_FALSE(m_ending->HitTest(labelX + 1, labelY - 1));
}

TEST_F(EndingOverABreak, DragsMoveOneAxisAndKeepTheHookAtLeast240)
{
    // The part is set by hand in place of a hit test. Flag 1 marks a horizontal drag. Each call
    // starts with a fresh drag state but works on the fields the previous drag left, so the
    // expected numbers below build on one another.
    auto drag = [&](int16_t part, int dx, int dy, bool horizontal) {
        GetHitState().part = part;
        CDragState state;
        state.flags = horizontal ? 1 : 0;
        state.dx = static_cast<int16_t>(dx);
        state.dy = static_cast<int16_t>(dy);
        Bar(kFirst)->SetContext();
        m_ending->DragMove(&state);
    };
    auto field = [&](int offset) { return m_ending->GetField(offset); };
    // A vertical drag of the left hook end shortens both hooks of a closed ending, never below 240.
    drag(CEnding::kLeftHookPart, 50, -20, false);
    // Both hooks start at 270, and 270 - 20 = 250.
    EXPECT_EQ(field(EndingRecord::kLeftHook), 250);
    EXPECT_EQ(field(EndingRecord::kRightHook), 250);
    EXPECT_EQ(field(EndingRecord::kLeftEnd), 0) << "the horizontal part of a vertical drag is dropped";
    drag(CEnding::kLeftHookPart, 0, -100, false);
    // 250 - 100 would be 150, so both hooks stop at the floor of 240.
    EXPECT_EQ(field(EndingRecord::kLeftHook), 240);
    EXPECT_EQ(field(EndingRecord::kRightHook), 240);
    // An open ending's right end stays open.
    m_ending->SetField(EndingRecord::kRightHook, 0);
    drag(CEnding::kLeftHookPart, 0, 60, false);
    EXPECT_EQ(field(EndingRecord::kLeftHook), 300);
    EXPECT_EQ(field(EndingRecord::kRightHook), 0);
    // The left corner carries the label along; a horizontal drag drops the vertical part.
    drag(CEnding::kLeftCornerPart, 30, 10, true);
    // The 10 in dy is dropped here, so the height keeps its default. The next drag has the same
    // distances with the flag off, and then only the heights change.
    EXPECT_EQ(field(EndingRecord::kLeftEnd), 30);
    EXPECT_EQ(field(EndingRecord::kLabelX), EndingRecord::kDefaultLabelX + 30);
    EXPECT_EQ(field(EndingRecord::kHeight), EndingRecord::kDefaultHeight);
    drag(CEnding::kLeftCornerPart, 30, 10, false);
    // Heights count upwards from the staff, so dragging down by 10 takes 10 away, from the line
    // and the label alike.
    EXPECT_EQ(field(EndingRecord::kHeight), EndingRecord::kDefaultHeight - 10);
    EXPECT_EQ(field(EndingRecord::kLabelHeight), EndingRecord::kDefaultLabelHeight - 10);
    drag(CEnding::kLabelPart, -20, 0, true);
    // The label had already gone 30 along with the corner, and 30 - 20 leaves 10. The label moves
    // alone this time.
    EXPECT_EQ(field(EndingRecord::kLabelX), EndingRecord::kDefaultLabelX + 10);
    drag(CEnding::kRightHookPart, 0, 24, false);
    // The right hook was open at 0, and dragging its own end by 24 stores 24: the floor of 240 is
    // not applied on this path.
    EXPECT_EQ(field(EndingRecord::kRightHook), 24);
}

TEST_F(EndingOverABreak, TheRightCornerDraggedOntoAnotherMeasureChangesTheSpan)
{
    auto dragTo = [&](int bar, int dxFromRight, bool horizontal) {
        GetHitState().part = CEnding::kRightCornerPart;
        CDragState state;
        state.flags = horizontal ? 1 : 0;
        // A distance that must not show up in the results: a horizontal drag of this corner takes
        // its right end from the point, not from dx.
        state.dx = 10;
        RECT system;
        Bar(bar)->GetLine()->GetLineRect(system);
        // Halfway down the system, so the point falls clearly on the system of the wanted measure
        // and x then picks the measure.
        state.point = CPoint(Bar(bar)->GetRight() + dxFromRight, (system.top + system.bottom) / 2);
        Bar(kFirst)->SetContext();
        m_ending->DragMove(&state);
    };
    dragTo(8, -20, true);
    // Measures 4 to 8, both ends counted, make 8 - 4 + 1 = 5.
    EXPECT_EQ(m_ending->GetSpan(), 5);
    // Right end offsets are page units (1/20 point): 20 pixels left of the edge at 100 % is -400.
    EXPECT_EQ(m_ending->GetField(EndingRecord::kRightEnd), -400);
    dragTo(5, -5, true);
    // Back on the first system: 5 - 4 + 1 = 2, and 5 pixels inside the edge give -5 * 20 = -100.
    EXPECT_EQ(m_ending->GetSpan(), 2);
    EXPECT_EQ(m_ending->GetField(EndingRecord::kRightEnd), -100);
    dragTo(1, 0, true);
    EXPECT_EQ(m_ending->GetSpan(), 1) << "never before the first measure";
    // Were the drag horizontal, measure 9 would make the span 6.
    dragTo(9, 0, false);
    EXPECT_EQ(m_ending->GetSpan(), 1) << "a vertical drag keeps the last measure";
}

TEST_F(EndingOverABreak, HandlesShowOnlyWhileTheCursorAsksAndNoDragRuns)
{
    // Counts everything recorded while the first measure draws. The handles are noticed only as
    // extra calls, so nothing else may change between two counts.
    auto handleCalls = [&] {
        m_recorder.Clear();
        Bar(kFirst)->Draw();
        return m_recorder.Calls().size();
    };
    const size_t plain = handleCalls();
    m_doc->GetCursor().state = CEnding::kShowHandles;
    EXPECT_GT(handleCalls(), plain);
    GetItemDrawState().dragInProgress = true;
    EXPECT_EQ(handleCalls(), plain);
    // Put back by hand, because this draw state is reached through a global accessor and not held
    // by the fixture.
    GetItemDrawState().dragInProgress = false;
}

TEST_F(EndingOverABreak, InvalidationCoversTheBracketOnEachSystem)
{
    // Has to exist before Invalidate runs in order to record the areas it asks for.
    RepaintRecorder repaints(*m_doc);
    Bar(kFirst)->SetContext();
    m_ending->Invalidate();
    for (int m = 4; m <= 6; ++m) {
        bool covered = false;
        for (const auto& r : repaints.Areas()) {
            // One single area must span the measure and contain the bracket line. The two pixels
            // allowed on the right match the right end's place slightly inside the last measure.
            covered = covered || (r.rect.left <= Bar(m)->GetLeft() + 1 && r.rect.right >= Bar(m)->GetRight() - 2 &&
                                  r.rect.top <= BracketY(m) && r.rect.bottom > BracketY(m));
        }
        EXPECT_TRUE(covered) << m;
    }
}

// A page with jump marks, endings, symbols and figures, written out to look at.
TEST_F(Jumpers, ThePageOfJumpsSymbolsAndFiguresIsWrittenAsAPicture)
{
    // Segno, To Coda, a first ending across the system break and an open second ending, D.S. al Coda, the coda,
    // a Fine above the last measure and one below the system.
    fixture::AddBarItem(*Bar(0), Jumper<CTextJumper>(0, "#1"));
    fixture::AddBarItem(*Bar(2), Jumper<CTextJumper>(2, "To Coda #2"));
    Bytes first = Jumper<CEnding>(kJumperFirstEnding);
    // Measures 5 and 6, which lie on either side of the system break.
    StoreI16(first.data() + JumperRecord::kTarget, 2);
    fixture::AddBarItem(*Bar(5), first);
    Bytes second = Jumper<CEnding>(kJumperSecondEnding);
    second[JumperRecord::kPasses] = 2;
    CJumper::WriteText(second.data() + EndingRecord::kLabel, "2.");
    // With no right hook the second ending stays open at its right end.
    StoreI16(second.data() + EndingRecord::kRightHook, 0);
    fixture::AddBarItem(*Bar(7), second);
    fixture::AddBarItem(*Bar(8), Jumper<CTextJumper>(3, "D.S. al Coda"));
    fixture::AddBarItem(*Bar(10), Jumper<CTextJumper>(1, "#2 Coda"));
    fixture::AddBarItem(*Bar(11), Jumper<CTextJumper>(7, "Fine"));
    {
        Bytes fine = Jumper<CTextJumper>(7, "Fine");
        // Replaces the default height, which would put this Fine above the staff like the one in
        // measure 11.
        StoreI16(fine.data() + TextJumperRecord::kHeight, TextJumperRecord::kFineHeight);
        fixture::AddBarItem(*Bar(4), fine);
    }
    // Builds a stored symbol record at a position in its measure, with offsets and font written
    // over the defaults of the bare item.
    auto symbol = [](BYTE kind, int code, uint16_t pos, int16_t x, int16_t y, int face, int16_t size) {
        Bytes b = fixture::Item({ .type = kSymbolItem, .pos = pos });
        b[SymbolRecord::kKind] = kind;
        b[SymbolRecord::kCode] = static_cast<BYTE>(code);
        StoreI16(b.data() + SymbolRecord::kXOffset, x);
        StoreI16(b.data() + SymbolRecord::kYOffset, y);
        FontSpec { static_cast<int16_t>(face), size, 0, 0 }.Store(b.data() + SymbolRecord::kFont);
        return b;
    };
    const int music = GetDefaultFonts().music.face;
    const int text = GetDefaultFonts().text.face;
    auto figure = [](BYTE shape, BYTE options, uint16_t pos, int16_t startY, int16_t endBar, uint16_t endPos,
                     int16_t endY) {
        Bytes b = fixture::Item({ .type = kGraphicItem, .pos = pos, .subtype = shape });
        b[GraphicRecord::kOptions] = options;
        StoreI16(b.data() + GraphicRecord::kLineWidth, 20);
        StoreI16(b.data() + GraphicRecord::kStartY, startY);
        StoreI16(b.data() + GraphicRecord::kEndBar, endBar);
        StoreU16(b.data() + GraphicRecord::kEndPos, endPos);
        StoreI16(b.data() + GraphicRecord::kEndY, endY);
        // The radius is written for a rounded rectangle only, and the fractions and control
        // heights below for a curve only.
        if (shape == GraphicRecord::kRoundRect) {
            StoreI16(b.data() + GraphicRecord::kRadius, 12);
        }
        if (shape == GraphicRecord::kCurve) {
            StoreI16(b.data() + GraphicRecord::kFraction1, 256);
            StoreI16(b.data() + GraphicRecord::kFraction2, 768);
            StoreI16(b.data() + GraphicRecord::kControl1Y, -300);
            StoreI16(b.data() + GraphicRecord::kControl2Y, -300);
        }
        return b;
    };
    // Both tracks are emptied in these measures before anything is added, so that the symbols and
    // figures stand there alone.
    for (int b : { 1, 2, 8, 10 }) {
        Empty(0, b);
        Empty(1, b);
    }
    fixture::AddTrackItems(Score(), 0, 1,
                           { symbol(SymbolRecord::kMusicFont | SymbolRecord::kCentred, 141, 512, 0, 120, music, 24) });
    fixture::AddTrackItems(
        Score(), 0, 2, { symbol(SymbolRecord::kMusicFont | SymbolRecord::kCentred, 142, 1023, 120, 120, music, 24) });
    fixture::AddTrackItems(
        Score(), 1, 1,
        { figure(GraphicRecord::kRectangle, 0, 100, -240, 0, 900, 240), symbol(0, '*', 500, 0, 0, text, 18) });
    fixture::AddTrackItems(Score(), 1, 2, { figure(GraphicRecord::kOval, 0, 100, -240, 0, 900, 240) });
    fixture::AddTrackItems(Score(), 0, 8,
                           { figure(GraphicRecord::kLine, GraphicRecord::kEndArrow, 0, 360, 1, 1000, 360) });
    fixture::AddTrackItems(Score(), 1, 8, { figure(GraphicRecord::kCurve, 0, 100, 0, 1, 900, 0) });
    fixture::AddTrackItems(Score(), 1, 11, { symbol(SymbolRecord::kBarline, 0, 512, 0, 0, music, 24) });
    fixture::AddTrackItems(Score(), 1, 10,
                           { figure(GraphicRecord::kRoundRect, GraphicRecord::kFilled, 200, -120, 0, 800, 120) });
    // The items went straight into the lists, so the score is relinked and laid out once they are
    // all in, and only then is the page saved.
    Score().Relink();
    LayOut(100);
    const std::filesystem::path file = fixture::SaveLaidOutPagePicture(*m_doc, "jumps-symbols-figures.png");
    // Stops here when no file was written, since file_size throws for a path that does not exist.
    ASSERT_FALSE(file.empty());
    // Only a rough sign that the picture has content; what it shows is left to the eye.
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
