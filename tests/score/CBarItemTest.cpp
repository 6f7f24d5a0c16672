// The bar-item base: its voice and selection bits, placing from a click, font sizes, hit testing with selectable
// staves and hidden items, the cut-back of an item running past the score, dropping a dragged item, the measures it
// saves for undo, and track measures setting the whole context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/CValueScope.h"
#include "items/CMultiRest.h"
#include "items/CTieType.h"
#include "items/TextRecord.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CClickLocation.h"
#include "score/CDragState.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/RecordingArtist.h"
#include "tests/support/ScoreBuilders.h"

namespace {

using fixture::Bytes;

// The expected value is the complete byte, so a case also fails when a change touches a bit it has
// no business with. The cases place the voice in the top three bits, selected in bit 0, removed
// and dragged together in bit 1, and part-selected in bit 2.
struct BitsCase {
    const char* name;
    BYTE flags;
    void (*change)(CBarItem*);
    BYTE expected;
};

TEST(BarItemBits, VoiceAndSelectionBits)
{
    // A voice is cut to three bits before it is stored: 9 becomes 1, which is 0x20 in place, and
    // 0x1F with 0x20 gives 0x3F. Voice 7 over 0x41 replaces the old 2 and keeps bit 0, giving
    // 0xE1.
    const BitsCase cases[] = {
        { "voice 9 stores voice 1 and keeps every other bit", 0x1F, [](CBarItem* i) { i->SetVoice(9); }, 0x3F },
        { "voice 7 over voice 2", 0x40 | 0x01, [](CBarItem* i) { i->SetVoice(7); }, 0xE1 },
        { "voice 0 clears only the voice", 0xFF, [](CBarItem* i) { i->SetVoice(0); }, 0x1F },
        { "select sets bit 0", 0x20, [](CBarItem* i) { i->Select(); }, 0x21 },
        { "select part sets bit 0 whatever the part", 0x00, [](CBarItem* i) { i->SelectPart(3); }, 0x01 },
        { "deselect part clears selected and part-selected", 0x27, [](CBarItem* i) { i->DeselectPart(2); }, 0x22 },
        { "deselect clears both as well", 0x05, [](CBarItem* i) { i->Deselect(); }, 0x00 },
        { "delete marks removed", 0x41, [](CBarItem* i) { i->Delete(); }, 0x43 },
        { "deleting the selection deletes", 0x00, [](CBarItem* i) { i->DeleteSelected(); }, 0x02 },
        { "beginning a drag marks it", 0x01, [](CBarItem* i) { i->BeginDrag(nullptr); }, 0x03 },
        { "a drop that did not move clears only the drag mark", 0x13,
          [](CBarItem* i) {
              // A default drag state has not moved, so the drop takes the short way: bit 1 goes
              // and the item stays where it is, 0x13 becoming 0x11.
              CDragState still;
              i->EndDrag(&still);
          },
          0x11 },
    };
    for (const BitsCase& c : cases) {
        // A fresh item for each case, so no state carries over from the change before.
        fixture::ItemFixture item(fixture::Item({ .type = kDynamicItem }));
        auto* bar = item.As<CBarItem>();
        bar->SetFlags(c.flags);
        c.change(bar);
        EXPECT_EQ(bar->GetFlags(), c.expected) << c.name;
        // The getters are held against the same byte: 0xE1 >> 5 is voice 7, and bit 0 alone
        // decides the selection, so 0x22 counts as not selected although bit 1 is set.
        EXPECT_EQ(bar->GetVoice(), c.expected >> 5) << c.name;
        EXPECT_EQ(bar->IsSelected(-32767), (c.expected & 1) != 0) << c.name;
    }
}

TEST(BarItemBits, PlacingFromAClickTruncatesTheTime)
{
    // The fraction is cut off, not rounded: 479.9 must give 479, where rounding would push the
    // item onto 480, the start of the next quarter.
    struct Case {
        double time;
        uint16_t expected;
    };
    for (const Case c : { Case { 479.9, 479 }, Case { 0.5, 0 }, Case { 960.0, 960 } }) {
        fixture::ItemFixture item(fixture::Item({ .type = kDynamicItem }));
        CClickLocation location;
        location.voice = 3;
        location.time = c.time;
        location.position = 512;
        item.As<CBarItem>()->InitAtLocation(&location);
        EXPECT_EQ(item.As<CBarItem>()->GetTime(), c.expected) << c.time;
        EXPECT_EQ(item.As<CBarItem>()->GetPos(), 512);
        EXPECT_EQ(item.As<CBarItem>()->GetVoice(), 3);
        // Placing also gives the item its size, the in-memory size for its type, along with the
        // time, position and voice taken from the click.
        EXPECT_EQ(item.As<CBarItem>()->GetSize(), GetMemoryItemSize(kDynamicItem, 0));
    }
}

// A laid-out document with items in its track measures, its first staff selectable.
class BarItemInScore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
        // The context is shared by the whole program. Clearing it here means that what a test
        // finds in it was put there by the test's own calls.
        Current() = CurrentContext {};
    }
    // This runs before the fixture's destructor frees the document, so the shared context does not
    // keep pointers into a score that is gone.
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *m_doc->GetScore(); }
    // The first live record of a track measure, its context set.
    CBarItem* FirstIn(int track, int bar)
    {
        // The measure must hold at least one live record, because front() of an empty vector is
        // undefined. Without a second argument Records leaves removed records out.
        CTrkBar* trkBar = Score().GetTrackBar(track, bar);
        trkBar->SetContext();
        return fixture::Records(*trkBar).front();
    }
    void SetSelectable(int line, int track, bool on)
    {
        CStaff* staff = Score().GetLine(line)->GetStaff(track);
        staff->SetStaffFlags(on ? (staff->GetStaffFlags() | StaffRecord::kDrawn)
                                : (staff->GetStaffFlags() & ~StaffRecord::kDrawn));
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(BarItemInScore, ATrackMeasureSetsTheWholeContextThroughItsScore)
{
    // With no score in the context, SetContext has to reach it from the track measure itself. A
    // score left over from earlier would hide a failure to do so.
    Current().score = nullptr;
    CTrkBar* trkBar = Score().GetTrackBar(1, 3);
    trkBar->SetContext();
    const CurrentContext& c = Current();
    EXPECT_EQ(c.trkBar, trkBar);
    EXPECT_EQ(c.score, &Score());
    EXPECT_EQ(c.doc, m_doc.get());
    EXPECT_EQ(c.bar, Score().GetBar(3));
    EXPECT_EQ(c.line, Score().GetLine(1));
    EXPECT_EQ(c.page, Score().GetPage(0));
    EXPECT_EQ(c.track, Score().GetTrack(1));
    EXPECT_EQ(c.staff, Score().GetLine(1)->GetStaff(1));
    EXPECT_EQ(trkBar->GetBar(), Score().GetBar(3));
    EXPECT_EQ(trkBar->GetPageIndex(), 0);
    EXPECT_FALSE(trkBar->IsFirstInLine());
    EXPECT_TRUE(trkBar->IsLastBar());
    EXPECT_TRUE(Score().GetTrackBar(0, 2)->IsFirstInLine());
}

TEST_F(BarItemInScore, ATrackMeasureAnswersForItsMeasuresMeterLengthAndTimes)
{
    // Measure 0 a pickup of one beat in 3/4, measure 1 in 3/4, later ones as built.
    CBar* pickup = Score().GetBar(0);
    // Three quarters of 480 make a length of 1440. With 480 of it played, the pickup gap is 1440 -
    // 480 = 960.
    pickup->SetMeter(3, 4);
    // The partial bit is added to the flags already there. It is what makes the played length
    // count, so measure 1, which lacks it, has a gap of 0.
    pickup->SetFlagsB(static_cast<BYTE>(pickup->GetFlagsB() | BarRecord::kPartial));
    pickup->SetPlayedLength(480);
    Score().GetBar(1)->SetMeter(3, 4);
    CTrkBar* first = Score().GetTrackBar(1, 0);
    CTrkBar* second = Score().GetTrackBar(1, 1);
    EXPECT_EQ(first->GetBarLength(), 1440);
    EXPECT_EQ(first->GetPickupGap(), 960);
    EXPECT_EQ(second->GetPickupGap(), 0);
    EXPECT_EQ(first->GetStartTime(), 0);
    EXPECT_EQ(second->GetStartTime(), Score().GetBarStartTime(1));
    EXPECT_EQ(Score().GetTrackBar(0, 3)->GetStartTime(), Score().GetBarStartTime(3));
    // The last time tried is 1439, one short of the end of a 3/4 measure. The track measure must
    // give the same positions as the measure it belongs to.
    for (int16_t time : { 0, 480, 1439 })
        EXPECT_EQ(second->TimeToPos(time), Score().GetBar(1)->TimeToPos(time)) << time;
    BYTE meter[CTrkBar::kMeterCopySize] {};
    EXPECT_EQ(second->GetMeter(meter), Score().GetBar(1));
    EXPECT_EQ(std::vector<BYTE>(meter, meter + CTrkBar::kMeterCopySize),
              std::vector<BYTE>(Score().GetBar(1)->Meter(), Score().GetBar(1)->Meter() + CTrkBar::kMeterCopySize));
    // The copied bytes were compared with their source above; this shows that they hold the 3/4
    // set at the start and not merely two equal blocks.
    EXPECT_EQ(meter[MeterRecord::kNumerator], 3);
}

TEST_F(BarItemInScore, HitsNeedASelectableStaffOrASelectedItemAndShownHiddenItems)
{
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note({ .type = kRestItem, .pos = 300 }) });
    struct Case {
        const char* name;
        bool selectable;
        bool selected;
        bool hidden;
        bool showHidden;
        bool hit;
    };
    // Being selected makes up for a staff that is not selectable, but a hidden item needs hidden
    // items to show even on a selectable staff.
    const Case cases[] = {
        { "a selectable staff", true, false, false, false, true },
        { "a staff that is not selectable", false, false, false, false, false },
        { "a selected item on such a staff", false, true, false, false, true },
        { "a hidden item", true, false, true, false, false },
        { "a hidden item while hidden items show", true, false, true, true, true },
    };
    // An item is hit where its drawing inks it: a view's artist is current while the page is hit-tested.
    RecordingArtist artist;
    // The scope puts the former artist back when the test ends, so the context does not keep a
    // pointer to this local one.
    CValueScope drawing(Current().artist, static_cast<CArtist*>(&artist));
    for (const Case& c : cases) {
        SetSelectable(0, 0, c.selectable);
        m_doc->SetShowHidden(c.showHidden);
        CBarItem* rest = FirstIn(0, 1);
        // The whole byte is written, which clears the selected and hidden bits of the case before.
        rest->SetFlags(
            static_cast<BYTE>((c.selected ? BarItemRecord::kSelected : 0) | (c.hidden ? BarItemRecord::kHidden : 0)));
        CRect rect;
        rest->GetRect(&rect);
        // The centre of an empty rectangle would say nothing about the hit, so the item must have
        // an extent before it is tested.
        ASSERT_FALSE(rect.IsRectEmpty()) << c.name;
        EXPECT_EQ(rest->HitTest(rect.CenterPoint().x, rect.CenterPoint().y) != FALSE, c.hit) << c.name;
        // Five pixels left of the item is a miss in each case, so a selectable staff or a
        // selection alone does not make a hit.
        EXPECT_FALSE(rest->HitTest(rect.left - 5, rect.top)) << c.name;
    }
}

