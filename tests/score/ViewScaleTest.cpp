// The view's rounding of distances: scaling to a zoom rounds up only from .51, twips become pixels through it on
// pages and (by the staff's size) on staves, and the inverse conversions give back what was scaled.
#include <gtest/gtest.h>

#include <memory>

#include "draw/CurrentContext.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/ViewScale.h"

namespace {

// Values where rounding a half up would answer otherwise say so.
struct ScaleCase {
    int zoom;
    int32_t value;
    int32_t scaled; // ScaleToView
    int32_t pixels; // the value as twips, in pixels
};

const ScaleCase kScaleCases[] = {
    { 50, 13, 6, 0 },                                                                        // half up: 7
    { 50, 39, 19, 0 },                                                                       // half up: 20, one pixel
    { 50, 1440, 720, 36 },    { 75, 2, 1, 0 },                                               // half up: 2
    { 75, 26, 19, 0 },                                                                       // half up: 20, one pixel
    { 75, 1440, 1080, 54 },   { 100, 13, 13, 0 }, { 100, 20, 20, 1 }, { 100, -20, -20, -1 }, // negative values round as
                                                                                             // their magnitude
    { 150, 1, 1, 0 },                                                                        // half up: 2
    { 150, 13, 19, 0 },                                                                      // half up: 20, one pixel
    { 150, -13, -19, 0 },                                                                    // half up: -20, one pixel
    { 150, 1440, 2160, 108 }, { 200, 13, 26, 1 }, { 200, 9, 18, 0 },  { 400, 5, 20, 1 },     { 400, 4, 16, 0 },
};

TEST(ViewScale, ScalingRoundsUpOnlyPastTheHalf)
{
    for (const ScaleCase& c : kScaleCases) {
        EXPECT_EQ(ScaleToViewAt(c.value, c.zoom), c.scaled) << c.value << " at " << c.zoom << " %";
        EXPECT_EQ(TwipsToPixelsAt(c.value, c.zoom), c.pixels) << c.value << " twips at " << c.zoom << " %";
    }
}

TEST(ViewScale, TheInverseGivesBackWhatWasScaled)
{
    for (const int zoom : { 50, 75, 100, 150, 200, 400 }) {
        for (int32_t v = -300; v <= 300; ++v) {
            // Above 100 % every value has a view distance of its own; below it every view distance is reached.
            if (zoom >= 100) {
                ASSERT_EQ(ScaleFromViewAt(ScaleToViewAt(v, zoom), zoom), v) << v << " at " << zoom << " %";
            }
            if (zoom <= 100) {
                ASSERT_EQ(ScaleToViewAt(ScaleFromViewAt(v, zoom), zoom), v) << v << " at " << zoom << " %";
            }
        }
    }
}

// A document with one page and one system of two staves, and a staff at half size.
class ViewConversions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Score().BuildStructure(2, 2));
        m_doc.LayoutAllPages(FALSE);
        Current() = CurrentContext {};
        Current().doc = &m_doc;
    }
    void TearDown() override { Current() = CurrentContext {}; }
    CScore& Score() { return *m_doc.GetScore(); }

    CVesDoc m_doc;
};

TEST_F(ViewConversions, PagesConvertByTheRuleAtTheirDocumentsZoom)
{
    const CPage* page = Score().GetPage(0);
    for (const ScaleCase& c : kScaleCases) {
        m_doc.SetZoom(static_cast<int16_t>(c.zoom));
        EXPECT_EQ(page->ScaleToView(c.value), c.scaled) << c.value << " at " << c.zoom << " %";
        EXPECT_EQ(page->UnitsToPixels(c.value), c.pixels) << c.value << " twips at " << c.zoom << " %";
    }
    for (const int zoom : { 50, 75, 100, 150, 200, 400 }) {
        m_doc.SetZoom(static_cast<int16_t>(zoom));
        for (int32_t pixels = -40; pixels <= 40; ++pixels) {
            ASSERT_EQ(page->UnitsToPixels(page->PixelsToUnits(pixels)), pixels) << pixels << " at " << zoom << " %";
        }
    }
}

TEST_F(ViewConversions, StavesScaleByTheRuleAtFullSizeAndGiveBackTheirUnits)
{
    CStaff* staff = Score().GetLine(0)->GetStaff(0);
    for (const ScaleCase& c : kScaleCases) {
        m_doc.SetZoom(static_cast<int16_t>(c.zoom));
        EXPECT_EQ(staff->ScaleToView(c.value), c.scaled) << c.value << " at " << c.zoom << " %";
        EXPECT_EQ(staff->ScaleToView(c.value, c.zoom), c.scaled) << c.value << " at " << c.zoom << " %";
    }
    // Staff units are 1/120 of the space; each pixel has units that give it back.
    for (const int space : { 3, 6, 7, 13 }) {
        staff->SetSpace(static_cast<BYTE>(space));
        for (int32_t pixels = -30; pixels <= 30; ++pixels) {
            ASSERT_EQ(staff->UnitsToPixels(staff->PixelsToUnits(pixels)), pixels) << pixels << " at space " << space;
        }
    }
}

} // namespace
