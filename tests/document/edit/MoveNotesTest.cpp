// Moving selected notes, heads of chords and rests into another voice (Set to Voice with a selection) or into the
// neighbouring track (Move to Prev/Next Track): what stays, what goes, what ties and slurs follow, the gaps left
// behind filled with rests, and each move one undo step that gives the file back byte for byte.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ResString.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// The ids are passed to DoCommand or RunCommandRoundTrip. Items count voices from zero, so notes
// moved by kVoice2 are looked up afterwards with voice 1.
constexpr UINT kVoice2 = 35901;
constexpr UINT kPrevTrack = 35602;
constexpr UINT kNextTrack = 35603;

// A live note or rest as the tests compare it: a note by its keys in ascending order.
struct MovedNotes {
    BYTE type;
    // Ticks from the start of the measure: 480 to a quarter, so a 4/4 measure runs from 0 to 1920.
    int time;
    int voice;
    // Stays empty for a rest. Contents sorts it, so the order of a note's heads never decides a
    // comparison.
    std::vector<int> keys;
    // All four fields must match and the keys are compared in sequence, so an expected value has
    // to list its keys ascending: { 60, 64 } matches a chord of C and E, { 64, 60 } does not.
    bool operator==(const MovedNotes&) const = default;
};

// GoogleTest uses this to print a failed comparison; a chord of C and E in the second voice reads
// "{note t0 v1 60 64}".
std::ostream& operator<<(std::ostream& out, const MovedNotes& p)
{
    out << "{" << (p.type == kRestItem ? "rest" : "note") << " t" << p.time << " v" << p.voice;
    for (int k : p.keys) {
        out << " " << k;
    }
    return out << "}";
}

// Builds the expected value for a note, never for a rest. The keys are taken as given, not sorted
// here.
MovedNotes PlacedAt(int time, std::vector<int> keys, int voice = 0)
{
    return { kNoteItem, time, voice, std::move(keys) };
}

// The tie bits only flag the head. A test that wants a tie also adds a kTieItem span between the
// two notes.
fixture::HeadSpec KeyHead(int8_t line, BYTE key, BYTE tieBits = 0)
{
    return fixture::HeadSpec { .line = line, .key = key, .tieBits = tieBits };
}

