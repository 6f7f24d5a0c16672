// The piano roll's note pane: its integer geometry (rows from the line height and the divisor, ticks from the
// ruler's scale), the ruler's zoom steps and snap, the picture it paints (grid, notes, selection, percussion
// diamonds, the look-back), the hit test's zones, and the score edits that add, move and change a note, each one
// undo step that undo and redo take back and bring again byte for byte. (Erasing runs the document's command: its
// test stands with the editor's document's.)
#include "tests/views/PianoRollFixture.h"

namespace pianoroll {

TEST_F(PianoRoll, RowsAndTicksAreIntegerConversionsWithTheQuotientFirst)
{
    const int line = PianoRollLineHeight();
    ASSERT_GE(line, 8);
    for (int divisor : { 2, 3, 4, 6, 8, 12 }) {
        view->SetRowDivisor(divisor);
        EXPECT_EQ(view->RowsToPixels(1), (2 * line) / divisor) << divisor;
        EXPECT_EQ(view->RowsToPixels(7), ((2 * line) / divisor) * 7) << "quotient before product, " << divisor;
        EXPECT_EQ(view->PixelsToRows(view->RowsToPixels(5) + 1), 5) << divisor;
    }
    view->SetRowDivisor(0);
    EXPECT_EQ(view->RowsToPixels(3), 0) << "no frame";
    EXPECT_EQ(view->PixelsToRows(100), 0);
    view->SetRowDivisor(2);
    // 10 pixels a quarter: truncated both ways, also for negative offsets.
    EXPECT_EQ(view->TicksToPixels(479), 9);
    EXPECT_EQ(view->TicksToPixels(-479), -9);
    EXPECT_EQ(view->PixelsToTicks(7), 336);
    view->SetTopPitch(80);
    EXPECT_EQ(view->PitchFromY(0), 80);
    EXPECT_EQ(view->PitchFromY(Row() * 3 + Row() - 1), 77);
    EXPECT_EQ(view->PitchFromY(Row() * 200), 0) << "held to 0..127";
    view->SetRuler(nullptr);
    EXPECT_EQ(view->TicksToPixels(480), 0) << "no ruler";
}

TEST_F(PianoRoll, TheRulerZoomsInStepsAndSnapsToTheNearestGridPoint)
{
    const struct {
        bool in;
        bool shift;
        std::vector<int> steps;
    } cases[] = { { true, false, { 13, 17, 22 } }, { false, false, { 8, 6, 4 } }, { true, true, { 1000 } },
                  { false, true, { 1 } } };
    for (const auto& c : cases) {
        CTimeRulerView r;
        ASSERT_EQ(r.GetPixelsPerQuarter(), 10);
        for (int expected : c.steps) {
            c.in ? r.ZoomIn(c.shift) : r.ZoomOut(c.shift);
            EXPECT_EQ(r.GetPixelsPerQuarter(), expected);
        }
    }
    CTimeRulerView r;
    r.ZoomIn(true);
    EXPECT_FALSE(r.CanZoomIn());
    r.ZoomIn(false);
    EXPECT_EQ(r.GetPixelsPerQuarter(), 1000);
    r.ZoomOut(true);
    EXPECT_FALSE(r.CanZoomOut());
    EXPECT_TRUE(r.CanZoomIn());

    EXPECT_EQ(r.Snap(61), 61) << "snap off";
    r.SetSnap(true);
    ASSERT_EQ(r.GetGrid(), 120);
    for (auto [time, snapped] : { std::pair { 59, 0 }, { 60, 0 }, { 61, 120 }, { 179, 120 }, { 181, 240 } })
        EXPECT_EQ(r.Snap(time), snapped) << time;
}

TEST_F(PianoRoll, WithoutAScoreThePaneShowsRowLinesAndA44Grid)
{
    view->SetTopPitch(72);
    const int row = Row();
    // Pitch 72 is a C: the line under the top row is teal, under 60 (C) teal, under B 71... the line between B
    // and the C above it is under pitch 72 - 1 = 71's row top: the line at the bottom of row 72.
    for (int r = 1; r <= 12; ++r) {
        const int pitch = 72 - r;
        const COLORREF expected = pitch % 12 == 11 ? kBlue : kTeal;
        EXPECT_EQ(Pixel(5, row * r - 1), expected) << "line under pitch " << pitch + 1;
    }
    // At 40 pixels a quarter: measures every 160 pixels in blue, beats in teal, the window colour between.
    ruler.SetPixelsPerQuarter(40);
    EXPECT_EQ(Pixel(40, row / 2), kTeal);
    EXPECT_EQ(Pixel(120, row / 2), kTeal);
    EXPECT_EQ(Pixel(160, row / 2), kBlue);
    EXPECT_EQ(Pixel(320, row / 2), kBlue);
    EXPECT_EQ(Pixel(30, row / 2), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(view->GetFitTopPitch(), 72);
    // One pixel over 60 ticks: the beat lines go, the measure lines stay.
    ruler.SetPixelsPerQuarter(7);
    EXPECT_EQ(Pixel(view->TicksToPixels(3840), row / 2), kBlue);
    EXPECT_NE(Pixel(view->TicksToPixels(480), row / 2), kTeal);
    EXPECT_EQ(Pixel(view->TicksToPixels(1920), row / 2), kBlue);
}

TEST_F(PianoRoll, TheLineUnderPitchZeroIsBlue)
{
    view->SetTopPitch(3);
    EXPECT_EQ(Pixel(5, Row() * 4 - 1), kBlue);
    EXPECT_EQ(Pixel(5, Row() * 3 - 1), kTeal);
}

TEST_F(PianoRoll, NotesAreBarsAtLeastSixtyTicksLongAndASelectedHeadIsRed)
{
    MakeDocument();
    ruler.SetPixelsPerQuarter(40);
    NoteSpec chord { .type = kRawNoteItem, .time = 480, .flags = kItemSelected,
                     .heads = { { .key = 60, .playLength = 10 },
                                { .key = 64, .shapeBits = HeadRecord::kSelected, .playLength = 960 } } };
    fixture::AddTrackItems(Score(), 0, 0, { Note(chord) });
    view->SetTopPitch(70);
    const int row = Row();
    const int y60 = row * 10, y64 = row * 6;
    // Pitch 60: 10 ticks drawn as 60, i.e. 5 pixels at 40 a quarter, from x 40.
    EXPECT_EQ(Pixel(40, y60 + row / 2), kBlack) << "frame";
    EXPECT_EQ(Pixel(42, y60 + row / 2), kBlack) << "unselected head: black";
    EXPECT_EQ(Pixel(44, y60 + row / 2), kBlack);
    EXPECT_NE(Pixel(46, y60 + row / 2), kBlack) << "60 ticks end at 45";
    // Pitch 64, selected in a selected item: red inside its frame.
    EXPECT_EQ(Pixel(60, y64 + row / 2), kRed);
    EXPECT_EQ(Pixel(60, y64), kBlack);
    // Unselect the item: the head's own mark alone does not show.
    FirstNote(0, 0)->SetFlags(0);
    EXPECT_EQ(Pixel(60, y64 + row / 2), kBlack);
}

TEST_F(PianoRoll, PercussionNotesAreDiamonds)
{
    MakeDocument();
    Score().GetTrack(0)->SetStaffKind(TrackRecord::kPercussionStaff);
    view->OnTrackChanged();
    ASSERT_TRUE(view->IsPercussion());
    EXPECT_EQ(view->GetNewNoteLength(), 60);
    ruler.SetPixelsPerQuarter(160); // 60 ticks: 20 pixels
    view->SetRowDivisor(2);
    fixture::AddTrackItems(Score(), 0, 0, { Note({ .type = kRawNoteItem, .heads = { { .key = 60, .playLength = 960 } } }) });
    view->SetTopPitch(60);
    const int row = Row();
    // The outline's corners are blank; its middle row reaches both ends.
    EXPECT_NE(Pixel(0, 0), kBlack);
    EXPECT_NE(Pixel(20, 0), kBlack);
    EXPECT_EQ(Pixel(10, 0), kBlack) << "top point";
    EXPECT_EQ(Pixel(0, (row - 1) / 2), kBlack) << "left point";
    EXPECT_NE(Pixel(30, (row - 1) / 2), kBlack) << "every percussion note 60 ticks long";
}

TEST_F(PianoRoll, ANoteOfAMeasureBeforeTheLookBackIsNotDrawn)
{
    MakeDocument(8);
    // A 4-measure note starting in measure 0; the pane's left edge at measure 3 (5760, more than 8 quarters on).
    fixture::AddTrackItems(Score(), 0, 0, { Note({ .type = kRawNoteItem, .heads = { { .key = 60, .playLength = 7680 } } }) });
    fixture::AddTrackItems(Score(), 0, 2, { Note({ .type = kRawNoteItem, .heads = { { .key = 62, .playLength = 7680 } } }) });
    view->SetTopPitch(62);
    view->SetOrigin(5760);
    const int row = Row();
    EXPECT_NE(Pixel(25, row * 2 + row / 2), kBlack) << "measure 0 starts 12 quarters left of the edge";
    EXPECT_EQ(Pixel(25, row / 2), kBlack) << "measure 2 starts 4 quarters left of it: drawn";
}

TEST_F(PianoRoll, HitTestsFindZonesByThirdsAndTheLaterHeadWins)
{
    MakeDocument();
    ruler.SetPixelsPerQuarter(40);
    // 480 ticks from 480 (x 40..80); a later note at 720 over its second half; percussion halves below.
    fixture::AddTrackItems(Score(), 0, 0,
                           { Note({ .type = kRawNoteItem, .time = 480, .heads = { { .key = 60, .playLength = 480 } } }),
                             Note({ .type = kRawNoteItem, .time = 1440, .heads = { { .key = 60, .playLength = 480 } } }),
                             Note({ .type = kRawNoteItem, .time = 1680, .heads = { { .key = 60, .playLength = 480 } } }) });
    view->SetTopPitch(60);
    const int y = Row() / 2;
    const struct {
        int x;
        int zone;
        int time; // start of the hit item, -1 none
    } cases[] = { { 39, 0, -1 }, { 40, 1, 480 }, { 53, 1, 480 }, { 54, 2, 480 }, { 66, 2, 480 }, { 67, 3, 480 },
                  { 80, 3, 480 }, { 81, 0, -1 }, { 135, 2, 1440 }, { 140, 1, 1680 }, { 160, 2, 1680 },
                  { 175, 3, 1680 } };
    for (const auto& c : cases) {
        const PianoRollHit hit = view->HitTestNote(POINT { c.x, y });
        EXPECT_EQ(hit.zone, c.zone) << c.x;
        EXPECT_EQ(hit.item != nullptr ? hit.item->GetSignedTime() : -1, c.time) << c.x;
        EXPECT_EQ(hit.time, view->PixelsToTicks(c.x));
    }
    EXPECT_EQ(view->HitTestNote(POINT { 60, y + Row() }).zone, 0) << "another pitch";
    Score().GetTrack(0)->SetStaffKind(TrackRecord::kPercussionStaff);
    view->OnTrackChanged();
    // 60 ticks: x 40..45; the second half from 30 ticks on.
    EXPECT_EQ(view->HitTestNote(POINT { 42, y }).zone, 1);
    EXPECT_EQ(view->HitTestNote(POINT { 44, y }).zone, 2);
}

TEST_F(PianoRoll, ANoteAddedPastTheEndAppendsMeasuresThatOneUndoRemoves)
{
    MakeDocument(2);
    ruler.SetPixelsPerQuarter(40);
    // The score ends with a final barline (an end-repeat start style beside it stays where it is).
    Score().GetBar(1)->SetBarlines(2, 4);
    doc->LayoutAllPages(FALSE);
    const Bytes before = Saved();
    const int steps = doc->GetHistory().GetCount();
    ASSERT_TRUE(view->AddNote({ .start = 3840 + 1920 + 240, .length = 480, .pitch = 67, .velocity = 90, .voice = 1 }));
    ASSERT_EQ(Score().GetBarCount(), 4);
    EXPECT_EQ(Score().GetBar(1)->GetBarlines(), 0x02) << "the former last measure ends with a plain barline";
    EXPECT_EQ(Score().GetBar(2)->GetBarlines() >> 4, 0);
    EXPECT_EQ(Score().GetBar(3)->GetBarlines() >> 4, 4) << "the appended measures end the score with the final one";
    auto* raw = static_cast<CRawNote*>(FirstNote(0, 3));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetType(), kRawNoteItem);
    EXPECT_EQ(raw->GetSignedTime(), 240);
    EXPECT_EQ(raw->GetHeadKey(0), 67);
    EXPECT_EQ(raw->GetVoice(), 1) << "the note description's voice";
    ExpectOneUndoStep(steps, before);
    ASSERT_TRUE(doc->GetHistory().Undo());
    EXPECT_EQ(Score().GetBarCount(), 2);
}

TEST_F(PianoRoll, ANoteRunningPastTheLastBarlineGetsTheMeasuresItNeedsAndStaysInItsOwn)
{
    // The last quarter of the second (last) measure, a half note long: it ends a quarter into a third measure.
    MakeDocument(2);
    const Bytes before = Saved();
    const int steps = doc->GetHistory().GetCount();
    ASSERT_TRUE(view->AddNote({ .start = 1920 + 1440, .length = 960, .pitch = 64 }));
    EXPECT_EQ(Score().GetBarCount(), 3) << "one measure added for the note's end";
    ASSERT_NE(FirstNote(0, 1), nullptr) << "the note starts in the last measure it had";
    EXPECT_EQ(FirstNote(0, 1)->GetSignedTime(), 1440);
    EXPECT_EQ(FirstNote(0, 2), nullptr);
    ExpectOneUndoStep(steps, before);
    ASSERT_TRUE(doc->GetHistory().Undo());
    EXPECT_EQ(Score().GetBarCount(), 2);
    // A note that ends on the last barline needs no measure.
    ASSERT_TRUE(view->AddNote({ .start = 1920 + 1440, .length = 480, .pitch = 64 }));
    EXPECT_EQ(Score().GetBarCount(), 2);
}

TEST_F(PianoRoll, ANoteAddedInsideTheScoreIsOneStepOfItsMeasure)
{
    MakeDocument(3);
    const Bytes before = Saved();
    ASSERT_TRUE(view->AddNote({ .start = 1920 + 480, .length = 240, .pitch = 60 }));
    ASSERT_NE(FirstNote(0, 1), nullptr);
    EXPECT_EQ(FirstNote(0, 1)->GetSignedTime(), 480);
    EXPECT_EQ(Score().GetBarCount(), 3);
    ExpectOneUndoStep(0, before);
}

TEST_F(PianoRoll, APitchOrLengthChangeOnAChordHeadWithAnOffsetKeepsEveryTime)
{
    MakeDocument();
    NoteSpec chord { .type = kRawNoteItem, .time = 480,
                     .heads = { { .key = 60, .startOffset = 10 }, { .key = 64, .startOffset = 0 } } };
    fixture::AddTrackItems(Score(), 0, 1, { Note(chord) });
    const Bytes before = Saved();
    CBarItem* item = FirstNote(0, 1);
    ASSERT_TRUE(view->ModifyNote(item, 0, Score().GetTrackBar(0, 1),
                                 { .start = 1920 + 490, .length = 720, .pitch = 62 }));
    auto* raw = static_cast<CRawNote*>(FirstNote(0, 1));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetSignedTime(), 480) << "the item keeps its time";
    EXPECT_EQ(LoadI16(raw->GetHead(0) + HeadRecord::kStartOffset), 10);
    EXPECT_EQ(raw->GetHeadDuration(0), 720);
    bool found62 = false, found64 = false;
    for (int h = 0; h < raw->GetHeadCount(); ++h) {
        found62 |= raw->GetHeadKey(h) == 62;
        found64 |= raw->GetHeadKey(h) == 64;
        EXPECT_FALSE(raw->IsHeadSelected(h)) << "the working mark is cleared";
    }
    EXPECT_TRUE(found62);
    EXPECT_TRUE(found64) << "the other head stays";
    ExpectOneUndoStep(0, before);
}

