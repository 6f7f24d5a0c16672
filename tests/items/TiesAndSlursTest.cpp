// The spanner base on a laid-out score (end points, folding back, cross-staff ends, handles, marquee, emptiness),
// ties (widening, apex, level drags, defaults, flips from both note paths, the ties written for a chord) and slurs
// (placement depth, the curve handle, whole drags, missing notes).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/CValueScope.h"
#include "foundation/Geometry.h"
#include "items/CGlissando.h"
#include "items/CNote.h"
#include "items/CSlur.h"
#include "items/CTie.h"
#include "items/NoteRecord.h"
#include "items/SpannerRecord.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/items/SpannerTestSupport.h"

namespace {

using fixture::Bytes;
using fixture::Note;
using fixture::Span;

// Takes the record by value and answers the patched copy, so calls can be nested to set several
// fields of one record. The offset is not checked: two bytes from there must lie inside the
// record.
Bytes WithShort(Bytes record, int offset, int16_t value)
{
    StoreI16(record.data() + offset, value);
    return record;
}

// Puts both ends on one line, as a tie joins two heads of the same pitch. The key goes in as the
// pair id. The chord tests pass the key of the head the tie belongs to, and tests with a single
// tie leave it 0.
Bytes TieRecordAt(uint16_t pos, int16_t line, uint16_t endPos, int16_t curvature, BYTE key = 0)
{
    return WithShort(
        Span({ .type = kTieItem, .pos = pos, .startLine = line, .endLine = line, .endPos = endPos, .pairId = key }),
        TieRecord::kCurvature, curvature);
}

using SpannerItems = SpannerScore;

// The end measure is stored as a count from the start measure, so 2 from measure 3 asks for
// measure 5. The getters must then tell of the folded end, offset 0 and position 1023 instead of 2
// and 500, and the end point must agree with them.
TEST_F(SpannerItems, AnEndBeyondTheScoreFoldsBackIntoTheStartMeasure)
{
    Add(0, 3, { Span({ .type = kSlurItem, .pos = 100, .endBar = 2, .endPos = 500 }) });
    auto* slur = First<CSlur>(0, 3, kSlurItem);
    CPoint start;
    CPoint end;
    slur->GetEndPoints(&start, &end);
    EXPECT_EQ(slur->GetEndBar(), 0);
    EXPECT_EQ(slur->GetEndPos(), 1023);
    EXPECT_EQ(end.x, Score().GetBar(3)->PosToX(1023));
}

TEST_F(SpannerItems, EndPointsLieOnTheStaffOfEachEnd)
{
    struct Case {
        const char* name;
        int startStaff;
        int endStaff;
    };
    for (const Case c : { Case { "own staff", 0, 0 }, Case { "end on the staff below", 0, 1 },
                          Case { "start on the staff below", 1, 0 } }) {
        // Each case starts on a score of its own. Without this First would find the item an
        // earlier case added, and every later case would test that one again.
        SetUp();
        Add(0, 0,
            { Span({ .type = kGlissandoItem,
                     .pos = 100,
                     .startLine = 2,
                     .endLine = -3,
                     .endPos = 700,
                     .startStaff = c.startStaff,
                     .endStaff = c.endStaff }) });
        auto* gliss = First<CGlissando>(0, 0, kGlissandoItem);
        CPoint start;
        CPoint end;
        gliss->GetEndPoints(&start, &end);
        const CLine* line = Score().GetLine(0);
        EXPECT_EQ(start.y, line->GetStaff(c.startStaff)->StaffPosToY(2)) << c.name;
        EXPECT_EQ(end.y, line->GetStaff(c.endStaff)->StaffPosToY(-3)) << c.name;
        EXPECT_EQ(start.x, Score().GetBar(0)->PosToX(100)) << c.name;
        EXPECT_EQ(end.x, Score().GetBar(0)->PosToX(700)) << c.name;
    }
}

// The record stays a single slur in measure 1; only the drawing splits it. The end offset of 1
// counts from measure 1 and so means measure 2.
TEST_F(SpannerItems, AnEndOnTheNextSystemIsDrawnOnBothSystems)
{
    // Measure 1 ends the first system; the slur ends in measure 2 on the second.
    Add(0, 1, { Span({ .type = kSlurItem, .pos = 500, .endBar = 1, .endPos = 300 }) });
    auto* slur = First<CSlur>(0, 1, kSlurItem);
    slur->PrepareDraw();
    slur->DrawItem();
    const auto curves = m_artist.CallsOf("DrawCurve");
    ASSERT_EQ(curves.size(), 2u);
    // On the first system the curve starts at its note; on the second it ends at measure 2's position 300.
    EXPECT_EQ(curves[0].args[0], Score().GetBar(1)->PosToX(500));
    // A curve is recorded as four points in x, y pairs, so args[0] is the x of its first point and
    // args[6] the x of its last.
    EXPECT_EQ(curves[1].args[6], Score().GetBar(2)->PosToX(300));
}

// Handles are recorded as FillRectColor and the line itself as DrawGlissando, so the two are
// counted apart. An end measure of -1 stands for no end: it takes the handles away even from a
// selected item, but the line is still drawn once.
TEST_F(SpannerItems, HandlesShowOnlyOnASelectedItemWithAnEnd)
{
    struct Case {
        const char* name;
        BYTE flags;
        int16_t endBar;
        size_t handles;
    };
    const Case cases[] = {
        { "selected", BarItemRecord::kSelected, 0, 3 },
        { "not selected", 0, 0, 0 },
        { "selected without an end", BarItemRecord::kSelected, -1, 0 },
    };
    for (const Case& c : cases) {
        SetUp();
        // The recorder keeps its calls until it is cleared, so the counts of one case would
        // otherwise run on into the next.
        m_artist.Clear();
        Add(0, 0,
            { Span({ .type = kGlissandoItem, .pos = 100, .flags = c.flags, .endBar = c.endBar, .endPos = 600 }) });
        auto* gliss = First<CGlissando>(0, 0, kGlissandoItem);
        gliss->PrepareDraw();
        gliss->DrawShape();
        EXPECT_EQ(m_artist.CallsOf("FillRectColor").size(), c.handles) << c.name;
        EXPECT_EQ(m_artist.CallsOf("DrawGlissando").size(), 1u) << c.name;
    }
}

// Only the item's points count, not the line drawn between them. The points are the start, the
// middle handle and the end, in that order.
TEST_F(SpannerItems, AMarqueePicksAnItemOnlyWithOneOfItsPointsInside)
{
    Add(0, 0, { Span({ .type = kGlissandoItem, .pos = 100, .startLine = 4, .endLine = -4, .endPos = 900 }) });
    auto* gliss = First<CGlissando>(0, 0, kGlissandoItem);
    const std::vector<POINT> p = Points(gliss);
    ASSERT_EQ(p.size(), 3u);
    struct Case {
        const char* name;
        RECT marquee;
        BOOL expected;
    };
    // The third rectangle keeps 5 pixels away from the start and the middle in x, so it holds no
    // point. The last has its left greater than its right and its top greater than its bottom, so
    // the test must put the sides in order before it compares.
    const Case cases[] = {
        { "around the start", { p[0].x - 2, p[0].y - 2, p[0].x + 2, p[0].y + 2 }, TRUE },
        { "around the middle handle", { p[1].x - 1, p[1].y - 1, p[1].x + 1, p[1].y + 1 }, TRUE },
        { "crossing the line between the points", { p[0].x + 5, p[1].y - 2, p[1].x - 5, p[1].y + 40 }, FALSE },
        { "turned round, around the end", { p[2].x + 3, p[2].y + 3, p[2].x - 3, p[2].y - 3 }, TRUE },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gliss->IntersectsRect(&c.marquee), c.expected) << c.name;
    }
}