// Each test builds its own small score, selects items in it, runs one command and then looks the
// items up again by track, measure, time and voice. Build must come before the other helpers,
// since they all go through m_doc.
class MoveNotes : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        // Message boxes go to the recorder instead of the screen, so a command that reports a
        // failure does not stop the run.
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        // A test that ends early may leave the allocation failure armed, so it is switched off
        // before anything else is torn down.
        SetAllocFailure(0, 0);
        // The responder was made from m_messages, so it is dropped while that vector still exists.
        SetMessageBoxResponder({});
        m_doc.reset();
        WinTest::TearDown();
    }

    // Three measures of 4/4 on `tracks` tracks, all empty; the cursor on track 0, measure 1, voice 0.
    void Build(int tracks = 2)
    {
        // Replaces the document of an earlier call, which is how the table tests start each case
        // afresh. Item pointers taken from the old document are dangling from here on.
        m_doc = std::make_unique<CScoreWindowDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(3, static_cast<int16_t>(tracks)));
        m_doc->LayoutAllPages(TRUE);
        m_doc->GetCursor().track = 0;
        // Measures count from zero, so this is the middle one of three and has a neighbour on both
        // sides.
        m_doc->GetCursor().bar = 1;
        m_doc->GetCursor().voice = 0;
        m_doc->GetCursor().allVoices = false;
    }
    // Measure 1 of track 0: a quarter chord C E G at 0 whose G is tied to a quarter G at 480, then a half rest.
    void BuildTiedChord(int tracks = 2)
    {
        Build(tracks);
        fixture::NoteSpec chord { .time = 0, .pos = 100 };
        // The order matters to the callers: they select by head index, 1 for the E and 2 for the
        // G.
        chord.heads = { KeyHead(0, 60), KeyHead(2, 64), KeyHead(4, 67, HeadRecord::kTieStarts) };
        fixture::NoteSpec next { .time = 480, .pos = 350 };
        next.heads = { KeyHead(4, 67, HeadRecord::kTieEnds) };
        fixture::AddTrackItems(
            Score(), 0, 1,
            { fixture::Note(chord), fixture::Note(next),
              fixture::Span(
                  { .type = kTieItem, .pos = 100, .startLine = 4, .endLine = 4, .endPos = 350, .pairId = 67 }),
              fixture::Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 2 }) });
    }

    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }

    // Heads are kept in the note's own order: the one with a key.
    static int16_t HeadWithKey(CRawNote* note, int key)
    {
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            if (note->GetHeadKey(h) == key) {
                return static_cast<int16_t>(h);
            }
        }
        // No head has the key. Where several heads share one, the loop has already returned the
        // lowest index.
        return -1;
    }
    // Gives the first note at this time in this voice, or null; tests also use the null to show
    // that a note has left. The voice defaults to the first, so a note moved to voice 2 must be
    // asked for with voice 1.
    CRawNote* NoteAt(int t, int b, int time, int voice = 0)
    {
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == kNoteItem && rec->GetSignedTime() == time && rec->GetVoice() == voice) {
                return static_cast<CRawNote*>(rec);
            }
        }
        return nullptr;
    }
    // Ignores the voice: of two items of one type at the same time in different voices, it returns
    // whichever the measure holds first.
    CBarItem* ItemOf(int t, int b, BYTE type, int time)
    {
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == type && rec->GetSignedTime() == time) {
                return rec;
            }
        }
        return nullptr;
    }
    // Selects one head of a note (-1: the whole note).
    void Select(CBarItem* item, int head, int t = 0, int b = 1)
    {
        // A null item fails here, before it reaches SelectItem. The assertion ends this helper,
        // not the test that called it.
        ASSERT_NE(item, nullptr);
        // Calls add up: selecting a second item keeps the first. The track and measure given must
        // be the ones that hold the item.
        m_doc->GetSelection()->SelectItem(item, static_cast<int16_t>(head < 0 ? CSelect::kWholeItem : head),
                                          TrkBar(t, b));
    }
    // The notes and rests of a track measure in time order (voice, then keys, at equal times).
    std::vector<MovedNotes> Contents(int t, int b)
    {
        std::vector<MovedNotes> out;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            // Ties, slurs, beams and other items are left out; tests look at those with Count or
            // ItemOf.
            if (rec->GetType() != kNoteItem && rec->GetType() != kRestItem) {
                continue;
            }
            MovedNotes p { rec->GetType(), rec->GetSignedTime(), rec->GetVoice(), {} };
            if (rec->GetType() == kNoteItem) {
                auto* note = static_cast<CRawNote*>(rec);
                for (int h = 0; h < note->GetHeadCount(); ++h) {
                    p.keys.push_back(note->GetHeadKey(h));
                }
                // Brings the keys into the ascending order that operator== relies on.
                std::sort(p.keys.begin(), p.keys.end());
            }
            out.push_back(p);
        }
        // At equal time and voice a rest comes before a note, because its empty key list compares
        // less. The order does not depend on how the measure stores its items, so whole lists can
        // be compared.
        std::sort(out.begin(), out.end(), [](const MovedNotes& a, const MovedNotes& b) {
            return a.time != b.time ? a.time < b.time : a.voice != b.voice ? a.voice < b.voice : a.keys < b.keys;
        });
        return out;
    }
    int Count(int t, int b, BYTE type)
    {
        int n = 0;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            n += rec->GetType() == type ? 1 : 0;
        }
        return n;
    }
    // The notes and rests of a voice: whatever else, they must cover the measure without gaps or overlaps.
    void ExpectVoiceFilled(int t, int b, int voice)
    {
        // Start time and length of each note or rest in the voice.
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if ((rec->GetType() == kNoteItem || rec->GetType() == kRestItem) && rec->GetVoice() == voice) {
                spans.emplace_back(rec->GetSignedTime(),
                                   static_cast<int32_t>(static_cast<CRawHead*>(rec)->GetDuration()));
            }
        }
        std::sort(spans.begin(), spans.end());
        // Where the next item has to start. A quarter, a quarter and a half rest take it from 0 to
        // 480, 960 and 1920.
        int32_t at = 0;
        for (const auto& [time, length] : spans) {
            // A start later than expected is a gap, an earlier one an overlap. The count goes on
            // from the item's real end, so one gap is reported once and not again for each later
            // item.
            EXPECT_EQ(time, at) << "voice " << voice << " of track " << t;
            at = time + length;
        }
        // Catches a voice that stops short or runs over the barline, and also one with no items at
        // all, where the count is still 0.
        EXPECT_EQ(at, 1920) << "voice " << voice << " of track " << t;
    }

    // Every Build call replaces it; TearDown releases it before the base class tears down.
    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

