// The document's selection: counts by kind and the range as items and note heads are selected and deselected,
// recounting, clearing, selecting whole tracks, a range or a time span, the redraw records, and copies for undo.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "items/CPageText.h"
#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/AreaItems.h"
#include "tests/support/RepaintRecorder.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// The part argument is either this value, for the item as a whole, or the index of one note head.
constexpr int16_t kWhole = CSelect::kWholeItem;

// Six measures of three tracks on two systems, with notes, a chord of two heads, a rest, a raw note, a grace note, a
// chord symbol, a note in voice 1 and a controller.
class SelectInScore : public ::testing::Test {
protected:
    // The structure is built and laid out before the items go in. Measures 0 to 2 are on the first
    // system and 3 to 5 on the second. The context is emptied last, since a test below expects no
    // current track measure until an item is selected.
    void SetUp() override
    {
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(6, 3));
        m_doc->LayoutAllPages(FALSE);
        // The tests address items by their place in these lists: in track 0, measure 0, index 0 is
        // the chord at position 100 and index 1 the rest at 300.
        fixture::AddTrackItems(Score(), 0, 0,
                               { fixture::Note({ .time = 0, .pos = 100, .heads = { { .line = 0 }, { .line = 4 } } }),
                                 fixture::Note({ .type = kRestItem, .time = 480, .pos = 300 }) });
        fixture::AddTrackItems(Score(), 0, 1, { fixture::Item({ .type = kControllerItem, .time = 240, .pos = 128 }) });
        fixture::AddTrackItems(Score(), 1, 2,
                               { fixture::Note({ .type = kRawNoteItem, .time = 0, .pos = 40 }),
                                 fixture::Note({ .time = 960, .pos = 600, .grace = true }) });
        fixture::AddTrackItems(Score(), 2, 4,
                               { fixture::Item({ .type = kChordItem, .time = 0, .pos = 20 }),
                                 fixture::Note({ .time = 480, .pos = 700, .voice = 1 }) });
        Current() = CurrentContext {};
    }
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *m_doc->GetScore(); }
    CSelect& Sel() { return *m_doc->GetSelection(); }
    CTrkBar* TrkBar(int track, int bar) { return Score().GetTrackBar(track, bar); }
    // The i-th live item of a track measure.
    CBarItem* ItemAt(int track, int bar, int i)
    {
        // The index must lie within the measure's items; nothing here checks it.
        return fixture::Records(*TrkBar(track, bar))[static_cast<size_t>(i)];
    }
    // Counts from the marks on the items, not from the selection's own counters, so the two can be
    // compared. A chord counts once however many of its heads are marked. Page texts and a
    // measure's own items are outside the walk.
    int SelectedCount()
    {
        int n = 0;
        for (int t = 0; t < Score().GetTrackCount(); ++t) {
            for (int b = 0; b < Score().GetBarCount(); ++b) {
                for (CBarItem* item : fixture::Records(*TrkBar(t, b))) {
                    n += item->IsSelected(kWhole) ? 1 : 0;
                }
            }
        }
        return n;
    }

    std::unique_ptr<CVesDoc> m_doc;
};

// One call on the selection: track, measure and index name the item, and part is kWhole or a
// head's index.
struct Step {
    enum Op { kSelect, kAdd, kDeselect } op;
    int track;
    int bar;
    int index;
    int16_t part;
};

// The kinds overlap. A grace note counts under both notesRests and grace, a raw note under raw but
// not notesRests, and each selected item once under items.
struct Counts {
    int32_t items;
    int32_t notesRests;
    int32_t raw;
    int32_t grace;
    int32_t chords;
};

// Position and time belong to the first and the last measure of the range, so they are not ordered
// between themselves. A range from measure 0, position 300 to measure 4, position 20 is valid.
struct RangeEnds {
    int16_t firstTrack;
    int16_t lastTrack;
    int16_t firstBar;
    int16_t lastBar;
    int16_t firstPos;
    int16_t lastPos;
    int16_t firstTime;
    int16_t lastTime;
};

