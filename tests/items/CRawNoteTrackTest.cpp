// Head operations that read the note's track and staff: moving heads within the track's range and by staff kind,
// the voice's stem setting, entering a note or a head at a clicked place, moving a head to another staff, the stem
// of a chord over two staves, and notating a performed trill.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/BeamRecord.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/KeyClefTables.h"
#include "items/PitchSpelling.h"
#include "items/SpannerRecord.h"
#include "score/CClickLocation.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/KeyNumbers.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::ItemFixture;
using fixture::Note;
using fixture::NoteSpec;

// Gives each test a document with a laid-out score of two tracks on two staves. The document owns
// the tracks, measures and notes, so pointers taken from it end with it.
class NoteOnTrack : public ::testing::Test {
protected:
    void SetUp() override
    {
        Current() = CurrentContext {};
        GetPreferences().SetDefaults();
        // Several tests call SetUp again inside a loop. Replacing the document discards the
        // earlier score, so notes and track settings don't pile up from case to case, and pointers
        // must be fetched again.
        doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(2, 2));
        doc->LayoutAllPages(FALSE);
    }
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *doc->GetScore(); }
    CTrack* Track(int t) { return Score().GetTrack(t); }
    // The first note of a track measure, with the measure made current.
    CRawNote* FirstNote(int track, int measure)
    {
        CTrkBar* bar = Score().GetTrackBar(track, measure);
        bar->SetContext();
        for (CBarItem* rec : fixture::Records(*bar))
            if (rec->GetType() == kNoteItem)
                return static_cast<CRawNote*>(rec);
        // Reached when the measure holds no note. Other record types, such as beams and ties, are
        // passed over.
        return nullptr;
    }
    // Adds a note and returns the first note of the measure, which is the new one only if no other
    // note comes before it. The lookup also makes the measure current, so head operations can
    // follow directly.
    CRawNote* Put(int track, const NoteSpec& spec, int measure = 0)
    {
        fixture::AddTrackItems(Score(), track, measure, { Note(spec) });
        return FirstNote(track, measure);
    }

    std::unique_ptr<CVesDoc> doc;
};

TEST_F(NoteOnTrack, HeadsMoveWithinTheTrackRange)
{
    // Both bounds belong to the range. E at 64 can't go up to 65, either by step or by semitone,
    // while C at 60 is still reached on the way down and B at 59 is refused.
    Track(0)->SetPitchRange(60, 64);
    CRawNote* note = Put(0, { .heads = { { .line = -4, .key = 64 } } });
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->MoveHeadTo(0, kTreble, kC, TRUE, FALSE)) << "F is above the range";
    EXPECT_FALSE(note->MoveHeadTo(0, kTreble, kC, TRUE, TRUE)) << "so is E sharp";
    EXPECT_EQ(note->GetHeadLine(0), -4);
    EXPECT_EQ(note->GetHeadKey(0), 64);
    // A semitone down from E keeps the line and shows a flat. The plain step that follows starts
    // from this E flat and goes to D at 62, with the letter deciding the target.
    EXPECT_TRUE(note->MoveHeadTo(0, kTreble, kC, FALSE, TRUE));
    EXPECT_EQ(note->GetHeadKey(0), 63);
    EXPECT_EQ(note->GetHeadAccidental(0), kAccFlat);
    EXPECT_TRUE(note->IsHeadAccidentalShown(0));
    EXPECT_TRUE(note->MoveHeadTo(0, kTreble, kC, FALSE, FALSE));
    EXPECT_EQ(note->GetHeadKey(0), 62);
    EXPECT_TRUE(note->MoveHeadTo(0, kTreble, kC, FALSE, FALSE));
    EXPECT_FALSE(note->MoveHeadTo(0, kTreble, kC, FALSE, FALSE)) << "B is below the range";
    EXPECT_EQ(note->GetHeadKey(0), 60);
}