// Only the G is taken from the chord, together with the whole note it is tied to. The chord has to
// split: C and E stay in the first voice, and the G becomes a note of its own in the second.
TEST_F(MoveNotes, SetToVoiceTakesOneHeadOfAChordWithItsTie)
{
    BuildTiedChord();
    Select(NoteAt(0, 1, 0), 2);
    Select(NoteAt(0, 1, 480), -1);
    // The checks below look for the moved notes, so they rely on the round trip ending with the
    // command carried out, not undone.
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kVoice2), "");
    const std::vector<MovedNotes> contents = Contents(0, 1);
    // Searches for single notes instead of comparing the whole list, which leaves open how the
    // gaps are divided into rests. ExpectVoiceFilled checks those by their coverage alone.
    EXPECT_NE(std::find(contents.begin(), contents.end(), PlacedAt(0, { 60, 64 })), contents.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(), PlacedAt(0, { 67 }, 1)), contents.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(), PlacedAt(480, { 67 }, 1)), contents.end());
    // The tie went with the head into voice 2 and still joins the two G's there.
    CRawNote* moved = NoteAt(0, 1, 0, 1);
    ASSERT_NE(moved, nullptr);
    // Head 0 is the G, the only head of the new note.
    CTieType* tie = TrkBar(0, 1)->FindTieFrom(moved, 0);
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->GetVoice(), 1);
    EXPECT_EQ(TrkBar(0, 1)->FindOtherEnd(tie, nullptr, false), NoteAt(0, 1, 480, 1));
    // Both voices are whole again: the G's old place in voice 1 and voice 2's empty half are rests now.
    ExpectVoiceFilled(0, 1, 0);
    ExpectVoiceFilled(0, 1, 1);
    EXPECT_TRUE(m_doc->GetSelection()->IsEmpty());
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