TEST_F(BarItemInScore, AnItemRunningPastTheLastMeasureIsCutBackToItsEnd)
{
    // The end is counted in measures from the item's own: 5 from measure 2 would be measure 7,
    // while the last is 3. The cut leaves 3 - 2 = 1, at 1023, the last position inside a measure.
    fixture::AddTrackItems(Score(), 1, 2, { fixture::Span({ .type = kSlurItem, .endBar = 5, .endPos = 300 }) });
    SetSelectable(1, 1, true);
    auto* slur = static_cast<CTieType*>(FirstIn(1, 2));
    // The result is not needed. Hit testing itself writes the shortened end into the item, and
    // that is what is checked next.
    slur->HitTest(0, 0);
    EXPECT_EQ(slur->GetEndBar(), 1);
    EXPECT_EQ(slur->GetEndPos(), 1023);
}

TEST_F(BarItemInScore, FontSizesFollowTheItemsPercent)
{
    fixture::AddTrackItems(Score(), 0, 0, { fixture::Item({ .type = kClefItem }) });
    BYTE spec[FontSpecRecord::kSize] {};
    StoreI16(spec + FontSpecRecord::kPoints, 12);
    struct Case {
        BYTE percent;
        int expected;
    };
    // A percent of 0 stands for the unscaled size, so 12 points stay 12 and do not vanish.
    // Otherwise 12 x 50 / 100 gives 6 and 12 x 150 / 100 gives 18.
    for (const Case c : { Case { 0, 12 }, Case { 50, 6 }, Case { 150, 18 } }) {
        CBarItem* item = FirstIn(0, 0);
        StoreU8(item->Rec() + ItemRecord::kScale, c.percent);
        EXPECT_EQ(item->SelectFont(spec), c.expected) << int(c.percent);
    }
}