// The range only widens: deselecting the last head leaves no items, yet the range still names
// measure 0 and position 100. In the case with the later item first, the chord symbol sets both
// ends to measure 4, the rest then moves the first end to measure 0 at 300, and the raw note in
// measure 2 lies between them and moves neither.
TEST_F(SelectInScore, CountsAndRangeFollowWhatIsSelected)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Counts counts;
        RangeEnds range;
    };
    const Case cases[] = {
        { "one note", { { Step::kSelect, 0, 0, 0, kWhole } }, { 1, 1, 0, 0, 0 }, { 0, 0, 0, 0, 100, 100, 0, 0 } },
        { "two heads of one chord count once",
          { { Step::kSelect, 0, 0, 0, 0 }, { Step::kAdd, 0, 0, 0, 1 } },
          { 1, 1, 0, 0, 0 },
          { 0, 0, 0, 0, 100, 100, 0, 0 } },
        { "the same item twice counts once",
          { { Step::kSelect, 0, 0, 1, kWhole }, { Step::kSelect, 0, 0, 1, kWhole } },
          { 1, 1, 0, 0, 0 },
          { 0, 0, 0, 0, 300, 300, 480, 480 } },
        { "one head of a chord deselected, the other stays",
          { { Step::kSelect, 0, 0, 0, kWhole }, { Step::kDeselect, 0, 0, 0, 0 } },
          { 1, 1, 0, 0, 0 },
          { 0, 0, 0, 0, 100, 100, 0, 0 } },
        { "the only selected head deselected",
          { { Step::kSelect, 0, 0, 0, 1 }, { Step::kDeselect, 0, 0, 0, 1 } },
          { 0, 0, 0, 0, 0 },
          { 0, 0, 0, 0, 100, 100, 0, 0 } },
        { "deselecting what is not selected changes no count",
          { { Step::kSelect, 0, 0, 1, kWhole }, { Step::kDeselect, 1, 2, 0, kWhole } },
          { 1, 1, 0, 0, 0 },
          { 0, 0, 0, 0, 300, 300, 480, 480 } },
        { "raw note and grace note",
          { { Step::kAdd, 1, 2, 1, kWhole }, { Step::kSelect, 1, 2, 0, kWhole } },
          { 2, 1, 1, 1, 0 },
          { 1, 1, 2, 2, 40, 600, 0, 960 } },
        { "later item first: both ends widen over tracks and measures",
          { { Step::kSelect, 2, 4, 0, kWhole }, { Step::kSelect, 0, 0, 1, kWhole }, { Step::kAdd, 1, 2, 0, kWhole } },
          { 3, 1, 1, 0, 1 },
          { 0, 2, 0, 4, 300, 20, 480, 0 } },
        { "a controller counts only as an item",
          { { Step::kSelect, 0, 1, 0, kWhole } },
          { 1, 0, 0, 0, 0 },
          { 0, 0, 1, 1, 128, 128, 240, 240 } },
    };
    for (const Case& c : cases) {
        // The cases share one selection, so the marks of the case before must go first. The check
        // after it keeps a leftover from being counted here.
        Sel().Clear();
        ASSERT_EQ(SelectedCount(), 0) << c.name;
        for (const Step& s : c.steps) {
            CBarItem* item = ItemAt(s.track, s.bar, s.index);
            switch (s.op) {
            case Step::kSelect:
                Sel().SelectItem(item, s.part, TrkBar(s.track, s.bar));
                break;
            case Step::kAdd:
                Sel().AddItem(item, s.part, TrkBar(s.track, s.bar));
                break;
            case Step::kDeselect:
                Sel().DeselectItem(item, s.part, TrkBar(s.track, s.bar));
                break;
            }
        }
        EXPECT_EQ(Sel().GetItemCount(), c.counts.items) << c.name;
        EXPECT_EQ(Sel().GetNoteRestCount(), c.counts.notesRests) << c.name;
        EXPECT_EQ(Sel().GetRawNoteCount(), c.counts.raw) << c.name;
        EXPECT_EQ(Sel().GetGraceCount(), c.counts.grace) << c.name;
        EXPECT_EQ(Sel().GetChordCount(), c.counts.chords) << c.name;
        EXPECT_EQ(SelectedCount(), c.counts.items) << c.name;
        const CSelect::Range& r = Sel().GetRange();
        EXPECT_EQ(r.firstTrack, c.range.firstTrack) << c.name;
        EXPECT_EQ(r.lastTrack, c.range.lastTrack) << c.name;
        EXPECT_EQ(r.firstBar, c.range.firstBar) << c.name;
        EXPECT_EQ(r.lastBar, c.range.lastBar) << c.name;
        EXPECT_EQ(r.firstPos, c.range.firstPos) << c.name;
        EXPECT_EQ(r.lastPos, c.range.lastPos) << c.name;
        EXPECT_EQ(r.firstTime, c.range.firstTime) << c.name;
        EXPECT_EQ(r.lastTime, c.range.lastTime) << c.name;
        // Recounting from the items' marks gives the same counts.
        const Counts before { Sel().GetItemCount(), Sel().GetNoteRestCount(), Sel().GetRawNoteCount(),
                              Sel().GetGraceCount(), Sel().GetChordCount() };
        Sel().Recount();
        EXPECT_EQ(Sel().GetItemCount(), before.items) << c.name << " (recount)";
        EXPECT_EQ(Sel().GetNoteRestCount(), before.notesRests) << c.name << " (recount)";
        EXPECT_EQ(Sel().GetRawNoteCount(), before.raw) << c.name << " (recount)";
        EXPECT_EQ(Sel().GetGraceCount(), before.grace) << c.name << " (recount)";
        EXPECT_EQ(Sel().GetChordCount(), before.chords) << c.name << " (recount)";
    }
}