// Each case runs on a new document and compares the complete list of notes, so a note left behind
// or doubled fails as well.
TEST_F(MoveNotes, SetToVoiceMergesSkipsAndCarriesSlurs)
{
    struct Case {
        const char* name;
        std::vector<Bytes> items;
        // Looked up with NoteAt's default voice, so only notes of the first voice can be named
        // here.
        std::vector<int> selectedTimes; // voice 1 items selected whole
        std::vector<MovedNotes> notes;  // afterwards, rests left out
        int marks;                      // of the voice-2 note at 0
    };
    fixture::NoteSpec c4 { .time = 0, .pos = 100 };
    c4.heads = { KeyHead(0, 60) };
    fixture::NoteSpec e4 { .time = 0, .pos = 100, .voice = 1 };
    e4.heads = { KeyHead(2, 64) };
    fixture::NoteSpec longE4 = e4;
    // A half note lasts from 0 to 960 and so still sounds at 480, where the D of the second case
    // wants to go.
    longE4.value = 2;
    fixture::NoteSpec d4 { .time = 480, .pos = 350 };
    d4.heads = { KeyHead(1, 62) };
    fixture::NoteSpec chord { .time = 0, .pos = 100 };
    chord.heads = { KeyHead(0, 60), KeyHead(2, 64) };
    // Two marks, so that the count afterwards shows both were carried along.
    chord.marks = { fixture::MarkSpec {}, fixture::MarkSpec {} };
    const std::vector<Case> cases = {
        { "a note merges into the target voice's note at its time",
          { fixture::Note(c4), fixture::Note(e4) },
          { 0 },
          { PlacedAt(0, { 60, 64 }, 1) },
          0 },
        { "a note the target voice's longer note overlaps stays",
          { fixture::Note(longE4), fixture::Note(d4) },
          { 480 },
          { PlacedAt(0, { 64 }, 1), PlacedAt(480, { 62 }) },
          0 },
        { "a whole chord moves with its marks", { fixture::Note(chord) }, { 0 }, { PlacedAt(0, { 60, 64 }, 1) }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        fixture::AddTrackItems(Score(), 0, 1, c.items);
        for (int time : c.selectedTimes) {
            Select(NoteAt(0, 1, time), -1);
        }
        m_doc->DoCommand(kVoice2);
        std::vector<MovedNotes> notes;
        for (const MovedNotes& p : Contents(0, 1)) {
            if (p.type == kNoteItem) {
                notes.push_back(p);
            }
        }
        EXPECT_EQ(notes, c.notes);
        // In the overlap case this is the long E that was in the voice from the start; in the
        // others it is the merged or moved note.
        ASSERT_NE(NoteAt(0, 1, 0, 1), nullptr);
        EXPECT_EQ(NoteAt(0, 1, 0, 1)->GetMarkCount(), c.marks);
        EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
    }
}

// The slur begins on a rest, so the move has to carry a slur whose start is not a note. The
// selection covers 0 to 960 (a quarter rest and two eighths); the half rest after it stays.
TEST_F(MoveNotes, SetToVoiceMovesARestWithItsSlurAndBeamsTheVoicesAgain)
{
    Build();
    // Value 4 is an eighth of 240 ticks, which places the second one at 480 + 240 = 720.
    fixture::NoteSpec e8a { .time = 480, .pos = 350, .value = 4, .link = NoteRecord::kSlurEnds };
    e8a.heads = { KeyHead(1, 62) };
    fixture::NoteSpec e8b { .time = 720, .pos = 450, .value = 4 };
    e8b.heads = { KeyHead(2, 64) };
    fixture::AddTrackItems(
        Score(), 0, 1,
        { fixture::Note({ .type = kRestItem, .time = 0, .pos = 100, .link = NoteRecord::kSlurStarts }),
          fixture::Note(e8a), fixture::Note(e8b), fixture::Span({ .type = kSlurItem, .pos = 100, .endPos = 350 }),
          fixture::Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 2 }) });
    Select(ItemOf(0, 1, kRestItem, 0), -1);
    Select(NoteAt(0, 1, 480), -1);
    Select(NoteAt(0, 1, 720), -1);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kVoice2), "");
    // ItemOf will not do here: the emptied first voice is filled with rests from 0 on, so both
    // voices have a rest at that time and the voice must decide.
    CBarItem* rest = nullptr;
    for (CBarItem* rec : fixture::Records(*TrkBar(0, 1))) {
        if (rec->GetType() == kRestItem && rec->GetSignedTime() == 0 && rec->GetVoice() == 1) {
            rest = rec;
        }
    }
    ASSERT_NE(rest, nullptr);
    CBarItem* slur = ItemOf(0, 1, kSlurItem, 0);
    ASSERT_NE(slur, nullptr);
    EXPECT_EQ(slur->GetVoice(), 1);
    // The slur must find the rest in its new voice as its start, not the filler rest at the same
    // time in the old one.
    EXPECT_EQ(TrkBar(0, 1)->FindStartNote(slur), rest);
    // The two eighths are beamed together in their new voice.
    CRawNote* first = NoteAt(0, 1, 480, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsBeamed());
    CBarItem* beam = TrkBar(0, 1)->FindBeam(first);
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->GetVoice(), 1);
    ExpectVoiceFilled(0, 1, 0);
    ExpectVoiceFilled(0, 1, 1);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(MoveNotes, SetToVoiceThatRunsOutOfMemoryIsTakenBackWhole)
{
    // Each allocation in turn fails until the command completes: a failed run must leave the file as it was,
    // heads that had already left their chord included.
    int completedInARow = 0;
    int failed = 0;
    // One completed run does not prove that the last allocation is behind, so the loop asks for 40
    // in a row. If skips 0 to 119 failed and all later ones completed, it would end after skip
    // 159. The limit of 2000 stops a command that never gets there.
    for (int skip = 0; skip < 2000 && completedInARow < 40; ++skip) {
        SCOPED_TRACE(skip);
        // Score and selection are made anew while no failure is armed, so only the command itself
        // can meet it.
        BuildTiedChord();
        Select(NoteAt(0, 1, 0), 2);
        Select(NoteAt(0, 1, 480), -1);
        // Taken after selecting, so the comparison starts from exactly the state the command sees.
        const Bytes before = Save();
        m_messages.clear();
        SetAllocFailure(skip, 1);
        m_doc->DoCommand(kVoice2);
        // Disarmed before the history check and the save, so that neither these nor the next Build
        // can hit the failure.
        SetAllocFailure(0, 0);
        // The document is new, so a single history step can only come from this command.
        const bool completed = m_doc->GetHistory().GetCount() == 1;
        completedInARow = completed ? completedInARow + 1 : 0;
        if (!completed) {
            ++failed;
            EXPECT_EQ(Save(), before);
        } else {
            EXPECT_NE(NoteAt(0, 1, 0, 1), nullptr);
        }
    }
    // Fails if the loop ran into its limit before 40 runs in a row completed.
    EXPECT_EQ(completedInARow, 40);
    // Without one failed run the undo comparison above would never have been made, and the test
    // would pass without testing it.
    EXPECT_GT(failed, 0);
}