TEST_F(BarItemInScore, ADroppedItemGoesToThePlaceUnderItAndTheCursorComesBack)
{
    fixture::AddTrackItems(Score(), 0, 3, { fixture::Item({ .type = kMultiRestItem }) });
    auto* rest = static_cast<CMultiRest*>(FirstIn(0, 3));
    rest->SetInset(MultiRestRecord::kDefaultInset);
    CScoreCursor& cursor = m_doc->GetCursor();
    cursor.bar = 3;
    // An odd time, so that a cursor left at the drop or reset to 0 could not pass for one that was
    // put back.
    cursor.time = 77;
    const CScoreCursor before = cursor;
    CDragState drag;
    rest->BeginDrag(&drag);
    // This sends the drop down the path that places the item anew; without it EndDrag would just
    // clear the drag mark.
    drag.moved = true;
    rest->EndDrag(&drag);
    // The bar starts inside the measure: the rest stays in it, at the position under its start.
    const std::vector<CBarItem*> all = fixture::Records(*Score().GetTrackBar(0, 3), true);
    // The second argument brings removed records in as well: the old one, now marked, and the new
    // one behind it.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0]->IsRemoved());
    EXPECT_FALSE(all[1]->IsRemoved());
    // Dragging and removal use the same bit, so a new record that kept the dragged item's flags
    // would count as removed.
    EXPECT_EQ(all[1]->GetFlags() & BarItemRecord::kRemoved, 0);
    EXPECT_GT(all[1]->GetPos(), 0);
    EXPECT_EQ(cursor.bar, before.bar);
    EXPECT_EQ(cursor.time, before.time);
}

