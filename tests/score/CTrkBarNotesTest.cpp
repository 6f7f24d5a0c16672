// The track measure's passes over its notes: the clef and key in force across measures, the accidentals a measure
// needs against its key and its earlier accidentals, and a key change with the notes it re-spells or moves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CClef.h"
#include "items/CKeySig.h"
#include "items/CRawNote.h"
#include "items/KeyClefTables.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::HeadSpec;
using fixture::Note;
using fixture::NoteSpec;

// The key number is the count of flats for F and E flat, and 7 plus the count of sharps for G and
// D.
constexpr int kC = 0, kF = 1, kEFlat = 3, kG = 8, kD = 9;

// Every test starts from a document of three measures and two tracks, plants records in the
// measures, runs one of the measure's operations and reads the records again. Records live inside
// the item buffer of their measure, and an operation that adds, removes or resizes one may move
// the others. Pointers from Notes and KeySigs are therefore fetched again after such a call
// instead of being kept across it.
class TrkBarNotes : public ::testing::Test {
protected:
    // Tests that loop over cases also call this by hand to get a fresh document. The shared
    // context is cleared first, so that it keeps nothing of the previous document, which is
    // destroyed when the new one is assigned.
    void SetUp() override
    {
        Current() = CurrentContext {};
        doc = std::make_unique<CVesDoc>();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(3, 2));
        doc->LayoutAllPages(FALSE);
    }
    // Runs before the document member is destroyed, so the context does not outlive what it refers
    // to.
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *doc->GetScore(); }
    CTrkBar* Bar(int track, int measure) { return Score().GetTrackBar(track, measure); }
    // The notes come in buffer order with rests and other records left out, so an index here is
    // not a record index.
    std::vector<CRawNote*> Notes(int track, int measure)
    {
        std::vector<CRawNote*> notes;
        for (CBarItem* rec : fixture::Records(*Bar(track, measure)))
            if (rec->GetType() == kNoteItem)
                notes.push_back(static_cast<CRawNote*>(rec));
        return notes;
    }
    std::vector<CKeySig*> KeySigs(int track, int measure)
    {
        std::vector<CKeySig*> sigs;
        for (CBarItem* rec : fixture::Records(*Bar(track, measure)))
            if (rec->GetType() == kKeySigItem)
                sigs.push_back(static_cast<CKeySig*>(rec));
        return sigs;
    }
    // The key is stored as given, without a range check, which lets tests plant a damaged value
    // such as 40. The default position 0 is the start of the measure, a place that several
    // operations treat differently from a later one.
    void AddKeySig(int track, int measure, int key, uint16_t pos = 0)
    {
        fixture::Bytes sig = fixture::Item({ .type = kKeySigItem, .pos = pos, .subtype = static_cast<BYTE>(key) });
        fixture::AddTrackItems(Score(), track, measure, { sig });
    }
    // Quarter notes of one head each at successive times: {line, pitch}.
    void AddNotes(int track, int measure, const std::vector<HeadSpec>& heads)
    {
        // Each step is 480 ticks in time and 256 in position, so the third note stands at time 960
        // and position 512. The tests place clef and key changes between notes by these numbers.
        std::vector<fixture::Bytes> notes;
        for (size_t i = 0; i < heads.size(); ++i)
            notes.push_back(Note({ .time = static_cast<int16_t>(480 * i),
                                   .pos = static_cast<uint16_t>(256 * i),
                                   .heads = { heads[i] } }));
        fixture::AddTrackItems(Score(), track, measure, notes);
    }

    std::unique_ptr<CVesDoc> doc;
};

