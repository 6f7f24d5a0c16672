// Notes > Notate As: each command rewrites the selected notes and rests of a voice, is one step that Undo and Redo
// give back byte for byte, and keeps the heads' performance.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/CScoreWindowDoc.h"
#include "draw/CurrentContext.h"
#include "edit/CAddBeamTask.h"
#include "edit/CNotateAsTask.h"
#include "foundation/CommandIds.h"
#include "items/BeamRecord.h"
#include "items/CNote.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace {

using fixture::Note;

// Tests in this group build a short voice of note, rest and tie records in track 0, measure 0,
// select part of it, run one rewriting command and compare the voice with expected text. The table
// at the centre pairs input notes with the text that Dump gives afterwards, and the tests after it
// cover ties, tuplets, cue sizes and beams, where more than the dump has to be checked.
// RunCommandRoundTrip runs the command with its Undo and Redo and answers an empty string on
// success, leaving the changed score in place for the checks. The current context and the
// preferences are shared by the whole program, so they are put back after use.
class NotateAs : public ::testing::Test {
protected:
    // Some tests call this again inside a loop to start each pass with an empty score, so it must
    // work on a fixture that already holds a document. Pointers to items of the earlier document
    // are dead after such a call.
    void SetUp() override
    {
        // The context is cleared before the new document exists, so nothing from an earlier test
        // or loop pass is current while the score is built.
        Current() = CurrentContext {};
        m_doc = std::make_unique<CScoreWindowDoc>();
        // Two measures of one track: the tests use measure 0, and the beam that crosses the
        // barline also needs measure 1.
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(2, 1));
        m_doc->LayoutAllPages(FALSE);
    }
    // Runs while m_doc is still alive; the document itself goes later, with the fixture object.
    void TearDown() override { Current() = CurrentContext {}; }

    CTrkBar* Bar() { return m_doc->GetScore()->GetTrackBar(0, 0); }
    void Add(const std::vector<fixture::Bytes>& items) { fixture::AddTrackItems(*m_doc->GetScore(), 0, 0, items); }
    // Ties, beams and tuplet records are left unselected, so a test that expects them to change
    // shows that the command reached them through their notes.
    void SelectAll()
    {
        for (CBarItem* item : fixture::Records(*Bar())) {
            if (item->GetType() == kNoteItem || item->GetType() == kRestItem) {
                m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, Bar());
            }
        }
    }
    // "N time:value[.dots][t] key@offset/play[<>] ... R time:value"; a size percent shows as "%50".
    std::string Dump()
    {
        std::ostringstream out;
        for (CBarItem* item : fixture::Records(*Bar())) {
            // A record marked as removed can still be in the measure's list, so it is skipped here
            // or the dump would show notes that a command has taken out.
            if (item->IsRemoved()) {
                continue;
            }
            const BYTE type = item->GetType();
            // Beams and tuplet records do not appear in the text. Tests that care about them look
            // through the records themselves.
            if (type != kNoteItem && type != kRestItem && type != kTieItem) {
                continue;
            }
            if (type == kTieItem) {
                out << " tie" << item->GetTime();
            } else {
                auto* head = static_cast<CRawHead*>(item);
                out << (type == kNoteItem ? " N" : " R") << item->GetTime() << ":" << int(head->GetValueCode());
                if (head->GetDots()) {
                    out << "." << int(head->GetDots());
                }
                // The letter tells that the note carries a tuplet count, not which ratio it has.
                if (head->GetTupletCount()) {
                    out << "t";
                }
                if (type == kNoteItem) {
                    auto* note = static_cast<CRawNote*>(item);
                    for (int h = 0; h < note->GetHeadCount(); ++h) {
                        const BYTE ties = note->GetHeadTies(h);
                        // A tilde before the key marks a hidden head. The offset is relative to
                        // the item's time, so a head sounds from time plus offset: N160 with
                        // 62@-40/300 starts at 120 and ends at 420.
                        out << " " << ((LoadU8(note->GetHead(h) + HeadRecord::kShape) & HeadRecord::kHidden) ? "~" : "")
                            << int(note->GetHeadKey(h)) << "@" << LoadI16(note->GetHead(h) + HeadRecord::kStartOffset)
                            << "/" << LoadI32(note->GetHead(h) + HeadRecord::kPlayLength)
                            << ((ties & HeadRecord::kTieEnds) ? "<" : "")
                            << ((ties & HeadRecord::kTieStarts) ? ">" : "");
                    }
                }
            }
            if (type != kTieItem) {
                auto* head = static_cast<CRawHead*>(item);
                // Marks follow the heads as their code in braces, with "after" added when bit 0x02
                // of the mark's flags is set.
                for (int m = 0; m < head->GetMarkCount(); ++m) {
                    const BYTE* mark = head->GetMark(static_cast<int16_t>(m));
                    out << " {" << int(mark[MarkRecord::kCode]) << ((mark[MarkRecord::kFlags] & 0x02) ? " after" : "")
                        << "}";
                }
                // The trill rate is asked for on notes alone and printed when it is not 0, so an
                // ordinary note shows nothing extra.
                if (type == kNoteItem && static_cast<CNote*>(item)->GetTrillRate() != 0) {
                    out << " trill" << static_cast<CNote*>(item)->GetTrillRate();
                }
            }
            // This is the size of the whole item, also printed for ties. A stored 0 prints
            // nothing, so an item without a size of its own has no percent sign.
            const BYTE scale = LoadU8(item->Rec() + ItemRecord::kScale);
            if (scale != 0) {
                out << "%" << int(scale);
            }
        }
        return out.str();
    }

    std::unique_ptr<CVesDoc> m_doc;
};