TEST_F(MoveNotes, MoveToTrackTakesOneHeadOfAChordAndFillsTheGap)
{
    BuildTiedChord();
    // Head 1 is the E, the middle one of the chord, so heads on both sides of it have to stay.
    Select(NoteAt(0, 1, 0), 1);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kNextTrack), "");
    const std::vector<MovedNotes> source = Contents(0, 1);
    EXPECT_NE(std::find(source.begin(), source.end(), PlacedAt(0, { 60, 67 })), source.end());
    const std::vector<MovedNotes> target = Contents(1, 1);
    // Guards front(), which must not be called on an empty list.
    ASSERT_FALSE(target.empty());
    // The next track was empty, so the moved E must be its earliest item, in the voice it came
    // from.
    EXPECT_EQ(target.front(), PlacedAt(0, { 64 }));
    // The head that stayed keeps its tie.
    CRawNote* chord = NoteAt(0, 1, 0);
    ASSERT_NE(chord, nullptr);
    // The index is looked up by key because taking out the E moves the heads behind it: the G need
    // no longer be head 2.
    EXPECT_NE(TrkBar(0, 1)->FindTieFrom(chord, HeadWithKey(chord, 67)), nullptr);
    ExpectVoiceFilled(1, 1, 0);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(MoveNotes, MoveToTrackCarriesAChordOfManyHeads)
{
    // More heads than a small fixed scratch record would hold.
    Build();
    fixture::NoteSpec chord { .time = 0, .pos = 100, .value = 1 };
    chord.heads.clear();
    for (int h = 0; h < 150; ++h) {
        // Lines run from -20 to 19 and keys from 20 to 119. Heads 0 and 100 share key 20 but lie
        // on lines -20 and 0; a pair of line and key would repeat only after 200 heads, so all 150
        // differ.
        chord.heads.push_back(KeyHead(static_cast<int8_t>(h % 40 - 20), static_cast<BYTE>(20 + h % 100)));
    }
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note(chord) });
    Select(NoteAt(0, 1, 0), -1);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kNextTrack), "");
    CRawNote* moved = NoteAt(1, 1, 0);
    ASSERT_NE(moved, nullptr);
    // The full count shows that heads with the same key were not merged on the way.
    EXPECT_EQ(moved->GetHeadCount(), 150);
    EXPECT_EQ(NoteAt(0, 1, 0), nullptr);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