TEST_F(NoteOnTrack, PercussionHeadsMoveBySemitonesAndTablatureHeadsByStrings)
{
    Track(0)->SetStaffKind(TrackRecord::kPercussionStaff);
    Track(0)->SetPitchRange(35, 81);
    CRawNote* drum = Put(0, { .heads = { { .line = -6, .key = 60, .accShown = true } } });
    // The chromatic argument is FALSE, yet a percussion head moves by one semitone, from 60 to 61,
    // and its accidental is hidden although it was shown before.
    EXPECT_TRUE(drum->MoveHeadTo(0, kTreble, kC, TRUE, FALSE));
    EXPECT_EQ(drum->GetHeadKey(0), 61);
    EXPECT_FALSE(drum->IsHeadAccidentalShown(0));
    // With the top lowered to the head's present pitch, the next semitone up is out of range and
    // the move is refused.
    Track(0)->SetPitchRange(35, 61);
    EXPECT_FALSE(drum->MoveHeadTo(0, kTreble, kC, TRUE, FALSE));

    CTrack* guitar = Track(1);
    guitar->SetStaffKind(TrackRecord::kTablatureStaff);
    guitar->SetStringCount(3);
    // Listed from string 0 downwards in pitch. A fret is the pitch less the open string, so 62 is
    // fret 3 on string 1 and fret 7 on string 2. On string 0 it would be -2, which can't be
    // played.
    const BYTE tuning[] = { 64, 59, 55 };
    for (int s = 0; s < 3; ++s)
        guitar->SetStringTuning(s, tuning[s]);
    // Pitch 62 on string 1 (line 2 of a five-line staff) is fret 3.
    CRawNote* tab = Put(1, { .heads = { { .line = 2, .key = 62, .shapeCode = 35 } } });
    EXPECT_TRUE(tab->MoveHeadTo(0, kTreble, kC, TRUE, FALSE)) << "on to string 2";
    EXPECT_EQ(tab->GetHeadLine(0), 0);
    EXPECT_EQ(tab->GetHeadShape(0), 32 + 7);
    EXPECT_EQ(tab->GetHeadKey(0), 62) << "the pitch stays";
    EXPECT_TRUE(tab->MoveHeadTo(0, kTreble, kC, TRUE, FALSE)) << "no further string: answered, unchanged";
    EXPECT_EQ(tab->GetHeadLine(0), 0);
    // Goes back to string 1. The further move to string 0 also answers TRUE, so on tablature the
    // result alone doesn't tell whether the head moved; the line and shape have to be compared.
    EXPECT_TRUE(tab->MoveHeadTo(0, kTreble, kC, FALSE, FALSE));
    EXPECT_TRUE(tab->MoveHeadTo(0, kTreble, kC, FALSE, FALSE)) << "string 0 is above the pitch: unchanged";
    EXPECT_EQ(tab->GetHeadLine(0), 2);
    EXPECT_EQ(tab->GetHeadShape(0), 32 + 3);
}

TEST_F(NoteOnTrack, StemModeThreeTakesTheVoiceSetting)
{
    // Heads high on the staff: automatically the stem goes down.
    const struct {
        int16_t setting;
        bool up;
    } cases[] = { { 0, false }, { 1, true }, { 2, false } };
    // Setting 0 leaves the choice to the head's height, 1 forces the stem up and 2 forces it down.
    for (const auto& c : cases) {
        SetUp();
        Track(0)->SetVoiceStemDir(2, c.setting);
        // The note starts with the opposite stem, so the call has to change it for the case to
        // pass.
        CRawNote* note = Put(0, { .voice = 2, .stemUp = !c.up, .heads = { { .line = 5, .key = 77 } } });
        note->SetStemDirection(3, FALSE);
        EXPECT_EQ(note->IsStemUp(), c.up) << c.setting;
    }
}

