// Dynamics, hairpins and tempo marks over a twelve-measure score of two systems, drawn through the recording artist
// as exact calls, hit and dragged; the channel-message items' data bytes.
#include "tests/items/ItemPageTest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/AppFontTable.h"
#include "foundation/ModifierKeys.h"
#include "foundation/ResString.h"
#include "items/CCresc.h"
#include "items/CData.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHarpPed.h"
#include "items/CTempo.h"
#include "items/ItemShared.h"
#include "score/CBar.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LineRecord.h"
#include "score/ScorePages.h"
#include "tests/items/MarkRecordBytes.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/PagePictures.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;
using markbytes::TempoBytes;

// Builds a dynamic as raw record bytes. The mark is shifted up by kMarkShift, and the plain
// assignment leaves the bits below it zero. Offsets are in staff units and grow downwards, so 600
// lies lower on the page than 480.
Bytes DynamicBytes(int mark, uint16_t pos, int16_t yOffset, int16_t xOffset = 0)
{
    Bytes b = fixture::Item({ .type = kDynamicItem, .pos = pos });
    StoreI16(b.data() + DynamicRecord::kYOffset, yOffset);
    b[DynamicRecord::kMark] = static_cast<BYTE>(mark << DynamicRecord::kMarkShift);
    StoreI16(b.data() + DynamicRecord::kXOffset, xOffset);
    return b;
}

// Builds a hairpin or text crescendo as raw bytes. Above and below are distances from the centre,
// so the defaults put the open end's corners at 480 - 60 = 420 and 480 + 60 = 540. The end measure
// counts from the hairpin's own: 0 is the same measure, 1 the next.
Bytes CrescBytes(BYTE flags, uint16_t pos, int16_t endBar, uint16_t endPos, int16_t centre = 480, int16_t above = 60,
                 int16_t below = 60)
{
    Bytes b = fixture::Item({ .type = kCrescItem, .pos = pos });
    b[CrescRecord::kFlags] = flags;
    StoreI16(b.data() + CrescRecord::kCentre, centre);
    StoreI16(b.data() + CrescRecord::kAbove, above);
    StoreI16(b.data() + CrescRecord::kBelow, below);
    StoreI16(b.data() + CrescRecord::kEndBar, endBar);
    StoreU16(b.data() + CrescRecord::kEndPos, endPos);
    return b;
}

// Runs the page tests with a known tempo font. Prepare() sets it up; most tests then put items
// into measures, draw or move them, and compare the outcome with positions worked out from the
// same measure and staff.
class Dynamics : public ItemPageTest {
protected:
    void Prepare() override
    {
        // The "Tempo" text style as the program's start-up gives it.
        GetPreferences().SetTextStyleFont(10, FontSpec { GetDefaultFonts().text.face, 12, FontSpec::kBold, 0 });
        ResetTempoNumberFont();
    }
};

TEST_F(Dynamics, EachMarkDrawsItsGlyphAtItsPlaceAndBoxesItsExtents)
{
    // Both tables are indexed by the mark. Zero in the glyph table means that the mark draws
    // nothing, which holds for 14 and 15; the second table gives the box's height above the
    // baseline in half spaces.
    const int glyphs[16] = { 147, 146, 145, 144, 148, 153, 149, 150, 151, 152, 154, 155, 156, 157, 0, 0 };
    const int above[16] = { 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6, 6, 0, 0 };
    for (int mark = 0; mark < 16; ++mark) {
        CDynamic* d = Put<CDynamic>(0, 1, DynamicBytes(mark, 256, 600, -60));
        ASSERT_NE(d, nullptr);
        Draw(d);
        const CStaff* staff = Staff(0, 1);
        const int32_t x = Bar(1)->PosToX(256) - staff->UnitsToPixels(60);
        const int32_t y = staff->OffsetToY(600);
        CRect rect;
        d->GetRect(&rect);
        if (glyphs[mark] == 0) {
            // Mark 13 was drawn just before, so an empty list also shows that Draw() starts a new
            // recording.
            EXPECT_TRUE(Args("DrawSymbol").empty()) << "mark " << mark << " has no glyph";
            EXPECT_TRUE(rect.IsRectEmpty()) << mark;
            continue;
        }
        EXPECT_EQ(Args("DrawSymbol"), (std::vector<std::vector<int>> { { x, y, glyphs[mark] } })) << mark;
        // The recorder gives a glyph three tenths of the pen width, so the box can be worked out
        // without a real font.
        const int width = staff->GetPenWidth() * 3 / 10;
        EXPECT_EQ(rect,
                  CRect(x, y - staff->HalfSpacesToPixels(above[mark]), x + width, y + staff->HalfSpacesToPixels(2)))
            << mark;
    }
    char name[kResStringSize];
    EXPECT_STREQ(LoadResString(CDynamic::NameStringOf(5), name, sizeof name),
                 "Enters a dynamic: mezzo-forte\nmezzo-forte");
}

TEST_F(Dynamics, ADynamicDragsByItsOffsetsAndKeepsItsValue)
{
    CDynamic* d = Put<CDynamic>(0, 1, DynamicBytes(6, 256, 600));
    ASSERT_NE(d, nullptr);
    CDragState drag;
    drag.dx = 30;
    drag.dy = -120;
    d->DragMove(&drag);
    EXPECT_EQ(d->GetXOffset(), 30);
    EXPECT_EQ(d->GetYOffset(), 480);
    d->SetValue(90);
    EXPECT_EQ(d->GetValue(), 90);
    EXPECT_EQ(d->GetMark(), 6) << "the value byte leaves the mark alone";
}

