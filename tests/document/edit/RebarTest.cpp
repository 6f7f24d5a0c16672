// Re-bar: from the cursor's measure on, the notes of every track are poured again into measures that match their
// meters: a run that matches is left alone, an extra beat travels to a measure appended at the end, a note that
// now crosses a barline is split into two tied notes, a short measure followed by a long one balances out, and
// tracks far down a large score keep their notes. Each one undo step that gives the file back byte for byte.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "edit/CRebarTask.h"
#include "foundation/CValueScope.h"
#include "foundation/ResString.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/ScoreHeader.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MessageLog.h"
#include "tests/support/PagePictures.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// A note by time, value code and key, or a rest (key -1).
struct RebarredNote {
    // Ticks from the start of the measure, 480 to a quarter, so the fourth beat stands at 1440.
    int time;
    // A length code, not ticks: 1 is a whole note, 2 a half, 3 a quarter, 4 an eighth.
    int value;
    int key;
    // Times count in the comparison as well as keys, so a note that keeps its pitch but shifts
    // within the measure makes two lists differ.
    bool operator==(const RebarredNote&) const = default;
};

// Lets a failed comparison print readable notes: a quarter on middle C at the second beat shows as
// {t480 v3 k60}.
std::ostream& operator<<(std::ostream& out, const RebarredNote& p)
{
    return out << "{t" << p.time << " v" << p.value << " k" << p.key << "}";
}

// The staff position of a white key on the treble staff (the middle line is 0); other keys sit on the middle line.
int8_t TrebleLine(int key)
{
    // Indexed by pitch class: the seven white keys give their step in the octave, the black ones
    // -1.
    constexpr int kWhite[] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    const int step = kWhite[key % 12];
    // Seven positions to an octave, counted so that key 71 lands on 0. Key 60 gives 0 * 7 + 0 - 6
    // = -6, key 67 gives -2, key 72 gives 7 + 0 - 6 = 1.
    return step < 0 ? 0 : static_cast<int8_t>((key / 12 - 5) * 7 + step - 6);
}

class Rebar : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        // Message boxes are answered by the responder and noted in m_messages, so a command that
        // puts one up does not wait for a user.
        SetMessageBoxResponder(RecordMessages(m_messages));
    }
    void TearDown() override
    {
        // Undone in the reverse order of the setup: first the responder that writes to this
        // fixture's m_messages, then the document, while the base fixture it was built under still
        // stands.
        SetMessageBoxResponder({});
        m_doc.reset();
        WinTest::TearDown();
    }

    // `bars` empty measures of 4/4 on `tracks` tracks; the cursor on measure 0.
    void Build(int bars, int tracks = 1)
    {
        m_doc = std::make_unique<CScoreWindowDoc>();
        // Set before LayoutAllPages below, so that the first layout already uses four measures to
        // a system.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
        ASSERT_TRUE(Score().BuildStructure(bars, static_cast<int16_t>(tracks)));
        m_doc->LayoutAllPages(TRUE);
        // Re-bar works from the cursor's measure on, so measure 0 puts the whole score in its
        // reach.
        m_doc->GetCursor().bar = 0;
        m_doc->GetCursor().track = 0;
        m_doc->GetCursor().voice = 0;
    }
    // Notes of voice 0 one after another from time 0: {value code, key} each.
    void AddNotes(int t, int b, const std::vector<std::pair<int, int>>& notes)
    {
        std::vector<Bytes> records;
        // A running sum of the lengths gives each start time, so the notes leave no gaps. Nothing
        // stops at the barline: five quarters put the last at 1920, past the end of a 4/4 measure,
        // which is how the tests make overfull measures.
        int time = 0;
        for (size_t i = 0; i < notes.size(); ++i) {
            // Positions are spaced evenly by index, whatever the lengths, so they do not agree
            // with the times. A test whose result depends on positions has to set them itself, as
            // the slur test does.
            fixture::NoteSpec spec { .time = static_cast<int16_t>(time),
                                     .pos = static_cast<uint16_t>(60 + i * 180),
                                     .value = static_cast<BYTE>(notes[i].first),
                                     .stemUp = TrebleLine(notes[i].second) < 0 };
            // One head to a note, so reading head 0 in Contents gives the note's whole pitch.
            spec.heads = { fixture::HeadSpec { .line = TrebleLine(notes[i].second),
                                               .key = static_cast<BYTE>(notes[i].second) } };
            records.push_back(fixture::Note(spec));
            time += CRawHead::GetValueTicks(notes[i].first);
        }
        fixture::AddTrackItems(Score(), t, b, records);
    }
    void AddQuarters(int t, int b, const std::vector<int>& keys)
    {
        std::vector<std::pair<int, int>> notes;
        for (int key : keys) {
            notes.emplace_back(3, key);
        }
        AddNotes(t, b, notes);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    // Notes and rests of every voice in record order. The type is tested before the casts: both
    // kinds are read as CRawHead, but only a note is asked for a head key.
    std::vector<RebarredNote> Contents(int t, int b)
    {
        std::vector<RebarredNote> out;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == kNoteItem || rec->GetType() == kRestItem) {
                auto* item = static_cast<CRawHead*>(rec);
                const int key = rec->GetType() == kNoteItem ? static_cast<CRawNote*>(rec)->GetHeadKey(0) : -1;
                out.push_back({ rec->GetSignedTime(), item->GetValueCode(), key });
            }
        }
        return out;
    }
    // Pitches without times or lengths. Rests drop out, so a measure filled up with rests still
    // lists just its notes; Filled checks the rests.
    std::vector<int> Keys(int t, int b)
    {
        std::vector<int> keys;
        for (const RebarredNote& p : Contents(t, b)) {
            if (p.key >= 0) {
                keys.push_back(p.key);
            }
        }
        return keys;
    }
    // The notes and rests of voice 0 cover the measure exactly.
    int32_t Filled(int t, int b)
    {
        int32_t at = 0;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if ((rec->GetType() == kNoteItem || rec->GetType() == kRestItem) && rec->GetVoice() == 0) {
                if (rec->GetSignedTime() != at) {
                    return -1;
                }
                at += static_cast<int32_t>(static_cast<CRawHead*>(rec)->GetDuration());
            }
        }
        return at;
    }

    std::unique_ptr<CVesDoc> m_doc;
    std::vector<std::string> m_messages;
};