// One row of the table. The name becomes part of the test's name, so it has to be unique and made
// of letters and digits; the dump is compared exactly, including the space that Dump puts before
// each item.
struct NotateCase {
    const char* name;
    UINT command;
    std::vector<fixture::NoteSpec> items;
    const char* dump;
};

// GoogleTest finds this by overload and prints the case's name in a failure message instead of the
// raw bytes of the struct.
void PrintTo(const NotateCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotateAsTable : public NotateAs, public ::testing::WithParamInterface<NotateCase> {};

// The specs become record bytes first and are added in one call, then every note and rest is
// selected. The dump is taken after the round trip, so it shows the state that Redo has restored.
TEST_P(NotateAsTable, RewritesTheSelectionAsOneUndoableStep)
{
    const NotateCase& c = GetParam();
    std::vector<fixture::Bytes> items;
    for (const fixture::NoteSpec& spec : c.items) {
        items.push_back(Note(spec));
    }
    Add(items);
    SelectAll();
    // Comparing with an empty string, rather than testing a flag, makes a failure print the
    // helper's own account of what differed.
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, c.command), "");
    EXPECT_EQ(Dump(), c.dump);
}

// A note with one head of key 60, for cases where pitch does not matter. The play length stays 480
// unless given, even for shorter values, so rows that check sounding lengths pass their own.
fixture::NoteSpec N(int16_t time, BYTE value, BYTE dots = 0, int32_t play = 480, int16_t offset = 0)
{
    return { .time = time,
             .value = value,
             .dots = dots,
             .heads = { { .key = 60, .startOffset = offset, .playLength = play } } };
}
// The same with a chosen key, for cases where several pitches are merged or reordered and the dump
// must tell the heads apart.
fixture::NoteSpec K(int16_t time, BYTE value, BYTE key, int32_t play)
{
    return { .time = time, .value = value, .heads = { { .key = key, .playLength = play } } };
}
fixture::NoteSpec R(int16_t time, BYTE value)
{
    return { .type = kRestItem, .time = time, .value = value };
}