TEST_F(TrkBarNotes, ClefAndKeyInForceComeFromEarlierMeasuresAndTheFirstStaff)
{
    // The staff of the first line supplies the clef and key where no record comes earlier in the
    // track. Clef kind 1 is the bass clef and 0 the treble clef.
    Score().GetLine(0)->GetStaff(0)->SetKey(kF);
    Score().GetLine(0)->GetStaff(0)->SetClef(1);
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Item({ .type = kClefItem, .pos = 512, .subtype = 0 }) });
    AddKeySig(0, 1, kD, 0);
    int16_t clef = -1, key = -1;
    Bar(0, 0)->GetClefAndKeyInForce(700, &clef, &key);
    EXPECT_EQ(clef, 1);
    EXPECT_EQ(key, kF);
    // At position 100 the key change at 0 already counts and the clef change at 512 does not yet,
    // so the key comes from this measure and the clef still from the staff.
    Bar(0, 1)->GetClefAndKeyInForce(100, &clef, &key);
    EXPECT_EQ(clef, 1);
    EXPECT_EQ(key, kD);
    Bar(0, 1)->GetClefAndKeyInForce(600, &clef, &key);
    EXPECT_EQ(clef, 0);
    Bar(0, 2)->GetStartClefAndKey(&clef, &key);
    EXPECT_EQ(clef, 0);
    EXPECT_EQ(key, kD);
    // A damaged key byte spells in C rather than reading outside the table.
    AddKeySig(0, 2, 40, 100);
    Bar(0, 2)->GetClefAndKeyInForce(200, &clef, &key);
    EXPECT_EQ(key, kC);
}

TEST_F(TrkBarNotes, TheStartClefAndKeyTableAnswersAsTheWalkBack)
{
    Score().GetLine(0)->GetStaff(0)->SetKey(kF);
    Score().GetLine(0)->GetStaff(1)->SetClef(1);
    // Track 0: a clef in measure 0 and a key in measure 1; track 1: a damaged key byte in measure 0 and a clef
    // with a key in measure 1, so the table has to carry the two apart and keep a damaged value in the tables.
    fixture::AddTrackItems(Score(), 0, 0, { fixture::Item({ .type = kClefItem, .pos = 300, .subtype = 2 }) });
    AddKeySig(0, 1, kD, 100);
    AddKeySig(1, 0, 40, 0);
    fixture::AddTrackItems(Score(), 1, 1, { fixture::Item({ .type = kClefItem, .pos = 0, .subtype = 0 }) });
    AddKeySig(1, 1, kEFlat, 600);
    struct Start {
        int16_t clef;
        int16_t key;
        // Lets the vectors below be compared as a whole with EXPECT_EQ.
        bool operator==(const Start&) const = default;
    };
    std::vector<Start> walked;
    // What is in force before, between and after the changes within each measure (measure 2 of both tracks holds
    // none of its own).
    const uint16_t positions[] = { 0, 150, 700 };
    std::vector<Start> inForce;
    for (int t = 0; t < 2; ++t)
        for (int m = 0; m < 3; ++m) {
            // No clef or key has the number -1, so an output that a call leaves unset would show
            // up in the comparison.
            Start s { -1, -1 };
            Bar(t, m)->GetStartClefAndKey(&s.clef, &s.key);
            walked.push_back(s);
            for (uint16_t pos : positions) {
                Bar(t, m)->GetClefAndKeyInForce(pos, &s.clef, &s.key);
                inForce.push_back(s);
            }
        }
    // The start of a measure is what holds before its own changes, even one at position 0. Track
    // 1, measure 1 starts with clef 1 although it has a clef change to 0 at position 0, while the
    // question for position 0 below already answers clef 0.
    const std::vector<Start> expected { { 0, kF }, { 2, kF }, { 2, kD }, { 1, kC }, { 1, kC }, { 0, kEFlat } };
    EXPECT_EQ(walked, expected);
    const std::vector<Start> expectedInForce { { 0, kF },     { 0, kF }, { 2, kF }, { 2, kF }, { 2, kD },
                                               { 2, kD },     { 2, kD }, { 2, kD }, { 2, kD }, { 1, kC },
                                               { 1, kC },     { 1, kC }, { 0, kC }, { 0, kC }, { 0, kEFlat },
                                               { 0, kEFlat }, { 0, kEFlat }, { 0, kEFlat } };
    EXPECT_EQ(inForce, expectedInForce);
    {
        // The calls on the measures are the same as above; only the life of this object makes the
        // table answer them. Changes to the score belong outside its scope, as the table would not
        // count them.
        CTrkBar::StartClefKeyCache cache(&Score());
        std::vector<Start> tabled;
        std::vector<Start> tabledInForce;
        // Asked out of order, the later track first.
        for (int t = 1; t >= 0; --t)
            for (int m = 2; m >= 0; --m) {
                Start s { -1, -1 };
                for (auto pos = std::rbegin(positions); pos != std::rend(positions); ++pos) {
                    Bar(t, m)->GetClefAndKeyInForce(*pos, &s.clef, &s.key);
                    // Going backwards and inserting at the front restores the forward order. Track
                    // 1, measure 2, position 700 is asked first and ends up last, so the results
                    // can be compared with the walked ones directly.
                    tabledInForce.insert(tabledInForce.begin(), s);
                }
                Bar(t, m)->GetStartClefAndKey(&s.clef, &s.key);
                tabled.insert(tabled.begin(), s);
            }
        EXPECT_EQ(tabled, walked);
        // A measure the table knows to hold no clef or key answers its start; one that holds them is read.
        EXPECT_EQ(tabledInForce, inForce);
    }
    // Gone with its scope: a key added afterwards counts again.
    AddKeySig(0, 1, kG, 900);
    int16_t clef = -1, key = -1;
    // Before the new record, measure 2 started in D from the change at position 100 of measure 1.
    // G at 900 comes later in that measure and wins, whereas an answer from the old table would
    // still be D.
    Bar(0, 2)->GetStartClefAndKey(&clef, &key);
    EXPECT_EQ(key, kG);
}