TEST_F(Rebar, MeasuresThatMatchTheirMetersAreLeftAlone)
{
    Build(2);
    AddQuarters(0, 0, { 60, 62, 64, 65 });
    AddNotes(0, 1, { { 1, 67 } });
    const std::vector<RebarredNote> first = Contents(0, 0);
    const std::vector<RebarredNote> second = Contents(0, 1);
    // Run directly, not through the round trip the other tests use, because no undo step is
    // expected here.
    ASSERT_TRUE(m_doc->DoCommand(CRebarTask::kCommand));
    EXPECT_EQ(Contents(0, 0), first);
    EXPECT_EQ(Contents(0, 1), second);
    EXPECT_EQ(Score().GetBarCount(), 2);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0) << "a rebar that changes nothing takes no step";
}

TEST_F(Rebar, OneExtraBeatTravelsToAnAppendedMeasure)
{
    // Thirteen beats in three measures of four: each barline pushes one more note on, and the
    // thirteenth, key 81, needs a fourth measure.
    Build(3);
    AddQuarters(0, 0, { 60, 62, 64, 65, 67 });
    AddQuarters(0, 1, { 69, 71, 72, 74 });
    AddQuarters(0, 2, { 76, 77, 79, 81 });
    // An empty string means the command, its undo and its redo all passed. The checks that follow
    // read the re-barred score.
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CRebarTask::kCommand), "");
    ASSERT_EQ(Score().GetBarCount(), 4);
    EXPECT_EQ(Keys(0, 0), (std::vector<int> { 60, 62, 64, 65 }));
    EXPECT_EQ(Keys(0, 1), (std::vector<int> { 67, 69, 71, 72 }));
    EXPECT_EQ(Keys(0, 2), (std::vector<int> { 74, 76, 77, 79 }));
    EXPECT_EQ(Keys(0, 3), (std::vector<int> { 81 }));
    for (int b = 0; b < 4; ++b) {
        // In the appended measure a single quarter is left of the music, so 1920 here means that
        // rests fill the other 1440 ticks.
        EXPECT_EQ(Filled(0, b), 1920) << "measure " << b;
    }
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(Rebar, ANoteOverTheNewBarlineBecomesTwoTiedNotes)
{
    Build(2);
    // The half note starts at 1440 and lasts 960 ticks, to 2400. The barline at 1920 cuts it into
    // two quarters, one on each side.
    AddNotes(0, 0, { { 3, 60 }, { 3, 62 }, { 3, 64 }, { 2, 67 } });
    AddQuarters(0, 1, { 69, 71, 72, 74 });
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CRebarTask::kCommand), "");
    EXPECT_EQ(Keys(0, 0), (std::vector<int> { 60, 62, 64, 67 }));
    // Guards the call to front() below, which must not be made on an empty list.
    ASSERT_GE(Keys(0, 1).size(), 1u);
    EXPECT_EQ(Keys(0, 1).front(), 67);
    // The G is tied from the last beat of the first measure into the first beat of the second.
    CRawNote* before = nullptr;
    for (CBarItem* rec : fixture::Records(*TrkBar(0, 0))) {
        if (rec->GetType() == kNoteItem && rec->GetSignedTime() == 1440) {
            before = static_cast<CRawNote*>(rec);
        }
    }
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetValueCode(), 3);
    // The tie is held in two places that must agree: a flag on the note's head and a tie record in
    // the measure. Both are checked.
    EXPECT_NE(before->GetHeadTies(0) & HeadRecord::kTieStarts, 0);
    CTieType* tie = TrkBar(0, 0)->FindTieFrom(before, 0);
    ASSERT_NE(tie, nullptr);
    // The end measure is counted from the one that holds the record: 1 is the next measure, 0 the
    // same one.
    EXPECT_EQ(tie->GetEndBar(), 1);
    EXPECT_EQ(Filled(0, 0), 1920);
    EXPECT_EQ(Filled(0, 1), 1920);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(Rebar, ASlurEndingAtANoteOverTheNewBarlineEndsAtItsTiedContinuation)
{
    Build(2);
    AddNotes(0, 0, { { 3, 60 }, { 3, 62 }, { 3, 64 }, { 2, 67 } });
    AddQuarters(0, 1, { 69, 71, 72, 74 });
    std::vector<CBarItem*> notes;
    for (CBarItem* rec : fixture::Records(*TrkBar(0, 0))) {
        if (rec->GetType() == kNoteItem) {
            notes.push_back(rec);
        }
    }
    // The fourth note is used by index below, so the test stops here if it is absent.
    ASSERT_EQ(notes.size(), 4u);
    // Re-bar finds a spanner's ends by the times their positions stand for: the notes stand where their times are.
    for (CBarItem* note : notes) {
        note->SetPos(static_cast<uint16_t>(Score().GetBar(0)->TimeToPos(note->GetSignedTime())));
    }
    // The flags on the two end notes and the slur record added below describe the same slur. The
    // record copies the notes' positions, so it has to come after the loop that moves them.
    StoreU8(notes[0]->Rec() + NoteRecord::kNoteLink, NoteRecord::kSlurStarts);
    StoreU8(notes[3]->Rec() + NoteRecord::kNoteLink, NoteRecord::kSlurEnds);
    fixture::AddTrackItems(Score(), 0, 0,
                           { fixture::Span({ .type = kSlurItem,
                                             .pos = notes[0]->GetPos(),
                                             .startLine = TrebleLine(60),
                                             .endLine = TrebleLine(67),
                                             .endPos = notes[3]->GetPos() }) });
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CRebarTask::kCommand), "");
    // The slur is looked up afresh after the command, and its end is then found through the
    // measure, not through note pointers taken before re-barring.
    CBarItem* slur = nullptr;
    for (CBarItem* rec : fixture::Records(*TrkBar(0, 0))) {
        slur = rec->GetType() == kSlurItem ? rec : slur;
    }
    ASSERT_NE(slur, nullptr);
    TrkBar(0, 0)->SetContext();
    CBarItem* end = TrkBar(0, 0)->FindEndNote(slur);
    ASSERT_NE(end, nullptr);
    // Time 0 of the next measure is the second half of the split G. An end left on the first half
    // would show 1440.
    EXPECT_EQ(end->GetSignedTime(), 0);
    EXPECT_EQ(slur->GetEndBar(), 1) << "the slur reaches the G's tied continuation";
    EXPECT_EQ(static_cast<CRawNote*>(end)->GetHeadKey(0), 67);
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(Rebar, BeamsCutByANewBarlineAreMadeAgainOnEachSide)
{
    Build(2);
    // Three quarters reach 1440 and four eighths of 240 ticks run on to 2400, so the barline at
    // 1920 falls between the second and third eighth: keys 65 and 67 stay, 69 and 71 move on.
    AddNotes(0, 0, { { 3, 60 }, { 3, 62 }, { 3, 64 }, { 4, 65 }, { 4, 67 }, { 4, 69 }, { 4, 71 } });
    AddQuarters(0, 1, { 72, 74, 76, 77 });
    TrkBar(0, 0)->SetContext();
    // Beamed before the command, so that re-barring meets beams that already exist.
    ASSERT_TRUE(TrkBar(0, 0)->AutoBeamVoice(0, 0));
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CRebarTask::kCommand), "");
    EXPECT_EQ(Keys(0, 0), (std::vector<int> { 60, 62, 64, 65, 67 }));
    EXPECT_EQ(Keys(0, 1), (std::vector<int> { 69, 71, 72, 74, 76 }));
    // Each measure's pair of eighths has a beam of its own, none reaching over the barline.
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        int beams = 0;
        for (CBarItem* rec : fixture::Records(*TrkBar(0, b))) {
            if (rec->GetType() == kBeamItem) {
                ++beams;
                // 0 for both measures, as the count starts from the measure holding the beam.
                EXPECT_EQ(rec->GetEndBar(), 0);
            }
            if (rec->GetType() == kNoteItem && static_cast<CRawHead*>(rec)->GetValueCode() == 4) {
                EXPECT_TRUE(static_cast<CRawNote*>(rec)->IsBeamed());
            }
        }
        EXPECT_EQ(beams, 1);
    }
    EXPECT_EQ(fixture::CheckScoreInvariants(Score()), "");
}