TEST_F(NoteOnTrack, StemChangeMarksTheBeamAtTheNote)
{
    // A beam's position is its primary segment's start.
    auto beam = [](uint16_t pos) {
        // The plain item carries no segments. The count and both segment ends are filled in so
        // that the beam can be matched to a note by position.
        fixture::Bytes b = fixture::Item({ .type = kBeamItem, .pos = pos });
        b[BeamRecord::kSegmentCount] = 1;
        StoreU16(b.data() + BeamRecord::kSegments + BeamSegment::kStartPos, pos);
        StoreU16(b.data() + BeamRecord::kSegments + BeamSegment::kEndPos, pos);
        return b;
    };
    fixture::AddTrackItems(Score(), 0, 0, { beam(256), beam(600) });
    // The note stands at 256, where the first beam starts. The beam at 600 is there to show that
    // only the matching one is marked.
    CRawNote* note = Put(0, { .pos = 256, .stemUp = true, .heads = { { .line = 5, .key = 77 } } });
    note->SetStemDirection(2, FALSE);
    std::vector<BYTE> marks;
    // The marks are collected in record order, so the expected pair stands for the beam at 256 and
    // then the one at 600.
    for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0)))
        if (rec->GetType() == kBeamItem)
            marks.push_back(rec->GetKindByte() & NoteRecord::kNeedsLayout);
    EXPECT_EQ(marks, (std::vector<BYTE> { NoteRecord::kNeedsLayout, 0 }));
}

TEST_F(NoteOnTrack, ANoteMadeAtAClickedPlace)
{
    GetPreferences().SetAccidentalDistance(7);
    struct Expect {
        int shape;
        bool fixedLine;
        bool rhythmHidden;
        int pitch;
    };
    // The slash flags 0x20 and 0x40 choose the head shape together with the value: a half gets 5
    // or 7, the shorter values 2 or 6. Both fix the line, and the second also hides the rhythm, as
    // does tablature.
    const struct {
        const char* name;
        BYTE flags;
        uint16_t value;
        bool tablature;
        Expect expect;
    } cases[] = {
        { "plain", 0, 3, false, { 0, false, false, 61 } },
        { "slash quarter", 0x20, 3, false, { 2, true, false, 61 } },
        { "slash half", 0x20, 2, false, { 5, true, false, 61 } },
        { "second slash half", 0x40, 2, false, { 7, true, true, 61 } },
        { "second slash eighth", 0x40, 4, false, { 6, true, true, 61 } },
        { "tablature: the open string at the line", 0, 3, true, { 32, false, true, 59 } },
    };
    for (const auto& c : cases) {
        SetUp();
        // SetUp has just restored the default preferences, so the distance must be set again for
        // each case.
        GetPreferences().SetAccidentalDistance(7);
        if (c.tablature) {
            Track(0)->SetStaffKind(TrackRecord::kTablatureStaff);
            Track(0)->SetStringCount(2);
            Track(0)->SetStringTuning(0, 64);
            Track(0)->SetStringTuning(1, 59);
        }
        Score().GetTrackBar(0, 0)->SetContext();
        CClickLocation at;
        at.flags = static_cast<BYTE>(c.flags | 0x80);
        at.voice = 1;
        at.position = 300;
        // The fraction shows that the time is cut, not rounded: 480.7 is stored as 480.
        at.time = 480.7;
        at.line = 2;
        at.pitch = 61;
        at.noteValue = c.value;
        at.dots = 1;
        at.tupletCount = 3;
        at.tupletNormal = 2;
        at.accidental = kAccSharp;
        at.playLength = 400;
        at.velocity = 90;
        at.velocity2 = 64;
        at.stemMode = 1;
        // Starts with two heads holding unrelated lines and pitches. Initialising has to drop the
        // second head, shrink the record and overwrite what the first one held.
        ItemFixture item(Note({ .type = kRawNoteItem, .heads = { { .line = 9, .key = 10 }, { .line = 8 } } }));
        auto* note = item.As<CRawNote>();
        note->InitAtLocation(&at);
        EXPECT_EQ(note->GetSize(), 38 + 8 - 4) << c.name;
        EXPECT_EQ(note->GetHeadCount(), 1) << c.name;
        EXPECT_EQ(note->GetVoice(), 1) << c.name;
        EXPECT_EQ(note->GetTime(), 480) << c.name;
        EXPECT_EQ(note->GetPos(), 300) << c.name;
        EXPECT_EQ(note->GetValueCode(), c.value) << c.name;
        EXPECT_EQ(note->GetDots(), 1) << c.name;
        EXPECT_EQ(note->GetHeadDotOffset(0), 1) << c.name << ": a head on a line puts its dot above";
        EXPECT_TRUE(note->IsGrace()) << c.name;
        EXPECT_EQ(note->GetTupletCount(), 3) << c.name;
        EXPECT_EQ(note->GetHeadLine(0), 2) << c.name;
        EXPECT_EQ(note->GetHeadKey(0), c.expect.pitch) << c.name;
        EXPECT_EQ(note->GetHeadAccidental(0), kAccSharp) << c.name;
        EXPECT_EQ(note->GetHeadAccDistance(0), 7) << c.name;
        EXPECT_EQ(note->GetHeadShape(0), c.expect.shape) << c.name;
        EXPECT_EQ(note->IsFixedLine(), c.expect.fixedLine) << c.name;
        EXPECT_EQ((note->GetNoteFlags() & NoteRecord::kRhythmHidden) != 0, c.expect.rhythmHidden) << c.name;
        EXPECT_EQ(LoadI32(note->GetHead(0) + HeadRecord::kPlayLength), 400) << c.name;
        EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kVelocity2), 64) << c.name;
        EXPECT_EQ(note->GetStemAdjustment(), 0) << c.name;
        // The stem is checked just for the cases without a fixed line; the slash heads are left
        // out.
        if (!c.expect.fixedLine) {
            EXPECT_TRUE(note->IsStemUp()) << c.name;
        }
    }
}