// Value code 2 is a half of 960 ticks, 3 a quarter of 480, 4 an eighth of 240, and so on by
// halves. The expected offsets and play lengths keep the performance when the written times move.
// In the first row the half sounds from 10 to 910: the first quarter keeps offset 10 and plays
// 480, and the second starts at 480 and plays 430, again ending at 910. In the arpeggio row the
// note from 120 joins a chord at 0, so its head gets offset 120 and still ends at 470.
const NotateCase kCases[] = {
    { "HalfBecomesTwoTiedQuarters",
      Cmd::kNotateTwoTiedNotes,
      { N(0, 2, 0, 900, 10) },
      " tie0 N0:3 60@10/480> N480:3 60@0/430<" },
    { "DottedQuarterBecomesAQuarterAndAnEighth",
      Cmd::kNotateTwoTiedNotes,
      { N(0, 3, 1, 700) },
      " tie0 N0:3 60@0/480> N480:4 60@0/220<" },
    { "SwungPairBecomesStraightEighths",
      Cmd::kNotateSwingEighths,
      { N(0, 4, 1, 330), N(360, 5, 0, 100) },
      " N0:4 60@0/330 N240:4 60@120/100" },
    { "QuarterAndRestOnTheBeatBecomeAHalf",
      Cmd::kNotateReducedRests,
      { N(0, 3, 0, 200), R(480, 3) },
      " N0:2 60@0/200" },
    { "EighthAndRestBecomeAQuarter",
      Cmd::kNotateReducedRests,
      { N(0, 4, 0, 100), R(240, 4) },
      " N0:3 60@0/100" },
    { "ArpeggioMakesOneChordWithItsMark",
      Cmd::kNotateArpeggio,
      { K(0, 5, 60, 470), K(120, 5, 64, 350), K(240, 4, 67, 230) },
      " N0:3 60@0/470 64@120/350 67@240/230 {30}" },
    { "TurnOfFiveWithAShorterLastNoteHasItsMarkAfterTheFirst",
      Cmd::kNotateTurn,
      { K(0, 4, 62, 230), K(240, 6, 64, 55), K(300, 6, 62, 55), K(360, 6, 60, 55), K(420, 6, 62, 55) },
      " N0:3 62@0/230 ~64@240/55 ~62@300/55 ~60@360/55 ~62@420/55 {6 after}" },
    { "TurnOfFiveOnTheSecondNote",
      Cmd::kNotateTurn,
      { K(0, 6, 64, 55), K(60, 4, 62, 230), K(300, 6, 60, 55), K(360, 6, 62, 55), K(420, 6, 64, 55) },
      " N0:3 62@60/230 ~64@0/55 ~60@300/55 ~62@360/55 ~64@420/55 {6}" },
    { "TrillOfAlternatingNotes",
      Cmd::kNotateTrill,
      { K(0, 5, 62, 110), K(120, 5, 64, 110), K(240, 5, 62, 110), K(360, 5, 64, 110) },
      " N0:3 62@0/470 64@120/350 {0} trill2" },
    { "TwoItemsOverAQuarterBecomeATripletEighthAndQuarter",
      Cmd::kNotateTriplets,
      { K(0, 5, 60, 100), { .time = 120, .value = 4, .dots = 1, .heads = { { .key = 62, .playLength = 300 } } } },
      " N0:4t 60@0/100 N160:3t 62@-40/300" },
    { "AChordHeadPlayedInTheMiddleOfTwoItemsBecomesTheMiddleTripletNote",
      Cmd::kNotateTriplets,
      { { .time = 0,
          .value = 4,
          .heads = { { .line = 0, .key = 60, .playLength = 150 },
                     { .line = 2, .key = 64, .startOffset = 170, .playLength = 140 } } },
        K(240, 4, 67, 200) },
      " N0:4t 60@0/150 N160:4t 64@10/140 N320:4t 67@-80/200" },
    { "TwoItemsOverAHalfTakeTwoSlotsAndOne",
      Cmd::kNotateTriplets,
      { K(0, 3, 60, 400), K(480, 3, 62, 400) },
      " N0:2t 60@0/400 N640:3t 62@-160/400" },
    { "ThreeNotesOverAQuarterBecomeTripletEighths",
      Cmd::kNotateTriplets,
      { K(0, 4, 60, 200), K(240, 5, 62, 100), K(360, 5, 64, 100) },
      " N0:4t 60@0/200 N160:4t 62@80/100 N320:4t 64@40/100" },
    { "TiedQuarterAndEighthBecomeADottedQuarter",
      Cmd::kNotateSingleNote,
      { { .time = 0, .value = 3, .heads = { { .key = 60, .tieBits = HeadRecord::kTieStarts, .playLength = 479 } } },
        { .time = 480,
          .value = 4,
          .heads = { { .key = 60, .startOffset = 0, .tieBits = HeadRecord::kTieEnds, .playLength = 200 } } } },
      " N0:3.1 60@0/680" },
    // A rest among the selected notes is no note: it stays as it is while the notes are rewritten.
    { "RestBeforeAHalfStaysWholeWhileTheHalfSplits",
      Cmd::kNotateTwoTiedNotes,
      { R(0, 3), N(480, 2, 0, 900) },
      " R0:3 tie480 N480:3 60@0/480> N960:3 60@0/420<" },
    { "RestAndNoteOverAHalfBecomeTriplets",
      Cmd::kNotateTriplets,
      { R(0, 3), K(480, 3, 62, 400) },
      " R0:2t N640:3t 62@-160/400" },
    // The tied main head enters the trill once, as the later note's head, hidden like the other notes' heads: the
    // chord's layout meets heads that are all hidden.
    { "TrillOverATiedMainNoteHidesEveryHead",
      Cmd::kNotateTrill,
      { { .time = 0,
          .value = 4,
          .stemUp = true,
          .heads = { { .line = -4, .key = 64, .tieBits = HeadRecord::kTieStarts, .playLength = 239 } } },
        { .time = 240,
          .value = 4,
          .heads = { { .line = -4, .key = 64, .tieBits = HeadRecord::kTieEnds, .playLength = 200 } } },
        { .time = 480, .value = 4, .heads = { { .line = -3, .key = 65, .playLength = 200 } } } },
      " N0:3.1 ~64@0/440 ~65@480/200" },
    { "CueNotesHalveNotesAndRests",
      Cmd::kNotateCueNotes,
      { N(0, 3), R(480, 3) },
      " N0:3 60@0/480%50 R480:3%50" },
};

