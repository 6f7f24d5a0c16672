// Note, stem and accidental drags on a page pane: heads stepped in pitch by key and preference within 0..127,
// slash notes kept, ties of a moved head deleted, the time a note takes from its new neighbours, the one-staff mark
// of the beam a note leaves or stays in, Ctrl copies beamed and spaced,
// the stem's length and side, the accidental's offset, and Undo of each.
#include "tests/document/edit/DragTestSupport.h"

#include "edit/CDragAcc.h"
#include "edit/CDragNote.h"
#include "edit/CDragStem.h"
#include "items/BeamRecord.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CPreferences.h"

using namespace dragtest;

namespace {

// Drags in the first track of a page pane. Chromatic dragging is a shared preference, so it is
// switched off before each test and set back afterwards; a test that needs it switches it on
// itself. Notes are looked up again after a drag instead of using the pointer from before it.
class NoteDrag : public DragTest {
protected:
    void SetUp() override
    {
        DragTest::SetUp();
        m_chromatic = GetPreferences().GetDragChromatically();
        GetPreferences().SetDragChromatically(false);
    }
    void TearDown() override
    {
        GetPreferences().SetDragChromatically(m_chromatic);
        DragTest::TearDown();
    }
    // The i-th note of measure 0.
    CRawNote* NoteAt(int i)
    {
        // The counter goes down only when the item is a note, because && does not reach it
        // otherwise. Beams, ties and dynamics between the notes therefore do not shift the index.
        // With too few notes the result is null.
        for (CBarItem* item : fixture::Records(*TrackBar()))
            if (item->IsNoteOrRaw() && i-- == 0)
                return static_cast<CRawNote*>(item);
        return nullptr;
    }
    CRawNote* FirstNote()
    {
        for (CBarItem* item : fixture::Records(*TrackBar()))
            if (item->IsNoteOrRaw())
                return static_cast<CRawNote*>(item);
        return nullptr;
    }
    // The note's head 0 gets a pitch, spelled in the clef and key at the note.
    void Spell(CRawNote* note, int pitch)
    {
        int16_t clef = 0;
        int16_t key = 0;
        TrackBar()->GetClefAndKeyAt(note->GetPos(), &clef, &key);
        // SetHeadFromPitch is not given the pitch, only the clef and key, so the head's key has to
        // be stored first. The line it then gets is the one HeadPoint uses to find the head on the
        // screen.
        note->SetHeadKey(0, pitch);
        note->SetHeadFromPitch(0, clef, key);
    }
    POINT HeadPoint(CRawNote* note, int head = 0)
    {
        return POINT { bar->PosToX(note->GetPos()), staff->StaffPosToY(note->GetHeadLine(head)) };
    }
    // Moves of half a space each, up (steps > 0) or down.
    std::vector<POINT> Steps(POINT from, int steps)
    {
        std::vector<POINT> path;
        // Half a space is the distance from a line to the space next to it, which is one step of
        // the scale. Y grows downwards on the screen, so steps up are subtracted: 2 steps give
        // points at half and 2 * half above the start, and 0 steps give an empty path.
        const int half = staff->GetSpace() / 2;
        for (int i = 1; i <= std::abs(steps); ++i)
            path.push_back(POINT { from.x, from.y - (steps > 0 ? 1 : -1) * i * half });
        return path;
    }
    void DragNote(CRawNote* note, POINT from, const std::vector<POINT>& path, ModifierKeys keys = {})
    {
        // Part 0 with the notes tool stands for a press on the note's first head; the drag starts
        // from this state because no hit test is made.
        GetHitState().part = 0;
        GetHitState().tool = PaletteTool::kNotes;
        Run(std::make_unique<CDragNote>(), note, from, path, keys);
    }

private:
    bool m_chromatic { false };
};

fixture::Bytes DraggedQuarter(uint16_t pos, int16_t time, BYTE key = 60)
{
    // Times in these tests count 480 to a quarter and 240 to an eighth, so quarters that follow
    // each other start at 0, 480 and 960.
    return fixture::Note({ .time = time, .pos = pos, .heads = { fixture::HeadSpec { .key = key } } });
}

TEST_F(NoteDrag, HeadsStepByKeyAndPreference)
{
    struct Row {
        const char* what;
        // The subtype of the key signature item: 0 adds no item, 1 is one flat and 9 is one sharp.
        int keySig;
        bool chromatic;
        int from;
        int steps;
        int to;
    };
    // The same movement gives different pitches: two steps up from 60 lead to 64 by the key and to
    // 62 chromatically. From E at 64 one step up gives 65 with one flat, but 66 with one sharp,
    // because F is raised there. At 127 and 0 the pitch stays within its range.
    const Row rows[] = {
        { "C major, one step up", 0, false, 60, 1, 62 },     { "C major, two steps up", 0, false, 60, 2, 64 },
        { "C major, one step down", 0, false, 60, -1, 59 },  { "chromatic, two steps up", 0, true, 60, 2, 62 },
        { "chromatic, one step down", 0, true, 60, -1, 59 }, { "one flat, E up a step", 1, false, 64, 1, 65 },
        { "one sharp, E up a step", 9, false, 64, 1, 66 },   { "the top pitch stays", 0, false, 127, 2, 127 },
        { "the bottom pitch stays", 0, true, 0, -2, 0 },
    };
    for (const Row& row : rows) {
        std::vector<fixture::Bytes> items;
        if (row.keySig != 0)
            items.push_back(fixture::Item({ .type = kKeySigItem, .subtype = static_cast<BYTE>(row.keySig) }));
        items.push_back(DraggedQuarter(300, 0));
        OpenWith(items);
        GetPreferences().SetDragChromatically(row.chromatic);
        CRawNote* note = FirstNote();
        // The note is spelled only after opening, when the key signature is in force, so that its
        // line fits its pitch. The bytes are saved after that; otherwise Undo would be compared
        // with a note that was not yet spelled.
        Spell(note, row.from);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const POINT from = HeadPoint(note);
        DragNote(note, from, Steps(from, row.steps));
        EXPECT_EQ(FirstNote()->GetHeadKey(0), row.to) << row.what;
        // In the rows at the ends of the range the pitch does not change, so Undo is tried only
        // where the drag had an effect.
        if (row.to != row.from) {
            doc->UndoTask();
            EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
        }
    }
}

TEST_F(NoteDrag, ASlashNoteKeepsItsPitch)
{
    OpenWith({ fixture::Note({ .pos = 300, .fixedLine = true }) });
    CRawNote* note = FirstNote();
    const int pitch = note->GetHeadKey(0);
    const POINT from = HeadPoint(note);
    // The path goes three steps up, which would change the pitch of an ordinary note.
    DragNote(note, from, Steps(from, 3));
    EXPECT_EQ(FirstNote()->GetHeadKey(0), pitch);
}

TEST_F(NoteDrag, AVerticalDragDeletesTheHeadsTie)
{
    // The tie is described in two places: the bits in both heads, 0x08 where it starts and 0x04
    // where it ends, and the tie item between their positions. The drag has to deal with both, and
    // Undo has to bring both back.
    fixture::Bytes first = fixture::Note({ .pos = 200, .heads = { fixture::HeadSpec { .key = 60, .tieBits = 0x08 } } });
    fixture::Bytes second =
        fixture::Note({ .time = 480, .pos = 600, .heads = { fixture::HeadSpec { .key = 60, .tieBits = 0x04 } } });
    OpenWith({ first, second, fixture::Span({ .type = kTieItem, .pos = 200, .endPos = 600 }) });
    ASSERT_EQ(LiveCount(kTieItem), 1);
    CRawNote* note = FirstNote();
    Spell(note, 60);
    // Both heads are spelled as 60 in the same clef and key and so stand on one line. That is why
    // the first note's line can serve for both ends of the tie below.
    Spell(NoteAt(1), 60);
    for (CBarItem* item : fixture::Records(*TrackBar()))
        if (item->GetType() == kTieItem) {
            static_cast<CTieType*>(item)->SetStartLine(note->GetHeadLine(0));
            static_cast<CTieType*>(item)->SetEndLine(note->GetHeadLine(0));
        }
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = HeadPoint(note);
    DragNote(note, from, Steps(from, 1));
    EXPECT_EQ(FirstNote()->GetHeadKey(0), 62);
    EXPECT_EQ(LiveCount(kTieItem), 0);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(NoteDrag, ANoteDraggedPastItsNeighbourTakesTheTimeAfterIt)
{
    struct Row {
        const char* what;
        int dx;
        bool passes;
    };
    const Row rows[] = { { "slightly", 6, false }, { "past the second note", 0, true } };
    for (const Row& row : rows) {
        OpenWith({ DraggedQuarter(100, 0), DraggedQuarter(400, 480), DraggedQuarter(700, 960) });
        CRawNote* note = NoteAt(0);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const POINT from = HeadPoint(note);
        // Position 550 lies between the second note at 400 and the third at 700, so the dragged
        // note passes exactly one neighbour. In this row dx in the table is not used.
        const int dx = row.passes ? bar->PosToX(550) - from.x : row.dx;
        DragNote(note, from, { { from.x + dx / 2, from.y }, { from.x + dx, from.y } });
        std::vector<CBarItem*> notes = fixture::Records(*TrackBar());
        ASSERT_EQ(notes.size(), 3u) << row.what;
        if (row.passes) {
            EXPECT_GT(notes[1]->GetPos(), 400) << row.what << ": the dragged note is now second";
            EXPECT_GT(notes[1]->GetSignedTime(), notes[0]->GetSignedTime()) << row.what;
        } else {
            EXPECT_GT(notes[0]->GetPos(), 100) << row.what;
            // A small shift that passes no neighbour changes the position alone; the note still
            // starts at time 0.
            EXPECT_EQ(notes[0]->GetSignedTime(), 0) << row.what;
        }
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
    }
}

TEST_F(NoteDrag, AMovedNoteTakesItsDynamicAlong)
{
    // The dynamic stands at the same position as the first note, and this is what makes it belong
    // to the note.
    OpenWith({ DraggedQuarter(100, 0), fixture::Item({ .type = kDynamicItem, .pos = 100 }), DraggedQuarter(400, 480) });
    CRawNote* note = NoteAt(0);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = HeadPoint(note);
    DragNote(note, from, { { from.x + 3, from.y }, { from.x + 6, from.y } });
    const uint16_t moved = NoteAt(0)->GetPos();
    ASSERT_GT(moved, 100);
    // Counting the dynamics makes the test fail also when the drag has lost the item or left a
    // second one behind; the check of the position alone would not see a lost one.
    int found = 0;
    for (CBarItem* item : fixture::Records(*TrackBar())) {
        if (item->GetType() == kDynamicItem) {
            EXPECT_EQ(item->GetPos(), moved);
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(NoteDrag, ACtrlCopySidewaysIsBeamedWithItsNeighbours)
{
    const bool autoBeam = GetPreferences().GetAutoBeam();
    GetPreferences().SetAutoBeam(true);
    auto eighth = [](uint16_t pos, int16_t time) {
        return fixture::Note({ .time = time, .pos = pos, .value = 4, .heads = { fixture::HeadSpec { .line = -2 } } });
    };
    // The eighth fills only the first half of its beat, so there are 240 units free before the
    // quarter at 480. The copy dropped at position 230 falls into this gap and completes the beat.
    OpenWith({ eighth(100, 0), DraggedQuarter(600, 480) });
    CRawNote* note = NoteAt(0);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = HeadPoint(note);
    const int to = bar->PosToX(230);
    DragNote(note, from, { { (from.x + to) / 2, from.y }, { to, from.y } }, ModifierKeys { .ctrl = true });
    EXPECT_EQ(LiveCount(kNoteItem), 3) << "the note and its copy";
    EXPECT_EQ(LiveCount(kBeamItem), 1) << "the two eighths of the beat share a beam";
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    // Preferences are shared between tests, so the former setting is put back.
    GetPreferences().SetAutoBeam(autoBeam);
}

// The one-staff mark (beam flag bit 5) of the beam a sideways drag starts from: a note leaving the beam leaves its
// ends on one staff, so the mark is set; a note moved within it clears the mark until the layout says again.
TEST_F(NoteDrag, ASidewaysDragSetsTheBeamsOneStaffMarkByWhereTheNoteGoes)
{
    struct Row {
        const char* what;
        int dragged;  // the eighth of the beam
        uint16_t to;  // the position dropped at
        bool marked;  // the mark before the drag
        bool leaves;
    };
    const Row rows[] = {
        { "within the beam", 1, 270, true, false },
        { "past the beam's end", 3, 780, false, true },
    };
    auto eighth = [](uint16_t pos, int16_t time) {
        return fixture::Note({ .time = time, .pos = pos, .value = 4, .beamed = true,
                               .heads = { fixture::HeadSpec { .line = -2 } } });
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fixture::Bytes beam = fixture::Item({ .type = kBeamItem, .pos = 100, .storedSize = 40 });
        beam[BeamRecord::kSegmentCount] = 1;
        // Each row starts with the opposite of the mark it expects: set where the drag must clear
        // it, clear where the drag must set it. A drag that left the flag alone would fail in both
        // rows.
        beam[BeamRecord::kBeamFlags] = row.marked ? BeamRecord::kOneStaff : 0;
        StoreU16(beam.data() + BeamRecord::kSegments + BeamSegment::kStartPos, 100);
        // The single segment runs from 100 to 550, the positions of the first and the last of the
        // four eighths. Dropping a note at 270 keeps it inside this stretch, and 780 lies beyond
        // it, between the two quarters.
        StoreU16(beam.data() + BeamRecord::kSegments + BeamSegment::kEndPos, 550);
        OpenWith({ eighth(100, 0), beam, eighth(250, 240), eighth(400, 480), eighth(550, 720), DraggedQuarter(700, 960),
                   DraggedQuarter(850, 1440) });
        CRawNote* note = NoteAt(row.dragged);
        ASSERT_TRUE(note->IsBeamed());
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const POINT from = HeadPoint(note);
        const int to = bar->PosToX(row.to);
        DragNote(note, from, { { (from.x + to) / 2, from.y }, { to, from.y } });
        // The beam must still be there in both rows: when one eighth leaves, three remain to hold
        // it.
        ASSERT_EQ(LiveCount(kBeamItem), 1);
        // The dropped note is found by its place, since its index may have changed. A tolerance of
        // 20 positions allows for the rounding between pixels and positions.
        CBarItem* moved = nullptr;
        CBeam* kept = nullptr;
        for (CBarItem* item : fixture::Records(*TrackBar())) {
            if (item->GetType() == kBeamItem) {
                kept = static_cast<CBeam*>(item);
            } else if (item->IsNoteOrRaw() && std::abs(item->GetPos() - row.to) < 20) {
                moved = item;
            }
        }
        ASSERT_NE(moved, nullptr) << "the note is where it was dropped";
        EXPECT_EQ(static_cast<CRawNote*>(moved)->IsBeamed(), !row.leaves);
        EXPECT_EQ((kept->GetBeamFlags() & BeamRecord::kOneStaff) != 0, row.leaves);
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    }
}

// With automatic positioning the voice is spaced again around a sideways Ctrl copy, as around a note entered there.
TEST_F(NoteDrag, ACtrlCopySidewaysRespacesTheVoiceWithAutoPosition)
{
    const bool autoPosition = GetPreferences().GetFlag(PrefField::kAutoPosition);
    GetPreferences().SetFlag(PrefField::kAutoPosition, true);
    OpenWith({ DraggedQuarter(100, 0), DraggedQuarter(600, 480), DraggedQuarter(700, 960), DraggedQuarter(800, 1440) });
    CRawNote* note = NoteAt(0);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = HeadPoint(note);
    const int to = bar->PosToX(230);
    DragNote(note, from, { { (from.x + to) / 2, from.y }, { to, from.y } }, ModifierKeys { .ctrl = true });
    // The preference is put back right after the drag and before the assertions, so a failed
    // ASSERT that leaves the test early cannot pass the setting on to later tests.
    GetPreferences().SetFlag(PrefField::kAutoPosition, autoPosition);
    std::vector<CBarItem*> notes;
    for (CBarItem* item : fixture::Records(*TrackBar())) {
        if (item->IsNoteOrRaw()) {
            notes.push_back(item);
        }
    }
    ASSERT_EQ(notes.size(), 5u) << "the four notes and the copy";
    // Both time and position must rise strictly from note to note. Two notes at the same time or
    // place would mean that the copy was put on top of another note.
    for (size_t i = 1; i < notes.size(); ++i) {
        EXPECT_GT(notes[i]->GetSignedTime(), notes[i - 1]->GetSignedTime()) << i;
        EXPECT_GT(notes[i]->GetPos(), notes[i - 1]->GetPos()) << i;
    }
    // With the copy as the second note, index 2 is the one that stood at 600 and index 3 the one
    // from 700. Both must have moved, so the new spacing goes on beyond the copy's direct
    // neighbour.
    EXPECT_NE(notes[2]->GetPos(), 600) << "the note after the copy makes room";
    EXPECT_NE(notes[3]->GetPos(), 700);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(NoteDrag, CtrlAddsAHeadAtTheDropAndKeepsTheNote)
{
    OpenWith({ DraggedQuarter(300, 0) });
    CRawNote* note = FirstNote();
    Spell(note, 60);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = HeadPoint(note);
    DragNote(note, from, Steps(from, 2), ModifierKeys { .ctrl = true });
    CRawNote* chord = FirstNote();
    ASSERT_EQ(chord->GetHeadCount(), 2);
    // The smaller and the larger pitch are taken because the order of the heads in the chord does
    // not matter here. The original stays at 60, and two steps up in C major give 64.
    EXPECT_EQ(std::min(chord->GetHeadKey(0), chord->GetHeadKey(1)), 60);
    EXPECT_EQ(std::max(chord->GetHeadKey(0), chord->GetHeadKey(1)), 64);
    EXPECT_EQ(LiveCount(kNoteItem), 1);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(NoteDrag, CtrlCopyEndingOnTheNotesOwnPitchAddsNoHead)
{
    OpenWith({ DraggedQuarter(300, 0) });
    CRawNote* note = FirstNote();
    Spell(note, 60);
    const POINT from = HeadPoint(note);
    std::vector<POINT> path = Steps(from, 2);
    // The pointer goes two steps up and then back to where it began. A head added on the way must
    // not remain, since it would double the note's own pitch.
    path.push_back(from);
    DragNote(note, from, path, ModifierKeys { .ctrl = true });
    CRawNote* chord = FirstNote();
    ASSERT_EQ(chord->GetHeadCount(), 1);
    EXPECT_EQ(chord->GetHeadKey(0), 60);
    EXPECT_EQ(LiveCount(kNoteItem), 1);
}

TEST_F(NoteDrag, CtrlCopyIntoAnotherTrackIsUndoneWholly)
{
    OpenWith({ DraggedQuarter(300, 0) }, 2);
    CRawNote* note = FirstNote();
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    CStaff* lower = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(1);
    const POINT from = HeadPoint(note);
    const POINT to { bar->PosToX(700), lower->GetReferenceY() };
    DragNote(note, from, { { from.x + 10, from.y }, to }, ModifierKeys { .ctrl = true });
    // The copy is looked for in track 1 of measure 0, the track of the lower staff. Undo then has
    // to clear that track too, not only the one the drag began in.
    EXPECT_EQ(fixture::Records(*doc->GetScore()->GetTrackBar(1, 0)).size(), 1u) << "the copy in the other track";
    EXPECT_EQ(NoteAt(0)->GetPos(), 300) << "the note stays";
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(NoteDrag, TheStemFlipsAcrossItsHeadAndStaysInItsField)
{
    struct Row {
        const char* what;
        int dy;
        bool flips;
        int adjust;
    };
    // The stem is down: a fast drag far up crosses the head (and would pass the field's lower end), dragging far
    // down lengthens it to the field's upper end.
    const Row rows[] = {
        { "far up across the head", -400, true, CDragStem::kMinAdjust },
        { "far down", 400, false, CDragStem::kMaxAdjust },
    };
    for (const Row& row : rows) {
        OpenWith({ DraggedQuarter(300, 0) });
        CRawNote* note = FirstNote();
        note->SetStemUp(false);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const POINT head = HeadPoint(note);
        // The stem points down, so a point three spaces below the head lies on it.
        const POINT from { head.x, head.y + 3 * staff->GetSpace() };
        GetHitState().part = kStemPart;
        Run(std::make_unique<CDragStem>(), note, from, { { from.x, from.y + row.dy } });
        // The stem starts down, so pointing up afterwards means the same as having flipped. Each
        // drag is one single move of 400 pixels, far more than the field can hold, so the
        // adjustment must end exactly at one of its limits.
        EXPECT_EQ(FirstNote()->IsStemUp(), row.flips) << row.what;
        EXPECT_EQ(FirstNote()->GetStemAdjustment(), row.adjust) << row.what;
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
    }
}

TEST_F(NoteDrag, TheAccidentalOffsetStaysWithinItsByte)
{
    struct Row {
        const char* what;
        int start;
        int dx;
        // A negative value is not an offset: it means that the exact distance is left open and
        // only has to be above 0, because it depends on how pixels are converted.
        int offset;
    };
    const Row rows[] = {
        { "right of its place", 0, 60, 0 },
        { "far left", 250, -300, 255 },
        { "a little left", 0, -30, -1 },
    };
    for (const Row& row : rows) {
        OpenWith({ fixture::Note(
            { .pos = 500,
              .heads = { fixture::HeadSpec {
                  .key = 61, .accidental = 1, .accShown = true, .accDistance = static_cast<BYTE>(row.start) } } }) });
        CRawNote* note = FirstNote();
        // The press is 10 pixels left of the head, where the accidental stands.
        const POINT from { HeadPoint(note).x - 10, HeadPoint(note).y };
        GetHitState().part = 0;
        GetHitState().tool = PaletteTool::kAccidentals;
        // The distance grows to the left and is stored in one byte. Starting at 250, a drag of 300
        // pixels to the left must stop at 255 instead of running over to a small number, and a
        // drag to the right from 0 must stay at 0.
        Run(std::make_unique<CDragAcc>(), note, from, { { from.x + row.dx / 2, from.y }, { from.x + row.dx, from.y } });
        if (row.offset >= 0) {
            EXPECT_EQ(FirstNote()->GetHeadAccDistance(0), row.offset) << row.what;
        } else {
            EXPECT_GT(FirstNote()->GetHeadAccDistance(0), 0) << row.what;
        }
    }
}

} // namespace