TEST_F(NoteOnTrack, ANewHeadTakesTheLineAccidentalOrTheFixedPitch)
{
    Score().GetLine(0)->GetStaff(0)->SetKey(kC);
    // An earlier note of the voice has F sharp on line -3.
    fixture::AddTrackItems(Score(), 0, 0,
                           { Note({ .time = 0, .heads = { { .line = -3, .key = 66, .accidental = kAccSharp } } }),
                             Note({ .time = 480, .pos = 256, .heads = { { .line = 0, .key = 71 }, { .line = 0 } } }) });
    Score().GetTrackBar(0, 0)->SetContext();
    // Records are in time order, so the chord at 480 follows the F sharp note and is record 1.
    auto* chord = static_cast<CRawNote*>(fixture::Records(*Score().GetTrackBar(0, 0))[1]);
    CClickLocation at;
    at.line = -3;
    // The location gives just a line. The new head takes pitch and sharp from the earlier note on
    // line -3, so it sounds 66 rather than the 65 that C major would give.
    chord->PlaceNewHead(1, &at, kTreble, kC);
    // Layout orders the heads: find the new one by its line.
    const int placed = chord->GetHeadLine(0) == -3 ? 0 : 1;
    ASSERT_EQ(chord->GetHeadLine(placed), -3);
    EXPECT_EQ(chord->GetHeadKey(placed), 66);
    EXPECT_EQ(chord->GetHeadAccidental(placed), kAccSharp);
    // The chord has two heads, so this is the index of the one that wasn't just placed.
    const int other = 1 - placed;

    // A fixed pitch spelled as the location's accidental asks: 61 with a flat is D flat.
    CClickLocation fixedAt;
    fixedAt.flags = 0x08;
    fixedAt.line = 0;
    fixedAt.pitch = 61;
    fixedAt.accidental = kAccFlat;
    chord->PlaceNewHead(static_cast<int16_t>(other), &fixedAt, kTreble, kC);
    bool found = false;
    // The head is searched for by pitch, since placing it can change the order of the heads.
    for (int h = 0; h < chord->GetHeadCount(); ++h) {
        if (chord->GetHeadKey(h) == 61) {
            found = true;
            EXPECT_EQ(chord->GetHeadLine(h), -5);
            EXPECT_EQ(chord->GetHeadAccidental(h), kAccFlat);
            EXPECT_FALSE(chord->IsHeadSelected(h)) << "the head is deselected again";
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(NoteOnTrack, AHeadMovesToAnotherStaffInItsClef)
{
    Score().GetLine(0)->GetStaff(1)->SetClef(kBass);
    CRawNote* note = Put(0, { .heads = { { .line = -13, .key = 48 } } });
    // The second argument is counted from the staff the head is on now. A refused move leaves the
    // offset at 0, which is why the checks read the offset and not a result.
    note->MoveHeadStaff(0, 3);
    EXPECT_EQ(note->GetHeadStaffOffset(0), 0) << "three staves away is refused";
    note->MoveHeadStaff(0, -1);
    EXPECT_EQ(note->GetHeadStaffOffset(0), 0) << "there is no staff above the first";
    // The pitch stays at 48 while the line follows the clef. C below middle C is line -13 in
    // treble and line -1 in bass, and moving back restores -13.
    note->MoveHeadStaff(0, 1);
    EXPECT_EQ(note->GetHeadStaffOffset(0), 1);
    EXPECT_EQ(note->GetHeadLine(0), -1) << "C below middle C on the bass staff";
    EXPECT_EQ(note->GetHeadKey(0), 48);
    note->MoveHeadStaff(0, -1);
    EXPECT_EQ(note->GetHeadStaffOffset(0), 0);
    EXPECT_EQ(note->GetHeadLine(0), -13);
}

TEST_F(NoteOnTrack, AStaffChangeCarriesTheTieAndTheSlur)
{
    Score().GetLine(0)->GetStaff(1)->SetClef(kBass);
    fixture::AddTrackItems(
        Score(), 0, 0,
        { Note({ .heads = { { .line = -13, .key = 48, .tieBits = HeadRecord::kTieStarts } } }),
          fixture::Span({ .type = kTieItem, .startLine = -13, .endLine = -13, .endPos = 256, .pairId = 48 }),
          fixture::Span({ .type = kSlurItem, .startLine = -13, .endLine = 0, .endPos = 512 }) });
    CRawNote* note = FirstNote(0, 0);
    note->MoveHeadStaff(0, 1);
    // The note is looked up again, as its records may have been rearranged by the change.
    note = FirstNote(0, 0);
    for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0))) {
        if (rec->GetType() != kTieItem && rec->GetType() != kSlurItem)
            continue;
        auto* span = static_cast<CTieType*>(rec);
        if (rec->GetType() == kTieItem) {
            // Both ends of a tie follow the head, because they share one pitch and so one line. A
            // slur moves at its start alone.
            EXPECT_EQ(span->GetStartStaffOffset(), 1);
            EXPECT_EQ(span->GetEndStaffOffset(), 1);
            EXPECT_EQ(span->GetStartLine(), -1);
            EXPECT_EQ(span->GetEndLine(), -1);
        } else if (rec->GetType() == kSlurItem) {
            EXPECT_EQ(span->GetStartStaffOffset(), 1);
            // The head goes from line -13 to -1, a change of 12 lines. At 60 units a line, half a
            // staff space of 120, the slur's start moves by -720 to stay where it was drawn.
            EXPECT_EQ(LoadI16(span->Rec() + SpannerRecord::kStartY), -60 * 12) << "moved by the line change";
            EXPECT_EQ(span->GetEndStaffOffset(), 0) << "its end is elsewhere";
        }
    }
}