// The span from 200 to 600 counts both of its ends: a note at 600 keeps the slur, one at 601 does
// not. A note of another voice or one marked removed does not count, even in the middle at 400.
TEST_F(SpannerItems, AnItemIsEmptyOnlyWithoutANoteOfItsVoiceFromStartToEnd)
{
    struct Case {
        const char* name;
        Bytes note;
        BOOL empty;
    };
    const Case cases[] = {
        { "a note at the start", Note({ .pos = 200 }), FALSE },
        { "a note at the end", Note({ .pos = 600 }), FALSE },
        { "a note after the end", Note({ .pos = 601 }), TRUE },
        { "a note of another voice", Note({ .pos = 400, .voice = 2 }), TRUE },
        { "a removed note", Note({ .pos = 400, .flags = BarItemRecord::kRemoved }), TRUE },
    };
    for (const Case& c : cases) {
        SetUp();
        Add(0, 0, { c.note, Span({ .type = kSlurItem, .pos = 200, .endPos = 600 }) });
        auto* slur = First<CSlur>(0, 0, kSlurItem);
        // With FALSE the call only answers, and with TRUE it also marks an empty item as removed.
        // The asking call has to come first, since the other one changes the state being checked.
        // The slur can still be read afterwards because removal is a flag on it.
        EXPECT_EQ(slur->RemoveIfEmpty(FALSE), c.empty) << c.name;
        EXPECT_FALSE(slur->IsRemoved()) << c.name;
        EXPECT_EQ(slur->RemoveIfEmpty(TRUE), c.empty) << c.name;
        EXPECT_EQ(slur->IsRemoved(), c.empty != FALSE) << c.name;
    }
}

TEST_F(SpannerItems, NudgingLeavesAnItemWhoseHeadIsSelected)
{
    struct Case {
        const char* name;
        BYTE headShape;
        bool moves;
    };
    for (const Case c :
         { Case { "head not selected", 0, true }, Case { "head selected", HeadRecord::kSelected, false } }) {
        SetUp();
        Add(0, 0,
            { Note({ .pos = 100,
                     .heads = { { .line = 2, .tieBits = HeadRecord::kTieStarts, .shapeBits = c.headShape } } }),
              TieRecordAt(100, 2, 500, 120) });
        auto* tie = First<CTie>(0, 0, kTieItem);
        tie->MoveBy(1, 1);
        // The offsets start at 0, so a value other than 0 means that the nudge reached this end.
        EXPECT_EQ(tie->GetStartX() != 0, c.moves) << c.name;
        EXPECT_EQ(tie->GetStartY() != 0, c.moves) << c.name;
        EXPECT_EQ(tie->GetEndX() != 0, c.moves) << c.name;
    }
}

// A drop turns the dragged offset into a new anchor: the slur's start goes from position 100 to
// the note at 400, and the slur mark goes onto that note. The end was not dragged and keeps
// position 700 and its mark. Ctrl decides only whether the note at 100 keeps its old mark.
TEST_F(SpannerItems, ADroppedSlurIsReanchoredToTheNotesNearItsEnds)
{
    struct Case {
        const char* name;
        bool ctrl;
        BYTE oldStartLink; // marks left on the note at 100
    };
    for (const Case c : { Case { "plain drop moves the start mark", false, 0 },
                          Case { "Ctrl keeps the old marks", true, NoteRecord::kSlurStarts } }) {
        SetUp();
        Add(0, 0, { Note({ .time = 0, .pos = 100, .link = NoteRecord::kSlurStarts }), Note({ .time = 480, .pos = 400 }),
                    Note({ .time = 960, .pos = 700, .link = NoteRecord::kSlurEnds }),
                    Span({ .type = kSlurItem, .pos = 100, .startLine = 4, .endLine = 4, .endPos = 700 }) });
        auto* slur = First<CSlur>(0, 0, kSlurItem);
        // The drag moved the start over the middle note.
        const CBar* bar = Score().GetBar(0);
        // This is the fine offset a drag would have left: the distance from the stored position
        // 100 to the x of the note at 400, in the offset's own units. The stored position itself
        // is still 100 until EndDrag.
        slur->SetXOffset(static_cast<int16_t>(bar->XToOffset(bar->PosToX(400), 100, slur)));
        CDragState drag;
        drag.moved = true;
        drag.ctrl = c.ctrl;
        // The document and the handle must be current before the drag begins, because neither is
        // passed in with the drag state. Handle 0 is the start of the slur.
        Current().doc = m_doc.get();
        Current().handleHit = 0;
        slur->BeginDrag(&drag);
        slur->EndDrag(&drag);
        // The measure is read afresh after the drop instead of going on with the old pointer,
        // since re-anchoring may put the slur elsewhere in the list. Finding exactly one slur also
        // shows that no copy was left at the old place.
        std::vector<CBarItem*> notes;
        std::vector<CSlur*> slurs;
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0))) {
            if (rec->IsNote()) {
                notes.push_back(rec);
            } else if (rec->IsSlur()) {
                slurs.push_back(static_cast<CSlur*>(rec));
            }
        }
        ASSERT_EQ(slurs.size(), 1u) << c.name;
        EXPECT_EQ(slurs[0]->GetPos(), 400) << c.name;
        EXPECT_EQ(slurs[0]->GetEndPos(), 700) << c.name;
        ASSERT_EQ(notes.size(), 3u) << c.name;
        // The mask takes only the link bits from the byte, so whatever else is kept there does not
        // disturb the comparison.
        auto link = [](CBarItem* n) { return LoadU8(n->Rec() + NoteRecord::kNoteLink) & NoteRecord::kLinkMask; };
        EXPECT_EQ(link(notes[0]), c.oldStartLink) << c.name;
        EXPECT_EQ(link(notes[1]), NoteRecord::kSlurStarts) << c.name;
        EXPECT_EQ(link(notes[2]), NoteRecord::kSlurEnds) << c.name;
        EXPECT_EQ(m_doc->GetCursor().bar, 0) << c.name;
    }
}