// The generator turns a row's name into the test's suffix, so a failing row can be found and run
// by name rather than by index.
INSTANTIATE_TEST_SUITE_P(Cases, NotateAsTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotateAs, TwoTiedNotesLeavesTupletMembersAndThirtySecondsWhole)
{
    // The first note carries a 3:2 ratio in its own fields, with no tuplet record beside it, and
    // that alone must keep it whole. The second has value 6, a thirty-second, and is outside the
    // tuplet.
    Add({ Note({ .time = 0, .value = 4, .tupletCount = 3, .tupletNormal = 2 }), Note({ .time = 160, .value = 6 }) });
    SelectAll();
    // Run directly, without the round trip, because the command is expected to change nothing and
    // the dump is all there is to compare.
    m_doc->DoCommand(Cmd::kNotateTwoTiedNotes);
    EXPECT_EQ(Dump(), " N0:4t 60@0/480 N160:6 60@0/480");
}

TEST_F(NotateAs, CombiningCommandsLeaveASingleNoteAsItIs)
{
    // These are the commands that join several notes into fewer or into a new rhythm. Splitting
    // into tied notes and cue notes are absent because they do act on a single note.
    for (UINT id : { Cmd::kNotateArpeggio, Cmd::kNotateReducedRests,
                     Cmd::kNotateSwingEighths, Cmd::kNotateTrill, Cmd::kNotateTriplets,
                     Cmd::kNotateTurn, Cmd::kNotateSingleNote }) {
        // A new score for each command, so that a change made by one could not pass as the
        // starting point of the next.
        SetUp();
        // A dotted eighth of 360 ticks that plays 330: with no second note there is nothing to
        // combine it with.
        Add({ Note(N(0, 4, 1, 330)) });
        SelectAll();
        const std::string before = Dump();
        m_doc->DoCommand(id);
        EXPECT_EQ(Dump(), before) << id;
    }
}