// Selecting the whole chord marks both heads, and the chord counts as selected while one head is
// still marked. The item count therefore falls to 0 only with the second head.
TEST_F(SelectInScore, DeselectingOneHeadLeavesTheOtherHeadSelected)
{
    auto* chord = static_cast<CRawNote*>(ItemAt(0, 0, 0));
    Sel().SelectItem(chord, kWhole, TrkBar(0, 0));
    Sel().DeselectItem(chord, 1, TrkBar(0, 0));
    EXPECT_TRUE(chord->IsSelected(kWhole));
    EXPECT_TRUE(chord->IsSelected(0));
    EXPECT_FALSE(chord->IsSelected(1));
    Sel().DeselectItem(chord, 0, TrkBar(0, 0));
    EXPECT_FALSE(chord->IsSelected(kWhole));
    EXPECT_EQ(Sel().GetItemCount(), 0);
}

// AddItem counts and widens without touching the current context, so it can be used in loops over
// many items. SelectItem also makes the item's track measure and its measure current.
TEST_F(SelectInScore, SelectingMakesTheTrackMeasureCurrentAddingDoesNot)
{
    Sel().AddItem(ItemAt(1, 2, 0), kWhole, TrkBar(1, 2));
    EXPECT_EQ(Current().trkBar, nullptr);
    Sel().SelectItem(ItemAt(2, 4, 0), kWhole, TrkBar(2, 4));
    EXPECT_EQ(Current().trkBar, TrkBar(2, 4));
    EXPECT_EQ(Current().bar, Score().GetBar(4));
    EXPECT_EQ(Sel().GetLastTrack(), 2);
    // The range joins both calls: measure 2 lies on system 0 and measure 4 on system 1, both on
    // page 0.
    EXPECT_EQ(Sel().GetRange().firstLine, 0);
    EXPECT_EQ(Sel().GetRange().lastLine, 1);
    EXPECT_EQ(Sel().GetRange().firstPage, 0);
    EXPECT_EQ(Sel().GetRange().lastPage, 0);
}