TEST_F(NoteOnTrack, AChordOverTwoStavesReachesAcrossTheGap)
{
    CRawNote* note = Put(0, { .stemUp = false, .heads = { { .line = 0, .key = 71 }, { .line = 0, .key = 71 } } });
    // Measured while both heads are on the first staff, as the base for the comparison.
    const int16_t oneStaff = note->CalcStemLength();
    BYTE* trill = note->GetHead(1) + HeadRecord::kTrill;
    // Writes the staff offset straight into the byte, so the head's line stays 0 and just the
    // staff differs. The low five bits of the same byte hold the trill interval, which this sets
    // to 0.
    StoreU8(trill, static_cast<BYTE>(1 << HeadRecord::kStaffOffsetShift));
    CStaff* top = Score().GetLine(0)->GetStaff(0);
    CStaff* bottom = Score().GetLine(0)->GetStaff(1);
    const int gap = bottom->GetReferenceY() - top->GetReferenceY();
    ASSERT_GT(gap, 0);
    // The stem length is counted in quarters of a staff space. If the gap were 80 and a space 8,
    // the stem would grow by 4 * 80 / 8 = 40, which is ten spaces.
    EXPECT_EQ(note->CalcStemLength(), oneStaff + 4 * gap / top->GetSpace());
}

// A performed alternation of two pitches, heads in the order played.
ItemFixture PerformedTrill(const std::vector<std::pair<BYTE, int16_t>>& played, int room)
{
    NoteSpec spec { .type = kRawNoteItem };
    // Removes any heads the spec starts with, so the note holds exactly the performed ones.
    spec.heads.clear();
    for (const auto& [key, start] : played)
        spec.heads.push_back({ .line = 0, .key = key, .startOffset = start, .playLength = 60 });
    // The spare room lets the note grow in place when a mark is added.
    return ItemFixture(Note(spec), room);
}

