// Regions that are filled or inverted lie in logical units: the window origin moves them as it moves every other
// drawing, while a clip region stays in device units.
#include "tests/platform/gdi/GdiTestSupport.h"

TEST_F(ScreenImageTest, FilledAndInvertedRegionsFollowTheWindowOrigin)
{
    CRgn region;
    ASSERT_TRUE(region.CreateRectRgn(110, 60, 120, 70));
    CBrush black(kBlack);
    m_dc.SetWindowOrg(100, 50);
    m_dc.FillRgn(&region, &black);
    EXPECT_EQ(Ink(), CRect(10, 10, 20, 20));
    m_dc.InvertRgn(region);
    EXPECT_EQ(Ink(), CRect());
    // A clip region is in device units whatever the origin.
    CRgn clip;
    ASSERT_TRUE(clip.CreateRectRgn(0, 0, 15, 15));
    m_dc.SelectClipRgn(&clip);
    m_dc.FillRgn(&region, &black);
    EXPECT_EQ(Ink(), CRect(10, 10, 15, 15));
}
