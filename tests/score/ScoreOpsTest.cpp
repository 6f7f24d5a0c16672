// Score-wide operations: repeats and jumps linked to their targets, the tracks that play from solo and mute, moving
// a track, transposed display, ottavas over several measures, lyric verses, applying a library instrument, and the
// undo step of an edit made outside a task.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "items/CJumper.h"
#include "items/CRawNote.h"
#include "items/LyricLineRecord.h"
#include "items/OttavaRecord.h"
#include "score/CBar.h"
#include "score/CDevices.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CLyricArray.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/InstrumentChoice.h"
#include "score/RandomSource.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace {

using fixture::CheckScoreInvariants;

// A failed build only marks the test as failed: the document is handed back either way and the
// caller runs on. Both counts are used zero-based afterwards, so five measures are 0 to 4.
std::unique_ptr<CVesDoc> NewBuiltDocument(int bars, int tracks)
{
    auto doc = std::make_unique<CVesDoc>();
    EXPECT_TRUE(doc->GetScore()->BuildStructure(bars, tracks));
    doc->LayoutAllPages(FALSE);
    return doc;
}

// A jumper of a kind in a measure's own items; its index there.
int AddJumper(CScore& score, int bar, BYTE kind, int16_t target = 1)
{
    // The pass counter starts at 5 so that a zero found after linking proves LinkRepeats cleared
    // it. The stored target is likewise a starting value that linking may overwrite. The returned
    // index is the last one, which relies on the new item being appended.
    fixture::Bytes record = fixture::Item({ .type = kJumperItem, .subtype = kind });
    StoreI16(record.data() + JumperRecord::kTarget, target);
    StoreU8(record.data() + JumperRecord::kPassCounter, 5);
    fixture::AddBarItem(*score.GetBar(bar), record);
    return score.GetBar(bar)->GetItems()->GetCount() - 1;
}

// The cast is unchecked, so the index must be one that AddJumper returned for the same measure. It
// stays right as long as nothing is inserted or removed before that item.
CJumper* JumperAt(CScore& score, int bar, int index)
{
    return static_cast<CJumper*>(score.GetBar(bar)->GetItems()->GetAt(index));
}

// One score and what linking must make of it. The lists targets and links run parallel to marks:
// entry i of each belongs to mark i, so all three need the same length. Measures count from zero,
// and a target of -1 means that the mark leads nowhere.
struct LinkCase {
    const char* name;
    int bars;
    // Marks to place: measure, kind, stored target.
    struct Mark {
        int bar;
        BYTE kind;
        int16_t target;
    };
    std::vector<Mark> marks;
    // Measures that open with a start-repeat barline, and measures that close with a repeat barline.
    std::vector<int> starts;
    // The right-hand barline is the one changed here, the left-hand one for the measures in
    // starts.
    std::vector<int> closes;
    // Expected target of each mark, in order; and the linking count of each.
    std::vector<int16_t> targets;
    std::vector<int> links;
};