TEST_F(NotateAs, CombinedNotesLeaveTheirTuplet)
{
    // Eighths of a 3:2 triplet last 240 * 2 / 3 = 160 ticks, which gives the times 0, 160 and 320
    // and a total of one quarter.
    Add({ Note(K(0, 4, 60, 150)), Note(K(160, 4, 64, 150)), Note(K(320, 4, 67, 150)) });
    for (CBarItem* item : fixture::Records(*Bar())) {
        // The ratio is written into each member first, and the tuplet record that spans them is
        // added afterwards, so the score holds both halves of a tuplet.
        static_cast<CRawHead*>(item)->SetTuplet(3, 2);
    }
    TupletTemplate t;
    std::vector<CBarItem*> members = fixture::Records(*Bar());
    SetupTupletSpan(members.data(), static_cast<int>(members.size()), &t);
    ASSERT_TRUE(Bar()->AddTuplet(t));
    SelectAll();
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, Cmd::kNotateArpeggio), "");
    for (CBarItem* item : fixture::Records(*Bar())) {
        // The record has to go as well as the ratio in the notes: the dump would reveal a leftover
        // ratio by its "t", but not a leftover tuplet record.
        EXPECT_NE(item->GetType(), kTupletItem);
    }
    // The chord is a plain quarter, and the offsets 160 and 320 keep the three attacks where the
    // triplet had them.
    EXPECT_EQ(Dump(), " N0:3 60@0/150 64@160/150 67@320/150 {30}");
}

TEST_F(NotateAs, AJoinedNoteTiedFromAnEarlierOneJoinsItToo)
{
    // A quarter tied to an eighth and an eighth rest: the eighth and the rest make a quarter, and the tied pair a
    // half that plays to where the eighth ended.
    Add({ Note({ .time = 0,
                 .pos = 0,
                 .value = 3,
                 .heads = { { .key = 60, .tieBits = HeadRecord::kTieStarts, .playLength = 479 } } }),
          Note({ .time = 480,
                 .pos = 300,
                 .value = 4,
                 .heads = { { .key = 60, .tieBits = HeadRecord::kTieEnds, .playLength = 200 } } }),
          Note(R(720, 4)), fixture::Span({ .type = kTieItem, .time = 0, .pos = 0, .endPos = 300, .pairId = 60 }) });
    // The quarter at 0 and its tie stay unselected, so the command can only learn of them by
    // following the tie back from the eighth at 480.
    for (CBarItem* item : fixture::Records(*Bar())) {
        if (item->GetTime() >= 480) {
            m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, Bar());
        }
    }
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, Cmd::kNotateReducedRests), "");
    // The written length is 480 + 240 + 240 = 960, a half. The sound ends at 480 + 200 = 680, and
    // no tie is left in the measure.
    EXPECT_EQ(Dump(), " N0:2 60@0/680");
}