TEST_F(TrkBarNotes, AccidentalsFollowTheKeyAndEarlierAccidentalsOfTheLine)
{
    // The code and its display are separate: a head may carry a sharp that is not drawn, because
    // an earlier sign still holds or because a tie leads into it.
    struct Shown {
        int code;
        bool shown;
    };
    const struct {
        const char* name;
        int key;
        std::vector<HeadSpec> heads;
        std::vector<Shown> expected;
    } cases[] = {
        { "C major: a sharp holds for the measure, the natural comes back",
          kC,
          { { .line = -3, .key = 66 }, { .line = -3, .key = 66 }, { .line = -3, .key = 65 }, { .line = 4, .key = 77 } },
          { { kAccSharp, true }, { kAccSharp, false }, { kAccNatural, true }, { kAccNone, false } } },
        { "G major: the key's own sharp shows nothing, F natural a natural",
          kG,
          { { .line = -3, .key = 66 }, { .line = -3, .key = 65 }, { .line = -3, .key = 66 } },
          { { kAccNone, false }, { kAccNatural, true }, { kAccSharp, true } } },
        { "an accidental on one line leaves the octave alone",
          kC,
          { { .line = -3, .key = 66 }, { .line = 4, .key = 77 } },
          { { kAccSharp, true }, { kAccNone, false } } },
        { "E flat major: double flat and the key's flat",
          kEFlat,
          { { .line = -1, .key = 67 }, { .line = -1, .key = 68 }, { .line = -1, .key = 68 } },
          { { kAccDoubleFlat, true }, { kAccFlat, true }, { kAccNone, false } } },
        { "a tied-in head shows nothing and leaves its line as it was",
          kC,
          { { .line = -3, .key = 66, .tieBits = HeadRecord::kTieEnds }, { .line = -3, .key = 66 } },
          { { kAccSharp, false }, { kAccSharp, true } } },
        { "a kept accidental stays shown",
          kC,
          { { .line = -3, .key = 65, .accShown = true, .accKept = true } },
          { { kAccNatural, true } } },
    };
    for (const auto& c : cases) {
        // The test framework runs SetUp once per test, not per case, so without this call the
        // notes of the previous case would still be in the measure.
        SetUp();
        Score().GetLine(0)->GetStaff(0)->SetKey(static_cast<BYTE>(c.key));
        AddNotes(0, 0, c.heads);
        // SetContext comes before the update, as it does before each editing call on a measure in
        // these tests.
        Bar(0, 0)->SetContext();
        Bar(0, 0)->UpdateAccidentals();
        const std::vector<CRawNote*> notes = Notes(0, 0);
        ASSERT_EQ(notes.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < notes.size(); ++i) {
            EXPECT_EQ(notes[i]->GetHeadAccidental(0), c.expected[i].code) << c.name << ", note " << i;
            EXPECT_EQ(notes[i]->IsHeadAccidentalShown(0), c.expected[i].shown) << c.name << ", note " << i;
            EXPECT_EQ(notes[i]->GetHeadKey(0), c.heads[i].key) << c.name << ": pitches never change";
        }
    }
}