/// Ties

TEST_F(SpannerItems, ATieEndingLeftOfItsStartIsDrawnLeftToRight)
{
    // Start and end lie in the same measure with the start at 600 and the end at 200, so the
    // points come out in reverse and have to be exchanged before drawing.
    Add(0, 0, { TieRecordAt(600, 0, 200, 120) });
    auto* tie = First<CTie>(0, 0, kTieItem);
    tie->PrepareDraw();
    tie->DrawShape();
    const auto ties = m_artist.CallsOf("DrawTie");
    ASSERT_EQ(ties.size(), 1u);
    // A tie is recorded as three points in x, y pairs, the first end, the apex and the other end,
    // so args[0] and args[4] are the x values of the two ends.
    EXPECT_LT(ties[0].args[0], ties[0].args[4]);
}

// Both ends sit at position 500, and the start is shifted right by a head width, which puts it to
// the right of the end. With x at 200 and a head 12 wide the ends are 212 and 200 and their middle
// is 206, so the widened tie runs from 204 to 208. The sum of its ends is 412, which is 2 * 200 +
// 12.
TEST_F(SpannerItems, AShortTieIsWidenedSymmetricallyToFourPixels)
{
    Add(0, 0, { TieRecordAt(500, 0, 500, 120) });
    auto* tie = First<CTie>(0, 0, kTieItem);
    const std::vector<POINT> p = Points(tie);
    ASSERT_EQ(p.size(), 3u);
    const int32_t x = Score().GetBar(0)->PosToX(500);
    const int headWidth = Current().staff->GetHeadWidth();
    EXPECT_EQ(p[2].x - p[0].x, 4);
    // The widening keeps the middle between the shifted start and the end.
    EXPECT_EQ(p[0].x + p[2].x, 2 * x + headWidth);
}

TEST_F(SpannerItems, ATieInASpaceRisesAlittleMoreWhenShallow)
{
    struct Case {
        int16_t line;
        int16_t curvature;
        int32_t height; // units above the end
    };
    const Case cases[] = {
        { 1, 60, 90 }, { 1, 120, 120 }, { 2, 60, 60 }, { 1, -60, -90 }, { -3, -119, -149 }, { 1, 0, 0 },
    };
    for (const Case& c : cases) {
        SetUp();
        Add(0, 0, { TieRecordAt(100, c.line, 700, c.curvature) });
        auto* tie = First<CTie>(0, 0, kTieItem);
        const std::vector<POINT> p = Points(tie);
        // Pixel y grows downwards while a positive height means up, so the height is subtracted
        // from the level of the end.
        EXPECT_EQ(p[1].y, p[2].y - Current().staff->UnitsToPixels(c.height)) << c.line << " " << c.curvature;
        EXPECT_EQ(p[1].x, (p[0].x + p[2].x) / 2);
    }
}

// Dragging by 7 across and 30 down moves only the grabbed end sideways, but takes both ends down,
// so the tie never slants. On the apex the same movement changes only the curvature, from 120 to
// 90. Alt moves the whole tie whichever handle was hit and leaves the curvature at 120.
TEST_F(SpannerItems, TieDragsKeepBothEndsLevel)
{
    struct Case {
        const char* name;
        int16_t handle;
        bool alt;
        int16_t startX, endX, startY, curvature;
    };
    const Case cases[] = {
        { "start handle", 0, false, 7, 0, 30, 120 },
        { "apex handle", 1, false, 0, 0, 0, 90 },
        { "end handle moves both ends down", 2, false, 0, 7, 30, 120 },
        { "Alt moves the whole tie", 1, true, 7, 7, 30, 120 },
    };
    for (const Case& c : cases) {
        SetUp();
        Add(0, 0, { TieRecordAt(100, 0, 700, 120) });
        auto* tie = First<CTie>(0, 0, kTieItem);
        CDragState drag;
        drag.dx = 7;
        drag.dy = 30;
        drag.alt = c.alt;
        // DragMove learns which part is being dragged from the current context and not from the
        // drag state, so this must be set before the call.
        Current().handleHit = c.handle;
        tie->DragMove(&drag);
        EXPECT_EQ(tie->GetStartX(), c.startX) << c.name;
        EXPECT_EQ(tie->GetEndX(), c.endX) << c.name;
        EXPECT_EQ(tie->GetStartY(), c.startY) << c.name;
        EXPECT_EQ(tie->GetEndY(), tie->GetStartY()) << c.name;
        EXPECT_EQ(tie->GetCurvature(), c.curvature) << c.name;
    }
}