// Both ends of the tie move up from track 1 to the empty track 0, so the tie has to leave the
// source and appear once in the target.
TEST_F(MoveNotes, MoveToTrackKeepsATieAndLeavesRestsBehind)
{
    Build();
    fixture::NoteSpec first { .time = 0, .pos = 100 };
    first.heads = { KeyHead(4, 67, HeadRecord::kTieStarts) };
    fixture::NoteSpec second { .time = 480, .pos = 350 };
    second.heads = { KeyHead(4, 67, HeadRecord::kTieEnds) };
    fixture::AddTrackItems(
        Score(), 1, 1,
        { fixture::Note(first), fixture::Note(second),
          fixture::Span({ .type = kTieItem, .pos = 100, .startLine = 4, .endLine = 4, .endPos = 350, .pairId = 67 }),
          fixture::Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 2 }) });
    Select(NoteAt(1, 1, 0), -1, 1);
    Select(NoteAt(1, 1, 480), -1, 1);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kPrevTrack), "");
    // The source voice holds rests only, and no tie.
    for (const MovedNotes& p : Contents(1, 1)) {
        EXPECT_EQ(p.type, kRestItem) << p;
    }
    ExpectVoiceFilled(1, 1, 0);
    EXPECT_EQ(Count(1, 1, kTieItem), 0);
    // The tie is made again between the two G's in the track above.
    CRawNote* moved = NoteAt(0, 1, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetHeadKey(0), 67);
    CTieType* tie = TrkBar(0, 1)->FindTieFrom(moved, 0);
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(TrkBar(0, 1)->FindOtherEnd(tie, nullptr, false), NoteAt(0, 1, 480));
    // Exactly one tie: it must not be made once for each of its two ends.
    EXPECT_EQ(Count(0, 1, kTieItem), 1);
    ExpectVoiceFilled(0, 1, 0);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

