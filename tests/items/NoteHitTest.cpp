// Hit tests of notes and rests name the part and the palette tool that owns it: heads (903 with the head index),
// accidentals (921), marks (906) and the stem (-2); hidden heads are never hit, and a rest on a neighbouring staff
// is tested there. Also the heads' lines and play times that the hit tests and drawing read.
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "platform/core/CRect.h"
#include "score/CTrack.h"
#include "score/TrackRecord.h"
#include "tests/items/NoteItemsOnStaff.h"

namespace {

using fixture::HeadSpec;
using fixture::MarkSpec;
using fixture::Note;

// Places single notes and rests on a small staff, asks each item whether a point hits it, and
// checks the part and tool left in the shared hit state. Points come from the item's own part
// boxes or from pixel offsets to the note's x, so layout and hit testing are checked against each
// other. Other tests read the line a note stands on and when its heads sound.
constexpr uint16_t kHitPos = 512;
constexpr int kHitHeadWidth = 7;

class NoteHits : public NoteItemsOnStaff {
protected:
    // Clears the shared hit state before each test, so the part and tool read afterwards come from
    // this call and not from an earlier hit.
    bool Hits(CBarItem* item, CPoint p)
    {
        GetHitState() = HitState {};
        return item->HitTest(p.x, p.y) != FALSE;
    }
    static CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
};

TEST_F(NoteHits, HeadsAccidentalsAndMarksNameTheirTool)
{
    auto* note = static_cast<CNote*>(
        Add(Note({ .pos = kHitPos,
                   .value = 3,
                   .stemUp = true,
                   .heads = { HeadSpec { .line = -4 }, HeadSpec { .line = 3, .accidental = 1, .accShown = true } },
                   .marks = { MarkSpec { .code = 24 } } })));
    CRect head;
    note->GetPartRect(&head, 1);
    ASSERT_TRUE(Hits(note, Centre(head)));
    EXPECT_EQ(GetHitState().part, 1);
    EXPECT_EQ(GetHitState().tool, PaletteTool::kNotes);

    // The sharp's box: a glyph wide, left of the note x, as high as its head.
    ASSERT_TRUE(Hits(note, CPoint(X(kHitPos) - 3, Centre(head).y)));
    // An accidental reports the index of the head it belongs to; only the tool tells it from a hit
    // on that head.
    EXPECT_EQ(GetHitState().part, 1);
    EXPECT_EQ(GetHitState().tool, PaletteTool::kAccidentals);

    CRect mark;
    note->GetMarkRect(0, &mark);
    // The centre of an empty box would prove nothing about the mark, so the test stops here if
    // there is none.
    ASSERT_FALSE(mark.IsRectEmpty());
    ASSERT_TRUE(Hits(note, Centre(mark)));
    // For a mark the part is its index among the marks, not a head index.
    EXPECT_EQ(GetHitState().part, 0);
    EXPECT_EQ(GetHitState().tool, PaletteTool::kOrnaments);

    EXPECT_FALSE(Hits(note, CPoint(X(kHitPos) + 40, Y(0))));
}

TEST_F(NoteHits, HiddenHeadsAndTheirAccidentalsAreNeverHit)
{
    auto* note = static_cast<CNote*>(Add(
        Note({ .pos = kHitPos,
               .value = 1,
               .heads = {
                   HeadSpec { .line = 4 },
                   HeadSpec { .line = -4, .shapeBits = HeadRecord::kHidden, .accidental = 2, .accShown = true } } })));
    CRect hidden;
    note->GetPartRect(&hidden, 1);
    EXPECT_FALSE(Hits(note, Centre(hidden)));
    // The accidental is flagged as shown, yet hiding its head takes it out of the hit test too.
    EXPECT_FALSE(Hits(note, CPoint(X(kHitPos) - 4, Centre(hidden).y)));
    CRect shown;
    note->GetPartRect(&shown, 0);
    // Hiding one head must not make the whole note unhittable.
    EXPECT_TRUE(Hits(note, Centre(shown)));
}

TEST_F(NoteHits, TheStemIsHitOnlyWhereTheNoteDrawsIt)
{
    struct Case {
        const char* name;
        BYTE value;
        bool up;
        bool beamed;
        bool hit;
    };
    // Value 1 is a whole note, 2 a half, 3 a quarter and 4 an eighth. Being beamed takes the stem
    // from the note only in the eighth's row.
    const Case cases[] = {
        { "unbeamed quarter, stem up", 3, true, false, true },
        { "unbeamed eighth, stem down", 4, false, false, true },
        { "beamed eighth: the beam owns the stem", 4, true, true, false },
        { "beamed half", 2, false, true, true },
        { "beamed quarter", 3, true, true, true },
        { "a whole note has none", 1, true, false, false },
    };
    for (const Case& c : cases) {
        // The framework also runs this pair around the test body, so set-up and tear-down must
        // bear being repeated for each row.
        SetUp();
        auto* note =
            static_cast<CNote*>(Add(Note({ .pos = kHitPos, .value = c.value, .stemUp = c.up, .beamed = c.beamed })));
        note->PrepareDraw();
        // Two and a half spaces along the stem from the head, where only the stem lies.
        const int32_t x = X(kHitPos) + (c.up ? kHitHeadWidth - 1 : 0);
        // y grows downwards, so an upward stem is probed at 15 pixels less. Its x is the head's
        // last column, 7 - 1 = 6 from the note's x; a downward stem is probed at the note's x
        // itself.
        const int32_t y = Y(0) + (c.up ? -15 : 15);
        EXPECT_EQ(Hits(note, CPoint(x, y)), c.hit) << c.name;
        if (c.hit) {
            EXPECT_EQ(GetHitState().part, kStemPart) << c.name;
            EXPECT_EQ(GetHitState().tool, PaletteTool::kNotes) << c.name;
        }
        TearDown();
    }
}

TEST_F(NoteHits, ANoteOnAStaffThatIsNotSelectableIsNotHit)
{
    CBarItem* note = Add(Note({ .pos = kHitPos, .value = 3 }));
    // Clears this one bit and keeps the other flags, so the miss below depends on it alone.
    Staff()->SetStaffFlags(Staff()->GetStaffFlags() & ~StaffRecord::kDrawn);
    CRect head;
    note->GetPartRect(&head, 0);
    EXPECT_FALSE(Hits(note, Centre(head)));
    note->Select();
    EXPECT_TRUE(Hits(note, Centre(head))) << "a selected note still is";
}

TEST_F(NoteHits, ARestOnTheStaffAboveIsFramedAndHitThere)
{
    CBarItem* rest = Add(Note({ .type = kRestItem, .pos = kHitPos, .value = 3, .restLine = 2 }), 1, 0);
    // Moves the rest from staff 1 to staff 0; the box, the hit test and the drawing must all
    // follow.
    static_cast<CRest*>(rest)->SetStartStaffOffset(-1);
    rest->PrepareDraw();
    CRect r;
    rest->GetRect(&r);
    const int32_t above = Staff(0)->StaffPosToY(2);
    // The box is 6 pixels wide from the note's x and reaches 6 above and below the rest's line on
    // the upper staff.
    EXPECT_EQ(r, CRect(X(kHitPos), above - 6, X(kHitPos) + 6, above + 6));
    EXPECT_TRUE(Hits(rest, CPoint(X(kHitPos) + 2, above)));
    EXPECT_EQ(GetHitState().tool, PaletteTool::kNotes);
    // The same line on the rest's own staff must miss, or the rest could be hit in two places.
    EXPECT_FALSE(Hits(rest, CPoint(X(kHitPos) + 2, Staff(1)->StaffPosToY(2))));
    Draw(rest);
    EXPECT_EQ(m_artist.CallsOf("DrawSymbol")[0].args[1], above);
}

TEST_F(NoteHits, FixedLineNotesReadTheStaffsFixedLine)
{
    struct Case {
        const char* name;
        uint16_t mask;
        int line;
    };
    // The mask's lines lie two steps apart from 0x100 upwards: 0x700 has lines at 0, 2 and 4,
    // whose middle is 2.
    const Case cases[] = {
        { "five lines: the middle line", StaffRecord::kFiveLines, 0 },
        { "one line at the reference", 0x100, 0 },
        { "one line a space up", 0x200, 2 },
        { "three lines above the reference", 0x700, 2 },
    };
    for (const Case& c : cases) {
        SetUp();
        Staff()->SetLineMask(c.mask);
        auto* note = static_cast<CRawNote*>(Add(
            Note({ .pos = kHitPos, .fixedLine = true, .heads = { HeadSpec { .line = 7 }, HeadSpec { .line = -3 } } })));
        // Both heads answer with the staff's line instead of their own 7 and -3.
        EXPECT_EQ(note->GetLine(), c.line) << c.name;
        EXPECT_EQ(note->GetPartLine(1), c.line) << c.name;
        EXPECT_EQ(note->GetHeadLine(0), 7) << "the head keeps its own line";
        TearDown();
    }
}

TEST_F(NoteHits, SlashHeadsFixTheLineOffPercussionTracksOnly)
{
    for (const bool percussion : { false, true }) {
        SetUp();
        Score().GetTrack(0)->SetStaffKind(percussion ? TrackRecord::kPercussionStaff : TrackRecord::kNormalStaff);
        auto* note = static_cast<CRawNote*>(Add(Note({ .pos = kHitPos })));
        note->SetHeadShape(0, 2);
        EXPECT_EQ(note->IsFixedLine(), !percussion) << (percussion ? "percussion" : "normal");
        // Going back to shape 0 must release the line again.
        note->SetHeadShape(0, 0);
        EXPECT_FALSE(note->IsFixedLine());
        TearDown();
    }
}

TEST(HeadPlayTimes, StartsAndEndsOfHeadsAndOfTheWholeItem)
{
    struct Case {
        const char* name;
        int16_t time;
        std::vector<HeadSpec> heads;
        int16_t part;
        int start;
        int end;
    };
    // Part -32767 asks for the whole item, which averages its heads. Offsets -1 and 0 give -0.5,
    // rounded down, so time 10 starts at 9; the lengths average 150, so it ends at 159. A single
    // part uses its own values: 0 + 7 = 7, and 7 + 40 = 47.
    const Case cases[] = {
        { "offsets -1 and 0 at time 10 average to 9",
          10,
          { HeadSpec { .startOffset = -1, .playLength = 100 }, HeadSpec { .startOffset = 0, .playLength = 200 } },
          -32767,
          9,
          159 },
        { "offsets 0 and 5 average to time + 2",
          100,
          { HeadSpec { .startOffset = 0, .playLength = 10 }, HeadSpec { .startOffset = 5, .playLength = 10 } },
          -32767,
          102,
          112 },
        { "one head answers for the whole item",
          50,
          { HeadSpec { .startOffset = -20, .playLength = 480 } },
          -32767,
          30,
          510 },
        { "head 1 alone",
          0,
          { HeadSpec { .startOffset = 3 }, HeadSpec { .startOffset = 7, .playLength = 40 } },
          1,
          7,
          47 },
    };
    for (const Case& c : cases) {
        fixture::ItemFixture item(Note({ .type = kRawNoteItem, .time = c.time, .heads = c.heads }));
        auto* note = item.As<CRawNote>();
        EXPECT_EQ(note->GetPartStart(c.part), c.start) << c.name;
        EXPECT_EQ(note->GetPartEnd(c.part), c.end) << c.name;
    }
}

} // namespace