TEST_F(TrkBarNotes, CrossStaffHeadsCountOnTheStaffTheySitOn)
{
    // Track 1's F sharp sits on track 0's staff and comes first: track 0's later F sharp needs no sign.
    fixture::AddTrackItems(Score(), 1, 0, { Note({ .heads = { { .line = -3, .key = 66, .staffOffset = -1 } } }) });
    // The time of 480 puts this note after the one from track 1, and both heads land on the same
    // line of the same staff. Accidentals are therefore worked out by staff and time, not track by
    // track.
    fixture::AddTrackItems(Score(), 0, 0,
                           { Note({ .time = 480, .pos = 256, .heads = { { .line = -3, .key = 66 } } }) });
    // The update is started from track 1 alone, yet the expectations reach into track 0, because
    // the two tracks share a staff here.
    Bar(1, 0)->SetContext();
    Bar(1, 0)->UpdateAccidentals();
    EXPECT_TRUE(Notes(1, 0)[0]->IsHeadAccidentalShown(0));
    EXPECT_FALSE(Notes(0, 0)[0]->IsHeadAccidentalShown(0));
    EXPECT_EQ(Notes(0, 0)[0]->GetHeadAccidental(0), kAccSharp);
}

TEST_F(TrkBarNotes, KeyChangeRespellsOrMovesTheNotesUpToTheNextChange)
{
    // Direction 0 keeps pitch and line. Up from C to D adds 2 semitones and 1 line, so 60 on line
    // -6 becomes 62 on line -5. Down takes off 10 semitones and 6 lines, which gives 50 on line
    // -12. The two values for measure 1 belong to its first and third notes.
    const struct {
        const char* name;
        int key;
        int direction;
        std::vector<int> pitches0, lines0;
        std::vector<int> pitches1;
    } cases[] = {
        // C, F in measure 0; C in measure 1 until its own key change at position 512.
        { "re-spelt into G major", kG, 0, { 60, 65 }, { -6, -3 }, { 60, 62 } },
        { "moved up to D major", kD, 1, { 62, 67 }, { -5, -2 }, { 62, 62 } },
        { "moved down to D major", kD, -1, { 50, 55 }, { -12, -9 }, { 50, 62 } },
    };
    for (const auto& c : cases) {
        SetUp();
        AddNotes(0, 0, { { .line = -6, .key = 60 }, { .line = -3, .key = 65 } });
        AddNotes(0, 1, { { .line = -6, .key = 60 }, { .line = -5, .key = 62 }, { .line = -5, .key = 62 } });
        // Position 300 falls between the second note at 256 and the third at 512, so only the
        // third is out of reach of the new key.
        AddKeySig(0, 1, kEFlat, 300);
        Bar(0, 0)->SetContext();
        // The 2 comes back as the cancellation, and the two true arguments correspond to the
        // before-barline and warning options checked below. The returned pointer is the record in
        // the measure's own list.
        CBarItem* made = Bar(0, 0)->SetKeySignature(c.key, c.direction, true, 2, true);
        ASSERT_NE(made, nullptr) << c.name;
        const std::vector<CKeySig*> sigs = KeySigs(0, 0);
        ASSERT_EQ(sigs.size(), 1u) << c.name;
        EXPECT_EQ(sigs[0], made) << c.name;
        EXPECT_EQ(sigs[0]->GetKey(), c.key) << c.name;
        EXPECT_EQ(sigs[0]->GetPreviousKey(), kC) << c.name;
        EXPECT_EQ(sigs[0]->GetSoundingKey(), c.key) << c.name;
        EXPECT_EQ(sigs[0]->GetCancellation(), 2) << c.name;
        EXPECT_EQ(sigs[0]->GetOptions() & (KeySigRecord::kBeforeBarline | KeySigRecord::kWarning),
                  KeySigRecord::kBeforeBarline | KeySigRecord::kWarning)
            << c.name;
        EXPECT_EQ(Score().GetLine(0)->GetStaff(0)->GetKey(), c.key) << c.name << ": the track's starting key";
        const std::vector<CRawNote*> notes0 = Notes(0, 0);
        ASSERT_EQ(notes0.size(), 2u) << c.name;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(notes0[i]->GetHeadKey(0), c.pitches0[i]) << c.name << ", note " << i;
            EXPECT_EQ(notes0[i]->GetHeadLine(0), c.lines0[i]) << c.name << ", note " << i;
        }
        const std::vector<CRawNote*> notes1 = Notes(0, 1);
        ASSERT_EQ(notes1.size(), 3u) << c.name;
        EXPECT_EQ(notes1[0]->GetHeadKey(0), c.pitches1[0]) << c.name;
        EXPECT_EQ(notes1[2]->GetHeadKey(0), c.pitches1[1]) << c.name << ": after the next change nothing moves";
        // The stored previous key of the following change has to follow the new key, since that is
        // the key it now replaces.
        EXPECT_EQ(KeySigs(0, 1)[0]->GetPreviousKey(), c.key) << c.name << ": the next change cancels the new key";
    }
}