TEST(LinkRepeats, MarksFindTheirTargets)
{
    // Stored targets mostly differ from the expected ones, so a mark that was never linked shows
    // up. In the nested case the repeat in measure 3 takes the nearest open start, 2, which leaves
    // start 0 for the repeat in measure 6. For endings the target is a length in measures: 5 from
    // measure 4 of 6 is cut to 6 - 4 = 2. An ending at 2 with length 2 reaches up to measure 4,
    // where the next one begins, so the first counts one link, and a second one if measure 4
    // closes with a repeat.
    const LinkCase cases[] = {
        { "a repeat goes back to its start", 5, { { 3, kJumperRepeat, 1 } }, { 1 }, {}, { 1 }, { 0 } },
        { "a repeat without a start goes back to the beginning", 4, { { 2, kJumperRepeat, 3 } }, {}, {}, { 0 }, { 0 } },
        { "nested repeats pair inside out",
          8,
          { { 3, kJumperRepeat, 1 }, { 6, kJumperRepeat, 1 } },
          { 0, 2 },
          {},
          { 2, 0 },
          { 0, 0 } },
        { "a repeat in the measure that starts it", 3, { { 1, kJumperRepeat, 0 } }, { 1 }, {}, { 1 }, { 0 } },
        { "D.S. goes to the segno", 6, { { 1, 0, 7 }, { 4, 3, 1 } }, {}, {}, { -1, 1 }, { 0, 0 } },
        { "D.S. al Fine without a segno has none", 4, { { 2, 4, 3 } }, {}, {}, { -1 }, { 0 } },
        { "D.C. goes to the beginning", 4, { { 3, 5, 3 }, { 2, 6, 3 } }, {}, {}, { 0, 0 }, { 0, 0 } },
        { "to coda goes to the coda", 7, { { 2, 2, 1 }, { 5, 1, 1 } }, {}, {}, { 5, -1 }, { 0, 0 } },
        { "an ending is cut at the score's end", 6, { { 4, kJumperFirstEnding, 5 } }, {}, {}, { 2 }, { 0 } },
        { "endings that follow one another are counted in the first",
          8,
          { { 2, kJumperFirstEnding, 2 }, { 4, kJumperSecondEnding, 1 } },
          {},
          {},
          { 2, 1 },
          { 1, 0 } },
        { "a chain closing with a repeat counts one more",
          8,
          { { 2, kJumperFirstEnding, 2 }, { 4, kJumperSecondEnding, 1 } },
          {},
          { 4 },
          { 2, 1 },
          { 2, 0 } },
    };
    for (const LinkCase& c : cases) {
        auto doc = NewBuiltDocument(c.bars, 1);
        CScore& score = *doc->GetScore();
        std::vector<std::pair<int, int>> where;
        // Each mark's place is noted as it is added, because the marks need not be in measure
        // order: the D.C. case places measure 3 before measure 2. The results are then compared in
        // the order of the table.
        for (const LinkCase::Mark& m : c.marks) {
            where.emplace_back(m.bar, AddJumper(score, m.bar, m.kind, m.target));
        }
        // GetBarlines packs both barlines in one value, the left one in the low four bits and the
        // right one in the high four. Each loop passes the other half back unchanged, so a measure
        // may both start and close a repeat.
        for (int b : c.starts) {
            score.GetBar(b)->SetBarlines(2, score.GetBar(b)->GetBarlines() >> 4);
        }
        for (int b : c.closes) {
            score.GetBar(b)->SetBarlines(score.GetBar(b)->GetBarlines() & 0x0F, 3);
        }
        score.LinkRepeats();
        for (size_t i = 0; i < where.size(); ++i) {
            CJumper* jumper = JumperAt(score, where[i].first, where[i].second);
            EXPECT_EQ(jumper->GetTarget(), c.targets[i]) << c.name << ": mark " << i;
            EXPECT_EQ(LoadU8(jumper->Rec() + JumperRecord::kLinkCount), c.links[i]) << c.name << ": mark " << i;
            // The pass counter is checked for repeat marks only; the other kinds make no promise
            // here about the 5 they were given.
            if (jumper->GetKind() == kJumperRepeat) {
                EXPECT_EQ(LoadU8(jumper->Rec() + JumperRecord::kPassCounter), 0) << c.name;
            }
        }
    }
}

// Segnos stand in measures 0 to 16, one more than is kept, and the D.S. in measure 18 comes after
// them all. If all seventeen were kept it would find 16, and if it were not linked it would still
// hold its stored 1, so 15 can only come from the limit.
TEST(LinkRepeats, TheSeventeenthOpenMarkIsNotLinked)
{
    auto doc = NewBuiltDocument(20, 1);
    CScore& score = *doc->GetScore();
    for (int b = 0; b < 17; ++b) {
        AddJumper(score, b, 0);
    }
    const int ds = AddJumper(score, 18, 3);
    score.LinkRepeats();
    // Sixteen segnos are kept; the D.S. pops the last one kept, not the seventeenth.
    EXPECT_EQ(JumperAt(score, 18, ds)->GetTarget(), 15);
}

// One entry per track in both lists; the first of each pair is mute, the second is solo. The
// length of mutedSoloed also sets how many tracks the score gets.
struct PlayCase {
    const char* name;
    std::vector<std::pair<bool, bool>> mutedSoloed;
    std::vector<bool> plays;
};

