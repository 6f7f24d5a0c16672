// Repaint areas: the rectangle every score record answers through the item base's one slot, and what a track
// measure, an item (also one spanning systems) and a system record for repainting through the document.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "draw/CurrentContext.h"
#include "platform/core/CRect.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "tests/support/AreaItems.h"
#include "tests/support/RepaintRecorder.h"
#include "tests/support/ScoreBuilders.h"

namespace {

// Six measures of two tracks, two measures a system: three systems on the first page.
class RepaintAreas : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc = std::make_unique<CVesDoc>();
        // The limit has to be set before the structure is built: six measures at two a system give
        // measures 0-1, 2-3 and 4-5, so measure b stands on system b / 2 throughout these tests.
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 2);
        ASSERT_TRUE(Score().BuildStructure(6, 2));
        m_doc->LayoutAllPages(FALSE);
        ASSERT_EQ(Score().GetLineCount(), 3);
        // The tests look for their areas on page 0, so all three systems must share it; a failed
        // assertion here keeps the test body from running.
        ASSERT_EQ(Score().GetPage(0)->GetLineCount(), 3);
        // Starts from an empty context, so a test sees only the context it sets itself.
        Current() = CurrentContext {};
    }
    // The context outlives the fixture and can point into the document's measures. It is cleared
    // here, before the members and with them the document are destroyed.
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *m_doc->GetScore(); }
    CRect LineRect(int line)
    {
        CRect rect;
        Score().GetLine(line)->GetLineRect(rect);
        return rect;
    }
    CRect StaffRect(int line, int track)
    {
        CRect rect;
        Score().GetLine(line)->GetStaff(track)->GetStaffRect(rect);
        return rect;
    }
    // A tie in a track measure's context, ending `endBar` measures later.
    SpanningTie* TieIn(int track, int bar, int16_t endBar)
    {
        // Built in the fixture's own storage, so the next call constructs over this tie and no
        // destructor runs. Use one tie at a time and never delete it.
        auto* tie = new (m_tieMemory.data()) SpanningTie;
        tie->SetEnd(endBar, 512);
        // The tie is placed only through the shared context, so call Invalidate on it before
        // anything else changes that context.
        Score().GetTrackBar(track, bar)->SetContext();
        return tie;
    }

    std::unique_ptr<CVesDoc> m_doc;
    // 256 bytes in 64-bit units, which gives the tie suitable alignment; the bytes are zeroed
    // once, not again for each tie.
    std::vector<uint64_t> m_tieMemory = std::vector<uint64_t>(32, 0);
};

TEST_F(RepaintAreas, EveryScoreRecordAnswersItsRectangleThroughTheItemBase)
{
    CBar* bar = Score().GetBar(3);
    CLine* line = Score().GetLine(1);
    CStaff* staff = line->GetStaff(1);
    CPage* page = Score().GetPage(0);
    CRect expectedBar;
    bar->GetBarRect(expectedBar);
    CRect expectedPage;
    page->GetPageRect(expectedPage);
    // A track measure combines two records: left and right come from measure 3, top and bottom
    // from the staff of track 1 on system 1, where that measure stands.
    const CRect expectedTrackBar(bar->GetLeft(), StaffRect(1, 1).top, bar->GetRight(), StaffRect(1, 1).bottom);
    struct Case {
        const char* name;
        CScoreItem* record;
        CRect expected;
    };
    const Case cases[] = {
        { "measure", bar, expectedBar },
        { "system", line, LineRect(1) },
        { "staff", staff, StaffRect(1, 1) },
        { "page", page, expectedPage },
        { "track measure", Score().GetTrackBar(1, 3), expectedTrackBar },
    };
    for (const Case& c : cases) {
        // Starts from a non-empty rectangle that matches no record, so a GetRect that leaves it
        // untouched fails the comparison.
        CRect rect(1, 2, 3, 4);
        c.record->GetRect(&rect);
        EXPECT_EQ(rect, c.expected) << c.name;
        EXPECT_FALSE(rect.IsRectEmpty()) << c.name;
    }
}

TEST_F(RepaintAreas, ATrackMeasureRecordsItsMeasuresWidthByItsStaffWidenedBySix)
{
    RepaintRecorder repaint(*m_doc);
    struct Case {
        int track;
        int bar;
        int line;
    };
    // The system is given by hand and must agree with the measure: 3 is on system 1, 5 on system
    // 2.
    for (const Case c : { Case { 0, 0, 0 }, Case { 1, 3, 1 }, Case { 1, 5, 2 } }) {
        repaint.Clear();
        Score().GetTrackBar(c.track, c.bar)->Invalidate();
        const std::string name = "track " + std::to_string(c.track) + " measure " + std::to_string(c.bar);
        ASSERT_EQ(repaint.Areas().size(), 1u) << name;
        const CBar* bar = Score().GetBar(c.bar);
        const CRect staff = StaffRect(c.line, c.track);
        EXPECT_EQ(repaint.Areas()[0].page, 0) << name;
        EXPECT_EQ(repaint.Areas()[0].rect,
                  CRect(bar->GetLeft() - 6, staff.top - 6, bar->GetRight() + 6, staff.bottom + 6))
            << name;
    }
}

