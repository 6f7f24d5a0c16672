// Hit lookups: the measure of a system under an x with the position and time there (measure edges, hidden measures,
// points beside the system, every position of a measure), and the nearest visible staff of a page with its staff
// step and the measure under the point.
#include <gtest/gtest.h>

#include <memory>

#include "draw/CurrentContext.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"

namespace {

// Six measures of three tracks on two systems. The first system's measures get a known geometry: from x = 100,
// each a lead-in of 20, a note area of 1024 and a tail of 10 pixels, so positions map onto x one to one.
class LineHit : public ::testing::Test {
protected:
    static constexpr int32_t kLeft = 100;
    static constexpr int32_t kLeadIn = 20;
    static constexpr int32_t kTail = 10;
    static constexpr int32_t kWidth = kLeadIn + 1024 + kTail;

    void SetUp() override
    {
        m_doc = std::make_unique<CVesDoc>();
        m_doc->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        ASSERT_TRUE(Score().BuildStructure(6, 3));
        m_doc->LayoutAllPages(FALSE);
        ASSERT_EQ(Score().GetLine(0)->GetBarCount(), 3);
        for (int b = 0; b < 3; ++b) {
            Place(b, kLeft + b * kWidth, kWidth);
        }
    }
    void TearDown() override { Current() = CurrentContext {}; }

    CScore& Score() { return *m_doc->GetScore(); }
    void Place(int b, int32_t left, int32_t width)
    {
        CBar* bar = Score().GetBar(b);
        bar->SetLeft(left);
        bar->SetWidth(static_cast<int16_t>(width));
        bar->SetNoteAreaWidth(width > kLeadIn + kTail ? 1024 : 0);
        StoreI16(bar->Rec() + BarRecord::kLeadIn, static_cast<int16_t>(width > kLeadIn + kTail ? kLeadIn : 0));
        StoreI16(bar->Rec() + BarRecord::kTail, static_cast<int16_t>(width > kLeadIn + kTail ? kTail : 0));
    }

    std::unique_ptr<CVesDoc> m_doc;
};

struct BarHitCase {
    const char* name;
    int32_t x;
    int bar;
    uint16_t position;
};

void ExpectHits(CScore& score, const BarHitCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const BarHitCase& c = cases[i];
        CScoreCursor cursor;
        cursor.track = 2;
        cursor.page = 5;
        EXPECT_EQ(score.GetLine(0)->FindBarAt(c.x, 0, &cursor), c.bar) << c.name;
        EXPECT_EQ(cursor.bar, c.bar) << c.name;
        EXPECT_EQ(cursor.position, c.position) << c.name;
        EXPECT_EQ(cursor.line, 0) << c.name;
        EXPECT_EQ(cursor.page, 0) << c.name;
        EXPECT_EQ(cursor.track, 2) << c.name << ": the track is the caller's";
    }
}

TEST_F(LineHit, TheMeasureUnderXWithItsEdges)
{
    constexpr int32_t kNotes = kLeft + kLeadIn;
    const BarHitCase cases[] = {
        { "left edge of the first measure", kLeft, 0, 0 },
        { "inside the lead-in", kLeft + 5, 0, 0 },
        { "start of the note area", kNotes, 0, 0 },
        { "one pixel in", kNotes + 1, 0, 1 },
        { "the middle", kNotes + 512, 0, 512 },
        { "end of the note area", kNotes + 1024, 0, 1024 },
        { "last pixel of the tail", kLeft + kWidth - 1, 0, 1024 },
        { "the right edge belongs to the next measure", kLeft + kWidth, 1, 0 },
        { "a quarter into the second measure", kLeft + kWidth + kLeadIn + 256, 1, 256 },
        { "left of the system", 0, 0, 0 },
        { "far left", -100000, 0, 0 },
        { "right of the system", kLeft + 3 * kWidth + 50, 2, 1024 },
    };
    ExpectHits(Score(), cases, std::size(cases));
}

TEST_F(LineHit, HiddenMeasuresAreNeverHit)
{
    // The second measure is covered by a multi-measure rest: it takes one pixel between the other two.
    Score().GetBar(1)->SetHidden(true);
    Place(1, kLeft + kWidth, 1);
    Place(2, kLeft + kWidth + 1, kWidth);
    const BarHitCase cases[] = {
        { "the hidden measure's pixel goes to the measure before it", kLeft + kWidth, 0, 1024 },
        { "the pixel after it starts the next visible measure", kLeft + kWidth + 1, 2, 0 },
        { "right of the system", kLeft + 5 * kWidth, 2, 1024 },
    };
    ExpectHits(Score(), cases, std::size(cases));

    // With the first measure hidden as well, a point left of the system goes to the only one shown.
    Score().GetBar(0)->SetHidden(true);
    const BarHitCase first[] = { { "left of the system, first measures hidden", 0, 2, 0 } };
    ExpectHits(Score(), first, std::size(first));

    // Nothing shown: nothing found, nothing changed.
    Score().GetBar(2)->SetHidden(true);
    CScoreCursor cursor;
    cursor.bar = 4;
    cursor.position = 77;
    EXPECT_EQ(Score().GetLine(0)->FindBarAt(kLeft + 10, 0, &cursor), -1);
    EXPECT_EQ(cursor.bar, 4);
    EXPECT_EQ(cursor.position, 77);
    EXPECT_EQ(Score().GetLine(0)->FindBarAt(kLeft, 0, nullptr), -1);
}