TEST(PlayingTracks, SoloAndMuteChooseTheTracksThatPlay)
{
    // A track plays when it is not muted and either it is soloed or no track is. A solo counts
    // even on a muted track: in the last case track 0 is silent through its mute and track 1
    // through that solo, so nothing plays.
    const PlayCase cases[] = {
        { "nothing set: all play", { { false, false }, { false, false } }, { true, true } },
        { "muted tracks are silent", { { true, false }, { false, false } }, { false, true } },
        { "a solo silences the others",
          { { false, true }, { false, false }, { false, false } },
          { true, false, false } },
        { "two solos play together", { { false, true }, { false, true }, { false, false } }, { true, true, false } },
        { "a muted solo stays silent", { { true, true }, { false, true }, { false, false } }, { false, true, false } },
        { "a muted solo still silences the rest", { { true, true }, { false, false } }, { false, false } },
    };
    for (const PlayCase& c : cases) {
        auto doc = NewBuiltDocument(1, static_cast<int>(c.mutedSoloed.size()));
        CScore& score = *doc->GetScore();
        for (size_t t = 0; t < c.mutedSoloed.size(); ++t) {
            CTrack* track = score.GetTrack(static_cast<int>(t));
            track->SetStaffFlag(TrackRecord::kMuted, c.mutedSoloed[t].first);
            track->SetStaffFlag(TrackRecord::kSoloed, c.mutedSoloed[t].second);
            // The flag starts as the opposite of the expected result, so UpdatePlayingTracks has
            // to write it for every track; one that it skipped would fail.
            track->SetStaffFlag(TrackRecord::kPlays, !c.plays[t]);
        }
        score.UpdatePlayingTracks();
        for (size_t t = 0; t < c.plays.size(); ++t) {
            EXPECT_EQ(score.GetTrack(static_cast<int>(t))->Plays(), c.plays[t]) << c.name << ": track " << t;
        }
    }
}

// Each track is marked in three places by its first index t: the name, the clef t + 1 on its
// staff, and a rest at time t in measure 1. After the move all three must still agree, which shows
// that name, staff and measures travelled together.
TEST(ScoreOps, MovingATrackTakesItsMeasuresAndStavesAlong)
{
    auto doc = NewBuiltDocument(3, 4);
    CScore& score = *doc->GetScore();
    const char* names[] = { "A", "B", "C", "D" };
    for (int t = 0; t < 4; ++t) {
        score.GetTrack(t)->SetName(names[t]);
        score.GetLine(0)->GetStaff(t)->SetClef(static_cast<BYTE>(t + 1));
        fixture::AddTrackItems(score, t, 1, { fixture::Note({ .type = kRestItem, .time = static_cast<int16_t>(t) }) });
    }
    // The gap belongs to the place on the page and not to the track, so staff 2 must keep its gap
    // although another track arrives there.
    const int16_t gap2 = score.GetLine(0)->GetStaff(2)->GetGap();
    // The second argument is the index the track has afterwards: A leaves 0, B and C each move up
    // one place, and A lands at 2, giving BCAD.
    score.MoveTrack(0, 2);
    const std::string order = "BCAD";
    for (int t = 0; t < 4; ++t) {
        char name[33] {};
        score.GetTrack(t)->GetName(name, sizeof name, true);
        EXPECT_EQ(name[0], order[static_cast<size_t>(t)]) << t;
        // The letter gives the track's first index. At place 1 stands C, so was is 2 and the clef
        // must be 3 and the rest's time 2.
        const int was = order[static_cast<size_t>(t)] - 'A';
        EXPECT_EQ(score.GetLine(0)->GetStaff(t)->GetClef(), was + 1) << t;
        EXPECT_EQ(fixture::Records(*score.GetTrackBar(t, 1)).front()->GetSignedTime(), was) << t;
    }
    EXPECT_EQ(score.GetLine(0)->GetStaff(2)->GetGap(), gap2);
    EXPECT_EQ(CheckScoreInvariants(score), "");
    // This moves in the other direction, from the last place to the first.
    score.MoveTrack(3, 0);
    char name[33] {};
    score.GetTrack(0)->GetName(name, sizeof name, true);
    EXPECT_STREQ(name, "D");
    EXPECT_EQ(CheckScoreInvariants(score), "");
}