// Reset puts each first end at 32767 and each last end at -1, so the next item becomes both ends
// by plain comparison. It does not visit the items, so whoever calls it must deal with the marks;
// Clear is the call that removes them.
TEST_F(SelectInScore, ResetEmptiesTheFieldsButLeavesTheMarksClearDeselectsThem)
{
    Sel().SelectItem(ItemAt(0, 0, 1), kWhole, TrkBar(0, 0));
    Sel().SelectItem(ItemAt(2, 4, 1), kWhole, TrkBar(2, 4));
    // Gives Reset a redraw record to drop.
    Sel().AddPageRect(RECT { 0, 0, 10, 10 }, 0);
    Sel().Reset();
    const CSelect::Range empty;
    const CSelect::Range& r = Sel().GetRange();
    EXPECT_EQ(r.firstPage, 32767);
    EXPECT_EQ(r.firstTrack, 32767);
    EXPECT_EQ(r.firstLine, 32767);
    EXPECT_EQ(r.firstBar, 32767);
    EXPECT_EQ(r.firstTime, 32767);
    EXPECT_EQ(r.firstPos, 32767);
    EXPECT_EQ(r.lastPage, -1);
    EXPECT_EQ(r.lastTrack, -1);
    EXPECT_EQ(r.lastLine, -1);
    EXPECT_EQ(r.lastBar, -1);
    EXPECT_EQ(r.lastTime, -1);
    EXPECT_EQ(r.lastPos, -1);
    EXPECT_EQ(Sel().GetItemCount(), 0);
    EXPECT_EQ(Sel().GetLastTrack(), -1);
    EXPECT_EQ(Sel().GetRedrawCount(), 0);
    // Both marks are still there although the counters read 0.
    EXPECT_EQ(SelectedCount(), 2);

    // Selected again, then cleared: the marks go, over every track and measure of the range.
    Sel().SelectItem(ItemAt(0, 0, 1), kWhole, TrkBar(0, 0));
    Sel().SelectItem(ItemAt(2, 4, 1), kWhole, TrkBar(2, 4));
    Sel().Clear();
    EXPECT_EQ(SelectedCount(), 0);
    EXPECT_TRUE(Sel().IsEmpty());
    EXPECT_EQ(Sel().GetRange().lastBar, -1);
    EXPECT_EQ(Sel().GetRedrawCount(), 0);
}

// A page text has no track measure, so null is passed and only the page ends and the item count
// move. The track and measure ends keep their empty value -1, and both Recount and Clear must
// still find the text.
TEST_F(SelectInScore, APageTextWidensOnlyThePagesAndIsClearedWithThem)
{
    fixture::ItemFixture record(fixture::PageText(0, "Largo", 0));
    ASSERT_NE(Score().AddPageText(record.Item()), nullptr);
    CBarItem* text = Score().GetPageText(Score().GetPageTextCount() - 1);
    Sel().SelectItem(text, kWhole, nullptr);
    EXPECT_EQ(Sel().GetItemCount(), 1);
    EXPECT_EQ(Sel().GetRange().firstPage, 0);
    EXPECT_EQ(Sel().GetRange().lastPage, 0);
    EXPECT_EQ(Sel().GetRange().lastTrack, -1);
    EXPECT_EQ(Sel().GetRange().lastBar, -1);
    Sel().Recount();
    EXPECT_EQ(Sel().GetItemCount(), 1);
    Sel().Clear();
    EXPECT_FALSE(text->IsSelected(kWhole));
    EXPECT_TRUE(Sel().IsEmpty());
}