TEST_F(NoteOnTrack, APerformedTrillBecomesOneNoteWithATrillMark)
{
    const struct {
        const char* name;
        std::vector<std::pair<BYTE, int16_t>> played;
        int rate;
        bool fromUpper;
        BYTE first, second;
    } cases[] = {
        { "upper note first, sixteenths", { { 74, 0 }, { 72, 120 }, { 74, 240 }, { 72, 360 } }, 2, false, 74, 72 },
        { "lower note first, thirty-seconds",
          { { 72, 0 }, { 74, 60 }, { 72, 120 }, { 74, 180 }, { 72, 240 }, { 74, 300 } },
          3,
          true,
          72,
          74 },
    };
    for (const auto& c : cases) {
        ItemFixture item = PerformedTrill(c.played, 64);
        auto* note = item.As<CRawNote>();
        const int16_t size = note->GetSize();
        const int n = static_cast<int>(c.played.size());
        ASSERT_TRUE(note->NotateTrill(size + 64)) << c.name;
        EXPECT_EQ(note->GetHeadCount(), 2) << c.name;
        // Heads beyond the first two go, at 16 bytes each, and a 16-byte mark is added. Four heads
        // make the record 32 - 16 = 16 bytes smaller, six make it 64 - 16 = 48 smaller.
        EXPECT_EQ(note->GetSize(), size - 16 * (n - 2) + 16) << c.name;
        EXPECT_EQ(note->GetMarkCount(), 1) << c.name;
        EXPECT_EQ(LoadI16(note->GetMark(0) + MarkRecord::kSize), 16) << c.name;
        EXPECT_EQ(LoadU8(note->GetMark(0) + MarkRecord::kCode), 0) << c.name;
        // The position after the one mark has to be the object word at the end of the record, so
        // the mark is the last thing before it and no gap remains.
        EXPECT_EQ(note->GetMark(1), note->Rec() + note->GetSize() - ItemRecord::kObjectWord) << c.name;
        EXPECT_EQ(note->GetHeadKey(0), c.first) << c.name;
        EXPECT_EQ(note->GetHeadKey(1), c.second) << c.name;
        EXPECT_FALSE(note->IsHeadHidden(0) || note->IsHeadHidden(1)) << c.name;
        EXPECT_EQ((note->GetNoteFlags() & NoteRecord::kTrillFromUpper) != 0, c.fromUpper) << c.name;
        EXPECT_EQ(LoadU8(note->Rec() + NoteRecord::kNoteLink) >> 4, c.rate) << c.name;
        // Each head stores the distance to the other in five bits, with negatives wrapped round.
        // From 74 to 72 is -2, stored as 30, and the other head stores 2.
        const int interval = c.second - c.first;
        EXPECT_EQ(LoadU8(note->GetHead(0) + HeadRecord::kTrill) & 0x1F, interval & 0x1F) << c.name;
        EXPECT_EQ(LoadU8(note->GetHead(1) + HeadRecord::kTrill) & 0x1F, -interval & 0x1F) << c.name;
        // Both remaining heads have to sound until the last performed one stops: 360 + 60 = 420 in
        // the first case. The start offset is part of the sum, so a head that enters later gets a
        // shorter length.
        const int end = c.played.back().second + 60;
        EXPECT_EQ(LoadI32(note->GetHead(0) + HeadRecord::kPlayLength) +
                      LoadI16(note->GetHead(0) + HeadRecord::kStartOffset),
                  end)
            << c.name;
        EXPECT_EQ(LoadI32(note->GetHead(1) + HeadRecord::kPlayLength) +
                      LoadI16(note->GetHead(1) + HeadRecord::kStartOffset),
                  end)
            << c.name;
    }
}