// Works on a lone record without a score. The curvature is 120, or 60 for a short note, and
// positive when the tie goes up. The lift has the opposite sign, since offsets count downwards:
// -45 raises an upward tie off its head and 45 lowers a downward one.
TEST(Tie, InitTieDefaults)
{
    struct Case {
        const char* name;
        bool crosses, upward, shortNote;
        int16_t endBar, curvature, lift;
    };
    const Case cases[] = {
        { "long, upward", false, true, false, 0, 120, -45 },
        { "short, upward", false, true, true, 0, 60, -45 },
        { "long, downward, over the bar line", true, false, false, 1, -120, 45 },
        { "short, downward", false, false, true, 0, -60, 45 },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(Span({ .type = kTieItem }));
        auto* tie = item.As<CTie>();
        // The staff offset -1 and the line -3 are passed once and must reach both ends. The values
        // differ from each other, so a field filled from the wrong argument is noticed. Crossing
        // the bar line shows only in the end measure, 1 instead of 0.
        tie->InitTie(-1, 240, 300, 700, -3, 5, c.crosses, c.upward, c.shortNote);
        EXPECT_EQ(tie->GetType(), kTieItem) << c.name;
        EXPECT_EQ(tie->GetVoice(), 5) << c.name;
        EXPECT_EQ(tie->GetTime(), 240) << c.name;
        EXPECT_EQ(tie->GetPos(), 300) << c.name;
        EXPECT_EQ(tie->GetEndPos(), 700) << c.name;
        EXPECT_EQ(tie->GetStartStaffOffset(), -1) << c.name;
        EXPECT_EQ(tie->GetEndStaffOffset(), -1) << c.name;
        EXPECT_EQ(tie->GetStartLine(), -3) << c.name;
        EXPECT_EQ(tie->GetEndLine(), -3) << c.name;
        EXPECT_EQ(tie->GetEndBar(), c.endBar) << c.name;
        EXPECT_EQ(tie->GetCurvature(), c.curvature) << c.name;
        EXPECT_EQ(tie->GetStartY(), c.lift) << c.name;
        EXPECT_EQ(tie->GetEndY(), c.lift) << c.name;
        EXPECT_EQ(tie->IsUpward() != FALSE, c.upward) << c.name;
    }
}

// The stored bytes of a tie as BuildNoteTies writes it (the size field holds the memory size).
Bytes ExpectedTie(BYTE voice, uint16_t time, uint16_t pos, int16_t line, uint16_t endPos, int16_t endBar,
                  int16_t startX, int16_t lift, int16_t endX, int16_t curvature, BYTE key)
{
    // The record starts out all zero and whole records are compared, so a built tie must also hold
    // zero in every field that is not set below.
    Bytes b(TieRecord::kStoredSize, 0);
    // In memory the object word stands in front of the stored bytes. The size field counts it,
    // though the bytes compared here do not contain it.
    StoreI16(b.data() + ItemRecord::kSize, TieRecord::kStoredSize + ItemRecord::kObjectWord);
    b[ItemRecord::kType] = kTieItem;
    b[BarItemRecord::kFlags] = static_cast<BYTE>(BarItemRecord::kPartSelected | (voice << BarItemRecord::kVoiceShift));
    StoreU16(b.data() + BarItemRecord::kTime, time);
    StoreU16(b.data() + BarItemRecord::kPos, pos);
    // The key sits one bit up in its byte and leaves the lowest bit clear: key 60 is stored as
    // 120. The byte has room for keys up to 127.
    b[SpannerRecord::kKeyByte] = static_cast<BYTE>(key << 1);
    StoreI16(b.data() + SpannerRecord::kStartLine, line);
    StoreI16(b.data() + SpannerRecord::kEndLine, line);
    StoreI16(b.data() + SpannerRecord::kEndBar, endBar);
    StoreU16(b.data() + SpannerRecord::kEndPos, endPos);
    StoreI16(b.data() + SpannerRecord::kStartX, startX);
    StoreI16(b.data() + SpannerRecord::kStartY, lift);
    StoreI16(b.data() + SpannerRecord::kEndX, endX);
    StoreI16(b.data() + SpannerRecord::kEndY, lift);
    StoreI16(b.data() + TieRecord::kCurvature, curvature);
    return b;
}

// The lowest head's tie goes down and the highest head's goes up; the middle one depends on its
// side and then its line. The offsets start from 30 and -30. A head right of the stem moves only
// the start, 30 + 120 = 150, while a head left of it moves both ends, 30 - 120 = -90 and -30 - 120
// = -150.
TEST(Tie, TheTiesOfAStemUpChordGoUpDownAndByLineAndSide)
{
    constexpr size_t kMemory = TieRecord::kStoredSize + ItemRecord::kObjectWord;
    struct Case {
        const char* name;
        fixture::HeadSpec middle;
        int16_t middleLift;
        int16_t middleCurvature;
        int16_t middleStartX;
        int16_t middleEndX;
    };
    const Case cases[] = {
        // Below the middle line but right of the stem: forced up.
        { "middle right of the stem", { .line = -3, .key = 65, .side = 1 }, -45, 120, 150, -30 },
        // Above the middle line, normal side: up by its line.
        { "middle above the middle line", { .line = 1, .key = 69 }, -45, 120, 30, -30 },
        // Below the middle line, left of the stem: down, its end moved left by the side.
        { "middle left of the stem", { .line = -3, .key = 65, .side = -1 }, 45, -120, -90, -150 },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(Note({ .time = 0,
                                         .pos = 100,
                                         .voice = 1,
                                         .value = 3,
                                         .stemUp = true,
                                         .heads = { { .line = -6, .key = 60 }, c.middle, { .line = 3, .key = 72 } } }),
                                  64);
        auto* note = item.As<CNote>();
        const int rightShift = c.middle.side == 1 ? 120 : 0;
        (void)rightShift;
        // Holds three ties in their memory form and five guard bytes, all filled with 0xEE. The
        // builder is told a size without those five, so a write past the stated end changes a
        // guard byte.
        std::vector<BYTE> buffer(3 * kMemory + 5, 0xEE);
        ASSERT_EQ(BuildNoteTies(note, 480, 600, 0, buffer.data(), buffer.size() - 5, false), 3) << c.name;
        const Bytes expected[3] = {
            ExpectedTie(1, 0, 100, -6, 600, 0, 30, 45, -30, -120, 60),
            ExpectedTie(1, 0, 100, c.middle.line, 600, 0, c.middleStartX, c.middleLift, c.middleEndX, c.middleCurvature,
                        c.middle.key),
            ExpectedTie(1, 0, 100, 3, 600, 0, 30, -45, -30, 120, 72),
        };
        for (int i = 0; i < 3; ++i) {
            // The ties lie one memory size apart in the order of the note's heads, and the stored
            // bytes of each begin after its object word.
            const BYTE* stored = buffer.data() + i * kMemory + ItemRecord::kObjectWord;
            EXPECT_EQ(Bytes(stored, stored + TieRecord::kStoredSize), expected[i]) << c.name << " tie " << i;
        }
        // Nothing written past what the buffer was said to hold.
        for (size_t k = buffer.size() - 5; k < buffer.size(); ++k) {
            EXPECT_EQ(buffer[k], 0xEE) << c.name;
        }
    }
}

