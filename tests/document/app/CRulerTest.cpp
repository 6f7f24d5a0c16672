// The rulers and the corner box read from their pixels: inch and centimetre scales at several zooms, each page's
// scale starting at its tile, the mark drawn and removed in inverting mode, and the one unit of every window.
#include "tests/app/ScoreWindowSupport.h"

#include "app/CCorner.h"
#include "app/CRuler.h"

using namespace scorewin;

namespace {

// The unit is one variable shared by every ruler, so it is set back to inches on both sides of
// each test. A test that stops halfway in centimetres would otherwise change the scale the next
// one reads.
class Rulers : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        RulerUnitsMetric = 0;
    }
    void TearDown() override
    {
        RulerUnitsMetric = 0;
        ScoreWindowTest::TearDown();
    }
    // Pure black alone counts, so a probe has to hit the tick's own pixel; a grey or neighbouring
    // pixel reads as not dark.
    static bool Dark(CWnd* ruler, int x, int y) { return PixelOf(ruler, x, y) == RGB(0, 0, 0); }
    // UpdateWindow paints at once instead of waiting for the message queue, so the pixels can be
    // read directly after the call.
    static void Repaint(CWnd* wnd)
    {
        wnd->Invalidate(TRUE);
        wnd->UpdateWindow();
    }
};

} // namespace

TEST_F(Rulers, ScalesReadFromTheirPixels)
{
    auto source = PagesDocument(2);
    CVesDoc* doc = Open(*source, 1, 100, 600, 200);
    CVesView* view = doc->GetView();
    ASSERT_TRUE(view->AreRulersShown());
    CRuler& ruler = doc->GetFrame()->GetHorizontalRuler();
    ASSERT_TRUE(ruler.IsHorizontal());

    struct Probe {
        int x;
        int y;
        bool dark;
        const char* what;
    };
    struct Case {
        const char* name;
        int zoom;
        uint8_t metric;
        std::vector<Probe> probes;
    };
    // Each x is 7 pixels plus the zoomed distance. At 100 % an inch is 72, giving 79, and a
    // quarter inch is 18, giving 25; 1 cm at 50 % is about 14, giving 21. A small y is reached by
    // long ticks only, while y 15 is reached by the short ones too.
    const Case cases[] = {
        { "inches at 100 %",
          100,
          0,
          { { 79, 4, true, "a whole inch 72 points in" },
            { 43, 12, true, "a half inch at 36 points" },
            { 43, 4, false, "a half-inch tick is shorter" },
            { 25, 12, true, "a quarter inch" },
            { 11, 15, true, "a sixteenth" },
            { 11, 12, false, "a sixteenth is the shortest" } } },
        { "centimetres at 50 %",
          50,
          1,
          { { 78, 4, true, "5 cm is numbered" },
            { 148, 4, true, "10 cm is numbered" },
            { 21, 14, true, "1 cm has a short tick" },
            { 21, 4, false, "1 cm is not numbered" },
            { 35, 4, false, "2 cm is not numbered" },
            { 10, 15, false, "no millimetre ticks" },
            { 14, 15, true, "half centimetres" } } },
        { "centimetres at 100 %",
          100,
          1,
          { { 35, 4, true, "every centimetre is numbered" }, { 10, 15, true, "millimetres" } } },
    };
    for (const Case& c : cases) {
        doc->SetZoom(static_cast<int16_t>(c.zoom), TRUE);
        // Writing the variable directly tells no window, so the ruler has to be repainted by hand
        // before it is probed.
        RulerUnitsMetric = c.metric;
        Repaint(&ruler);
        for (const Probe& p : c.probes)
            EXPECT_EQ(Dark(&ruler, p.x, p.y), p.dark) << c.name << ": " << p.what << " (" << p.x << ", " << p.y << ")";
    }
}

TEST_F(Rulers, AtOtherZoomsEachPagesScaleStartsAtItsTile)
{
    auto source = PagesDocument(2);
    CVesDoc* doc = Open(*source, 1, 200, 200, 200);
    CVesView* view = doc->GetView();
    CRuler& ruler = doc->GetFrame()->GetHorizontalRuler();
    Repaint(&ruler);
    const RECT second = PaneRect(view, view->GetPagePane(1));
    // A gap of 6, the first page's 200 doubled by the zoom, and another gap of 6 put the second
    // tile at 412.
    ASSERT_EQ(second.left, 6 + 400 + 6);
    EXPECT_TRUE(Dark(&ruler, second.left + 1, 4)) << "the second page's 0 is at its tile";
    EXPECT_TRUE(Dark(&ruler, second.left + 1 + 144, 4)) << "its first inch, zoomed";
    // With an unzoomed pitch the second page's 0 would fall at 6 + 1 + 200 + 6 = 213, so that
    // pixel must stay light.
    EXPECT_FALSE(Dark(&ruler, 6 + 1 + 200 + 6, 4)) << "not at the unzoomed page's pitch";
    // The vertical ruler mirrors the horizontal one.
    CRuler& down = doc->GetFrame()->GetVerticalRuler();
    Repaint(&down);
    EXPECT_TRUE(Dark(&down, 4, 7 + 144)) << "an inch down the page at 200 %";
}

TEST_F(Rulers, TheMarkIsDrawnAndRemovedInInvertingMode)
{
    auto source = PagesDocument(1);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    CRuler& ruler = doc->GetFrame()->GetHorizontalRuler();
    Repaint(&ruler);
    const COLORREF before = PixelOf(&ruler, 50, 6);
    ruler.SetMark(50);
    EXPECT_NE(PixelOf(&ruler, 50, 6), before);
    // Inverting the same pixels twice restores them, so a repeated position has to be skipped or
    // the mark would vanish.
    ruler.SetMark(50);
    EXPECT_NE(PixelOf(&ruler, 50, 6), before) << "the same place draws nothing again";
    // Painting wipes the inverted pixels. If the mark were not put back, the removal below would
    // invert plain background and leave a ghost.
    Repaint(&ruler);
    EXPECT_NE(PixelOf(&ruler, 50, 6), before) << "a repaint keeps the mark";
    ruler.SetMark(-1);
    EXPECT_EQ(PixelOf(&ruler, 50, 6), before);
    EXPECT_EQ(ruler.GetMark(), -1);
}

TEST_F(Rulers, TwoCornerClicksGiveInchesInEveryWindow)
{
    auto first = PagesDocument(1);
    CVesDoc* a = Open(*first, 2, 100, 200, 200);
    auto second = PagesDocument(1);
    CVesDoc* b = Open(*second, 2, 100, 200, 200);
    CRuler& rulerOfA = a->GetFrame()->GetHorizontalRuler();
    Repaint(&rulerOfA);
    // At 35 pixels the centimetre scale numbers 1 cm; the inch scale has no tick there.
    EXPECT_FALSE(Dark(&rulerOfA, 35, 4));
    // The click goes to the second window's corner while the pixels are read from the first
    // window's ruler.
    CCorner& corner = b->GetFrame()->GetCorner();
    ScriptedInput().Click(corner.m_hWnd, 5, 5).Run();
    apptest::Pump();
    EXPECT_EQ(RulerUnitsMetric, 1);
    EXPECT_TRUE(Dark(&rulerOfA, 35, 4)) << "the other window's ruler shows centimetres too";
    ScriptedInput().Click(corner.m_hWnd, 5, 5).Run();
    apptest::Pump();
    EXPECT_EQ(RulerUnitsMetric, 0);
    EXPECT_FALSE(Dark(&rulerOfA, 35, 4));
    EXPECT_TRUE(Dark(&rulerOfA, 79, 4));
}
