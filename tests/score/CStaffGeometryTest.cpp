// A staff's positions and their y, with the half-pixel rounding hint; fractions of its space in pixels; its scaled
// pen; its fixed note line; and the rounding of item units at a zoom.
#include <gtest/gtest.h>

#include <vector>

#include "draw/CurrentContext.h"
#include "score/CStaff.h"
#include "tests/support/RecordingArtist.h"

namespace {

// A staff record in memory of its own.
class StaffFixture {
public:
    StaffFixture(BYTE space, int16_t referenceY)
    {
        m_staff = new (m_memory) CStaff();
        m_staff->SetSpace(space);
        m_staff->SetReferenceY(referenceY);
        m_staff->SetLineMask(StaffRecord::kFiveLines);
    }
    CStaff* operator->() { return m_staff; }

private:
    alignas(8) BYTE m_memory[StaffRecord::kMemorySize] {};
    CStaff* m_staff;
};

class StaffGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        Current() = CurrentContext {};
        Current().artist = &m_artist;
    }
    void TearDown() override { Current() = CurrentContext {}; }
    RecordingArtist m_artist;
};

TEST_F(StaffGeometry, PositionsToYAndBackWithTheRoundingHint)
{
    struct Case {
        BYTE space;
        int pos;
        int y;
        int hint;
    };
    const Case cases[] = {
        { 6, 0, 100, 0 },
        { 6, 4, 88, 0 },
        { 6, -4, 112, 0 },
        { 6, 1, 97, 0 },
        { 6, -1, 103, 0 },
        // An odd space leaves half pixels: they round up the page, on either side of the reference line.
        { 7, 1, 97, 1 },
        { 7, -1, 104, 1 },
        { 7, 2, 93, 0 },
        { 7, -3, 111, 1 },
    };
    for (const Case& c : cases) {
        StaffFixture staff(c.space, 100);
        m_artist.SetRoundHint(9);
        EXPECT_EQ(staff->StaffPosToY(c.pos), c.y) << int(c.space) << " " << c.pos;
        EXPECT_EQ(m_artist.GetRoundHint(), c.hint) << int(c.space) << " " << c.pos;
        int16_t rest = 99;
        EXPECT_EQ(staff->YToStaffPosOffset(c.y, &rest), c.pos) << int(c.space) << " " << c.pos;
        EXPECT_LE(std::abs(rest), 30) << "less than half a step left over";
    }
    StaffFixture staff(6, 100);
    // A fine offset moves down in staff units; a y between positions gives the nearest and the rest.
    EXPECT_EQ(staff->StaffPosOffsetToY(2, 60), 97);
    int16_t rest = 0;
    EXPECT_EQ(staff->YToStaffPosOffset(95, &rest), 2);
    EXPECT_EQ(rest, 20);
    EXPECT_EQ(staff->YToStaffPosOffset(110, nullptr), -3);
}

TEST_F(StaffGeometry, SpaceFractionsPenAndFixedLine)
{
    StaffFixture staff(8, 100);
    EXPECT_EQ(staff->QuarterSpacesToPixels(3), 6);
    EXPECT_EQ(staff->QuarterSpacesToPixels(-14), -28);
    EXPECT_EQ(staff->HalfSpacesToPixels(5), 20);
    // The pen follows the space: w x (6 - (6 - space) / 2) / 6.
    struct Pen {
        BYTE space;
        int width;
        int expected;
    };
    for (const Pen p : { Pen { 6, 20, 20 }, Pen { 8, 30, 35 }, Pen { 2, 60, 40 }, Pen { 12, 12, 18 } }) {
        StaffFixture s(p.space, 0);
        m_artist.Clear();
        EXPECT_EQ(s->SetScaledPenWidth(p.width), p.expected) << int(p.space);
        ASSERT_EQ(m_artist.CallsOf("SetPenWidth").size(), 1u);
        EXPECT_EQ(m_artist.CallsOf("SetPenWidth")[0].args[0], p.expected);
    }
    struct Fixed {
        uint16_t mask;
        int line;
    };
    for (const Fixed f : { Fixed { StaffRecord::kFiveLines, 0 }, Fixed { 0x100, 0 }, Fixed { 0x400, 4 },
                           Fixed { 0x0E0, -4 }, Fixed { 0x1F00, 4 } }) {
        staff->SetLineMask(f.mask);
        EXPECT_EQ(staff->GetFixedLine(), f.line) << std::hex << f.mask;
    }
    EXPECT_EQ(staff->GetStemHitMargin(), 2);
    StaffFixture tiny(1, 0);
    EXPECT_EQ(tiny->GetStemHitMargin(), 1);
}

TEST_F(StaffGeometry, LedgerLinesOnlyBeyondTheStaff)
{
    StaffFixture staff(6, 100);
    for (int pos : { -5, 0, 5 }) {
        staff->DrawLedgerLines(40, pos);
    }
    EXPECT_TRUE(m_artist.CallsOf("DrawLedgerLines").empty());
    staff->DrawLedgerLines(40, -7);
    ASSERT_EQ(m_artist.CallsOf("DrawLedgerLines").size(), 1u);
    EXPECT_EQ(m_artist.CallsOf("DrawLedgerLines")[0].args[0], 40);
    EXPECT_EQ(m_artist.CallsOf("DrawLedgerLines")[0].args[1], 100);
    EXPECT_EQ(m_artist.CallsOf("DrawLedgerLines")[0].args[2], -7);
}

} // namespace