TEST_F(TrkBarNotes, AKeyChangeThatMovesTheNotesTurnsTheirStemsAndARespellingKeepsThem)
{
    // C5 above the middle line, its stem down. Moved down to D major it lands below the middle line and its stem
    // turns up, as Transpose turns it; re-spelt into G major it keeps its line and its stem.
    const struct {
        const char* name;
        int key;
        int direction;
        bool stemUp;
    } cases[] = {
        { "moved down to D major", kD, -1, true },
        { "re-spelt into G major", kG, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddNotes(0, 0, { { .line = 1, .key = 72 } });
        // Makes sure that the stem starts out pointing down, so a stem found up afterwards was
        // turned by the key change.
        ASSERT_FALSE(Notes(0, 0)[0]->IsStemUp());
        Bar(0, 0)->SetContext();
        ASSERT_NE(Bar(0, 0)->SetKeySignature(c.key, c.direction, true, 2, true), nullptr);
        EXPECT_EQ(Notes(0, 0)[0]->IsStemUp(), c.stemUp) << "line " << Notes(0, 0)[0]->GetHeadLine(0);
    }
}

TEST_F(TrkBarNotes, KeyChangeReplacesOneAtTheMeasureStartAndShowsTransposedKeys)
{
    AddNotes(0, 1, { { .line = -3, .key = 65 } });
    AddKeySig(0, 1, kF);
    CTrack* track = Score().GetTrack(0);
    // With a transposition of 2 semitones and the transposed display on, a sounding C is shown as
    // D. The record therefore holds two keys, the shown D and the sounding C.
    StoreI16(track->Rec() + TrackRecord::kTransposition, 2);
    track->SetStaffFlag(TrackRecord::kShownTransposed, true);
    Bar(0, 1)->SetContext();
    ASSERT_NE(Bar(0, 1)->SetKeySignature(kC, 0, false, 0, false), nullptr);
    const std::vector<CKeySig*> sigs = KeySigs(0, 1);
    ASSERT_EQ(sigs.size(), 1u) << "the earlier change is removed";
    EXPECT_EQ(sigs[0]->GetKey(), kD);
    EXPECT_EQ(sigs[0]->GetSoundingKey(), kC);
    // The F record stood at the start of this same measure and is replaced, so it does not count
    // as the previous key; measure 0 ends in C.
    EXPECT_EQ(sigs[0]->GetPreviousKey(), kC) << "the key in force where the measure starts";
    EXPECT_EQ(Score().GetLine(0)->GetStaff(0)->GetKey(), kC) << "only the first measure sets the starting key";
    // F natural in D major shows its natural.
    EXPECT_EQ(Notes(0, 1)[0]->GetHeadAccidental(0), kAccNatural);
    EXPECT_TRUE(Notes(0, 1)[0]->IsHeadAccidentalShown(0));
    EXPECT_EQ(Bar(0, 1)->SetKeySignature(99, 0, false, 0, false), nullptr) << "no such key";
}

TEST_F(TrkBarNotes, DeletingAClefChangeMovesTheNotesItGoverned)
{
    // A bass staff with a treble clef change half-way through measure 0 and a bass clef again in measure 2.
    Score().GetLine(0)->GetStaff(0)->SetClef(1);
    // The change at 512 splits the measure: the note at 100 stands before it, those at 600 and 800
    // after it. The last one has a fixed line, so it must stay although the clef above it changes.
    fixture::AddTrackItems(
        Score(), 0, 0,
        { fixture::Item({ .type = kClefItem, .pos = 512, .subtype = 0 }),
          Note({ .pos = 100, .heads = { { .line = 6, .key = 60 } } }),
          Note({ .time = 960, .pos = 600, .heads = { { .line = -6, .key = 60 } } }),
          Note({ .time = 1440, .pos = 800, .fixedLine = true, .heads = { { .line = 0, .key = 60 } } }) });
    AddKeySig(0, 1, kG, 0);
    fixture::AddTrackItems(Score(), 0, 1, { Note({ .heads = { { .line = -4, .key = 64 } } }) });
    fixture::AddTrackItems(Score(), 0, 2,
                           { fixture::Item({ .type = kClefItem, .pos = 300, .subtype = 1 }),
                             Note({ .pos = 100, .heads = { { .line = -2, .key = 67 } } }),
                             Note({ .time = 960, .pos = 600, .heads = { { .line = 2, .key = 50 } } }) });
    Bar(0, 0)->SetContext();
    CClef* clef = nullptr;
    for (CBarItem* rec : fixture::Records(*Bar(0, 0)))
        if (rec->GetType() == kClefItem)
            clef = static_cast<CClef*>(rec);
    ASSERT_NE(clef, nullptr);
    int16_t first = -1, last = -1;
    // Both ends of the range are included. Measure 2 belongs to it because its own clef change
    // comes only at 300 and the note at 100 is still governed by this one.
    clef->GetBarRange(&first, &last, Bar(0, 0));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2) << "the next clef change lies inside measure 2";
    // The clef pointer is not used after this call, and the notes are fetched anew. From treble to
    // bass each governed head moves up 12 lines with its pitch kept: -6 becomes 6, -4 becomes 8
    // and -2 becomes 10.
    clef->Delete();
    const std::vector<CRawNote*> m0 = Notes(0, 0);
    EXPECT_EQ(m0[0]->GetHeadLine(0), 6) << "before the change: unchanged";
    EXPECT_EQ(m0[1]->GetHeadLine(0), 6) << "middle C under the bass clef";
    EXPECT_EQ(m0[2]->GetHeadLine(0), 0) << "a fixed-line note stays";
    EXPECT_EQ(Notes(0, 1)[0]->GetHeadLine(0), 8);
    EXPECT_EQ(Notes(0, 1)[0]->GetHeadKey(0), 64) << "pitches stay";
    EXPECT_EQ(KeySigs(0, 1)[0]->GetClefKind(), 1) << "the key change places its accidentals for the bass clef";
    EXPECT_EQ(Notes(0, 2)[0]->GetHeadLine(0), 10);
    EXPECT_EQ(Notes(0, 2)[1]->GetHeadLine(0), 2) << "after the next clef change: unchanged";
    // A key change's range: to the measure before the next one at a measure start.
    AddKeySig(0, 2, kD, 0);
    Bar(0, 1)->SetContext();
    // Unlike the clef change inside measure 2 above, the next key change stands at its very start.
    // No part of that measure remains under the old key, so the range ends at measure 1.
    KeySigs(0, 1)[0]->GetBarRange(&first, &last, Bar(0, 1));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
}