TEST_F(LineHit, EveryPositionMapsBackWithTheTimeThere)
{
    const CBar* bar = Score().GetBar(0);
    for (int32_t p = 0; p <= 1024; ++p) {
        CScoreCursor cursor;
        ASSERT_EQ(Score().GetLine(0)->FindBarAt(kLeft + kLeadIn + p, 0, &cursor), 0) << p;
        ASSERT_EQ(cursor.position, p) << p;
        // The time is the earliest one at or after the position.
        EXPECT_GE(bar->TimeToPos(cursor.time), p) << p;
        if (cursor.time > 0) {
            EXPECT_LT(bar->TimeToPos(static_cast<int16_t>(cursor.time - 1)), p) << p;
        }
    }
    struct Case {
        int32_t position;
        int16_t time;
    };
    for (const Case c : { Case { 0, 0 }, Case { 256, 480 }, Case { 512, 960 }, Case { 1024, 1920 } }) {
        CScoreCursor cursor;
        Score().GetLine(0)->FindBarAt(kLeft + kLeadIn + c.position, 0, &cursor);
        EXPECT_EQ(cursor.time, c.time) << c.position;
    }
}

TEST_F(LineHit, TheNearestVisibleStaffOfThePage)
{
    CLine* first = Score().GetLine(0);
    CLine* second = Score().GetLine(1);
    auto refY = [](CLine* line, int staff) { return static_cast<int32_t>(line->GetStaff(staff)->GetReferenceY()); };
    RECT top;
    first->GetStaff(0)->GetStaffRect(top);
    RECT bottom;
    second->GetStaff(2)->GetStaffRect(bottom);
    struct Case {
        const char* name;
        int32_t y;
        int line;
        int staff;
    };
    const Case cases[] = {
        { "on the first staff", refY(first, 0), 0, 0 },
        { "on the middle staff", refY(first, 1), 0, 1 },
        { "on the second system's last staff", refY(second, 2), 1, 2 },
        { "far above the page's staves", top.top - 5000, 0, 0 },
        { "far below them", bottom.bottom + 5000, 1, 2 },
    };
    for (const Case& c : cases) {
        CScoreCursor cursor;
        ASSERT_TRUE(Score().FindStaffAt(kLeft + kLeadIn + 512, c.y, &cursor)) << c.name;
        EXPECT_EQ(cursor.line, c.line) << c.name;
        EXPECT_EQ(cursor.staff, c.staff) << c.name;
        EXPECT_EQ(cursor.track, c.staff) << c.name;
    }

    // A hidden staff is passed over for the nearest shown one.
    first->GetStaff(1)->SetVisible(false);
    CScoreCursor cursor;
    ASSERT_TRUE(Score().FindStaffAt(0, refY(first, 1), &cursor));
    EXPECT_NE(cursor.staff, 1);
    EXPECT_EQ(cursor.line, 0);

    // The measure under x comes with it.
    cursor = CScoreCursor {};
    ASSERT_TRUE(Score().FindStaffAt(kLeft + kWidth + kLeadIn + 256, refY(first, 0), &cursor));
    EXPECT_EQ(cursor.bar, 1);
    EXPECT_EQ(cursor.position, 256);
    const CBar* onSecond = Score().GetBar(4);
    ASSERT_TRUE(Score().FindStaffAt(onSecond->GetLeft() + 1, refY(second, 0), &cursor));
    EXPECT_EQ(cursor.bar, 4);
    EXPECT_EQ(cursor.line, 1);
}

TEST_F(LineHit, AStaffStepIsOwnedByItsLineForAFifthOfASpace)
{
    CStaff* staff = Score().GetLine(0)->GetStaff(0);
    staff->SetSpace(20);
    RECT rect;
    staff->GetStaffRect(rect);
    staff->SetGeometry(rect.left, staff->GetReferenceY(), rect.right - rect.left);
    const int32_t ref = staff->GetReferenceY();
    struct Case {
        int32_t up;
        int16_t step;
    };
    // A fifth of a space is 4 pixels.
    const Case cases[] = {
        { 0, 0 },  { 4, 0 },  { 5, 1 },  { 10, 1 },  { 15, 1 },   { 16, 2 },   { 20, 2 },
        { 25, 3 }, { 40, 4 }, { -4, 0 }, { -5, -1 }, { -16, -2 }, { -36, -4 },
    };
    for (const Case c : cases) {
        CScoreCursor cursor;
        ASSERT_TRUE(Score().FindStaffAt(kLeft, ref - c.up, &cursor)) << c.up;
        ASSERT_EQ(cursor.staff, 0) << c.up;
        EXPECT_EQ(cursor.lineOnStaff, c.step) << c.up << " pixels above the reference line";
    }
}

TEST_F(LineHit, APageWithoutStavesFindsNothing)
{
    CScoreCursor cursor;
    cursor.page = static_cast<int16_t>(Score().GetPageCount());
    cursor.bar = 3;
    EXPECT_FALSE(Score().FindStaffAt(10, 10, &cursor));
    cursor.page = -1;
    EXPECT_FALSE(Score().FindStaffAt(10, 10, &cursor));
    EXPECT_EQ(cursor.bar, 3);
    EXPECT_FALSE(Score().FindStaffAt(10, 10, nullptr));
    for (int l = 0; l < Score().GetLineCount(); ++l) {
        for (int s = 0; s < 3; ++s) {
            Score().GetLine(l)->GetStaff(s)->SetVisible(false);
        }
    }
    cursor.page = 0;
    EXPECT_FALSE(Score().FindStaffAt(10, 10, &cursor));
    EXPECT_EQ(cursor.bar, 3);
}

} // namespace
