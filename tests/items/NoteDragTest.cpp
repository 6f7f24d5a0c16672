// Moving notes and rests with what is attached to them: a move to a position takes slurs, spanners, tuplets and
// beams along and clears flags whose item is gone; rest and raw-note drags step lines, positions and heads; new
// rests find their line from the click.
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CRest.h"
#include "items/CTieType.h"
#include "score/CClickLocation.h"
#include "score/CDragState.h"
#include "tests/items/NoteItemsOnStaff.h"

namespace {

using fixture::HeadSpec;
using fixture::Note;
using fixture::Span;

// Where the note or rest stands before a move. Items meant to be attached have their start or end
// at exactly this position.
constexpr uint16_t kOld = 256;
// The target of the moves, 144 past kOld and different from the other positions used, so a lookup
// here finds only what was taken along.
constexpr uint16_t kNew = 400;

// Adds lookups by type in the first measure of the first track. Find searches the old position and
// FindAt one that the test names.
class NoteMoves : public NoteItemsOnStaff {
protected:
    CBarItem* Find(BYTE type) { return Item(0, 0, kOld, type); }
    CBarItem* FindAt(BYTE type, uint16_t pos) { return Item(0, 0, pos, type); }
};

TEST_F(NoteMoves, MovingToAPositionTakesTheAttachedItemsAlong)
{
    // The slur and tuplet start at the note and the pedal ends there, so both ends of a span are
    // tried.
    fixture::AddTrackItems(Score(), 0, 0,
                           {
                               Span({ .type = kSlurItem, .pos = kOld, .endPos = 700 }),
                               Span({ .type = kPedalItem, .pos = 100, .endPos = kOld }),
                               Span({ .type = kTupletItem, .pos = kOld, .endPos = 600 }),
                               // Another voice's slur stays.
                               Span({ .type = kSlurItem, .pos = kOld, .voice = 1, .endPos = 800 }),
                           });
    // The link flags agree with the spans above: a slur starts here and a spanner ends here. The
    // flags alone attach nothing, as the next test shows.
    auto* note = static_cast<CNote*>(Add(Note({ .pos = kOld,
                                                .tupletCount = 3,
                                                .tupletNormal = 2,
                                                .link = NoteRecord::kSlurStarts | NoteRecord::kSpanEnds })));
    note->MoveToPos(kNew);
    // The note is fetched again by its new position instead of trusting the pointer from before
    // the move.
    note = static_cast<CNote*>(FindAt(kNoteItem, kNew));
    ASSERT_NE(note, nullptr);
    EXPECT_NE(FindAt(kSlurItem, kNew), nullptr) << "the slur starts at the new position";
    // Only the end at the note moves; the far end stays at 700.
    EXPECT_EQ(FindAt(kSlurItem, kNew)->GetEndPos(), 700);
    EXPECT_EQ(FindAt(kPedalItem, 100)->GetEndPos(), kNew) << "the pedal ends there";
    CBarItem* tuplet = FindAt(kTupletItem, kNew);
    ASSERT_NE(tuplet, nullptr);
    // A tuplet that has changed its start must be marked for layout, or its stored shape would
    // still be that of the old position.
    EXPECT_TRUE(tuplet->GetKindByte() & NoteRecord::kNeedsLayout);
    EXPECT_NE(FindAt(kSlurItem, kOld), nullptr) << "voice 1's slur";
    // Both marks survive because the slur and the pedal were found and moved with the note.
    EXPECT_TRUE(note->HasSlurStartMark());
    EXPECT_TRUE(note->HasSpanEndMark());
}

TEST_F(NoteMoves, StaleLinkFlagsAreClearedAfterAMove)
{
    // The note claims all four links, a beam and a tuplet, but the measure holds no slur, spanner,
    // tuplet item or second beamed note to back them up.
    auto* note = static_cast<CNote*>(
        Add(Note({ .pos = kOld, .tupletCount = 3, .tupletNormal = 2, .beamed = true, .link = NoteRecord::kLinkMask })));
    note->MoveToPos(kNew);
    note = static_cast<CNote*>(FindAt(kNoteItem, kNew));
    EXPECT_FALSE(note->HasSlurStartMark());
    EXPECT_FALSE(note->HasSlurEndMark());
    EXPECT_FALSE(note->HasSpanStartMark());
    EXPECT_FALSE(note->HasSpanEndMark());
    EXPECT_FALSE(note->IsBeamed());
    // The tuplet bit is read from the record itself, and it too must go when no tuplet item covers
    // the note.
    EXPECT_EQ(note->Rec()[NoteRecord::kShape] & NoteRecord::kInTuplet, 0);
}

TEST_F(NoteMoves, RestDragsMoveThePositionOrTheLineAStepAtATime)
{
    auto* rest = static_cast<CRest*>(Add(Note({ .type = kRestItem, .pos = kOld, .value = 3, .restLine = 0 })));
    CDragState drag;
    // BeginDrag stores the starting position and line in the drag state.
    rest->BeginDrag(&drag);
    EXPECT_EQ(drag.savedPos, kOld);
    EXPECT_EQ(drag.savedLine, 0);
    // Vertical: one step per call, up for an upward movement.
    drag.dy = -40;
    rest->DragMove(&drag);
    rest->DragMove(&drag);
    EXPECT_EQ(rest->GetLine(), 2);
    drag.dy = 5;
    rest->DragMove(&drag);
    EXPECT_EQ(rest->GetLine(), 1);
    // Horizontal: the position change.
    drag.flags = 1;
    // With flags at 1 the drag is horizontal and takes dpos, so the dy of 5 still in the state no
    // longer decides the movement.
    drag.dpos = 50;
    rest->DragMove(&drag);
    EXPECT_EQ(rest->GetPos(), kOld + 50);
}

TEST_F(NoteMoves, ARestDroppedElsewhereTakesItsTupletAndSlursAlong)
{
    // The tuplet starts at the rest and the slur ends there, so each is attached by a different
    // end.
    fixture::AddTrackItems(Score(), 0, 0,
                           {
                               Span({ .type = kTupletItem, .pos = kOld, .endPos = 700 }),
                               Span({ .type = kSlurItem, .pos = 50, .endPos = kOld }),
                           });
    auto* rest = static_cast<CRest*>(Add(Note({ .type = kRestItem,
                                                .pos = kOld,
                                                .value = 4,
                                                .tupletCount = 3,
                                                .tupletNormal = 2,
                                                .link = NoteRecord::kSlurEnds })));
    CDragState drag;
    rest->BeginDrag(&drag);
    drag.flags = 1;
    // The distance is 144, which carries the rest from 256 to exactly kNew.
    drag.dpos = static_cast<int16_t>(kNew - kOld);
    rest->DragMove(&drag);
    // The attached items are checked only after EndDrag, when the whole drag is finished.
    rest->EndDrag(&drag);
    EXPECT_NE(FindAt(kTupletItem, kNew), nullptr);
    EXPECT_EQ(FindAt(kSlurItem, 50)->GetEndPos(), kNew);
    // The slur's end went along, so the rest keeps its mark for it.
    EXPECT_TRUE(static_cast<CRest*>(FindAt(kRestItem, kNew))->HasSlurEndMark());
}

// The same target of two steps means staff steps in a diatonic drag and semitones in a chromatic
// one.
TEST_F(NoteMoves, DraggingAHeadStepsItToTheTargetStep)
{
    struct Case {
        const char* name;
        bool chromatic;
        int line;
        int key;
    };
    // Two steps up from B4 in the treble clef, C major.
    const Case cases[] = {
        { "diatonic: D5", false, 2, 74 },
        { "chromatic: C5, then C sharp", true, 1, 73 },
    };
    for (const Case& c : cases) {
        // Each case builds its own score and takes it down at the end of the loop body, so the
        // dragged note of one case is not there in the next.
        SetUp();
        GetPreferences().SetDragChromatically(c.chromatic);
        auto* note = static_cast<CNote*>(Add(Note({ .pos = kOld, .heads = { HeadSpec { .line = 0, .key = 71 } } })));
        // A hit on part 0 with the notes tool means the first head. BeginDrag reads this to set
        // hitHead, so the hit has to be in place before it.
        GetHitState() = HitState { .part = 0, .tool = PaletteTool::kNotes };
        CDragState drag;
        note->BeginDrag(&drag);
        EXPECT_EQ(drag.hitHead, 0) << c.name;
        // Target steps count downward, so -2 is two steps up. A single DragMove must go the whole
        // way, and drag.step records how far it has come.
        drag.targetStep = -2;
        note->DragMove(&drag);
        EXPECT_EQ(drag.step, -2) << c.name;
        EXPECT_EQ(note->GetHeadLine(0), c.line) << c.name;
        EXPECT_EQ(note->GetHeadKey(0), c.key) << c.name;
        note->EndDrag(&drag);
        // A drag that hit no head moves nothing.
        GetHitState() = HitState { .part = 0, .tool = PaletteTool::kOrnaments };
        // The hit is now on ornaments, so a target of 3 must leave the head on the line where the
        // first drag put it.
        CDragState marks;
        note->BeginDrag(&marks);
        marks.targetStep = 3;
        note->DragMove(&marks);
        EXPECT_EQ(note->GetHeadLine(0), c.line) << c.name;
        TearDown();
    }
    // The preference outlives the score of a case, so it is set explicitly at the end, whatever
    // the last case used.
    GetPreferences().SetDragChromatically(true);
}

TEST_F(NoteMoves, CtrlDragsOfFretHeadsChangeTheFret)
{
    // A fret head stores its fret as 32 plus the number, so shape 56 is fret 24.
    auto* note = static_cast<CNote*>(
        Add(Note({ .pos = kOld, .noteFlags = NoteRecord::kFretHeads, .heads = { HeadSpec { .shapeCode = 56 } } })));
    GetHitState() = HitState { .part = 0, .tool = PaletteTool::kNotes };
    GetModifierKeys().ctrl = true;
    CDragState drag;
    note->BeginDrag(&drag);
    drag.dy = -10;
    // The first move reaches fret 25, the highest, and the other two must change nothing.
    for (int i = 0; i < 3; ++i) {
        note->DragMove(&drag);
    }
    EXPECT_EQ(note->GetHeadShape(0), 57) << "up to the 25th fret";
    drag.dy = 10;
    // Fret 1 is 24 moves below fret 25, so the last six of these thirty try to pass the lower end.
    // A downward drag stops at shape 33 and does not go on to fret 0.
    for (int i = 0; i < 30; ++i) {
        note->DragMove(&drag);
    }
    EXPECT_EQ(note->GetHeadShape(0), 33) << "down to the first fret";
}

TEST_F(NoteMoves, ACtrlDragLeavesFretZeroUntilItIsRaised)
{
    // dy of the move, and the head shape after it (32 is fret 0).
    uint16_t pos = 100;
    // No movement and a downward one both keep fret 0, so the lower limit of 1 must not lift it.
    // An upward move gives fret 1.
    for (const auto& [dy, want] : { std::pair { 0, 32 }, std::pair { 10, 32 }, std::pair { -10, 33 } }) {
        SCOPED_TRACE(dy);
        // Positions 300, 500 and 700 keep the notes of the three passes apart in the one measure
        // they share.
        pos = static_cast<uint16_t>(pos + 200);
        auto* note = static_cast<CNote*>(
            Add(Note({ .pos = pos, .noteFlags = NoteRecord::kFretHeads, .heads = { HeadSpec { .shapeCode = 32 } } })));
        GetHitState() = HitState { .part = 0, .tool = PaletteTool::kNotes };
        // Ctrl has to be down for the drag to change the fret.
        GetModifierKeys().ctrl = true;
        CDragState drag;
        note->BeginDrag(&drag);
        drag.dy = static_cast<int16_t>(dy);
        note->DragMove(&drag);
        EXPECT_EQ(note->GetHeadShape(0), want);
    }
}

TEST_F(NoteMoves, NewRestsTakeTheClickedLineOrTheirDefaultOffTheStaff)
{
    // A click and the rest it should produce: its value code and its line. The bit 0x10 in the
    // flags says that the clicked line is to be kept.
    struct Case {
        const char* name;
        BYTE flags;
        int16_t line;
        uint16_t noteValue;
        int code;
        int expected;
    };
    const Case cases[] = {
        { "a 16th clicked on line 4 goes above the staff", 0, 4, 16, 5, 7 },
        { "clicked on line -4, below it", 0, -4, 16, 5, -9 },
        { "clicked on the middle line: its default line", 0, 0, 16, 5, -1 },
        { "a line chosen by the click stays", 0x10, 5, 14, 3, 5 },
        { "a value field below the rests' first reads as the first", 0, 0, 3, 0, 0 },
        { "and one beyond the last as the last", 0, 0, 40, 8, -4 },
    };
    for (const Case& c : cases) {
        CClickLocation location;
        location.flags = c.flags;
        location.line = c.line;
        location.noteValue = c.noteValue;
        location.position = 100;
        location.time = 120.0;
        // The rest is held by a fixture of its own, so InitAtLocation must get all it needs from
        // the location.
        fixture::ItemFixture item(Note({ .type = kRestItem }));
        auto* rest = item.As<CRest>();
        rest->InitAtLocation(&location);
        EXPECT_EQ(rest->GetValueCode(), c.code) << c.name;
        EXPECT_EQ(rest->GetLine(), c.expected) << c.name;
        EXPECT_EQ(rest->GetPos(), 100) << c.name;
        // The location gives the time as a floating-point value, and the rest must report the same
        // 120.
        EXPECT_EQ(rest->GetTime(), 120) << c.name;
        // A rest that has just been placed is left selected.
        EXPECT_TRUE(rest->GetFlags() & BarItemRecord::kPartSelected) << c.name;
    }
}

} // namespace