TEST_F(Rebar, AShortMeasureThenALongOneKeepTheMeasureCount)
{
    // Three, five and four beats make twelve, exactly three measures. Key 65 moves back to fill
    // the first, after which the second is right too and nothing has to be appended.
    Build(3);
    AddQuarters(0, 0, { 60, 62, 64 });
    AddQuarters(0, 1, { 65, 67, 69, 71, 72 });
    AddQuarters(0, 2, { 74, 76, 77, 79 });
    const std::vector<RebarredNote> last = Contents(0, 2);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CRebarTask::kCommand), "");
    EXPECT_EQ(Score().GetBarCount(), 3);
    EXPECT_EQ(Keys(0, 0), (std::vector<int> { 60, 62, 64, 65 }));
    EXPECT_EQ(Keys(0, 1), (std::vector<int> { 67, 69, 71, 72 }));
    // Compares times and lengths as well as keys: the last measure must come through untouched
    // once the two before it balance.
    EXPECT_EQ(Contents(0, 2), last);
}

TEST_F(Rebar, TracksFarDownALargeScoreKeepTheirNotes)
{
    Build(2, 20);
    for (int t : { 0, 16, 17, 18, 19 }) {
        // Keys start from the track number, so notes that ended up in another track would not
        // match. Each of these tracks has nine beats, which makes two full measures and one beat
        // in a third.
        AddQuarters(t, 0, { 40 + t, 41 + t, 42 + t, 43 + t, 44 + t });
        AddQuarters(t, 1, { 45 + t, 46 + t, 47 + t, 48 + t });
    }
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, CRebarTask::kCommand), "");
    ASSERT_EQ(Score().GetBarCount(), 3);
    for (int t : { 0, 16, 17, 18, 19 }) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Keys(t, 0), (std::vector<int> { 40 + t, 41 + t, 42 + t, 43 + t }));
        EXPECT_EQ(Keys(t, 1), (std::vector<int> { 44 + t, 45 + t, 46 + t, 47 + t }));
        EXPECT_EQ(Keys(t, 2), (std::vector<int> { 48 + t }));
    }
}

