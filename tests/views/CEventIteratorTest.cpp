// The event walk of the piano-roll panes: one track's live events across measures in stored order with their
// measures' start times, the measures' own items with track -1, removed items never handed out, and the seek that
// stops at the first event (a note by any of its heads) at or after a time.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "foundation/ResString.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CEventIterator.h"

namespace {

using fixture::Note;
using fixture::NoteSpec;

class EventIterator : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStringTable();
        m_doc = CVesDoc::Make();
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // Every (absolute time, type) the walk hands out.
    std::vector<std::pair<int, int>> Walk(CEventIterator& it)
    {
        std::vector<std::pair<int, int>> out;
        while (CBarItem* item = it.Next()) {
            out.emplace_back(it.GetMeasureStart() + item->GetSignedTime(), item->GetType());
            if (out.size() > 100)
                break;
        }
        return out;
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(EventIterator, AnEmptyTrackYieldsNothingAndSeekingLeavesItExhausted)
{
    CEventIterator it;
    it.Begin(&Score(), 1, 0);
    EXPECT_EQ(it.Next(), nullptr);
    it.SeekTime(0);
    EXPECT_EQ(it.Next(), nullptr);
}

TEST_F(EventIterator, TheWalkCrossesMeasuresSkippingRemovedItems)
{
    constexpr BYTE kRemoved = 0x02;
    fixture::AddTrackItems(Score(), 0, 0, { Note({ .time = 0 }), Note({ .time = 960, .flags = kRemoved }) });
    fixture::AddTrackItems(Score(), 0, 1, { Note({ .time = 100, .flags = kRemoved }) });
    fixture::AddTrackItems(Score(), 0, 2, { Note({ .type = kRestItem, .time = 480 }), Note({ .time = 1440 }) });
    fixture::AddTrackItems(Score(), 1, 1, { Note({ .time = 5 }) });
    CEventIterator it;
    it.Begin(&Score(), 0, 0);
    const std::vector<std::pair<int, int>> expected { { 0, kNoteItem }, { 3840 + 480, kRestItem },
                                                      { 3840 + 1440, kNoteItem } };
    EXPECT_EQ(Walk(it), expected);
    EXPECT_EQ(it.Next(), nullptr) << "stays exhausted";
    it.Begin(&Score(), 0, 2);
    EXPECT_EQ(Walk(it).size(), 2u) << "a walk may start at any measure";
}

TEST_F(EventIterator, TrackMinusOneWalksOnlyTheMeasuresOwnItems)
{
    fixture::AddBarItem(*Score().GetBar(1), fixture::Tempo(240, 120));
    fixture::AddTrackItems(Score(), 0, 1, { Note({ .time = 0 }) });
    CEventIterator it;
    it.Begin(&Score(), -1, 0);
    int tempos = 0;
    while (CBarItem* item = it.Next()) {
        EXPECT_NE(item->GetType(), kNoteItem);
        if (item->GetType() == kTempoItem) {
            ++tempos;
            EXPECT_EQ(it.GetMeasureStart() + item->GetSignedTime(), 1920 + 240);
        }
    }
    EXPECT_EQ(tempos, 1);
}

TEST_F(EventIterator, SeekStopsAtTheFirstEventAtOrAfterTheTimeANoteByAnyHead)
{
    // A chord at 480 whose second head starts 200 later, and a rest at 1000.
    NoteSpec chord { .time = 480, .heads = { { .key = 60 }, { .key = 64, .startOffset = 200 } } };
    fixture::AddTrackItems(Score(), 0, 0, { Note(chord), Note({ .type = kRestItem, .time = 1000 }) });
    fixture::AddTrackItems(Score(), 0, 1, { Note({ .time = 0 }) });
    const struct {
        int time;
        int expected; // absolute time of the item Next returns, -1 none
    } cases[] = { { 0, 480 }, { 480, 480 }, { 600, 480 }, { 680, 480 }, { 681, 1000 }, { 1001, 1920 },
                  { 1920, 1920 }, { 1921, -1 }, { 100000, -1 } };
    CEventIterator it;
    it.Begin(&Score(), 0, 0);
    for (const auto& c : cases) {
        it.SeekTime(c.time);
        CBarItem* item = it.Next();
        EXPECT_EQ(item != nullptr ? it.GetMeasureStart() + item->GetSignedTime() : -1, c.expected) << c.time;
    }
}

} // namespace