TEST_F(NotateAs, CueNotesTakeTheirTiesAlong)
{
    Add({ Note(N(0, 3)), Note(N(480, 3)) });
    SelectAll();
    // The split is used here to make two tied pairs, at 0 and 240 and at 480 and 720, with ties
    // that the program itself has created.
    m_doc->DoCommand(Cmd::kNotateTwoTiedNotes);
    // Selection is held both in the items and in the selection object, so the items are deselected
    // and the object is then reset before a single note is chosen.
    for (CBarItem* item : fixture::Records(*Bar())) {
        item->Deselect();
    }
    m_doc->GetSelection()->Reset();
    for (CBarItem* item : fixture::Records(*Bar())) {
        if (item->GetType() == kNoteItem) {
            m_doc->GetSelection()->SelectItem(item, CSelect::kWholeItem, Bar());
            // Stops at the first note, so one end of the first tie is selected and the other pair
            // is not touched.
            break;
        }
    }
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, Cmd::kNotateCueNotes), "");
    // The tie that starts on the selected note takes the 50 percent with it. The note at its far
    // end and the second pair keep their size.
    EXPECT_EQ(Dump(), " tie0%50 N0:4 60@0/240>%50 N240:4 60@0/240< tie480 N480:4 60@0/240> N720:4 60@0/240<");
}

} // namespace

namespace {

TEST_F(NotateAs, TwoTiedNotesHandsATieLeavingTheNoteToItsSecondPart)
{
    Add({ Note({ .time = 0,
                 .pos = 0,
                 .value = 3,
                 .heads = { { .key = 60, .tieBits = HeadRecord::kTieStarts, .playLength = 479 } } }),
          Note({ .time = 480,
                 .pos = 300,
                 .value = 3,
                 .heads = { { .key = 60, .tieBits = HeadRecord::kTieEnds, .playLength = 480 } } }),
          fixture::Span({ .type = kTieItem, .time = 0, .pos = 0, .endPos = 300 }) });
    // One record is selected, and the quarter at 480 keeps its value and play length in the
    // expected dump.
    m_doc->GetSelection()->SelectItem(fixture::Records(*Bar()).front(), CSelect::kWholeItem, Bar());
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, Cmd::kNotateTwoTiedNotes), "");
    // The play length of 479 divides into 240 and 239. The middle note ends one tie and starts the
    // next, so it shows both signs.
    EXPECT_EQ(Dump(), " tie0 N0:4 60@0/240> tie240 N240:4 60@0/239<> N480:3 60@0/480<");
    // Each part's tie leads on: the first to the second part, the second to the note that followed.
    std::vector<CRawNote*> notes;
    for (CBarItem* item : fixture::Records(*Bar())) {
        if (item->GetType() == kNoteItem) {
            notes.push_back(static_cast<CRawNote*>(item));
        }
    }
    ASSERT_EQ(notes.size(), 3u);
    // The dump gives a tie's start but not its end, so the links are followed here from the first
    // note to the second and from the second to the third.
    for (int k = 0; k < 2; ++k) {
        CTieType* tie = Bar()->FindTieFrom(notes[static_cast<size_t>(k)], 0);
        ASSERT_NE(tie, nullptr) << k;
        int16_t head = -1;
        EXPECT_EQ(Bar()->FindOtherEnd(tie, &head, false), notes[static_cast<size_t>(k) + 1]) << k;
    }
}

TEST_F(NotateAs, RewrittenShortNotesAreBeamedWhenBeamingIsAutomatic)
{
    // The preference belongs to the whole program, so its value is kept and put back at the end of
    // the test.
    const bool saved = GetPreferences().GetAutoBeam();
    for (bool automatic : { true, false }) {
        SetUp();
        GetPreferences().SetAutoBeam(automatic);
        // Two quarters cannot carry a beam, but the four eighths made from them can, so any beam
        // found later comes from the rewriting.
        Add({ Note(N(0, 3)), Note(N(480, 3)) });
        SelectAll();
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, Cmd::kNotateTwoTiedNotes), "") << automatic;
        int beams = 0;
        for (CBarItem* item : fixture::Records(*Bar())) {
            beams += item->GetType() == kBeamItem ? 1 : 0;
        }
        // One comparison covers both passes: at least one beam with the preference on, and none
        // with it off.
        EXPECT_EQ(beams > 0, automatic);
    }
    GetPreferences().SetAutoBeam(saved);
}

} // namespace