// The glissando ending on a note lies in the measure before it, which a pitch change of the note alone does not save:
// the edit saves it as the gliss's end moves with the head, and Undo gives that measure back too.
TEST_F(PianoRoll, APitchChangeMovingTheEndOfAGlissandoFromTheMeasureBeforeUndoesIt)
{
    MakeDocument();
    fixture::AddTrackItems(
        Score(), 0, 0,
        { Note({ .time = 1440, .pos = 800, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kGlissStarts } } }),
          fixture::Span({ .type = kGlissandoItem, .pos = 800, .endBar = 1, .endPos = 100, .pairId = 71 }) });
    fixture::AddTrackItems(
        Score(), 0, 1,
        { Note({ .time = 0, .pos = 100, .heads = { { .line = 0, .key = 71, .tieBits = HeadRecord::kGlissEnds } } }) });
    const auto glissEnd = [this] {
        for (CBarItem* item : Score().GetTrackBar(0, 0)->LiveItems())
            if (item->GetType() == kGlissandoItem)
                return static_cast<int>(static_cast<CTieType*>(item)->GetEndLine());
        return -99;
    };
    const int endBefore = glissEnd();
    const Bytes before = Saved();
    ASSERT_TRUE(view->ModifyNote(FirstNote(0, 1), 0, Score().GetTrackBar(0, 1),
                                 { .start = 1920, .length = 480, .pitch = 74 }));
    ASSERT_NE(glissEnd(), endBefore) << "the gliss's end no longer follows the head";
    ExpectOneUndoStep(0, before);
}

TEST_F(PianoRoll, ANoteMovedBeforeItsMeasureLandsInTheOneBefore)
{
    MakeDocument();
    fixture::AddTrackItems(Score(), 0, 2, { Note({ .type = kRawNoteItem, .time = 100, .heads = { { .key = 60 } } }) });
    const Bytes before = Saved();
    ASSERT_TRUE(view->ModifyNote(FirstNote(0, 2), 0, Score().GetTrackBar(0, 2),
                                 { .start = 3840 - 200, .length = 480, .pitch = 60 }));
    EXPECT_EQ(FirstNote(0, 2), nullptr);
    ASSERT_NE(FirstNote(0, 1), nullptr);
    EXPECT_EQ(FirstNote(0, 1)->GetSignedTime(), 1720);
    ExpectOneUndoStep(0, before);
    // And forward past the measure's end into the next one.
    ASSERT_TRUE(view->ModifyNote(FirstNote(0, 1), 0, Score().GetTrackBar(0, 1),
                                 { .start = 3840 + 1920 + 5, .length = 480, .pitch = 60 }));
    ASSERT_NE(FirstNote(0, 3), nullptr);
    EXPECT_EQ(FirstNote(0, 3)->GetSignedTime(), 5);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

} // namespace pianoroll