TEST_F(BarItemInScore, RelocatingMovesAnItemToAnotherMeasureTrackAndTime)
{
    // Time and position differ from the target's, as do measure and track, so a value that was not
    // carried over shows up below.
    fixture::AddTrackItems(Score(), 0, 1, { fixture::Note({ .type = kRestItem, .time = 480, .pos = 256 }) });
    CBarItem* rest = FirstIn(0, 1);
    CScoreCursor to;
    to.bar = 3;
    to.track = 1;
    to.time = 960;
    to.position = 512;
    to.voice = 2;
    // The item lives on under the returned pointer, and the test uses that one from here on. The
    // old measure must have no live record left.
    CBarItem* moved = rest->Relocate(m_doc->GetCursor(), to);
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(fixture::Records(*Score().GetTrackBar(0, 1)).empty());
    const std::vector<CBarItem*> there = fixture::Records(*Score().GetTrackBar(1, 3));
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(there[0], moved);
    EXPECT_TRUE(moved->IsRest());
    EXPECT_EQ(moved->GetTime(), 960);
    EXPECT_EQ(moved->GetPos(), 512);
    EXPECT_EQ(moved->GetVoice(), 2);
    // A place outside the score takes nothing.
    to.bar = 9;
    // The measures run from 0 to 3, so 9 names no place, and the caller learns it from the null
    // result.
    EXPECT_EQ(moved->Relocate(to, to), nullptr);
}