namespace {

// Four eighths under one beam, spaced wider than their times would put them. Each split note's second part stands
// between its first part and the next note (the times' straight line would put it left of the first part, or past
// the last note), and both parts stay under the beam, laid out again over every note.
TEST_F(NotateAs, TwoTiedNotesKeepsBothPartsOfABeamedNoteInItsBeam)
{
    const bool saved = GetPreferences().GetAutoBeam();
    // With automatic beaming off, a beam found after the split is the one made by hand below and
    // not a new one from the preference.
    GetPreferences().SetAutoBeam(false);
    // The first, an inner and the last note are split in turn, because the ends of the beam depend
    // on the outer two.
    for (int split : { 0, 1, 3 }) {
        SetUp();
        std::vector<fixture::Bytes> notes;
        for (int i = 0; i < 4; ++i) {
            // Times go up by 240 and positions by 100, giving 100, 200, 300 and 400. The beam's
            // expected start of 100 comes from here.
            notes.push_back(Note({ .time = static_cast<int16_t>(240 * i),
                                   .pos = static_cast<uint16_t>(100 + 100 * i),
                                   .value = 4,
                                   .heads = { { .key = 60, .playLength = 240 } } }));
        }
        Add(notes);
        SelectAll();
        m_doc->DoCommand(CAddBeamTask::kManualCommand);
        // Beaming needed all four notes selected; without this the split would act on all of them
        // too.
        m_doc->GetSelection()->Clear();
        std::vector<CBarItem*> before;
        for (CBarItem* item : fixture::Records(*Bar())) {
            if (item->GetType() == kNoteItem) {
                before.push_back(item);
            }
        }
        ASSERT_EQ(before.size(), 4u);
        m_doc->GetSelection()->SelectItem(before[static_cast<size_t>(split)], CSelect::kWholeItem, Bar());
        EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, Cmd::kNotateTwoTiedNotes), "") << split;
        EXPECT_EQ(fixture::CheckScoreInvariants(*m_doc->GetScore()), "") << split;
        std::vector<CBarItem*> notesAfter;
        CBarItem* beam = nullptr;
        for (CBarItem* item : fixture::Records(*Bar())) {
            if (item->GetType() == kNoteItem) {
                notesAfter.push_back(item);
            } else if (item->GetType() == kBeamItem) {
                beam = item;
            }
        }
        ASSERT_EQ(notesAfter.size(), 5u) << split;
        ASSERT_NE(beam, nullptr) << split;
        EXPECT_EQ(beam->GetPos(), 100) << split;
        // When the last note is split, the beam has to reach to its new second part, so the end is
        // compared with the last note found now and not with the old 400.
        EXPECT_EQ(beam->GetEndPos(), notesAfter.back()->GetPos()) << split;
        for (size_t k = 0; k < notesAfter.size(); ++k) {
            if (k > 0) {
                EXPECT_GT(notesAfter[k]->GetPos(), notesAfter[k - 1]->GetPos()) << split << " note " << k;
            }
            // A note's own beamed flag and the search for the beam covering it are separate facts,
            // and both parts of the split note need both.
            EXPECT_TRUE(static_cast<CRawNote*>(notesAfter[k])->IsBeamed()) << split << " note " << k;
            EXPECT_EQ(Bar()->FindBeam(notesAfter[k]), beam) << split << " note " << k;
        }
    }
    GetPreferences().SetAutoBeam(saved);
}