TEST_F(SelectInScore, SelectedPageTextsAreRepaintedOnTheCursorsPageWidenedByFive)
{
    fixture::ItemFixture record(fixture::PageText(0, "Largo", 0));
    // The size is read before the new object is built over the record and set again afterwards,
    // because building it does not keep the size.
    const int16_t size = record.Item()->GetSize();
    new (record.Item()) BoxPageText;
    record.Item()->SetSize(size);
    BoxPageText::s_box = CRect(200, 40, 100, 60); // given the wrong way round: it is normalised
    ASSERT_NE(Score().AddPageText(record.Item()), nullptr);
    // The same record is added twice, which gives two texts with the same box. Only the first is
    // selected, so a second redraw record would show that unselected texts are taken too.
    ASSERT_NE(Score().AddPageText(record.Item()), nullptr);
    CBarItem* text = Score().GetPageText(0);
    RepaintRecorder repaint(*m_doc);
    m_doc->GetCursor().page = 0;
    Sel().SelectItem(text, kWhole, nullptr);
    // Drops the redraw records made so far but keeps the marks, so the one counted below comes
    // from AddPageTextRects alone.
    Sel().RemoveAll();

    // Only the selected one of the two is recorded, on the page the cursor shows.
    Sel().AddPageTextRects();
    ASSERT_EQ(Sel().GetRedrawCount(), 1);
    int16_t page = -1;
    RECT rect {};
    Sel().GetRedrawRect(0, &page, &rect);
    EXPECT_EQ(page, 0);
    // The box 200, 40, 100, 60 turns into 100, 40, 200, 60, and five on each side gives 95, 35,
    // 205, 65.
    EXPECT_EQ(CRect(rect), CRect(95, 35, 205, 65));

    // Clearing the selection repaints the text it deselects (the document widens what it repaints by 6).
    Sel().RemoveAll();
    // Forgets earlier repaints, so the single area found below belongs to Clear.
    repaint.Clear();
    Sel().Clear();
    EXPECT_FALSE(text->IsSelected(kWhole));
    ASSERT_EQ(repaint.Areas().size(), 1u);
    EXPECT_EQ(repaint.Areas()[0].page, 0);
    // The widened box 95, 35, 205, 65 grows by the document's 6 on each side to 89, 29, 211, 71.
    EXPECT_EQ(repaint.Areas()[0].rect, CRect(89, 29, 211, 71));
}

// An item of the measure itself belongs to no track, so the track ends stay at -1 while measure,
// system and page are known.
TEST_F(SelectInScore, AMeasuresOwnItemWidensOnlyTheMeasuresAndIsClearedWithThem)
{
    CBar* bar = Score().GetBar(3);
    fixture::AddBarItem(*bar, fixture::Tempo(0, 100));
    CBarItem* tempo = nullptr;
    // The measure's list can hold other items, so the tempo mark is searched for by type and not
    // taken from a fixed index.
    for (int i = 0; i < bar->GetItems()->GetCount(); ++i) {
        auto* item = static_cast<CScoreItem*>(bar->GetItems()->GetAt(i));
        if (item->IsTempo()) {
            tempo = static_cast<CBarItem*>(item);
        }
    }
    ASSERT_NE(tempo, nullptr);
    // With null for the track measure, the call itself does not name the measure. It comes from
    // the current context, which must be set first.
    bar->SetContext();
    Sel().SelectItem(tempo, kWhole, nullptr);
    EXPECT_EQ(Sel().GetItemCount(), 1);
    EXPECT_EQ(Sel().GetRange().firstBar, 3);
    EXPECT_EQ(Sel().GetRange().lastBar, 3);
    EXPECT_EQ(Sel().GetRange().lastTrack, -1);
    // Measure 3 is the first one of the second system.
    EXPECT_EQ(Sel().GetRange().firstLine, 1);
    Sel().Recount();
    EXPECT_EQ(Sel().GetItemCount(), 1);
    Sel().Clear();
    EXPECT_FALSE(tempo->IsSelected(kWhole));
    EXPECT_TRUE(Sel().IsEmpty());
}

TEST_F(SelectInScore, ClearingSurvivesARangeBeyondTheScore)
{
    Sel().SelectItem(ItemAt(2, 4, 0), kWhole, TrkBar(2, 4));
    // Measure 5 goes first so that index 4 still means the measure with the selected item.
    // Afterwards the score ends at measure 3 while the range still names measure 4, and both calls
    // below must stop at the measures there are.
    Score().DeleteBar(5);
    Score().DeleteBar(4);
    EXPECT_NO_FATAL_FAILURE(Sel().Clear());
    EXPECT_NO_FATAL_FAILURE(Sel().Recount());
    EXPECT_TRUE(Sel().IsEmpty());
}

