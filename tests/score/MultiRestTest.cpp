// Runs of empty measures gathered into multi-measure rests: what starts, blocks and ends a run, the rest items in
// every track and the hidden measures behind them, and dissolving and gathering again giving the same records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/CMultiRest.h"
#include "items/TextRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/ScoreInvariants.h"

namespace {

using fixture::Bytes;
using fixture::CheckScoreInvariants;

// The system width is set before the structure is built and laid out, so the layout works with it.
// The check is an EXPECT because an ASSERT cannot return from a function that has a result.
std::unique_ptr<CVesDoc> NewFourBarSystemsDocument(int bars, int tracks)
{
    auto doc = std::make_unique<CVesDoc>();
    doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    EXPECT_TRUE(doc->GetScore()->BuildStructure(bars, tracks));
    doc->LayoutAllPages(FALSE);
    return doc;
}

// The spans of the measures: "5" for a rest over five measures, "-" for a hidden measure, "." otherwise.
std::string Spans(const CScore& score)
{
    std::string out;
    for (int b = 0; b < score.GetBarCount(); ++b) {
        const CBar* bar = score.GetBar(b);
        // The span is tested before the hidden flag, so the measure that carries the rest shows
        // its number. A measure takes one character only while spans stay below 10; a span of 12
        // would take two.
        out += bar->GetMultiSpan() > 0 ? std::to_string(bar->GetMultiSpan()) : bar->IsHidden() ? "-" : ".";
    }
    return out;
}

// Walks all items of one track in one measure, so a second rest left there by mistake is counted
// too.
int CountRestItems(CScore& score, int track, int bar)
{
    int count = 0;
    for (CBarItem* item : fixture::Records(*score.GetTrackBar(track, bar))) {
        count += item->IsMultiRest() ? 1 : 0;
    }
    return count;
}

struct RunCase {
    const char* name;
    int bars;
    int minimum;
    // A plain function pointer, so the lambdas in the table cannot capture anything and work only
    // on the score they are given.
    void (*prepare)(CScore&);
    const char* spans;
};

void AddToTrack(CScore& score, int track, int bar, const Bytes& record)
{
    fixture::AddTrackItems(score, track, bar, { record });
}

TEST(MultiRest, WhatStartsBlocksAndEndsARun)
{
    // A note keeps its measure out of any run: in measure 4 of 9 it leaves runs of 4 on both
    // sides. The other blocking marks only begin a new run at their own measure, so a key
    // signature in measure 2 of 6 gives 2 and 4. With a minimum of 4, the three measures before a
    // note in measure 3 stay single. The first case shows that a run may pass the four-measure
    // system width.
    const RunCase cases[] = {
        { "every measure empty", 8, 2, [](CScore&) {}, "8-------" },
        { "a run one short of the minimum stays", 10, 4, [](CScore& s) { AddToTrack(s, 0, 3, fixture::Note({})); },
          "....6-----" },
        { "notes block; the next run starts after them", 9, 2,
          [](CScore& s) { AddToTrack(s, 1, 4, fixture::Note({})); }, "4---.4---" },
        { "rests, MIDI data and text never block", 6, 2,
          [](CScore& s) {
              AddToTrack(s, 0, 1, fixture::Note({ .type = kRestItem, .value = 1 }));
              AddToTrack(s, 1, 2, fixture::Item({ .type = kControllerItem }));
              AddToTrack(s, 0, 3, fixture::Item({ .type = kTextItem, .storedSize = TextRecord::kFixedSize }));
          },
          "6-----" },
        { "a rehearsal mark blocks", 6, 2,
          [](CScore& s) {
              AddToTrack(
                  s, 0, 3,
                  fixture::Item({ .type = kTextItem,
                                  .subtype = static_cast<BYTE>(TextRecord::kRehearsalMark << TextRecord::kKindShift),
                                  .storedSize = TextRecord::kFixedSize }));
          },
          "3--3--" },
        { "a key signature at a run's start does not block", 6, 2,
          [](CScore& s) { AddToTrack(s, 0, 0, fixture::Item({ .type = kKeySigItem })); }, "6-----" },
        { "a key signature later on blocks", 6, 2,
          [](CScore& s) { AddToTrack(s, 0, 2, fixture::Item({ .type = kKeySigItem })); }, "2-4---" },
        { "a tempo mark at a run's start does not block", 6, 2,
          [](CScore& s) { fixture::AddBarItem(*s.GetBar(0), fixture::Tempo(0, 90)); }, "6-----" },
        { "a tempo mark later on blocks", 6, 2,
          [](CScore& s) { fixture::AddBarItem(*s.GetBar(3), fixture::Tempo(0, 90)); }, "3--3--" },
        { "a repeat does not block", 6, 2,
          [](CScore& s) {
              fixture::AddBarItem(*s.GetBar(2), fixture::Item({ .type = kJumperItem, .subtype = kJumperRepeat }));
          },
          "6-----" },
        { "a text jump blocks", 6, 2,
          [](CScore& s) { fixture::AddBarItem(*s.GetBar(2), fixture::Item({ .type = kJumperItem, .subtype = 0 })); },
          "2-4---" },
        { "a change of meter blocks", 6, 2,
          [](CScore& s) {
              // Both remaining measures get the new meter, so the only change is at measure 4.
              // Setting measure 4 alone would bring a second change at measure 5 and split the
              // last run.
              s.GetBar(4)->SetMeter(3, 4);
              s.GetBar(5)->SetMeter(3, 4);
          },
          "4---2-" },
        { "an opening barline blocks", 6, 2, [](CScore& s) { s.GetBar(3)->SetBarlines(1, 0); }, "3--3--" },
        { "a closing barline blocks the measure after it", 6, 2, [](CScore& s) { s.GetBar(1)->SetBarlines(0, 4); },
          "2-4---" },
    };
    for (const RunCase& c : cases) {
        auto doc = NewFourBarSystemsDocument(c.bars, 2);
        // The second value is the longest run allowed, and 999 keeps it out of play here.
        doc->SetRestRuns(static_cast<int16_t>(c.minimum), 999);
        CScore& score = *doc->GetScore();
        c.prepare(score);
        score.BuildMultiRests(0, c.bars, nullptr);
        EXPECT_EQ(Spans(score), c.spans) << c.name;
        EXPECT_EQ(CheckScoreInvariants(score), "") << c.name;
        for (int b = 0; b < score.GetBarCount(); ++b) {
            // A rest belongs to every track, including those without any items, and only in the
            // measure that carries the span. Hidden and ordinary measures must have none.
            const int expected = score.GetBar(b)->GetMultiSpan() > 0 ? 1 : 0;
            for (int t = 0; t < score.GetTrackCount(); ++t) {
                EXPECT_EQ(CountRestItems(score, t, b), expected) << c.name << ": measure " << b << " track " << t;
            }
        }
    }
}

TEST(MultiRest, TheLongestRunIsTheDocumentsMaximum)
{
    auto doc = NewFourBarSystemsDocument(10, 1);
    // Ten empty measures with a maximum of 4 split into 4, 4 and 2. The remaining 2 still become a
    // rest because they reach the minimum.
    doc->SetRestRuns(2, 4);
    CScore& score = *doc->GetScore();
    score.BuildMultiRests(0, 10, nullptr);
    EXPECT_EQ(Spans(score), "4---4---2-");
}

TEST(MultiRest, ARestIsMadeFromTheGivenItemOrTheDefault)
{
    auto doc = NewFourBarSystemsDocument(6, 2);
    CScore& score = *doc->GetScore();
    score.BuildMultiRests(0, 6, nullptr);
    // The rest is expected as the first record of its track measure. The cast is unchecked, so it
    // relies on the grouping having put it there.
    auto* rest = static_cast<CMultiRest*>(fixture::Records(*score.GetTrackBar(1, 0)).front());
    EXPECT_EQ(rest->GetInset(), MultiRestRecord::kDefaultInset);
    EXPECT_EQ(rest->GetStyle(), 0);

    // own points into this fixture, which therefore has to live until the second grouping is done.
    fixture::ItemFixture prototype(fixture::Item({ .type = kMultiRestItem }));
    auto* own = prototype.As<CMultiRest>();
    own->SetStyle(MultiRestRecord::kJazz | MultiRestRecord::kBelow);
    own->SetInset(60);
    own->SetDistance(300);
    // A second document keeps the rests already made from defaults out of the comparison.
    auto other = NewFourBarSystemsDocument(6, 2);
    other->GetScore()->BuildMultiRests(0, 6, own);
    auto* made = static_cast<CMultiRest*>(fixture::Records(*other->GetScore()->GetTrackBar(0, 0)).front());
    EXPECT_EQ(made->GetStyle(), MultiRestRecord::kJazz | MultiRestRecord::kBelow);
    EXPECT_EQ(made->GetInset(), 60);
    EXPECT_EQ(made->GetDistance(), 300);
}

// What the grouping leaves in the records: every measure's span, hidden flag and system, and every track
// measure's items.
std::vector<Bytes> Snapshot(CScore& score)
{
    // Entries are added in a fixed order, measures with their tracks first and systems last, so
    // two snapshots agree only if every record has the same place and the same bytes. An extra or
    // missing item shifts all that follow.
    std::vector<Bytes> out;
    for (int b = 0; b < score.GetBarCount(); ++b) {
        const CBar* bar = score.GetBar(b);
        out.push_back({ static_cast<BYTE>(bar->GetMultiSpan()), static_cast<BYTE>(bar->IsHidden()),
                        static_cast<BYTE>(bar->GetLineIndex()) });
        for (int t = 0; t < score.GetTrackCount(); ++t) {
            for (CBarItem* item : fixture::Records(*score.GetTrackBar(t, b))) {
                // The stored form is compared because it leaves out the object word, which is not
                // part of the score's data.
                out.push_back(fixture::StoredBytesOf(item));
            }
        }
    }
    for (int l = 0; l < score.GetLineCount(); ++l) {
        out.push_back(
            { static_cast<BYTE>(score.GetLine(l)->GetFirstBar()), static_cast<BYTE>(score.GetLine(l)->GetBarCount()) });
    }
    return out;
}

TEST(MultiRest, DissolvingAndGatheringAgainGivesTheSameRecords)
{
    auto doc = NewFourBarSystemsDocument(16, 2);
    CScore& score = *doc->GetScore();
    // The notes are in different tracks, yet each blocks its measure for both. Measures 0 to 4 and
    // 6 to 10 give runs of 5, and 12 to 15 a run of 4.
    fixture::AddTrackItems(score, 1, 5, { fixture::Note({}) });
    fixture::AddTrackItems(score, 0, 11, { fixture::Note({ .time = 480, .heads = { { .key = 67 } } }) });
    score.BuildMultiRests(0, 16, nullptr);
    // An ASSERT, since comparing later rounds with a wrong first grouping would prove nothing.
    ASSERT_EQ(Spans(score), "5----.5----.4---");
    const std::vector<Bytes> first = Snapshot(score);
    for (int round = 0; round < 3; ++round) {
        // The score is already grouped here, so the call has to undo the old rests and hidden
        // flags before it gathers again. Repeating it shows slow build-up, such as one more rest
        // item left in a track each time.
        score.BuildMultiRests(0, 16, nullptr);
        EXPECT_EQ(Spans(score), "5----.5----.4---") << "round " << round;
        EXPECT_TRUE(Snapshot(score) == first) << "round " << round;
        EXPECT_EQ(CheckScoreInvariants(score), "") << "round " << round;
    }
}

} // namespace