// A beam from measure 0 over the barline ends on the last note of measure 1: split, both its parts stay under that
// beam, laid out again from measure 0.
TEST_F(NotateAs, TwoTiedNotesKeepsASplitNoteUnderABeamFromTheMeasureBefore)
{
    const bool saved = GetPreferences().GetAutoBeam();
    GetPreferences().SetAutoBeam(false);
    CTrkBar* next = m_doc->GetScore()->GetTrackBar(0, 1);
    // Builds an eighth and adds the beam bits to its shape byte afterwards, so the same helper
    // serves the notes that begin the beam and those that continue it.
    auto eighth = [](int16_t time, uint16_t pos, BYTE shape) {
        fixture::Bytes note =
            Note({ .time = time, .pos = pos, .value = 4, .heads = { { .key = 60, .playLength = 240 } } });
        note[NoteRecord::kShape] = static_cast<BYTE>(note[NoteRecord::kShape] | shape);
        return note;
    };
    // The beam is written by hand as one segment that starts at position 700 in measure 0 and ends
    // at 300 in measure 1. These have to match the positions of the first and last eighths below.
    fixture::Bytes record = fixture::Item({ .type = kBeamItem, .time = 1440, .pos = 700, .storedSize = 40 });
    record[BeamRecord::kSegmentCount] = 1;
    BYTE* primary = record.data() + BeamRecord::kSegments;
    // The end is stored as a count of measures from the one holding the record, so 1 means the
    // next measure.
    primary[BeamSegment::kEndBar] = 1;
    StoreU16(primary + BeamSegment::kStartPos, 700);
    StoreU16(primary + BeamSegment::kEndPos, 300);
    Add({ eighth(1440, 700, NoteRecord::kBeamed), eighth(1680, 850, NoteRecord::kBeamed), record });
    // The notes of measure 1 are beamed but have no beam record in their own measure, and this
    // extra bit marks them as under a beam that goes on from before.
    constexpr BYTE kContinued = NoteRecord::kBeamed | NoteRecord::kBeamContinues;
    fixture::AddTrackItems(*m_doc->GetScore(), 0, 1, { eighth(0, 100, kContinued), eighth(240, 300, kContinued) });
    m_doc->LayoutAllPages(FALSE);
    auto notesOf = [](CTrkBar* bar) {
        std::vector<CBarItem*> notes;
        for (CBarItem* item : fixture::Records(*bar)) {
            if (item->GetType() == kNoteItem) {
                notes.push_back(item);
            }
        }
        return notes;
    };
    int16_t back = 0;
    CBarItem* beam = next->FindBeam(notesOf(next).back(), &back);
    ASSERT_NE(beam, nullptr);
    // Checks the starting state: the beam found from measure 1 begins one measure back. Without it
    // the test could pass on a beam that never crossed the barline.
    ASSERT_EQ(back, 1);
    m_doc->GetSelection()->SelectItem(notesOf(next).back(), CSelect::kWholeItem, next);
    EXPECT_EQ(fixture::RunCommandRoundTrip(*m_doc, Cmd::kNotateTwoTiedNotes), "");
    EXPECT_EQ(fixture::CheckScoreInvariants(*m_doc->GetScore()), "");
    const std::vector<CBarItem*> notes = notesOf(next);
    ASSERT_EQ(notes.size(), 3u);
    // The pointer from before the command is dropped and the beam is looked up again in measure 0,
    // where its record lives.
    beam = nullptr;
    for (CBarItem* item : fixture::Records(*Bar())) {
        beam = item->GetType() == kBeamItem ? item : beam;
    }
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->GetEndBar(), 1);
    // The stored end was 300, the place of the note that was split. It must now follow the second
    // part, which stands further right.
    EXPECT_EQ(beam->GetEndPos(), notes.back()->GetPos());
    EXPECT_GT(notes[2]->GetPos(), notes[1]->GetPos());
    for (CBarItem* note : notes) {
        EXPECT_TRUE(static_cast<CRawNote*>(note)->IsBeamed());
        EXPECT_EQ(next->FindBeam(note, &back), beam);
    }
    EXPECT_EQ(beam->GetKindByte() & BeamRecord::kRegroup, 0) << "the beam was laid out again";
    GetPreferences().SetAutoBeam(saved);
}

} // namespace