TEST_F(BarItemInScore, AnItemLetsTheRunningTaskSaveTheMeasuresItCovers)
{
    // An end two measures on from measure 1 is measure 3, so measures 1 to 3 are covered and
    // measure 0 is not.
    fixture::AddTrackItems(Score(), 1, 1, { fixture::Span({ .type = kSlurItem, .endBar = 2 }) });
    CScoreTask task;
    task.Init(m_doc.get(), 1);
    // No task is handed over here, so one must have been initialised before, or there would be
    // nothing to save into.
    FirstIn(1, 1)->InvalidateBars();
    CTrkBarArray* saved = task.GetSavedTrkBars(1);
    ASSERT_NE(saved, nullptr);
    // The saved arrays are indexed by measure number like the score, and a null buffer marks a
    // measure that was not saved.
    EXPECT_EQ(saved->GetTrkBar(0)->GetItemBuffer(), nullptr);
    for (int b = 1; b <= 3; ++b) {
        EXPECT_NE(saved->GetTrkBar(b)->GetItemBuffer(), nullptr) << b;
        EXPECT_NE(task.GetSavedBars()->GetBar(b)->GetItems(), nullptr) << b;
    }
    EXPECT_EQ(task.GetSavedBars()->GetBar(0)->GetItems(), nullptr);
}

TEST_F(BarItemInScore, MovingByAStepChangesThePositionToTheNextX)
{
    fixture::AddTrackItems(Score(), 0, 0, { fixture::Note({ .type = kRestItem, .pos = 512 }) });
    CBarItem* rest = FirstIn(0, 0);
    const CBar* bar = Score().GetBar(0);
    const int32_t x = bar->PosToX(512);
    rest->MoveBy(1, 0);
    EXPECT_GT(rest->GetPos(), 512);
    // A larger position is not enough: neighbouring positions can share a pixel, and then the step
    // would not be seen.
    EXPECT_NE(bar->PosToX(rest->GetPos()), x);
    rest->MoveBy(-1, 0);
    // The way back is compared by x, since the step may end on another position of the same pixel
    // than 512.
    EXPECT_EQ(bar->PosToX(rest->GetPos()), x);
    fixture::AddTrackItems(Score(), 0, 0, { fixture::Item({ .type = kControllerItem, .pos = 100 }) });
    // The rest is still in this measure, so the controller item is picked out by IsData. A data
    // item ignores the step and stays at 100.
    for (CBarItem* item : fixture::Records(*Score().GetTrackBar(0, 0))) {
        if (item->IsData()) {
            item->MoveBy(1, 0);
            EXPECT_EQ(item->GetPos(), 100);
        }
    }
}

TEST_F(BarItemInScore, AnItemWithoutAShapeOfItsOwnDrawsACrossedBoxUnlessSuppressed)
{
    // A lyric line's record type has no bar-item class: placed in a measure it is a plain bar item.
    fixture::AddTrackItems(Score(), 1, 2, { fixture::Item({ .type = kLyricLineItem, .pos = 512, .storedSize = 16 }) });
    RecordingArtist artist;
    struct Case {
        bool suppressed;
        bool dragImage; // drawn as drag feedback: the item prepares itself
    };
    for (const Case c : { Case { false, false }, Case { true, false }, Case { false, true } }) {
        artist.Clear();
        // The switch is static and so shared by all items; the scope restores it before the next
        // case.
        CValueScope suppress(CBarItem::s_suppressPlaceholders, c.suppressed);
        CBarItem* item = FirstIn(1, 2);
        // This must follow FirstIn, which sets the staff. The drawing then has to find the staff
        // again without help from the context.
        Current().staff = nullptr;
        CValueScope drawing(Current().artist, static_cast<CArtist*>(&artist));
        if (c.dragImage) {
            item->DrawDragImage();
        } else {
            // DrawItem relies on PrepareDraw having run first, while DrawDragImage above does both
            // itself.
            item->PrepareDraw();
            item->DrawItem();
        }
        if (c.suppressed) {
            EXPECT_TRUE(artist.CallsOf("FrameRect").empty());
            continue;
        }
        const int32_t x = Score().GetBar(2)->PosToX(512);
        RECT staff;
        Score().GetLine(1)->GetStaff(1)->GetStaffRect(staff);
        // The box starts at the item's x, is 18 wide and stays 2 inside the staff at top and
        // bottom. It is framed twice in the same place, and its two diagonals make the cross.
        const std::vector<int> box { x, staff.top + 2, x + 18, staff.bottom - 2 };
        const auto frames = artist.CallsOf("FrameRect");
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].args, box);
        EXPECT_EQ(frames[1].args, box);
        const auto lines = artist.CallsOf("DrawLine");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].args, (std::vector<int> { box[0], box[1], box[2], box[3] }));
        EXPECT_EQ(lines[1].args, (std::vector<int> { box[0], box[3], box[2], box[1] }));
    }
}

} // namespace