// In voice 0, track 0 has the chord, the rest and the controller, track 1 the raw note and the
// grace note, and track 2 the chord symbol: 3 + 2 + 1 = 6. The note in voice 1 is added only with
// every voice on. Bounds 5 and 0 are swapped and cut down to tracks 0 to 2.
TEST_F(SelectInScore, SelectingTracksTakesTheCurrentVoicesOfEveryMeasure)
{
    struct Case {
        const char* name;
        int first;
        int last;
        bool allVoices;
        int expected;
    };
    const Case cases[] = {
        { "track 2, voice 0", 2, 2, false, 1 },
        { "track 2, every voice", 2, 2, true, 2 },
        { "every track, voice 0", 0, 2, false, 6 },
        { "reversed bounds and tracks beyond the score", 5, 0, false, 6 },
    };
    for (const Case& c : cases) {
        m_doc->GetCursor().allVoices = c.allVoices;
        // FALSE replaces the earlier selection, so the cases need no Clear between them.
        Sel().SelectTracks(c.first, c.last, FALSE);
        EXPECT_EQ(Sel().GetItemCount(), c.expected) << c.name;
        EXPECT_EQ(SelectedCount(), c.expected) << c.name;
        // Every page is recorded for repainting.
        EXPECT_EQ(Sel().GetRedrawCount(), Score().GetPageCount()) << c.name;
        // Empties the redraw records, so the next case counts only its own.
        Sel().FlushRedraw();
    }
    // Extending keeps what was selected.
    m_doc->GetCursor().allVoices = false;
    // Track 0 gives 3 items and TRUE adds the 2 of track 1 without dropping them, which makes 5.
    Sel().SelectTracks(0, 0, FALSE);
    Sel().SelectTracks(1, 1, TRUE);
    EXPECT_EQ(Sel().GetItemCount(), 5);
    EXPECT_EQ(Sel().GetRange().firstTrack, 0);
    EXPECT_EQ(Sel().GetRange().lastTrack, 1);
}

// The first case runs from position 200 in measure 0 to position 40 in measure 2. It leaves out
// the chord at 100, takes the rest at 300, the controller in measure 1 and the raw note at exactly
// 40, and leaves out the grace note at 600. Swapped ends must give the same three items.
TEST_F(SelectInScore, ExtendingTheRangeSelectsBetweenTheTwoPlaces)
{
    struct Case {
        const char* name;
        int firstTrack;
        int lastTrack;
        int bar1;
        int pos1;
        int bar2;
        int pos2;
        int expected;
    };
    const Case cases[] = {
        { "from the rest to the raw note", 0, 1, 0, 200, 2, 40, 3 },
        { "the same, ends given the other way round", 1, 0, 2, 40, 0, 200, 3 },
        { "an end at an item's position includes it", 0, 0, 0, 100, 0, 100, 1 },
        { "nothing between", 0, 2, 3, 0, 3, 1024, 0 },
    };
    for (const Case& c : cases) {
        Sel().Clear();
        Sel().ExtendRange(c.firstTrack, c.lastTrack, c.bar1, c.pos1, c.bar2, c.pos2);
        EXPECT_EQ(Sel().GetItemCount(), c.expected) << c.name;
        EXPECT_EQ(SelectedCount(), c.expected) << c.name;
    }
}

// An item's time is its measure's start plus its own time, so the controller in measure 1 lies at
// 1920 + 240 = 2160. Both ends of the span belong to it. The whole track gives 2 and not 3,
// because the rest at 480 is passed over.
TEST_F(SelectInScore, ATimeSpanSelectsDataItemsAndHeadsByTheirTimeInTheScore)
{
    // Measures of 1920 ticks: the controller lies at 2160, the rest at 480, the chord at 0.
    struct Case {
        const char* name;
        int32_t start;
        int32_t end;
        int expected;
    };
    const Case cases[] = {
        { "the controller alone", 1920, 2200, 1 },
        { "up to the controller's tick, included", 2160, 2160, 1 },
        { "the chord's two heads make one item; rests are not taken", 0, 1919, 1 },
        { "everything of the track", 0, 100000, 2 },
        { "an empty span", 3000, 3500, 0 },
    };
    for (const Case& c : cases) {
        // Each call replaces the selection before it and records nothing to repaint, so a caller
        // that wants the change shown must ask for it.
        Sel().SelectTimeSpan(0, 0, c.start, c.end);
        EXPECT_EQ(Sel().GetItemCount(), c.expected) << c.name;
        EXPECT_EQ(SelectedCount(), c.expected) << c.name;
        EXPECT_EQ(Sel().GetRedrawCount(), 0) << c.name;
    }
    // The span covers the chord's tick 0, and both of its heads must carry the mark, not just the
    // chord as a whole.
    Sel().SelectTimeSpan(0, 0, 0, 10);
    EXPECT_TRUE(ItemAt(0, 0, 0)->IsSelected(0));
    EXPECT_TRUE(ItemAt(0, 0, 0)->IsSelected(1));
}