// The stated size has room for one whole tie and 10 bytes more, while the chord would need two.
// The second tie must be left out entirely: even those 10 bytes stay untouched, and the answer
// counts only the ties that were written.
TEST(Tie, BuildingNeverWritesPastTheBuffer)
{
    constexpr size_t kMemory = TieRecord::kStoredSize + ItemRecord::kObjectWord;
    fixture::ItemFixture item(Note({ .pos = 100, .heads = { { .line = -6, .key = 60 }, { .line = 3, .key = 72 } } }),
                              64);
    std::vector<BYTE> buffer(2 * kMemory, 0xEE);
    EXPECT_EQ(BuildNoteTies(item.As<CNote>(), 0, 10, 0, buffer.data(), kMemory + 10, false), 1);
    for (size_t k = kMemory; k < buffer.size(); ++k) {
        EXPECT_EQ(buffer[k], 0xEE);
    }
    // A tie written for a first note of the next measure crosses the bar line.
    EXPECT_EQ(LoadI16(buffer.data() + ItemRecord::kObjectWord + SpannerRecord::kEndBar), 1);
}

TEST(Tie, OnlyMarkedHeadsGetTiesAndLoseTheirMarks)
{
    constexpr size_t kMemory = TieRecord::kStoredSize + ItemRecord::kObjectWord;
    fixture::ItemFixture item(
        Note({ .pos = 100,
               .heads = { { .line = -6, .key = 60 }, { .line = 3, .key = 72, .shapeBits = HeadRecord::kSelected } } }),
        64);
    auto* note = item.As<CNote>();
    std::vector<BYTE> buffer(2 * kMemory, 0);
    EXPECT_EQ(BuildNoteTies(note, 480, 600, 0, buffer.data(), buffer.size(), true), 1);
    EXPECT_EQ(LoadI16(buffer.data() + ItemRecord::kObjectWord + SpannerRecord::kStartLine), 3);
    EXPECT_FALSE(note->IsHeadSelected(1));
}

// The ties are stored the wrong way round, the lower head's with 120 and the upper one's with
// -120, and either call must turn both. In the second case the stem already points up, so the ties
// have to be put right even though the stem does not change.
TEST_F(SpannerItems, BothNotePathsTurnATie)
{
    // A plain function pointer is enough, since the lambdas below capture nothing.
    struct Case {
        const char* name;
        void (*turn)(CNote*);
    };
    const Case cases[] = {
        { "tie directions of the note", [](CNote* n) { n->SetTieDirections(); } },
        { "stem direction with the ties", [](CNote* n) { n->SetStemDirection(1, TRUE); } },
    };
    for (const Case& c : cases) {
        SetUp();
        // Two tied heads on a stem-up chord: the first tie goes under, the last over.
        Add(0, 0,
            { Note({ .pos = 100,
                     .stemUp = true,
                     .heads = { { .line = -2, .key = 64, .tieBits = HeadRecord::kTieStarts },
                                { .line = 2, .key = 71, .tieBits = HeadRecord::kTieStarts } } }),
              TieRecordAt(100, -2, 600, 120, 64), TieRecordAt(100, 2, 600, -120, 71) });
        auto* note = First<CNote>(0, 0, kNoteItem);
        c.turn(note);
        std::vector<int16_t> curvatures;
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0))) {
            if (rec->IsTie()) {
                curvatures.push_back(static_cast<CTie*>(rec)->GetCurvature());
            }
        }
        // The curvatures are gathered in record order, so the tie of the lower head comes first
        // and must now go down.
        EXPECT_EQ(curvatures, (std::vector<int16_t> { -120, 120 })) << c.name;
    }
}