// The tie starts on a half note that ends measure 1 and stops on the whole note of measure 2. Both
// notes are selected, so the move spans two measures and the tie must be joined again across them.
TEST_F(MoveNotes, MoveToTrackKeepsATieOverTheBarline)
{
    Build();
    fixture::NoteSpec last { .time = 960, .pos = 700, .value = 2 };
    last.heads = { KeyHead(4, 67, HeadRecord::kTieStarts) };
    fixture::NoteSpec first { .time = 0, .pos = 100, .value = 1 };
    first.heads = { KeyHead(4, 67, HeadRecord::kTieEnds) };
    fixture::AddTrackItems(Score(), 1, 1,
                           { fixture::Note({ .type = kRestItem, .time = 0, .pos = 100, .value = 2 }),
                             fixture::Note(last),
                             fixture::Span({ .type = kTieItem,
                                             .time = 960,
                                             .pos = 700,
                                             .startLine = 4,
                                             .endLine = 4,
                                             .endBar = 1,
                                             .endPos = 100,
                                             .pairId = 67 }) });
    fixture::AddTrackItems(Score(), 1, 2, { fixture::Note(first) });
    Select(NoteAt(1, 1, 960), -1, 1);
    Select(NoteAt(1, 2, 0), -1, 1, 2);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kPrevTrack), "");
    CRawNote* from = NoteAt(0, 1, 960);
    ASSERT_NE(from, nullptr);
    CTieType* tie = TrkBar(0, 1)->FindTieFrom(from, 0);
    ASSERT_NE(tie, nullptr);
    // The end measure is counted from the one the tie starts in: 1 means the next measure, here 1
    // + 1 = 2.
    EXPECT_EQ(tie->GetEndBar(), 1);
    EXPECT_EQ(TrkBar(0, 1)->FindOtherEnd(tie, nullptr, false), NoteAt(0, 2, 0));
    EXPECT_EQ(Count(1, 1, kTieItem), 0);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(MoveNotes, MoveToTrackWithATieUndoesTheMeasuresTheTieWalkTidies)
{
    // The ties are made again by a walk over the moved range widened by a track on each side; it purges what an
    // earlier edit left removed in the track on the far side of the source, where no note went. Undo must give
    // that measure back too.
    struct Case {
        UINT command;
        int target;
        // The source is always track 1, the middle of three, so the far track is the one on the
        // side the notes do not move to.
        int far;
    };
    const Case cases[] = { { kPrevTrack, 0, 2 }, { kNextTrack, 2, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Build(3);
        fixture::NoteSpec first { .time = 0, .pos = 100 };
        first.heads = { KeyHead(4, 67, HeadRecord::kTieStarts) };
        fixture::NoteSpec second { .time = 480, .pos = 350 };
        second.heads = { KeyHead(4, 67, HeadRecord::kTieEnds) };
        fixture::AddTrackItems(Score(), 1, 1,
                               { fixture::Note(first), fixture::Note(second),
                                 fixture::Span({ .type = kTieItem,
                                                 .pos = 100,
                                                 .startLine = 4,
                                                 .endLine = 4,
                                                 .endPos = 350,
                                                 .pairId = 67 }),
                                 fixture::Note({ .type = kRestItem, .time = 960, .pos = 600, .value = 2 }) });
        fixture::AddTrackItems(Score(), c.far, 1,
                               { fixture::Note({ .type = kRestItem, .time = 0, .pos = 100, .value = 1 }) });
        // Leaves a removed rest in the far measure for the walk to purge.
        ItemOf(c.far, 1, kRestItem, 0)->Delete();
        Select(NoteAt(1, 1, 0), -1, 1);
        Select(NoteAt(1, 1, 480), -1, 1);
        // The real check of this test: undo can give the same bytes only if the far measure is
        // restored along with source and target.
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, c.command), "");
        CRawNote* moved = NoteAt(c.target, 1, 0);
        ASSERT_NE(moved, nullptr);
        EXPECT_NE(TrkBar(c.target, 1)->FindTieFrom(moved, 0), nullptr);
    }
}

// There is no track above the first, so the notes must stay as they are while the selection is
// still cleared, both in the document and on the note itself.
TEST_F(MoveNotes, MoveToPrevTrackOnTheFirstTrackOnlyDeselects)
{
    BuildTiedChord();
    Select(NoteAt(0, 1, 480), -1);
    // Holds copies, not item pointers, so it stays valid for the comparison whatever the command
    // does to the items.
    const std::vector<MovedNotes> before = Contents(0, 1);
    m_doc->DoCommand(kPrevTrack);
    EXPECT_EQ(Contents(0, 1), before);
    EXPECT_TRUE(Contents(1, 1).empty());
    EXPECT_FALSE(NoteAt(0, 1, 480)->IsSelected(CSelect::kWholeItem));
    EXPECT_TRUE(m_doc->GetSelection()->IsEmpty());
}

TEST_F(MoveNotes, MoveToTrackUndoGivesBackTheTargetTrackOfALargeScore)
{
    // The target track lies far down the score; its measures must come back as they were.
    Build(20);
    // The source is track 18 and the target track 19, the last of 20 counted from zero.
    fixture::NoteSpec note { .time = 0, .pos = 100 };
    note.heads = { KeyHead(0, 60) };
    fixture::AddTrackItems(Score(), 18, 1, { fixture::Note(note) });
    // A whole rest gives the target measure content of its own, so undo has something to bring
    // back there beyond an empty measure.
    fixture::AddTrackItems(Score(), 19, 1, { fixture::Note({ .type = kRestItem, .time = 0, .pos = 100, .value = 1 }) });
    Select(NoteAt(18, 1, 0), -1, 18);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, kNextTrack), "");
    EXPECT_NE(NoteAt(19, 1, 0), nullptr);
    EXPECT_EQ(NoteAt(18, 1, 0), nullptr);
}

} // namespace