TEST_F(NoteOnTrack, NoTrillWithoutAnAlternationOrRoom)
{
    const struct {
        const char* name;
        std::vector<std::pair<BYTE, int16_t>> played;
        int extraRoom;
    } cases[] = {
        { "one pitch only", { { 72, 0 }, { 72, 100 }, { 72, 200 }, { 72, 300 } }, 64 },
        { "one head", { { 72, 0 } }, 64 },
        { "no room for the mark", { { 74, 0 }, { 72, 100 }, { 74, 200 }, { 72, 300 } }, -49 },
    };
    for (const auto& c : cases) {
        ItemFixture item = PerformedTrill(c.played, 64);
        auto* note = item.As<CRawNote>();
        const fixture::Bytes before = item.Stored();
        // The size of the finished note: the fixed part, two heads of 16 bytes, the 16-byte mark
        // and the object word.
        const int needed = 18 + 32 + 16 + ItemRecord::kObjectWord;
        // A negative extraRoom is just a sign to use one byte less than needed; its amount is not
        // used. The capacity is that of the whole record, not the space left over.
        const int capacity = c.extraRoom < 0 ? needed - 1 : note->GetSize() + c.extraRoom;
        EXPECT_FALSE(note->NotateTrill(capacity)) << c.name;
        // The refusal has to come before any head is removed, so the whole record is compared and
        // not just the head count.
        EXPECT_EQ(item.Stored(), before) << c.name << ": nothing changes";
    }
}

TEST_F(NoteOnTrack, TransposingCarriesTheTiePairAndMarksTheBeam)
{
    fixture::AddTrackItems(
        Score(), 0, 0,
        { Note({ .heads = { { .line = -6,
                              .key = 60,
                              .tieBits = HeadRecord::kTieStarts,
                              .shapeBits = HeadRecord::kSelected } } }),
          fixture::Span({ .type = kTieItem, .startLine = -6, .endLine = -6, .endPos = 256, .pairId = 60 }),
          fixture::Item({ .type = kBeamItem }) });
    CRawNote* note = FirstNote(0, 0);
    // The first argument is the amount and the second the mode, as in TransposeIn. The head is
    // selected, which the move requires.
    note->Transpose(2, 2); // two semitones
    note = FirstNote(0, 0);
    EXPECT_EQ(note->GetHeadKey(0), 62);
    for (CBarItem* rec : fixture::Records(*Score().GetTrackBar(0, 0))) {
        if (rec->GetType() == kTieItem) {
            // The pair id has to follow the pitch from 60 to 62, or the tie would no longer match
            // its head. Both of its lines move along, from -6 to -5.
            EXPECT_EQ(static_cast<CTieType*>(rec)->GetPairId(), 62);
            EXPECT_EQ(static_cast<CTieType*>(rec)->GetStartLine(), -5);
            EXPECT_EQ(static_cast<CTieType*>(rec)->GetEndLine(), -5);
        }
        if (rec->GetType() == kBeamItem) {
            // A changed head line can alter the stem and so the beam, which is why the beam is
            // marked for layout.
            EXPECT_EQ(rec->GetKindByte() & NoteRecord::kNeedsLayout, NoteRecord::kNeedsLayout);
        }
    }
}

TEST_F(NoteOnTrack, TransposedDrumHeadsArePlacedAgain)
{
    Track(0)->SetStaffKind(TrackRecord::kPercussionStaff);
    CRawNote* drum =
        Put(0, { .heads = { { .line = 0, .key = 38, .shapeBits = HeadRecord::kSelected, .accShown = true } } });
    // Four semitones up from 38 is 42. The line is worked out again from the new pitch, and the
    // accidental is hidden although the head started with it shown.
    drum->Transpose(4, 2);
    drum = FirstNote(0, 0);
    EXPECT_EQ(drum->GetHeadKey(0), 42);
    EXPECT_EQ(drum->GetHeadLine(0), PitchToStaffPosition(42, kTreble, kC)) << "spelled while no drum map is at hand";
    EXPECT_FALSE(drum->IsHeadAccidentalShown(0));
}

} // namespace