TEST_F(TrkBarNotes, MovingAClefChangeMovesTheNotesWhoseClefChanges)
{
    // Bass staff; notes at 0, 256, 512 and 768; a treble clef change at 512; measure 1 carries on under it until a
    // clef change at 512 there.
    Score().GetLine(0)->GetStaff(0)->SetClef(1);
    fixture::AddTrackItems(Score(), 0, 0,
                           { Note({ .time = 0, .pos = 0, .heads = { { .line = 6, .key = 60 } } }),
                             Note({ .time = 480, .pos = 256, .heads = { { .line = 6, .key = 60 } } }),
                             fixture::Item({ .type = kClefItem, .time = 960, .pos = 512, .subtype = 0 }),
                             Note({ .time = 960, .pos = 512, .heads = { { .line = -6, .key = 60 } } }),
                             Note({ .time = 1440, .pos = 768, .heads = { { .line = -6, .key = 60 } } }) });
    fixture::AddTrackItems(Score(), 0, 1,
                           { Note({ .pos = 0, .heads = { { .line = -6, .key = 60 } } }),
                             fixture::Item({ .type = kClefItem, .time = 960, .pos = 512, .subtype = 1 }),
                             Note({ .time = 960, .pos = 600, .heads = { { .line = 6, .key = 60 } } }) });
    // Reads the notes afresh at each call, so every comparison sees the measure as the latest move
    // left it.
    auto lines = [&](int measure) {
        std::vector<int> out;
        for (CRawNote* note : Notes(0, measure))
            out.push_back(note->GetHeadLine(0));
        return out;
    };
    // The clef record is looked up again for each move, because the move before may have given it
    // another place in the buffer.
    auto clefOf = [&]() -> CBarItem* {
        for (CBarItem* rec : fixture::Records(*Bar(0, 0)))
            if (rec->GetType() == kClefItem)
                return rec;
        return nullptr;
    };
    Bar(0, 0)->SetContext();
    // Left to 256: the note at 256 now stands under the treble clef.
    CBarItem* clef = Bar(0, 0)->MoveClefChange(clefOf(), 480, 256);
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(clef->GetPos(), 256);
    EXPECT_EQ(lines(0), (std::vector<int> { 6, -6, -6, -6 }));
    EXPECT_EQ(lines(1), (std::vector<int> { -6, 6 }));
    // Right to 900: the three notes it passes go back to bass lines.
    Bar(0, 0)->MoveClefChange(clefOf(), 1800, 900);
    // The change passes the notes at 256, 512 and 768 on its way to 900, and each returns from -6
    // to 6. The note at 0 was never under it.
    EXPECT_EQ(lines(0), (std::vector<int> { 6, 6, 6, 6 }));
    EXPECT_EQ(lines(1), (std::vector<int> { -6, 6 })) << "still under the treble clef from 900 on";
    for (CRawNote* note : Notes(0, 0))
        EXPECT_EQ(note->GetHeadKey(0), 60) << "pitches stay";
}