// Ties written before their chord's heads settled (as the transcription writes them) follow their heads when the
// note's layout puts a head of a second beside the stem: a tie left at its head's old place starts inside the
// head and is a speck. A tie a person dragged keeps its offsets, and a head that stays keeps its tie as it is.
TEST_F(SpannerItems, TiesFollowTheirHeadsWhenTheChordsLayoutMovesThem)
{
    struct Case {
        const char* name;
        bool stemUp;
        int16_t movedStartX; // the tie of the head that moves, as stored before the layout
        int16_t movedEndX;
        int16_t wantStartX; // and after it
        int16_t wantEndX;
    };
    // A space is 120 units here. To the right only the start moves, 30 + 120 = 150, as the end
    // must still meet the next head; to the left both ends move, to -90 and -150. These are the
    // offsets BuildNoteTies gives for heads on those sides. A start of 75 is not the 30 that is
    // written by default, which is how a dragged tie is told apart.
    const Case cases[] = {
        // The upper head of a second goes right of an up stem: its tie starts a space later.
        { "up stem, written beside the stem", true, 30, -30, 150, -30 },
        // The lower head goes left of a down stem: its tie starts and ends a space earlier.
        { "down stem, written beside the stem", false, 30, -30, -90, -150 },
        // Dragged away from where it was written: the person's offsets stay.
        { "up stem, dragged", true, 75, -30, 75, -30 },
    };
    for (const Case& c : cases) {
        SetUp();
        const int16_t moving = c.stemUp ? 1 : 0; // the line of the head that moves
        const int16_t staying = c.stemUp ? 0 : 1;
        // The upper head's tie already goes up and the lower head's down, for either stem. The
        // directions are therefore right before the layout, and only the offsets are left for it
        // to change.
        Bytes movedTie = TieRecordAt(100, moving, 600, c.stemUp ? 120 : -120, c.stemUp ? 72 : 71);
        StoreI16(movedTie.data() + SpannerRecord::kStartX, c.movedStartX);
        StoreI16(movedTie.data() + SpannerRecord::kEndX, c.movedEndX);
        Bytes stayingTie = TieRecordAt(100, staying, 600, c.stemUp ? -120 : 120, c.stemUp ? 71 : 72);
        StoreI16(stayingTie.data() + SpannerRecord::kStartX, 30);
        StoreI16(stayingTie.data() + SpannerRecord::kEndX, -30);
        Add(0, 0,
            { Note({ .pos = 100,
                     .stemUp = c.stemUp,
                     .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kTieStarts },
                                { .line = 1, .key = 72, .tieBits = HeadRecord::kTieStarts } } }),
              movedTie, stayingTie });
        auto* note = First<CNote>(0, 0, kNoteItem);
        note->Layout();
        // Keyed by the tie's line, so the checks do not depend on the order in which the records
        // stand in the measure.
        std::map<int16_t, std::pair<int16_t, int16_t>> offsets; // by line
        for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0))) {
            if (rec->IsTie()) {
                auto* tie = static_cast<CTie*>(rec);
                offsets[tie->GetStartLine()] = { tie->GetStartX(), tie->GetEndX() };
            }
        }
        EXPECT_EQ(offsets[moving], std::make_pair(c.wantStartX, c.wantEndX)) << c.name;
        EXPECT_EQ(offsets[staying], std::make_pair(int16_t { 30 }, int16_t { -30 })) << c.name;
    }
}

// Turning the stem works through the links on the note: its first member starts a tuplet, a slur
// and a pedal at position 100. The tuplet and the slur must ask for a new layout, and the tuplet
// must also change sides, while the pedal is left as it was.
TEST_F(SpannerItems, ATurnedStemMarksItsLinksAndTurnsTheTupletItStarts)
{
    auto member = [](uint16_t pos, BYTE link) {
        return Note({ .pos = pos, .value = 4, .tupletCount = 3, .tupletNormal = 2, .stemUp = true, .link = link,
                      .heads = { { .line = -2, .key = 64 } } });
    };
    Add(0, 0,
        { member(100, NoteRecord::kSlurStarts | NoteRecord::kSpanStarts), member(200, 0), member(300, 0),
          Span({ .type = kTupletItem, .pos = 100, .endPos = 300 }), Span({ .type = kSlurItem, .pos = 100, .endPos = 300 }),
          Span({ .type = kPedalItem, .pos = 100, .endPos = 300 }) });
    auto* tuplet = First<CTieType>(0, 0, kTupletItem);
    // A positive height puts the tuplet above the notes. It is set by hand so that the tuplet
    // starts out on the side of the up stems and has something to turn.
    StoreI16(tuplet->Rec() + TupletRecord::kHeight, 120);
    ASSERT_TRUE(tuplet->IsUpward());
    // Direction 2 is down, and FALSE leaves the ties out of it. The items are looked up again
    // after the call instead of keeping pointers from before it.
    First<CNote>(0, 0, kNoteItem)->SetStemDirection(2, FALSE);
    EXPECT_FALSE(First<CTieType>(0, 0, kTupletItem)->IsUpward()) << "the tuplet goes to the stem's new side";
    EXPECT_TRUE(First<CBarItem>(0, 0, kTupletItem)->GetKindByte() & NoteRecord::kNeedsLayout);
    EXPECT_TRUE(First<CBarItem>(0, 0, kSlurItem)->GetKindByte() & NoteRecord::kNeedsLayout);
    EXPECT_FALSE(First<CBarItem>(0, 0, kPedalItem)->GetKindByte() & NoteRecord::kNeedsLayout) << "pedals stay";
    // Turning it the way it points already changes nothing more.
    const BYTE slurKind = First<CBarItem>(0, 0, kSlurItem)->GetKindByte();
    // The layout mark from the first turn is wiped, so a mark set by the second call would show.
    // That call must stop early, or it would also flip the tuplet back to the upper side.
    StoreU8(First<CBarItem>(0, 0, kSlurItem)->Rec() + BarItemRecord::kKindByte, 0);
    First<CNote>(0, 0, kNoteItem)->SetStemDirection(2, FALSE);
    EXPECT_EQ(First<CBarItem>(0, 0, kSlurItem)->GetKindByte(), 0) << int(slurKind);
    EXPECT_FALSE(First<CTieType>(0, 0, kTupletItem)->IsUpward());
}

// Curvature and lift have to change sign together: from 120 and -45 to -120 and 45. If only the
// curvature turned, the tie would bend down while its ends still stood above the head.
TEST(Tie, FlipNegatesCurvatureAndBothLifts)
{
    fixture::ItemFixture item(Span({ .type = kTieItem }));
    auto* tie = item.As<CTie>();
    tie->InitTie(0, 0, 0, 500, 0, 0, false, true, false);
    tie->Flip(0);
    EXPECT_EQ(tie->GetCurvature(), -120);
    EXPECT_EQ(tie->GetStartY(), 45);
    EXPECT_EQ(tie->GetEndY(), 45);
    EXPECT_FALSE(tie->IsUpward());
}

/// Slurs

Bytes SlurNote(uint16_t pos, BYTE link)
{
    return Note({ .pos = pos, .link = link, .heads = { { .line = 0, .key = 71 } } });
}