// Track 1 is given a transposition and a clef of its own for transposed display, while track 0
// holds the same note and must stay at 60. The second toggle has to restore pitch, clef and key
// exactly, so the display change must lose nothing.
TEST(ScoreOps, TransposedDisplayMovesNotesKeysAndClefsAndBack)
{
    auto doc = NewBuiltDocument(2, 2);
    CScore& score = *doc->GetScore();
    CTrack* clarinet = score.GetTrack(1);
    StoreI16(clarinet->Rec() + TrackRecord::kTransposition, 2);
    StoreU8(clarinet->Rec() + TrackRecord::kTransposedClef, 7);
    fixture::AddTrackItems(score, 1, 0, { fixture::Note({ .heads = { { .line = -6, .key = 60 } } }) });
    fixture::AddTrackItems(score, 0, 0, { fixture::Note({ .heads = { { .line = -6, .key = 60 } } }) });
    // The note is looked up anew on each call, so no pointer is held across a toggle. It must be
    // the first record of measure 0, since the cast is not checked.
    auto key = [&](int t) { return static_cast<CRawNote*>(fixture::Records(*score.GetTrackBar(t, 0)).front()); };
    score.ToggleTracksTransposed();
    EXPECT_TRUE(score.IsShownTransposed());
    EXPECT_TRUE(score.GetTrack(1)->IsShownTransposed());
    EXPECT_EQ(key(1)->GetHeadKey(0), 62);
    EXPECT_EQ(key(0)->GetHeadKey(0), 60);
    EXPECT_EQ(score.GetLine(0)->GetStaff(1)->GetClef(), 7);
    EXPECT_EQ(score.GetLine(0)->GetStaff(1)->GetKey(), 9); // D major: two sharps
    score.ToggleTracksTransposed();
    EXPECT_FALSE(score.IsShownTransposed());
    EXPECT_EQ(key(1)->GetHeadKey(0), 60);
    EXPECT_EQ(score.GetLine(0)->GetStaff(1)->GetClef(), 0);
    EXPECT_EQ(score.GetLine(0)->GetStaff(1)->GetKey(), 0);
}

TEST(ScoreOps, AnOttavaIsOneLinkedRecordPerMeasureWithAFreeChainNumber)
{
    auto doc = NewBuiltDocument(5, 1);
    CScore& score = *doc->GetScore();
    // Both notes lie before the end position 500 used below, so the second one, at time 480,
    // decides where the ottava ends in time.
    fixture::AddTrackItems(score, 0, 3,
                           { fixture::Note({ .time = 0, .pos = 0 }), fixture::Note({ .time = 480, .pos = 300 }) });
    std::vector<uint32_t> draws = { 7, 7, 9 };
    size_t next = 0;
    // Once the list is used up the last draw repeats, so a further draw gives 9 and never reads
    // past the end. The first ottava takes one 7; the second draws 7 and then 9.
    SetRandomSource([&]() { return draws[std::min(next++, draws.size() - 1)]; });
    CScore::OttavaSpec first;
    ASSERT_EQ(score.AddOttava(1, 0, 1, 1000, 0, first), 1);
    CScore::OttavaSpec spec;
    spec.kind = 2;
    ASSERT_EQ(score.AddOttava(1, 200, 3, 500, 0, spec), 1);
    // The source refers to draws and next, which are local to this test, so it must be replaced
    // before they go out of scope.
    SetRandomSource({});
    // The second chain drew 7 again, which the first measure's ottava has: it drew once more.
    std::vector<CBarItem*> records;
    for (int b = 1; b <= 3; ++b) {
        for (CBarItem* item : fixture::Records(*score.GetTrackBar(0, b))) {
            if (item->IsOttava() && LoadU8(item->Rec() + OttavaRecord::kChain) == 9) {
                records.push_back(item);
            }
        }
    }
    ASSERT_EQ(records.size(), 3u);
    // The high four bits of the flags hold the kind and the start and end marks; the mask leaves
    // the low bits out of the comparison. Only the first record of the chain starts it and only
    // the last ends it, so the middle one carries the kind alone.
    const BYTE kind2 = 2 << OttavaRecord::kKindShift;
    EXPECT_EQ(LoadU8(records[0]->Rec() + OttavaRecord::kFlags) & 0xF0, kind2 | OttavaRecord::kStarts);
    EXPECT_EQ(LoadU8(records[1]->Rec() + OttavaRecord::kFlags) & 0xF0, kind2);
    EXPECT_EQ(LoadU8(records[2]->Rec() + OttavaRecord::kFlags) & 0xF0, kind2 | OttavaRecord::kEnds);
    // Each record repeats the whole chain's values: kind 2 gives 24 semitones, two octaves, and
    // the end position 500 is stored in the earlier measures too.
    for (CBarItem* r : records) {
        EXPECT_EQ(LoadI16(r->Rec() + OttavaRecord::kTransposition), 24);
        EXPECT_EQ(LoadI16(r->Rec() + OttavaRecord::kEndPos), 500);
    }
    EXPECT_EQ(records[0]->GetPos(), 200);
    // The chain runs on past this measure, so its record ends with the measure, at 1920, and not
    // with a note.
    EXPECT_EQ(LoadI16(records[1]->Rec() + OttavaRecord::kEndTime), 1920);
    // The last measure's end: the end of the last note before the end position.
    EXPECT_EQ(LoadI16(records[2]->Rec() + OttavaRecord::kEndTime), 960);
}