TEST_F(Rebar, ARebarredPageDrawsItsTiesAcrossTheBarline)
{
    StartDrawingTest();
    Build(3);
    // The half note runs 480 ticks past the barline and delays everything after it by a beat. The
    // whole note of the last measure then starts at 480 and has 1440 ticks there, leaving 480 for
    // the appended measure.
    AddNotes(0, 0, { { 3, 60 }, { 3, 62 }, { 3, 64 }, { 2, 67 } });
    AddQuarters(0, 1, { 69, 71, 72, 74 });
    AddNotes(0, 2, { { 1, 72 } });
    // The notes lay their heads and stems out as entry would.
    for (int b = 0; b < 3; ++b) {
        // The context is set for each measure before its notes are laid out, as it is before the
        // beaming and the slur search in the tests above.
        TrkBar(0, b)->SetContext();
        for (CBarItem* item : fixture::Records(*TrkBar(0, b))) {
            if (item->IsNote()) {
                item->Layout();
            }
        }
    }
    ASSERT_TRUE(m_doc->DoCommand(CRebarTask::kCommand));
    // The whole note pushed over the last barline ends in an appended measure filled up with rests.
    ASSERT_EQ(Score().GetBarCount(), 4);
    EXPECT_EQ(Filled(0, 3), 1920);
    // Has to be in place before the picture is drawn, and stays so to the end of the test.
    CValueScope<bool> noBoxes(CBarItem::s_suppressPlaceholders, true);
    const std::filesystem::path file = fixture::SavePagePicture(*m_doc, 200, "rebar-tied-across-barline.png");
    ASSERT_FALSE(file.empty());
    // Checks only that a picture was written and is not empty; the ties in it are not compared
    // with anything.
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

} // namespace