TEST(SystemStartSignatures, LaterSystemsStartWithTheClefAndKeyInForce)
{
    // There is no fixture class here, so the test clears the shared context itself at both ends.
    Current() = CurrentContext {};
    auto doc = std::make_unique<CVesDoc>();
    CScore& score = *doc->GetScore();
    ASSERT_TRUE(score.BuildStructure(40, 2));
    doc->LayoutAllPages(FALSE);
    // The checks below go as far as the line with index 3, so the score has to break into at least
    // four systems.
    ASSERT_GE(score.GetLineCount(), 4);
    const int second = score.GetLine(1)->GetFirstBar();
    const int third = score.GetLine(2)->GetFirstBar();
    // The clef change goes into measure second + 1, which has to lie inside the second system and
    // not open the third.
    ASSERT_GT(third, second + 1);
    // Measured before any key change exists, as the width to compare with once the third system
    // starts in D.
    const int16_t plainHeader = score.GetLine(2)->GetHeaderWidth();

    // A key change inside the first system, a clef change inside the second, a key change at the third's start.
    fixture::AddTrackItems(score, 0, 1, { fixture::Item({ .type = kKeySigItem, .pos = 0, .subtype = kEFlat }) });
    fixture::AddTrackItems(score, 1, second + 1,
                           { fixture::Item({ .type = kClefItem, .pos = 300, .subtype = 1 }) });
    fixture::AddTrackItems(score, 0, third, { fixture::Item({ .type = kKeySigItem, .pos = 0, .subtype = kD }) });
    // The records alone do not update the start of each system, so this call has to come after the
    // last of them and before the checks.
    score.UpdateSignatures(0, TRUE);

    EXPECT_EQ(score.GetLine(0)->GetStaff(0)->GetKey(), kC) << "the first system is where the track begins";
    EXPECT_EQ(score.GetLine(1)->GetStaff(0)->GetKey(), kEFlat);
    EXPECT_EQ(score.GetLine(1)->GetStaff(1)->GetClef(), 0) << "the clef change comes later in that system";
    // The change at the third system's own start is the key that system starts in (not the old key, then the new).
    EXPECT_EQ(score.GetLine(2)->GetStaff(0)->GetKey(), kD);
    EXPECT_EQ(score.GetLine(2)->GetStaff(1)->GetClef(), 1);
    // The fourth system has no change before it other than those carried over, so D reaches it
    // through the third.
    EXPECT_EQ(score.GetLine(3)->GetStaff(0)->GetKey(), kD);
    EXPECT_GT(score.GetLine(2)->GetHeaderWidth(), plainHeader) << "two sharps need room at the start";
    EXPECT_EQ(score.GetBar(third)->CalcKeyWidth(), 0) << "the change the start shows keeps no room of its own";
    // The document is destroyed at the end of this scope, so the context is cleared while it still
    // exists.
    Current() = CurrentContext {};
}

} // namespace