// A score without lyrics counts one verse. Otherwise the count is the highest verse number plus
// one: verses 0, 3 and 1 give 4, though there are three lines and verse 2 has none. The highest
// comes in the middle, so neither the last line nor the number of lines gives the right answer.
TEST(ScoreOps, LyricVersesAreCountedFromTheLines)
{
    auto doc = NewBuiltDocument(1, 1);
    CScore& score = *doc->GetScore();
    EXPECT_EQ(score.CountLyricVerses(), 1);
    for (const int verse : { 0, 3, 1 }) {
        fixture::Bytes line = fixture::LyricLine(0, "la", 0, 1);
        StoreU8(line.data() + LyricLineRecord::kVerse, static_cast<BYTE>(verse));
        // Whole 64-bit words keep the record aligned, and the rounding leaves at least 16 bytes
        // beyond the line's own. A line of 30 bytes gets 46 / 8 + 1 = 6 words, that is 48 bytes.
        std::vector<uint64_t> memory((line.size() + 16) / 8 + 1, 0);
        auto* record = reinterpret_cast<BYTE*>(memory.data());
        std::memcpy(StoredPart(record), line.data(), line.size());
        // The size in the record counts the object word in front of the stored part as well, so it
        // is larger than the line's bytes by that much.
        StoreI16(StoredPart(record), static_cast<int16_t>(line.size() + ItemRecord::kObjectWord));
        score.GetLyricArray()->Add(record);
    }
    score.GetLyricArray()->ReconstructElements();
    EXPECT_EQ(score.CountLyricVerses(), 4);
    EXPECT_EQ(doc->GetVerseCount(), 4);
}

// Track 1 holds channel 0 of device 1 with patch 5, so a wish for channel 0 with patch 68 must
// move on. The first channel free is then 1, which is also where a wish for the drum channel, 9,
// ends up unless the instrument is a percussion one.
TEST(ScoreOps, AnInstrumentTakesAFreeChannelButNeverTheDrumChannel)
{
    fixture::PortListScope ports({ { 1, "Port", 0xFFFF } });
    struct Case {
        const char* name;
        BYTE staffKind;
        int16_t wanted;
        int16_t got;
    };
    const Case cases[] = {
        { "a free channel is kept", 0, 4, 4 },
        { "the drum channel is not handed out", 0, 9, 1 },
        { "a channel another patch uses is not handed out", 0, 0, 1 },
        { "a percussion instrument keeps the drum channel", 1, 9, 9 },
    };
    for (const Case& c : cases) {
        auto doc = NewBuiltDocument(2, 2);
        CScore& score = *doc->GetScore();
        score.GetTrack(1)->SetVoiceDevice(-1, 1);
        score.GetTrack(1)->SetVoiceChannel(-1, 0);
        score.GetTrack(1)->SetVoicePatch(-1, 5);
        // The chooser answers in place of a user; returning true means that an instrument was
        // chosen.
        SetInstrumentChooser([&](int, int, const char*, InstrumentChoice* choice) {
            choice->staffKind = c.staffKind;
            std::strcpy(choice->name, "Oboe");
            choice->device = 1;
            choice->channel = c.wanted;
            choice->patch = 68;
            choice->transposition = 0;
            return true;
        });
        ASSERT_TRUE(score.ApplyInstrument(0, 0, 0)) << c.name;
        // The chooser refers to the loop's case, and the check after the loop needs none to be
        // set.
        SetInstrumentChooser({});
        EXPECT_EQ(score.GetTrack(0)->GetVoiceChannel(0), c.got) << c.name;
        EXPECT_EQ(score.GetTrack(0)->GetVoicePatch(0), 68) << c.name;
        char name[33] {};
        score.GetTrack(0)->GetName(name, sizeof name, true);
        EXPECT_STREQ(name, "Oboe") << c.name;
        // The change is one step of the document's history.
        EXPECT_EQ(doc->GetHistory().GetCount(), 1) << c.name;
    }
    // With no chooser there is no choice: the call reports false and must leave no empty step in
    // the history.
    auto doc = NewBuiltDocument(1, 1);
    EXPECT_FALSE(doc->GetScore()->ApplyInstrument(0, 0, 0));
    EXPECT_EQ(doc->GetHistory().GetCount(), 0);
}