TEST_F(SpannerItems, ASlurInsideAMeasureIsTwoStepsShallower)
{
    struct Case {
        const char* name;
        int endBar;
        int16_t controlY;
    };
    // Every note attaches above at line 2; a slur above lies 4 steps above that, 2 fewer inside a measure.
    for (const Case c : { Case { "inside a measure", 0, -2 * 60 }, Case { "over a bar line", 1, -4 * 60 } }) {
        SetUp();
        Add(0, 0, { SlurNote(100, NoteRecord::kSlurStarts), SlurNote(400, 0) });
        // The end note goes into the measure the slur's end offset names. It must be in the score
        // with its mark before Flip runs, or the slur could not be placed.
        Add(0, c.endBar, { SlurNote(800, NoteRecord::kSlurEnds) });
        Add(0, 0,
            { Span({ .type = kSlurItem,
                     .pos = 100,
                     .startLine = -3,
                     .endLine = -3,
                     .endBar = static_cast<int16_t>(c.endBar),
                     .endPos = 800 }) });
        auto* slur = First<CSlur>(0, 0, kSlurItem);
        // A fine offset left over from an earlier drag. Flip must clear it, as it belonged to the
        // old place of the slur.
        StoreI16(slur->Rec() + SpannerRecord::kStartY, 33);
        slur->Flip(0);
        auto* start = First<CNote>(0, 0, kNoteItem);
        slur = First<CSlur>(0, 0, kSlurItem);
        EXPECT_EQ(start->CalcAttachLine(true), 2) << c.name;
        EXPECT_TRUE(slur->IsUpward()) << c.name;
        EXPECT_EQ(slur->GetStartLine(), 2) << c.name;
        EXPECT_EQ(slur->GetEndLine(), 2) << c.name;
        EXPECT_EQ(slur->GetControlY(0), c.controlY) << c.name;
        EXPECT_EQ(slur->GetControlY(1), c.controlY) << c.name;
        EXPECT_EQ(slur->GetStartY(), 0) << c.name;
    }
}

TEST_F(SpannerItems, FlippingASlurWithAMissingNoteChangesAtMostItsSideFlag)
{
    struct Case {
        const char* name;
        BYTE startLink;
        BYTE endLink;
        bool upwardAfter;
    };
    const Case cases[] = {
        { "no start note: nothing changes", 0, NoteRecord::kSlurEnds, false },
        { "no end note: only the side it is on is recorded", NoteRecord::kSlurStarts, 0, true },
    };
    for (const Case& c : cases) {
        SetUp();
        Add(0, 0,
            { SlurNote(100, c.startLink), SlurNote(800, c.endLink),
              Span({ .type = kSlurItem, .pos = 100, .startLine = 5, .endLine = 5, .endPos = 800 }) });
        auto* slur = First<CSlur>(0, 0, kSlurItem);
        const Bytes before = fixture::StoredBytesOf(slur);
        slur->Flip(0);
        Bytes after = fixture::StoredBytesOf(slur);
        EXPECT_EQ(slur->IsUpward() != FALSE, c.upwardAfter) << c.name;
        // The flags may differ and are checked through IsUpward above. Copying the old byte over
        // the new one lets a single comparison cover all the rest of the record.
        after[SpannerRecord::kFlags] = before[SpannerRecord::kFlags];
        EXPECT_EQ(after, before) << c.name;
    }
}

// Handles 0 to 3 are the slur's four points, and the curve between them is one more part that can
// be grabbed. A cubic's middle rises only to three quarters of the height of two equal control
// points, so a hit there cannot be mistaken for one on a control point.
TEST_F(SpannerItems, TheSlurCurveItselfIsHandleFour)
{
    Add(0, 0,
        { WithShort(WithShort(WithShort(WithShort(Span({ .type = kSlurItem, .pos = 100, .endPos = 900 }),
                                                  SlurRecord::kControl1X, 256),
                                        SlurRecord::kControl2X, 768),
                              SlurRecord::kControl1Y, -480),
                    SlurRecord::kControl2Y, -480) });
    auto* slur = First<CSlur>(0, 0, kSlurItem);
    const std::vector<POINT> p = Points(slur);
    POINT16 curve[11];
    // Ten steps give eleven points, because both ends are included. Point 5 is therefore the exact
    // middle of the curve.
    ASSERT_EQ(EvalBezier(p.data(), curve, 10), 11);
    struct Case {
        const char* name;
        POINT at;
        BOOL hit;
        int16_t handle;
    };
    const Case cases[] = {
        { "on the curve's middle", { curve[5].x, curve[5].y }, TRUE, CSlur::kCurveHandle },
        { "a control point", p[1], TRUE, 1 },
        { "the end", p[3], TRUE, 3 },
        { "well under the curve", { curve[5].x, curve[5].y + 10 }, FALSE, 0 },
    };
    // The order of the cases matters for the last one: the hit before it leaves handle 3 behind,
    // so finding 0 shows that a miss resets the handle.
    for (const Case& c : cases) {
        EXPECT_EQ(slur->HitTestHandle(c.at.x, c.at.y), c.hit) << c.name;
        EXPECT_EQ(Current().handleHit, c.handle) << c.name;
    }
}

// The ends move by dx, 12 here, and the control points by dpos, 40 here. With Ctrl the curve takes
// both ends along and the control points keep their stored values, since these go with the ends. A
// single control point takes only half the movement, 256 + 20, while dragging the curve gives both
// of them the full 40.
TEST_F(SpannerItems, SlurDrags)
{
    struct Case {
        const char* name;
        int16_t handle;
        bool ctrl;
        int16_t startX, endX, control1X, control2X;
    };
    const Case cases[] = {
        { "Ctrl on the curve moves the whole slur", CSlur::kCurveHandle, true, 12, 12, 256, 768 },
        { "the curve alone moves its control points", CSlur::kCurveHandle, false, 0, 0, 256 + 40, 768 + 40 },
        { "the first control point moves by half", 1, false, 0, 0, 256 + 20, 768 },
        { "the end handle", 3, false, 0, 12, 256, 768 },
    };
    for (const Case& c : cases) {
        SetUp();
        Add(0, 0,
            { WithShort(WithShort(Span({ .type = kSlurItem, .pos = 100, .startLine = 4, .endLine = 4, .endPos = 900 }),
                                  SlurRecord::kControl1X, 256),
                        SlurRecord::kControl2X, 768) });
        auto* slur = First<CSlur>(0, 0, kSlurItem);
        CDragState drag;
        drag.dx = 12;
        drag.dpos = 40;
        drag.ctrl = c.ctrl;
        Current().handleHit = c.handle;
        slur->DragMove(&drag);
        EXPECT_EQ(slur->GetStartX(), c.startX) << c.name;
        EXPECT_EQ(slur->GetEndX(), c.endX) << c.name;
        EXPECT_EQ(slur->GetControlX(0), c.control1X) << c.name;
        EXPECT_EQ(slur->GetControlX(1), c.control2X) << c.name;
        // No vertical movement: the ends stay on their lines with no fine offset.
        EXPECT_EQ(slur->GetStartLine(), 4) << c.name;
        EXPECT_EQ(slur->GetStartY(), 0) << c.name;
    }
}