TEST_F(RepaintAreas, AnItemSpanningSystemsRecordsItsPartOnEachSystem)
{
    RepaintRecorder repaint(*m_doc);
    struct Case {
        const char* name;
        int bar;
        int16_t endBar;
        std::vector<int> lines; // the systems it is recorded on, from its measure's
    };
    // endBar counts from the item's measure: 1 with endBar 4 ends in measure 5, so the tie crosses
    // systems 0, 1 and 2.
    const Case cases[] = {
        { "in its own measure", 1, 0, { 0 } },
        { "over two measures of one system", 0, 1, { 0 } },
        { "from the end of a system into the next", 1, 1, { 0, 1 } },
        { "over three systems", 1, 4, { 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        repaint.Clear();
        SpanningTie* tie = TieIn(0, c.bar, c.endBar);
        tie->Invalidate();
        // Must stop on a wrong count, because the loop below indexes the areas by the expected
        // systems, in top-to-bottom order.
        ASSERT_EQ(repaint.Areas().size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const int line = c.lines[i];
            // On its own system the part starts at its measure, on a later one at that system's first measure.
            const int firstBar = i == 0 ? c.bar : Score().GetLine(line)->GetFirstBar();
            const CRect staff = StaffRect(line, 0);
            // Each part runs to the system's right edge, even where the tie ends sooner: from
            // measure 1 to 2 it ends in the first measure of system 1, yet the whole width is
            // expected.
            EXPECT_EQ(repaint.Areas()[i].rect, CRect(Score().GetBar(firstBar)->GetLeft() - 6, staff.top - 6,
                                                     LineRect(line).right + 6, staff.bottom + 6))
                << c.name << ", system " << line;
        }
        // The context is the item's again afterwards.
        EXPECT_EQ(Current().bar, Score().GetBar(c.bar)) << c.name;
    }
}

TEST_F(RepaintAreas, AnItemsMarginFollowsTheZoomAndAnItemWithoutAreaRecordsNothing)
{
    RepaintRecorder repaint(*m_doc);
    // Comes before the tie is placed and before the rectangles are read, so both sides of the
    // comparison use the same zoom. At 200 the margin of 6 becomes 12.
    m_doc->SetZoom(200);
    TieIn(1, 4, 0)->Invalidate();
    ASSERT_EQ(repaint.Areas().size(), 1u);
    const CRect staff = StaffRect(2, 1);
    EXPECT_EQ(repaint.Areas()[0].rect,
              CRect(Score().GetBar(4)->GetLeft() - 12, staff.top - 12, LineRect(2).right + 12, staff.bottom + 12));

    // A plain bar item has no area of its own.
    repaint.Clear();
    // The context still names measure 4 from the tie above, so an empty result comes from the item
    // and not from a lacking context.
    std::vector<uint64_t> memory(4, 0);
    auto* plain = new (memory.data()) CBarItem;
    plain->Invalidate();
    EXPECT_TRUE(repaint.Areas().empty());
}

TEST_F(RepaintAreas, ASystemRecordsTheBandBetweenItsNeighbours)
{
    RepaintRecorder repaint(*m_doc);
    const int space = Score().GetLine(0)->GetSpace();
    // With a space of 0 the outer bands would shrink to the system's own edge and the test would
    // prove nothing about the extra room.
    ASSERT_GT(space, 0);
    struct Case {
        int line;
        LONG top;
        LONG bottom;
    };
    // Neighbouring bands overlap: the gap between systems 0 and 1 belongs to both. Where there is
    // no neighbour, eight spaces stand in, 48 pixels for a space of 6.
    const Case cases[] = {
        { 0, LineRect(0).top - 8 * space, LineRect(1).top },
        { 1, LineRect(0).bottom, LineRect(2).top },
        { 2, LineRect(1).bottom, LineRect(2).bottom + 8 * Score().GetLine(2)->GetSpace() },
    };
    for (const Case& c : cases) {
        repaint.Clear();
        Score().GetLine(c.line)->Invalidate();
        ASSERT_EQ(repaint.Areas().size(), 1u) << "system " << c.line;
        EXPECT_EQ(repaint.Areas()[0].page, 0);
        // Left and right are the system's own edges; unlike items and track measures, a system
        // gets no margin of 6.
        EXPECT_EQ(repaint.Areas()[0].rect, CRect(LineRect(c.line).left, c.top, LineRect(c.line).right, c.bottom))
            << "system " << c.line;
    }
}

} // namespace