// The written clef changes while the sound must not, so each note's staff line has to move by the
// difference between the clefs and its key must stay. A clef change inside the track ends the
// stretch that is moved.
TEST(ScoreOps, ABassClefInstrumentOnATrebleTrackAtConcertPitchMovesTheStavesAndTheNotesNotThePitches)
{
    auto doc = NewBuiltDocument(6, 1);
    CScore& score = *doc->GetScore();
    // With a single system the loop over the systems' clefs would show nothing about the later
    // ones.
    ASSERT_GT(score.GetLineCount(), 1);
    ASSERT_FALSE(score.IsShownTransposed());
    // Middle C and F sharp in measure 0, B in measure 1; in measure 2 a treble clef change at 512 keeps the note
    // behind it where it is.
    fixture::AddTrackItems(score, 0, 0,
                           { fixture::Note({ .pos = 0, .heads = { { .line = -6, .key = 60 } } }),
                             fixture::Note({ .time = 480, .pos = 256, .heads = { { .line = -3, .key = 66 } } }) });
    fixture::AddTrackItems(score, 0, 1, { fixture::Note({ .pos = 0, .heads = { { .line = 0, .key = 71 } } }) });
    fixture::AddTrackItems(score, 0, 2,
                           { fixture::Note({ .pos = 100, .heads = { { .line = -5, .key = 62 } } }),
                             fixture::Item({ .type = kClefItem, .time = 960, .pos = 512, .subtype = 0 }),
                             fixture::Note({ .time = 1440, .pos = 700, .heads = { { .line = -6, .key = 60 } } }) });
    doc->SetModified(false);
    // Taken before the edit, so that the file bytes after undo can be compared with it as a whole.
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    // Only the name and the two clefs are set; the other fields of the choice keep what
    // ApplyInstrument put there.
    SetInstrumentChooser([](int, int, const char*, InstrumentChoice* choice) {
        std::strcpy(choice->name, "Bassoon");
        choice->clef = 1;
        choice->transposedClef = 1;
        return true;
    });
    ASSERT_TRUE(score.ApplyInstrument(0, 0, 0));
    SetInstrumentChooser({});

    // The change lies inside measure 2, so a system that starts with measure 2 itself still opens
    // in bass; only one starting at measure 3 or later opens in treble.
    for (int l = 0; l < score.GetLineCount(); ++l) {
        // A system starting after measure 2's treble clef change starts in treble.
        EXPECT_EQ(score.GetLine(l)->GetStaff(0)->GetClef(), score.GetLine(l)->GetFirstBar() > 2 ? 0 : 1)
            << "system " << l;
    }
    struct Expected {
        int bar;
        int16_t line;
        BYTE key;
    };
    // The bass clef puts middle C 12 steps lower on the staff than the treble clef does.
    const Expected notes[] = { { 0, 6, 60 }, { 0, 9, 66 }, { 1, 12, 71 }, { 2, 7, 62 }, { 2, -6, 60 } };
    std::vector<CRawNote*> found;
    for (int b = 0; b < 3; ++b) {
        for (CBarItem* rec : score.GetTrackBar(0, b)->LiveItems()) {
            if (rec->GetType() == kNoteItem) {
                found.push_back(static_cast<CRawNote*>(rec));
            }
        }
    }
    // The loop below indexes notes by found, so the test must stop here if the counts differ.
    ASSERT_EQ(found.size(), std::size(notes));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i]->GetHeadLine(0), notes[i].line) << "note " << i;
        EXPECT_EQ(found[i]->GetHeadKey(0), notes[i].key) << "note " << i << ": the pitch stays";
    }

    // One undo must be enough, which also shows that staves, notes and track were changed in a
    // single step. Comparing inside EXPECT_TRUE keeps a failure from printing both files.
    ASSERT_TRUE(doc->GetHistory().Undo());
    EXPECT_TRUE(fixture::SaveToBytes(*doc) == before) << "undo gives back the track, its staves and its notes";
}

} // namespace