// Rectangles on the same page grow into one record: 10, 10, 20, 20 and 5, 15, 12, 40 unite to 5,
// 10, 20, 40. The one on page 2 has left and right both at 3, so it has no width and adds no
// record. That leaves two records, for pages 0 and 1.
TEST_F(SelectInScore, RedrawRecordsUniteByPageAndFlushingEmptiesThem)
{
    Sel().AddPageRect(RECT { 10, 10, 20, 20 }, 0);
    Sel().AddPageRect(RECT { 5, 15, 12, 40 }, 0);
    Sel().AddPageRect(RECT { 1, 1, 2, 2 }, 1);
    Sel().AddPageRect(RECT { 3, 3, 3, 9 }, 2);
    ASSERT_EQ(Sel().GetRedrawCount(), 2);
    int16_t page = -1;
    RECT rect {};
    Sel().GetRedrawRect(0, &page, &rect);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 10);
    EXPECT_EQ(rect.right, 20);
    EXPECT_EQ(rect.bottom, 40);
    // There is no record 7, so the outputs keep what they held; a caller must not take them for an
    // answer.
    Sel().GetRedrawRect(7, &page, &rect);
    EXPECT_EQ(page, 0);
    Sel().FlushRedraw();
    EXPECT_EQ(Sel().GetRedrawCount(), 0);
    // A selection without a document only empties them.
    CSelect alone;
    alone.AddPageRect(RECT { 0, 0, 1, 1 }, 3);
    alone.FlushRedraw();
    EXPECT_EQ(alone.GetRedrawCount(), 0);
}

// The clone copies the fields and points to the same document. The marks stay on the items in the
// score, so a clone does not preserve them.
TEST_F(SelectInScore, ACloneKeepsEveryFieldAndExchangingSwapsThem)
{
    Sel().SelectItem(ItemAt(1, 2, 0), kWhole, TrkBar(1, 2));
    Sel().AddItem(ItemAt(2, 4, 0), kWhole, TrkBar(2, 4));
    Sel().AddPageRect(RECT { 0, 0, 50, 50 }, 0);
    std::unique_ptr<CSelect> copy = Sel().CloneSelect();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDocument(), m_doc.get());
    EXPECT_EQ(copy->GetItemCount(), 2);
    EXPECT_EQ(copy->GetRawNoteCount(), 1);
    EXPECT_EQ(copy->GetChordCount(), 1);
    EXPECT_EQ(copy->GetLastTrack(), 2);
    EXPECT_EQ(copy->GetRange().firstBar, 2);
    EXPECT_EQ(copy->GetRange().lastBar, 4);
    EXPECT_EQ(copy->GetRedrawCount(), Sel().GetRedrawCount());
    // The copy's records are its own.
    copy->FlushRedraw();
    // Emptying the copy's records must leave the live ones alone.
    EXPECT_GT(Sel().GetRedrawCount(), 0);

    CSelect* live = m_doc->GetSelection();
    // Reset and not Clear: the marks stay on the items, so they still agree with the counts that
    // come back through the exchange.
    live->Reset();
    live->Exchange(*copy);
    // Exchange swaps the contents and not the objects, so pointers to the document's selection
    // stay valid. The copy ends up with the emptied fields.
    EXPECT_EQ(m_doc->GetSelection(), live);
    EXPECT_EQ(live->GetItemCount(), 2);
    EXPECT_EQ(live->GetRange().lastTrack, 2);
    // The copy's records were flushed before the exchange, so the live selection receives none.
    EXPECT_EQ(live->GetRedrawCount(), 0);
    EXPECT_EQ(copy->GetItemCount(), 0);
    EXPECT_EQ(copy->GetRange().lastBar, -1);
}

} // namespace