TEST_F(Dynamics, ADroppedDynamicStandsAtTheNearestNoteOfItsVoiceOrMovesOnPastTheMeasureEnd)
{
    auto note = [](int16_t time, uint16_t pos) {
        return fixture::Note({ .time = time, .pos = pos, .heads = { fixture::HeadSpec { .line = 0 } } });
    };
    struct Case {
        const char* name;
        int bar;
        uint16_t position;
        int landsIn;
        uint16_t pos;
        uint16_t time;
    };
    // A drop at 330 snaps to the note at 300 and takes its time 480; at 700 no note is near, so
    // the position and the cursor's time 1000 are kept. Position 1024 is one past the measure's
    // last, 1023: the mark moves on to the next measure and snaps to the note at 20 there, unless
    // the measure ends its system.
    const Case cases[] = {
        { "near a note", 1, 330, 1, 300, 480 },
        { "far from any note", 1, 700, 1, 700, 1000 },
        { "past the end: the next measure", 1, 1024, 2, 20, 0 },
        { "past the end of a system's last measure", kSystemBars - 1, 1024, kSystemBars - 1, 1024, 1000 },
    };
    for (const Case& c : cases) {
        // Notes left by the case before could draw the mark to them, so the measures in use are
        // emptied first.
        for (int b = 0; b < 3; ++b) {
            Empty(0, b);
        }
        Empty(0, kSystemBars - 1);
        fixture::AddTrackItems(Score(), 0, 1, { note(480, 300) });
        fixture::AddTrackItems(Score(), 0, 2, { note(0, 20) });
        CDynamic* d = Put<CDynamic>(0, 0, DynamicBytes(6, 100, 600));
        ASSERT_NE(d, nullptr);
        CScoreCursor from;
        CScoreCursor to;
        to.bar = static_cast<int16_t>(c.bar);
        to.position = c.position;
        to.time = 1000;
        CBarItem* moved = d->Relocate(from, to);
        ASSERT_NE(moved, nullptr) << c.name;
        EXPECT_EQ(moved->GetPos(), c.pos) << c.name;
        EXPECT_EQ(moved->GetTime(), c.time) << c.name;
        bool found = false;
        for (CBarItem* rec : TrkBar(0, c.landsIn)->LiveItems()) {
            found = found || rec == moved;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

// One hairpin and the lines it must draw, in drawing order. A line is two corners: { 0, 0, 1, 1 }
// runs from the start on the centre to the end at the top, the upper arm of a crescendo.
struct HairpinCase {
    const char* name;
    BYTE flags;
    uint16_t pos, endPos;
    // Which corner each line joins, as (x: 0 start, 1 end, 2 start + h, 3 end - h; y: 0 centre, 1 top, 2 bottom).
    std::vector<std::vector<int>> lines;
};

TEST_F(Dynamics, HairpinsDrawTheirLinesSingleAndDoubleForBothKinds)
{
    const BYTE dbl = CrescRecord::kDouble;
    // A single hairpin keeps its point at the same stored end when the ends are reversed. A double
    // one does not: reversed, the double crescendo must draw the same list of corners as the
    // double decrescendo.
    const HairpinCase cases[] = {
        { "crescendo", 0, 100, 900, { { 0, 0, 1, 1 }, { 0, 0, 1, 2 } } },
        { "decrescendo", 1, 100, 900, { { 1, 0, 0, 1 }, { 1, 0, 0, 2 } } },
        { "crescendo, ends reversed", 0, 900, 100, { { 0, 0, 1, 1 }, { 0, 0, 1, 2 } } },
        { "decrescendo, ends reversed", 1, 900, 100, { { 1, 0, 0, 1 }, { 1, 0, 0, 2 } } },
        { "double crescendo", dbl, 100, 900, { { 0, 0, 2, 1 }, { 0, 0, 2, 2 }, { 3, 1, 1, 0 }, { 3, 2, 1, 0 } } },
        { "double decrescendo", dbl | 1, 100, 900, { { 0, 1, 2, 0 }, { 0, 2, 2, 0 }, { 3, 0, 1, 1 }, { 3, 0, 1, 2 } } },
        { "double crescendo, ends reversed",
          dbl,
          900,
          100,
          { { 0, 1, 2, 0 }, { 0, 2, 2, 0 }, { 3, 0, 1, 1 }, { 3, 0, 1, 2 } } },
    };
    for (const HairpinCase& c : cases) {
        CCresc* h = Put<CCresc>(0, 1, CrescBytes(c.flags, c.pos, 0, c.endPos, 480, 90, 60));
        ASSERT_NE(h, nullptr) << c.name;
        Draw(h);
        const CStaff* staff = Staff(0, 1);
        const int32_t x0 = Bar(1)->PosToX(c.pos);
        const int32_t x1 = Bar(1)->PosToX(c.endPos);
        // The halves of a double hairpin leave one staff space between them. With a span of 100
        // and a space of 10, half is 45: the first ends 45 after the start and the second begins
        // 55 after it.
        const int32_t half = ((x1 - x0) - staff->GetSpace()) / 2;
        const int32_t xs[4] = { x0, x1, x0 + half, x1 - half };
        const int32_t ys[3] = { staff->OffsetToY(480), staff->OffsetToY(390), staff->OffsetToY(540) };
        std::vector<std::vector<int>> expected;
        for (const auto& l : c.lines) {
            expected.push_back({ xs[l[0]], ys[l[1]], xs[l[2]], ys[l[3]] });
        }
        EXPECT_EQ(Args("DrawLine"), expected) << c.name;
    }
}

TEST_F(Dynamics, TheTextFormDrawsItsWordAndDashesEveryThreeDashWidths)
{
    struct Case {
        const char* name;
        BYTE flags;
        uint16_t endPos;
        const char* word;
        bool dashes;
    };
    const Case cases[] = {
        { "cresc. over the measure", CrescRecord::kTextForm, 1000, "cresc.", true },
        { "decresc. over the measure", CrescRecord::kTextForm | 1, 1000, "decresc.", true },
        { "cresc. wider than its span", CrescRecord::kTextForm, 110, "cresc.", false },
    };
    for (const Case& c : cases) {
        CCresc* h = Put<CCresc>(0, 1, CrescBytes(c.flags, 100, 0, c.endPos));
        ASSERT_NE(h, nullptr) << c.name;
        Draw(h);
        const CStaff* staff = Staff(0, 1);
        const int32_t x0 = Bar(1)->PosToX(100);
        const int32_t x1 = Bar(1)->PosToX(c.endPos);
        const int32_t yc = staff->OffsetToY(480);
        // The recorder's characters are half the font size wide.
        const int size = h->ScaleToView(CCresc::kTextSize);
        const int32_t end = x0 + static_cast<int32_t>(std::string(c.word).size()) * size / 2;
        const int d = size / 2;
        std::vector<std::vector<int>> expected { { x0, yc } };
        std::vector<std::string> texts { c.word };
        // Dashes start half a font size after the word and repeat every one and a half sizes while
        // they begin before the end. With size 20, "cresc." is 6 * 10 = 60 wide and the dashes
        // stand at 70, 100, 130 and so on from the start.
        for (int32_t x = end + d; x < x1; x += 3 * d) {
            expected.push_back({ x, yc });
            texts.push_back("-");
        }
        EXPECT_EQ(Args("DrawTextLeft"), expected) << c.name;
        EXPECT_EQ(Texts("DrawTextLeft"), texts) << c.name;
        // The bytes were built without kDashes, so a flag found here was set while drawing, and it
        // must agree with the dashes drawn.
        EXPECT_EQ((h->GetCrescFlags() & CrescRecord::kDashes) != 0, c.dashes) << c.name;
        EXPECT_EQ(texts.size() > 1, c.dashes) << c.name;
        CRect rect;
        h->GetRect(&rect);
        EXPECT_EQ(rect, CRect(x0, yc - size / 2, std::max(x1, end), yc)) << c.name;
    }
}

TEST_F(Dynamics, AHairpinPastTheLastMeasureIsCutBackToItsEnd)
{
    // Measure 9 plus 5 is measure 14, past the last one, 11. Drawing writes the corrected end into
    // the record: 11 - 9 = 2 measures on, at position 1023, with the end offset of 40 dropped.
    CCresc* h = Put<CCresc>(0, 9, CrescBytes(0, 100, 5, 300));
    ASSERT_NE(h, nullptr);
    StoreI16(h->Rec() + CrescRecord::kEndXOffset, 40);
    Draw(h);
    EXPECT_EQ(h->GetEndBar(), kBars - 1 - 9);
    EXPECT_EQ(h->GetEndPos(), 1023);
    EXPECT_EQ(h->GetEndXOffset(), 0);
    // An end inside the score stays where it is.
    CCresc* inside = Put<CCresc>(0, 9, CrescBytes(0, 100, 2, 300));
    Draw(inside);
    EXPECT_EQ(inside->GetEndBar(), 2);
    EXPECT_EQ(inside->GetEndPos(), 300);
}

TEST_F(Dynamics, DraggingAHairpinsEndsMovesItsOpeningsAndSwapsThemWhenTheyCross)
{
    struct Case {
        const char* name;
        BYTE flags;
        int16_t handle;
        int16_t dx, dy;
        bool alt;
        // centre, above, below, start offset, end offset afterwards
        std::vector<int> after;
    };
    // The hairpin starts with centre 480, above 90 and below 60. Pulling the upper end down by 200
    // gives above -110, which puts it under the lower end, so the two change places with their
    // signs turned: above -60, below 110.
    const Case cases[] = {
        { "upper end up", 0, CCresc::kUpperHandle, 10, -30, false, { 480, 120, 60, 0, 10 } },
        { "upper end past the lower", 0, CCresc::kUpperHandle, 0, 200, false, { 480, -60, 110, 0, 0 } },
        { "lower end past the upper", 0, CCresc::kLowerHandle, 0, -200, false, { 480, 140, -90, 0, 0 } },
        { "decrescendo's open end is its start", 1, CCresc::kLowerHandle, 12, 0, false, { 480, 90, 60, 12, 0 } },
        { "symmetric: the centre moves", 0, CCresc::kUpperHandle, 0, 30, true, { 510, 90, 60, 0, 0 } },
        { "closed end", 0, CCresc::kStartHandle, -8, 20, false, { 500, 110, 40, -8, 0 } },
        { "whole", 0, kWholeItemPart, 5, 6, false, { 486, 90, 60, 5, 5 } },
    };
    for (const Case& c : cases) {
        CCresc* h = Put<CCresc>(0, 1, CrescBytes(c.flags, 100, 0, 900, 480, 90, 60));
        ASSERT_NE(h, nullptr);
        // DragMove() takes the part to move from the shared hit state, which is set by hand here
        // in place of a hit test.
        Current().handleHit = c.handle;
        CDragState drag;
        drag.dx = c.dx;
        drag.dy = c.dy;
        drag.alt = c.alt;
        // Dragging the closed end moves the centre but leaves the open corners standing: centre
        // 500 with above 110 and below 40 still gives 390 and 540. With Alt the opening keeps its
        // size and the centre moves instead. A whole drag shifts both x offsets alike.
        h->DragMove(&drag);
        EXPECT_EQ(
            (std::vector<int> { h->GetCentre(), h->GetAbove(), h->GetBelow(), h->GetXOffset(), h->GetEndXOffset() }),
            c.after)
            << c.name;
    }
}

TEST_F(Dynamics, AHairpinsHandlesAreHitAtItsEnds)
{
    CCresc* h = Put<CCresc>(0, 1, CrescBytes(0, 100, 0, 900, 480, 90, 60));
    ASSERT_NE(h, nullptr);
    const CStaff* staff = Staff(0, 1);
    const int32_t x0 = Bar(1)->PosToX(100);
    const int32_t x1 = Bar(1)->PosToX(900);
    struct Probe {
        int32_t x, y;
        BOOL hit;
        int16_t handle;
    };
    // The fourth probe lies halfway along, between the arms at about 435 and 510 there, and so
    // takes hold of the whole hairpin. The last one is five spaces beyond the end and must miss.
    const Probe probes[] = {
        { x0, staff->OffsetToY(480), TRUE, CCresc::kStartHandle },
        { x1, staff->OffsetToY(390), TRUE, CCresc::kUpperHandle },
        { x1, staff->OffsetToY(540), TRUE, CCresc::kLowerHandle },
        { (x0 + x1) / 2, staff->OffsetToY(470), TRUE, kWholeItemPart },
        { x1 + 5 * staff->GetSpace(), staff->OffsetToY(480), FALSE, kWholeItemPart },
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(h->HitTestHandle(p.x, p.y), p.hit) << p.x << "," << p.y;
        if (p.hit) {
            EXPECT_EQ(Current().handleHit, p.handle) << p.x << "," << p.y;
        }
    }
    h->Flip(0);
    EXPECT_EQ(h->GetKind(), 1);
    h->Flip(0);
    EXPECT_EQ(h->GetKind(), 0);

    // Dropped with its start after its end, a hairpin turns round; the right way round it keeps its kind.
    for (const bool reversed : { true, false }) {
        CCresc* drop = Put<CCresc>(0, 2, CrescBytes(0, reversed ? 900 : 100, 0, reversed ? 100 : 900));
        CScoreCursor to;
        to.bar = 2;
        // The hairpin is dropped on its own position, so a change of kind can come only from the
        // order of its ends.
        to.position = drop->GetPos();
        auto* moved = static_cast<CCresc*>(drop->Relocate(CScoreCursor {}, to));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->GetKind(), reversed ? 1 : 0);
    }
}

TEST_F(Dynamics, ADroppedTempoMarkFindsItsMeasureAndLeavesACopyWithCtrl)
{
    // One drop of a tempo mark that starts in measure 0 of the first track. A landsTrack of -1
    // means that Relocate() must return null, and then the other landing fields are not read.
    struct Case {
        const char* name;
        bool scoreWide;
        bool ctrl;
        int16_t dragPart;
        int bar;
        uint16_t position;
        int track;
        // Where the mark lands (-1: nothing is relocated) and whether it stays score-wide.
        int landsTrack;
        int landsBar;
        uint16_t landsPos;
        bool landsScoreWide;
    };
    // A score-wide mark stays in track 0 and score-wide, except with Ctrl over the second track,
    // where the result is bound to that track. Position 1024 moves on to position 0 of the next
    // measure, but in the system's last measure it stays as it is.
    const Case cases[] = {
        { "score-wide, to another measure", true, false, 0, 2, 500, 0, 0, 2, 500, true },
        { "score-wide, past the end: next measure", true, false, 0, 1, 1024, 0, 0, 2, 0, true },
        { "score-wide, past the system's last measure", true, false, 0, kSystemBars - 1, 1024, 0, 0, kSystemBars - 1,
          1024, true },
        { "score-wide, Ctrl over the first track moves it", true, true, 0, 2, 500, 0, 0, 2, 500, true },
        { "score-wide, Ctrl over the second track copies it", true, true, 0, 2, 500, 1, 1, 2, 500, false },
        { "bound to a track, past the end: next measure", false, false, 0, 3, 1024, 0, 0, 4, 0, false },
        { "the metronome mark dragged alone", true, false, CTempo::kMetronomePart, 2, 500, 0, -1, 0, 0, true },
    };
    for (const Case& c : cases) {
        // Both tracks of the first system are emptied, as the count of live tempo marks further
        // down would otherwise include those of earlier cases.
        for (int t = 0; t < 2; ++t) {
            for (int b = 0; b < kSystemBars; ++b) {
                Empty(t, b);
            }
        }
        const BYTE second = c.scoreWide ? TempoRecord::kScoreWide : 0;
        CTempo* tempo = Put<CTempo>(0, 0, TempoBytes("Lento", 0x03, 60, second, 100));
        ASSERT_NE(tempo, nullptr) << c.name;
        // A starting offset of 40 gives the last check something to detect: if it were kept, it
        // could not come out within 2 of zero.
        tempo->SetXOffset(40);
        GetModifierKeys().ctrl = c.ctrl;
        Current().handleHit = c.dragPart;
        CScoreCursor from;
        CScoreCursor to;
        to.bar = static_cast<int16_t>(c.bar);
        to.track = static_cast<int16_t>(c.track);
        to.position = c.position;
        to.time = 700;
        CBarItem* moved = tempo->Relocate(from, to);
        // The modifier keys and the hit part are shared state. They are reset before the early
        // continue, so a case that expects no move does not leave them to the next one.
        GetModifierKeys() = ModifierKeys {};
        Current().handleHit = 0;
        if (c.landsTrack < 0) {
            EXPECT_EQ(moved, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(moved, nullptr) << c.name;
        EXPECT_EQ(moved->GetType(), kTempoItem) << c.name;
        // A position found again from its x may round by a few steps.
        EXPECT_NEAR(moved->GetPos(), c.landsPos, 8) << c.name;
        EXPECT_EQ(!moved->IsInTrack(), c.landsScoreWide) << c.name;
        bool found = false;
        for (CBarItem* rec : TrkBar(c.landsTrack, c.landsBar)->LiveItems()) {
            found = found || rec == moved;
        }
        EXPECT_TRUE(found) << c.name;
        // Exactly one live mark is left: the dragged one went, or stayed put as the moved one.
        int live = 0;
        for (int t = 0; t < 2; ++t) {
            for (int b = 0; b < kSystemBars; ++b) {
                for (CBarItem* rec : TrkBar(t, b)->LiveItems()) {
                    live += rec->GetType() == kTempoItem ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(live, 1) << c.name;
        if (c.landsScoreWide && c.position <= 1023) {
            // The mark's offset is taken again from where it now stands, not kept on top of the new position.
            EXPECT_LE(std::abs(moved->GetXOffset()), 2) << c.name;
        }
    }
}

TEST_F(Dynamics, ATempoMarkGoesUpClearOfTheItemsOfItsStaffUnderIt)
{
    struct Case {
        const char* name;
        int8_t line;
        uint16_t notePos;
        bool stemUp;
        bool lifted;
    };
    const Case cases[] = {
        { "a note on the middle line leaves it where it was put", 0, 500, false, false },
        { "a note high above the staff under it", 14, 500, false, true },
        { "a stem reaching up into it", 5, 520, true, true },
        { "a high note before it", 14, 20, false, false },
    };
    const fixture::Bytes mark = TempoBytes("Moderato", 0x03, 120, 0, 500);
    // Rebuilds the measure with the given items and hands back their boxes, told apart by item
    // type, so a call may pass at most one note. NormalizeRect() puts the sides in order, as the
    // comparisons of top and bottom need.
    auto place = [&](const std::vector<fixture::Bytes>& items, CRect* tempoRect, CRect* noteRect) {
        Empty(0, 1);
        fixture::AddTrackItems(Score(), 0, 1, items);
        LayOut(100);
        TrkBar(0, 1)->SetContext();
        for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
            // Notes are laid out in a pass of their own, so that they have their places before the
            // mark is prepared and measured against them.
            if (rec->IsNote()) {
                rec->Layout();
            }
        }
        for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
            rec->PrepareDraw();
            CRect r;
            rec->GetRect(&r);
            r.NormalizeRect();
            *(rec->GetType() == kTempoItem ? tempoRect : noteRect) = r;
        }
    };
    CRect alone;
    CRect none;
    // The mark is first placed without a note. Its box is the yardstick: a note may change its
    // height on the page but not its left edge or width.
    place({ mark }, &alone, &none);
    ASSERT_FALSE(alone.IsRectEmpty());
    const int32_t clearance = Staff(0, 1)->GetSpace() / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRect tempo;
        CRect note;
        place({ fixture::Note({ .pos = c.notePos, .stemUp = c.stemUp, .heads = { { .line = c.line } } }), mark },
              &tempo, &note);
        ASSERT_FALSE(note.IsRectEmpty());
        EXPECT_EQ(tempo.Width(), alone.Width());
        EXPECT_EQ(tempo.left, alone.left);
        if (c.lifted) {
            // Y grows downwards, so the mark's bottom lies half a space above the note's top: with
            // a space of 10 and a top at 100, the bottom must be 95.
            EXPECT_EQ(tempo.bottom + clearance, note.top) << "half a space above what reaches up under it";
        } else {
            EXPECT_EQ(tempo, alone);
        }
    }
}

// The mark keeps clear of whatever reaches up under it from the system's other staves too: a note of the lower
// staff written as high as the case above stands over the upper staff lifts it the same way, one of that staff's
// middle line does not.
TEST_F(Dynamics, ATempoMarkGoesUpClearOfALowerStaffsItemsUnderIt)
{
    const fixture::Bytes mark = TempoBytes("Moderato", 0x03, 120, 0, 500);
    const int32_t space = Staff(0, 1)->GetSpace();
    const int apart = 2 * (Staff(1, 1)->GetReferenceY() - Staff(0, 1)->GetReferenceY()) / space;
    // The line is stored as int8_t, which ends at 127; a layout with the staves too far apart
    // stops here instead of wrapping the cast below to a negative line.
    ASSERT_LE(14 + apart, 120);
    for (const bool high : { false, true }) {
        SCOPED_TRACE(high ? "a lower staff's note high over the upper staff" : "a lower staff's note on its staff");
        Empty(0, 1);
        Empty(1, 1);
        fixture::AddTrackItems(Score(), 0, 1, { mark });
        const auto line = static_cast<int8_t>(high ? 14 + apart : 0);
        fixture::AddTrackItems(Score(), 1, 1, { fixture::Note({ .pos = 500, .heads = { { .line = line } } }) });
        LayOut(100);
        CRect note;
        // The lower staff's measure is laid out first, because the mark can only be lifted over a
        // note that already has its place.
        TrkBar(1, 1)->SetContext();
        for (CBarItem* rec : TrkBar(1, 1)->LiveItems()) {
            rec->Layout();
            rec->PrepareDraw();
            rec->GetRect(&note);
            note.NormalizeRect();
        }
        CRect tempo;
        TrkBar(0, 1)->SetContext();
        for (CBarItem* rec : TrkBar(0, 1)->LiveItems()) {
            rec->PrepareDraw();
            rec->GetRect(&tempo);
            tempo.NormalizeRect();
        }
        ASSERT_FALSE(note.IsRectEmpty());
        ASSERT_FALSE(tempo.IsRectEmpty());
        if (high) {
            EXPECT_EQ(tempo.bottom + space / 2, note.top) << "half a space above what reaches up under it";
        } else {
            EXPECT_LT(tempo.bottom, Staff(0, 1)->GetReferenceY()) << "where it was put, over the upper staff";
        }
    }
}

TEST_F(Dynamics, ADroppedHairpinKeepsItsHeightOnTheStaffItLandsOn)
{
    struct Case {
        const char* name;
        int bar;
        int track;
        // The centre expected on landing; -1: the one that keeps the dropped height on the target staff.
        int centre;
    };
    // The centre is an offset from the staff, so on the staff below it must change for the hairpin
    // to stay at the same height on the page. In another system the number 480 itself is kept.
    const Case cases[] = {
        { "same staff", 3, 0, 480 },
        { "the staff below", 3, 1, -1 },
        { "another system keeps its offset", kSystemBars + 1, 1, 480 },
    };
    for (const Case& c : cases) {
        Empty(1, c.bar);
        CCresc* h = Put<CCresc>(0, 2, CrescBytes(0, 100, 0, 900, 480, 60, 60));
        ASSERT_NE(h, nullptr) << c.name;
        const int32_t droppedY = Staff(0, 2)->OffsetToY(480);
        CScoreCursor to;
        to.bar = static_cast<int16_t>(c.bar);
        to.track = static_cast<int16_t>(c.track);
        to.position = 100;
        auto* moved = static_cast<CCresc*>(h->Relocate(CScoreCursor {}, to));
        ASSERT_NE(moved, nullptr) << c.name;
        if (c.centre >= 0) {
            EXPECT_EQ(moved->GetCentre(), c.centre) << c.name;
        } else {
            // An unchanged 480 is ruled out first. The converted centre is then turned back into
            // pixels and may differ by one from rounding to whole units.
            EXPECT_NE(moved->GetCentre(), 480) << c.name;
            EXPECT_NEAR(Staff(c.track, c.bar)->OffsetToY(moved->GetCentre()), droppedY, 1) << c.name;
        }
        bool found = false;
        for (CBarItem* rec : TrkBar(c.track, c.bar)->LiveItems()) {
            found = found || rec == moved;
        }
        EXPECT_TRUE(found) << c.name;
    }
}

TEST_F(Dynamics, TempoSetValueClampsAndWorksOutThePlaybackTempo)
{
    struct Case {
        int beat;
        bool dotted;
        int16_t number;
        int16_t shown, plays;
    };
    // The shown number is held to 10 to 500, and the playback tempo is worked out in quarters: a
    // dotted quarter at 60 plays 60 * 3 / 2 = 90, an eighth at 120 plays 60, and a half at 300
    // would play 600, which is held to 500.
    const Case cases[] = {
        { 3, false, 600, 500, 500 }, { 3, false, 5, 10, 10 },     { 3, true, 60, 60, 90 },
        { 4, false, 120, 120, 60 },  { 2, false, 300, 300, 500 },
    };
    for (const Case& c : cases) {
        const BYTE flags = static_cast<BYTE>((c.beat << TempoRecord::kBeatNoteShift) | 0x02 |
                                             (c.dotted ? TempoRecord::kDottedBeat : 0));
        fixture::ItemFixture item(TempoBytes("", flags, 100));
        auto* tempo = item.As<CTempo>();
        tempo->SetValue(c.number);
        EXPECT_EQ(tempo->GetValue(), c.shown) << c.number;
        EXPECT_EQ(tempo->GetPlaybackTempo(), c.plays) << c.number;
    }
    alignas(8) BYTE buffer[ItemRecord::kObjectWord + TempoRecord::kStoredSize];
    CTempo* made = MakeTempoItem(buffer, 700);
    EXPECT_EQ(made->GetValue(), 700) << "made marks are not clamped";
    EXPECT_EQ(made->GetPlaybackTempo(), 700);
    EXPECT_FALSE(made->IsInTrack());
    EXPECT_EQ(made->GetYOffset(), -480);
}

TEST_F(Dynamics, ATempoStyleWithoutAFaceGivesNewMarksAndTheNumberTheDefaultTextFace)
{
    // As settings stored before any font was chosen read back: the style keeps its size but names no face.
    GetPreferences().SetTextStyleFont(10, FontSpec { -1, 14, FontSpec::kBold, 0 });
    ResetTempoNumberFont();
    alignas(8) BYTE buffer[ItemRecord::kObjectWord + TempoRecord::kStoredSize];
    CTempo* made = MakeTempoItem(buffer, 96);
    for (const int field : { TempoRecord::kTextFont, TempoRecord::kSecondFont }) {
        const FontSpec font = FontSpec::Load(made->Rec() + field);
        EXPECT_EQ(font.face, GetDefaultTextFont()) << field;
        EXPECT_EQ(font.size, 14) << field;
        EXPECT_EQ(font.style, FontSpec::kBold) << field;
    }
    EXPECT_EQ(TempoNumberFont().face, GetDefaultTextFont());
    EXPECT_EQ(TempoNumberFont().size, 14);
}

TEST_F(Dynamics, TheMetronomeFigureShowsWhenFlaggedSelectedOrDrawnAsDragFeedback)
{
    // Bit 0x01 alone shows the text and leaves the figure hidden, though the beat and the number
    // are stored; bit 0x02 would show it.
    fixture::ItemFixture item(TempoBytes("Allegro", 0x01 | (3 << TempoRecord::kBeatNoteShift), 120));
    auto* tempo = item.As<CTempo>();
    EXPECT_FALSE(tempo->IsMetronomeShown());
    {
        CValueScope<bool> feedback(GetDrawFlags().dragFeedback, true);
        EXPECT_TRUE(tempo->IsMetronomeShown());
    }
    EXPECT_FALSE(tempo->IsMetronomeShown());
    tempo->SetFlags(static_cast<BYTE>(tempo->GetFlags() | BarItemRecord::kSelected));
    EXPECT_TRUE(tempo->IsMetronomeShown());
}

TEST_F(Dynamics, ATempoMarkDrawsItsTextAndMetronomeFigure)
{
    // "Allegro" and a dotted quarter = 120 in parentheses.
    const BYTE flags = 0x01 | 0x02 | TempoRecord::kDottedBeat | 0x08 | (3 << TempoRecord::kBeatNoteShift);
    CTempo* tempo = Put<CTempo>(0, 1, TempoBytes("Allegro", flags, 120, 0, 0));
    ASSERT_NE(tempo, nullptr);
    Draw(tempo);
    const CStaff* staff = Staff(0, 1);
    const int32_t x = Bar(1)->PosToX(0);
    const int32_t y = staff->OffsetToY(-480);
    // The expected places are built up from the recorder's fixed widths: half the font size for a
    // character, three tenths for a glyph. Text, glyphs and number have font sizes of their own,
    // so their widths are worked out separately.
    const int text = tempo->ScaleToView(12) / 2; // the recorder's character width
    const int glyph = tempo->ScaleToView(16) * 3 / 10;
    const int h = glyph / 2; // glyph 32 is as wide as any symbol in the recorder
    const int number = tempo->ScaleToView(TempoNumberFont().size) / 2;
    const int32_t mx = x + 8 * text; // "Allegro" and a space
    int32_t cx = mx + glyph + h; // after the note, then the dot
    EXPECT_EQ(Args("DrawSymbol"), (std::vector<std::vector<int>> { { mx, y - h, 67 }, { cx, y - h, 199 } }));
    // The equals sign stands h / 2 + h after the dot: with a glyph width of 20, h is 10 and that
    // makes 15. One character and another h further on, the number begins.
    cx += h / 2 + h;
    const int32_t numberX = cx + number + h;
    const int32_t close = numberX + 3 * number;
    // The calls are compared in drawing order. The opening bracket stands left of the note but is
    // drawn after the equals sign, and the closing one follows the three digits of 120.
    EXPECT_EQ(Args("DrawTextLeft"),
              (std::vector<std::vector<int>> { { x, y }, { cx, y }, { mx - number, y }, { close, y } }));
    EXPECT_EQ(Texts("DrawTextLeft"), (std::vector<std::string> { "Allegro", "=", "(", ")" }));
    EXPECT_EQ(Args("DrawNumberLeft"), (std::vector<std::vector<int>> { { numberX, y, 120 } }));

    // Hit parts: the text is part 0, the figure part 1.
    EXPECT_TRUE(tempo->HitTestHandle(x + text, y - 2));
    EXPECT_EQ(GetHitState().part, CTempo::kTextPart);
    EXPECT_TRUE(tempo->HitTestHandle(mx + glyph, y - 2));
    EXPECT_EQ(GetHitState().part, CTempo::kMetronomePart);
    CDragState drag;
    drag.dx = 20;
    drag.dy = 10;
    // The last hit chose the metronome part, so this drag adds to the figure's own x and leaves
    // the mark's offset at 0.
    tempo->DragMove(&drag);
    EXPECT_EQ(LoadI16(tempo->Rec() + TempoRecord::kMetronomeX), 20) << "part 1 moves the figure against the text";
    EXPECT_EQ(tempo->GetXOffset(), 0);

    // A note = note figure: the second note in the music font, no number.
    const BYTE noteFlags = 0x02 | (2 << TempoRecord::kBeatNoteShift);
    // The second flag byte puts a note after the equals sign: 0x04 with 3 << 4 asks for a quarter,
    // drawn as glyph 67, after the half note, glyph 66. The number 60 is then not drawn.
    CTempo* equal = Put<CTempo>(0, 2, TempoBytes("", noteFlags, 60, 0x04 | (3 << 4), 0));
    ASSERT_NE(equal, nullptr);
    Draw(equal);
    const int32_t ex = Bar(2)->PosToX(0);
    const int32_t second = ex + glyph + h + number + h;
    EXPECT_EQ(Args("DrawSymbol"), (std::vector<std::vector<int>> { { ex, y - h, 66 }, { second, y - h, 67 } }));
    EXPECT_EQ(Texts("DrawTextLeft"), (std::vector<std::string> { "=" }));
    EXPECT_TRUE(Args("DrawNumberLeft").empty());
    // With no text the figure is hit as part 0.
    EXPECT_TRUE(equal->HitTestHandle(ex + 1, y - 2));
    EXPECT_EQ(GetHitState().part, CTempo::kTextPart);
}

TEST_F(Dynamics, ATextOnlyMarkShowsItsFigureWhileSelectedAndAHiddenOneIsNotHit)
{
    CTempo* tempo = Put<CTempo>(0, 1, TempoBytes("Lento", 0x01 | (3 << TempoRecord::kBeatNoteShift), 50));
    ASSERT_NE(tempo, nullptr);
    Draw(tempo);
    EXPECT_TRUE(Args("DrawSymbol").empty());
    tempo->Select();
    Draw(tempo);
    EXPECT_EQ(Args("DrawSymbol").size(), 1u);
    // SetFlags() replaces the whole set, so this also ends the selection made above; with both
    // bits set the hidden mark can be hit again.
    tempo->SetFlags(BarItemRecord::kHidden);
    const int32_t x = Bar(1)->PosToX(0);
    const int32_t y = Staff(0, 1)->OffsetToY(-480);
    EXPECT_FALSE(tempo->HitTestHandle(x + 2, y - 2));
    tempo->SetFlags(BarItemRecord::kHidden | BarItemRecord::kSelected);
    EXPECT_TRUE(tempo->HitTestHandle(x + 2, y - 2));
}

// States are -1, 0 or 1 and are stored as signed bytes, so -1 becomes 0xFF. A list shorter than
// seven leaves the remaining bytes as the item builder made them. A percent of 0 stands for full
// size.
Bytes HarpBytes(uint16_t pos, int16_t yOffset, std::vector<int> states, BYTE percent = 0)
{
    Bytes b = fixture::Item({ .type = kHarpPedalItem, .pos = pos });
    b[ItemRecord::kScale] = percent;
    StoreI16(b.data() + HarpPedalRecord::kYOffset, yOffset);
    for (size_t i = 0; i < states.size(); ++i) {
        b[HarpPedalRecord::kStates + i] = static_cast<BYTE>(static_cast<int8_t>(states[i]));
    }
    return b;
}

TEST_F(Dynamics, AHarpPedalDiagramIsDrawnToItsSizePercent)
{
    for (BYTE percent : { 0, 50 }) {
        CHarpPed* harp = Put<CHarpPed>(0, 1, HarpBytes(200, 600, { -1, 0, 1, 0, -1, 1, 0 }, percent));
        ASSERT_NE(harp, nullptr);
        Draw(harp);
        const CStaff* staff = Staff(0, 1);
        const int scale = percent == 0 ? 100 : percent;
        // With a staff space of 10 at full size, s is 10 and h is 5: the long line runs from x to
        // x + 82 and the divider stands at x + 38. At 50 percent, s is 5 and h is 2.
        const int s = staff->GetSpace() * scale / 100;
        const int h = s / 2;
        const int w = std::max(1, staff->ScaleToView(2) * scale / 100);
        const int32_t x = Bar(1)->PosToX(200);
        const int32_t y = staff->OffsetToY(600);
        std::vector<std::vector<int>> expected { { x, y, x + 8 * s + h / 2, y },
                                                 { x + 4 * s - h / 2, y - 3 * h, x + 4 * s - h / 2, y + 3 * h } };
        const int tops[3] = { y - 3 * h, y - h, y + h };
        const int states[7] = { -1, 0, 1, 0, -1, 1, 0 };
        int32_t column = x + h;
        for (int i = 0; i < 7; ++i) {
            // A stroke is drawn as w lines side by side, one pixel apart. State -1 stands above
            // the long line, 0 straddles it and 1 hangs below it.
            for (int k = 0; k < w; ++k) {
                expected.push_back({ column + k, tops[states[i] + 1], column + k, tops[states[i] + 1] + s });
            }
            // The step after the third pedal is doubled to pass the divider. With s at 10 the
            // columns stand at 5, 15, 25, then 45, 55, 65 and 75.
            column += i == 2 ? 2 * s : s;
        }
        EXPECT_EQ(Args("DrawLine"), expected) << int(percent);
        CRect rect;
        harp->GetRect(&rect);
        EXPECT_EQ(rect, CRect(x, y - 3 * h, x + 8 * s + h / 2, y + 3 * h)) << int(percent);
        CPoint start;
        CPoint end;
        harp->GetEndPoints(&start, &end);
        EXPECT_EQ(end, CPoint(x + 8 * s + s / 4, y)) << int(percent);
    }
    // A tiny diagram keeps strokes a pixel wide.
    CHarpPed* tiny = Put<CHarpPed>(0, 1, HarpBytes(200, 600, {}, 10));
    EXPECT_EQ(tiny->GetGeometry().w, 1);
}

TEST_F(Dynamics, DraggingWithAltSetsThePedalUnderThePointer)
{
    CHarpPed* harp = Put<CHarpPed>(0, 1, HarpBytes(200, 600, {}));
    ASSERT_NE(harp, nullptr);
    const CHarpPed::Geometry g = harp->GetGeometry();
    struct Case {
        int32_t x, y;
        int pedal, state;
    };
    // Height picks the state: above the line gives -1, below it 1, and on it 0. The pointer may be
    // far to the side, as five spaces right of the last pedal still sets pedal 6. The final case
    // must come after the second, since it brings pedal 3 back from 1 to 0.
    const Case cases[] = {
        { CHarpPed::PedalX(g, 0), g.y - g.s, 0, -1 }, { CHarpPed::PedalX(g, 3), g.y + g.s, 3, 1 },
        { CHarpPed::PedalX(g, 2), g.y - g.s, 2, -1 }, { CHarpPed::PedalX(g, 6) + 5 * g.s, g.y + g.s, 6, 1 },
        { CHarpPed::PedalX(g, 3), g.y, 3, 0 },
    };
    for (const Case& c : cases) {
        CDragState drag;
        drag.alt = true;
        drag.point = CPoint(c.x, c.y);
        harp->DragMove(&drag);
        EXPECT_EQ(harp->GetState(c.pedal), c.state) << c.pedal;
    }
    EXPECT_EQ(harp->GetXOffset(), 0) << "setting a pedal does not move the diagram";
    CDragState move;
    move.dx = 12;
    move.dy = -6;
    harp->DragMove(&move);
    EXPECT_EQ(harp->GetXOffset(), 12);
    EXPECT_EQ(harp->GetYOffset(), 594);
}

// The page with every kind, written out to look at: notes in the first track, dynamics and hairpins under them,
// tempo marks and expressions over them.
TEST_F(Dynamics, ThePageWithEveryKindIsWrittenAsAPicture)
{
    for (int b = 0; b < kBars; ++b) {
        std::vector<Bytes> notes;
        const int lines[4] = { -2, 0, 1, -1 };
        for (int i = 0; i < 4; ++i) {
            notes.push_back(
                fixture::Note({ .time = static_cast<int16_t>(480 * i),
                                .pos = static_cast<uint16_t>(90 + 240 * i),
                                .value = 3,
                                .stemUp = lines[i] < 0,
                                .heads = { fixture::HeadSpec { .line = static_cast<int8_t>(lines[i]) } } }));
        }
        fixture::AddTrackItems(Score(), 0, b, notes);
    }
    const BYTE allegro = 0x01 | 0x02 | TempoRecord::kDottedBeat | 0x08 | (3 << TempoRecord::kBeatNoteShift);
    Bytes rit = fixture::Item({ .type = kExpressionItem, .pos = 90, .storedSize = 42 });
    rit[ExpressionRecord::kFlags] = ExpressionRecord::kLine | ExpressionRecord::kOwnText;
    rit[ExpressionRecord::kOptions] =
        ExpressionRecord::kPrinted | (1 << ExpressionRecord::kStyleShift) | (2 << ExpressionRecord::kHookShift);
    StoreI16(rit.data() + ExpressionRecord::kYOffset, -540);
    StoreI16(rit.data() + ExpressionRecord::kEndBar, 1);
    StoreU16(rit.data() + ExpressionRecord::kEndPos, 900);
    FontSpec { GetDefaultFonts().text.face, 11, FontSpec::kItalic, 0 }.Store(rit.data() + ExpressionRecord::kFont);
    std::memcpy(rit.data() + ExpressionRecord::kText, "rit.", 4);
    Bytes pizz = rit;
    pizz[ExpressionRecord::kFlags] = ExpressionRecord::kOwnText;
    StoreI16(pizz.data() + ExpressionRecord::kEndBar, 0);
    std::memcpy(pizz.data() + ExpressionRecord::kText, "pizz.", 5);
    Bytes tempoWord = fixture::Item({ .type = kExpressionItem, .pos = 330, .storedSize = 36 });
    tempoWord[ExpressionRecord::kFlags] = ExpressionRecord::kTempoChange << ExpressionRecord::kKindShift;
    tempoWord[ExpressionRecord::kOptions] = ExpressionRecord::kPrinted;
    StoreI16(tempoWord.data() + ExpressionRecord::kYOffset, -540);
    FontSpec { GetDefaultFonts().text.face, 11, 0, 0 }.Store(tempoWord.data() + ExpressionRecord::kFont);

    // The hairpins are centred at 600 with 60 to either side, so their lower corners come level
    // with the dynamics at 660.
    const int16_t below = 660;
    const int16_t hairpin = 600;
    Bytes allegroMark = TempoBytes("Allegro", allegro, 120, 0, 0);
    StoreI16(allegroMark.data() + TempoRecord::kMetronomeX, 180);
    fixture::AddTrackItems(Score(), 0, 0,
                           { allegroMark, DynamicBytes(3, 90, below), CrescBytes(0, 330, 0, 980, hairpin, 60, 60) });
    fixture::AddTrackItems(Score(), 0, 1, { DynamicBytes(6, 90, below), CrescBytes(1, 330, 0, 980, hairpin, 60, 60) });
    // The text crescendo ends in the next measure at position 700, short of the dynamic put there
    // at 800.
    fixture::AddTrackItems(
        Score(), 0, 2, { DynamicBytes(5, 90, below), CrescBytes(CrescRecord::kTextForm, 400, 1, 700, below), pizz });
    fixture::AddTrackItems(Score(), 0, 3, { DynamicBytes(7, 800, below) });
    fixture::AddTrackItems(Score(), 0, 4, { rit, CrescBytes(CrescRecord::kDouble, 90, 0, 980, hairpin, 60, 60) });
    fixture::AddTrackItems(Score(), 0, 6,
                           { TempoBytes("", 0x02 | (3 << TempoRecord::kBeatNoteShift), 60, 0x04 | 0x08 | (3 << 4)),
                             DynamicBytes(2, 90, below), CrescBytes(0, 420, 1, 500, hairpin, 60, 60) });
    fixture::AddTrackItems(Score(), 0, 8, { tempoWord, DynamicBytes(10, 90, below) });
    fixture::AddTrackItems(Score(), 0, 9, { DynamicBytes(13, 570, below) });
    fixture::AddTrackItems(Score(), 0, 10, { HarpBytes(90, -600, { 0, -1, 1, 0, 0, -1, 1 }) });
    fixture::AddTrackItems(Score(), 1, 1, { DynamicBytes(4, 90, 540) });
    CBarItem::s_suppressPlaceholders = false;
    // The zooms write to different file names, so the second picture does not overwrite the first.
    // The checks only make sure that more than 1000 bytes were written; the content is for the
    // eye.
    for (int zoom : { 100, 200 }) {
        LayOut(zoom);
        const std::filesystem::path file = fixture::SaveLaidOutPagePicture(
            *m_doc, zoom == 100 ? "dynamics-and-expressions.png" : "dynamics-and-expressions-200.png");
        ASSERT_FALSE(file.empty());
        EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }
}

TEST(MidiData, ValuesSplitIntoDataBytes)
{
    struct Case {
        BYTE type;
        int16_t value;
        BYTE data1, data2;
        int16_t readBack;
    };
    // Pitch bend is shifted by 8192 and split into seven low and seven high bits: 0 becomes 8192 =
    // 64 * 128, so the bytes are 0 and 64, and 8191 becomes 16383, giving 127 and 127. Values out
    // of range are held to the nearest limit, so -9000 reads back as -8192.
    const Case cases[] = {
        { kPitchBendItem, 0, 0, 64, 0 },          { kPitchBendItem, -8192, 0, 0, -8192 },
        { kPitchBendItem, 8191, 127, 127, 8191 }, { kPitchBendItem, -9000, 0, 0, -8192 },
        { kControllerItem, 100, 7, 100, 100 },    { kControllerItem, 300, 7, 127, 127 },
        { kPatchChangeItem, 41, 41, 0, 41 },      { kKeyPressureItem, 200, 127, 0, 127 },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(fixture::Item({ .type = c.type }));
        auto* data = item.As<CData>();
        // For a controller the first byte is its number, which SetValue() must leave alone while
        // it changes the second.
        if (c.type == kControllerItem) {
            data->SetData1(7);
        }
        data->SetValue(c.value);
        EXPECT_EQ(data->GetData1(), c.data1) << int(c.type) << " " << c.value;
        EXPECT_EQ(data->GetData2(), c.data2) << int(c.type) << " " << c.value;
        EXPECT_EQ(data->GetValue(), c.readBack) << int(c.type) << " " << c.value;
    }
    fixture::ItemFixture item(fixture::Item({ .type = kControllerItem }));
    // SetData() cuts to seven bits where SetValue() stops at the limit: 300 becomes 44 here, while
    // the table above holds 300 to 127.
    item.As<CData>()->SetData(300, 0x85);
    EXPECT_EQ(item.As<CData>()->GetData1(), 300 & 0x7F) << "data bytes keep seven bits";
    EXPECT_EQ(item.As<CData>()->GetData2(), 0x05);
    item.As<CData>()->SetVoice(3);
    EXPECT_EQ(item.As<CData>()->GetVoice(), 0);
}

} // namespace