TEST_F(SpannerItems, ATieOverASystemBreakIsDrawnOnEachSystemInsideItsEdges)
{
    // Measure 1 ends the first system; the tie ends on the second at measure 2's first note. With one system to a
    // page the second system is on the next page, which must show the tie's end, and the first page nothing of it.
    // A note at the very start of the measure stands close to the clef: its piece must still be a readable arc.
    struct Case {
        const char* name;
        int systemsPerPage;
        uint16_t endPos;
    };
    for (const Case c : { Case { "same page", 4, 200 }, Case { "next page", 1, 200 },
                          Case { "note at the measure's start", 4, 0 } }) {
        // The case needs its own document, because the number of measures and systems has to be
        // set before the structure is built and the pages are laid out. Four measures at two to a
        // system give two systems, with measures 0 and 1 on the first.
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        m_doc->GetEngraving().Set(EngravingRecord::kSystemsPerPage, static_cast<int16_t>(c.systemsPerPage));
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
        // The context may still point into the document that was just replaced and freed, so it is
        // emptied before anything reads it.
        Current() = CurrentContext {};
        Add(0, 1,
            { Note({ .pos = 700, .heads = { { .line = 0, .key = 71 } } }),
              WithShort(Span({ .type = kTieItem,
                               .pos = 700,
                               .startLine = 0,
                               .endLine = 0,
                               .endBar = 1,
                               .endPos = c.endPos,
                               .pairId = 71 }),
                        TieRecord::kCurvature, 120) });
        Add(0, 2, { Note({ .pos = c.endPos, .heads = { { .line = 0, .key = 71 } } }) });
        const int pageOfSecond = Score().GetLine(1)->GetPageIndex();
        // Makes sure the layout broke where the case needs it. Otherwise the next-page case could
        // pass without ever leaving the first page.
        ASSERT_EQ(pageOfSecond, c.systemsPerPage == 1 ? 1 : 0) << c.name;
        std::vector<std::vector<RecordingArtist::Call>> ties(2);
        // Each page is drawn on its own with a cleared recorder, so every piece of the tie can be
        // put down to the page it appeared on.
        for (int p = 0; p <= pageOfSecond; ++p) {
            m_artist.Clear();
            CValueScope<CArtist*> drawing(Current().artist, &m_artist);
            CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
            RECT area;
            Score().GetPage(p)->GetPageRect(area);
            DrawScorePage(*m_doc, p, area);
            for (const auto& call : m_artist.CallsOf("DrawTie")) {
                // Which system the piece is on: the one whose staff it lies at.
                const CLine* second = Score().GetLine(1);
                // A piece belongs to the second system if that system is on this page and either
                // stands there alone or has its staff closer to the start of the piece. Comparing
                // heights is only needed when both systems share the page.
                const bool onSecond = second->GetPageIndex() == p &&
                                      (Score().GetLine(0)->GetPageIndex() != p ||
                                       std::abs(call.args[1] - second->GetStaff(0)->GetReferenceY()) <
                                          std::abs(call.args[1] - Score().GetLine(0)->GetStaff(0)->GetReferenceY()));
                ties[onSecond ? 1 : 0].push_back(call);
                // A piece not counted to the second system must be on the first system's page. One
                // drawn anywhere else would have no staff to lie at.
                EXPECT_TRUE(onSecond || Score().GetLine(0)->GetPageIndex() == p) << c.name << ": page " << p;
            }
        }
        // Exactly one piece for each system: none may be missing after a page break, and none may
        // be drawn a second time when the other page is drawn.
        ASSERT_EQ(ties[0].size(), 1u) << c.name;
        ASSERT_EQ(ties[1].size(), 1u) << c.name;
        RECT first;
        Score().GetLine(0)->GetLineRect(first);
        RECT second;
        Score().GetLine(1)->GetLineRect(second);
        // The first piece leaves its note and stops at the system's right edge.
        EXPECT_GT(ties[0][0].args[0], Score().GetBar(1)->PosToX(700)) << c.name;
        EXPECT_LE(ties[0][0].args[4], first.right) << c.name;
        // The second starts just after the system's clef (at most half a space into the gap before its
        // measures), not in the margin, and reaches its note; it is at least a space long and flatter than it is
        // long, an arc and not a speck or a wedge.
        const int32_t space = Score().GetLine(1)->GetStaff(0)->GetSpace();
        // The recorded call holds the three points in x, y pairs: where the piece begins, its apex
        // and where it ends.
        const POINT from { ties[1][0].args[0], ties[1][0].args[1] };
        const POINT apex { ties[1][0].args[2], ties[1][0].args[3] };
        const POINT to { ties[1][0].args[4], ties[1][0].args[5] };
        EXPECT_GE(from.x, Score().GetLine(1)->GetBarStartX() - space / 2) << c.name;
        EXPECT_GT(from.x, second.left) << c.name;
        EXPECT_GE(to.x - from.x, space) << c.name;
        EXPECT_LE(to.x, Score().GetBar(2)->PosToX(c.endPos)) << c.name;
        // The apex may stand away from the end by at most half the length: a piece 20 pixels long
        // may rise no more than 10. This matters most for the note at position 0, whose piece is
        // the shortest.
        EXPECT_LE(std::abs(apex.y - to.y) * 2, to.x - from.x) << c.name;
    }
}

} // namespace
