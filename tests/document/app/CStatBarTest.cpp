// The status bar over the active score: values written only when they changed and all again for another
// document, the view menu's check marks and its command, the page buttons' states and a held button's steps,
// and the page field that does not scroll for the page already current.
#include "tests/app/ScoreWindowSupport.h"

#include <array>

#include "app/CStatBar.h"

using namespace scorewin;

namespace {

// The bar is built inside the test's own main frame, in a fixed order: its window, the indicators,
// a layout pass that places it in the frame, and the panes last. Tests then drive it by hand
// through SetDocument and UpdatePanes.
class StatusBar : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        bar = std::make_unique<CStatBar>();
        ASSERT_TRUE(bar->Create(main));
        ASSERT_TRUE(bar->SetIndicators(CStatBar::Indicators(), CStatBar::IndicatorCount()));
        main->RecalcLayout();
        ASSERT_TRUE(bar->CreatePanes());
    }
    void TearDown() override
    {
        // The responders installed by the tests capture local variables by reference, so none may
        // outlive its test.
        SetPopupMenuResponder(nullptr);
        // The bar's window goes before the base fixture takes its parent down. The handle is null
        // when SetUp stopped before creating it.
        if (bar->m_hWnd != nullptr)
            bar->DestroyWindow();
        bar.reset();
        ScoreWindowTest::TearDown();
    }
    // All five counters come back together, so one comparison shows both which pane was written
    // and that the others were not.
    std::array<int, 5> Writes() const
    {
        return { bar->GetWriteCount(0), bar->GetWriteCount(1), bar->GetWriteCount(2), bar->GetWriteCount(3),
                 bar->GetWriteCount(4) };
    }

    std::unique_ptr<CStatBar> bar;
};

} // namespace

TEST_F(StatusBar, PanesAreWrittenWhenTheyChangeAndAllAgainForAnotherDocument)
{
    bar->UpdatePanes();
    EXPECT_STREQ(bar->GetViewPane().GetShownText(), "");
    // Starting from "x" proves that the field really delivers an empty text and did not just leave
    // the buffer alone.
    char text[16] = "x";
    bar->GetPageField().GetText(text, sizeof text);
    EXPECT_STREQ(text, "") << "no document, no page";
    EXPECT_FALSE(bar->GetNextPage().IsButtonEnabled());

    auto first = PagesDocument(3);
    // Both documents have the same pages, zoom and arrangement, so the panes' texts cannot tell
    // them apart.
    CVesDoc* a = Open(*first, 2, 100, 200, 200);
    auto second = PagesDocument(3);
    CVesDoc* b = Open(*second, 2, 100, 200, 200);
    bar->SetDocument(a);
    bar->UpdatePanes();
    EXPECT_EQ(Writes(), (std::array<int, 5> { 1, 1, 1, 1, 1 }));
    EXPECT_STREQ(bar->GetViewPane().GetShownText(), "100%");
    EXPECT_STREQ(bar->GetVoicePane().GetShownText(), "1");
    bar->UpdatePanes();
    EXPECT_EQ(Writes(), (std::array<int, 5> { 1, 1, 1, 1, 1 })) << "nothing changed, nothing written";
    // Voice -1 stands for all voices. Only the voice pane, at index 2, changes, so only its count
    // rises to 2.
    a->SetCurrentVoice(-1);
    bar->UpdatePanes();
    EXPECT_STREQ(bar->GetVoicePane().GetShownText(), "All");
    EXPECT_EQ(Writes(), (std::array<int, 5> { 1, 1, 2, 1, 1 }));
    // The second document now shows exactly what the bar already shows. Comparing texts alone
    // would write nothing, so the expected counts, each one higher than before, come from the
    // change of document.
    b->SetCurrentVoice(-1);
    bar->SetDocument(b);
    bar->UpdatePanes();
    EXPECT_EQ(Writes(), (std::array<int, 5> { 2, 2, 3, 2, 2 })) << "the same values, written once for the new document";
    // Pages count from 0 in the document and from 1 in the field, so page 2 shows as 3.
    b->GoToPage(2);
    bar->UpdatePanes();
    char page[16] = {};
    bar->GetPageField().GetText(page, sizeof page);
    EXPECT_STREQ(page, "3");
}

TEST_F(StatusBar, TheViewMenuChecksTheZoomAndArrangementAndSendsTheChoice)
{
    auto source = PagesDocument(2);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    bar->SetDocument(doc);
    const UINT zoomItems[] = { 38000, 38001, 38002, 38003, 38013, 38010, 38011 };
    struct Case {
        int16_t zoom;
        UINT checked;
    };
    // 120 % has no menu item of its own, so 0 here means that no zoom item may be checked.
    const Case cases[] = { { 120, 0 }, { 150, 38002 }, { 70, 38010 } };
    for (const Case& c : cases) {
        doc->SetZoom(c.zoom, TRUE);
        std::vector<UINT> checked;
        UINT arrangement = 0;
        // The responder takes the user's place: it reads the check marks while the menu is up and
        // returns the command chosen.
        SetPopupMenuResponder([&](HMENU menu, POINT) {
            for (UINT id : zoomItems)
                if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED)
                    checked.push_back(id);
            for (UINT id : { 38004u, 38005u, 38006u })
                if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED)
                    arrangement = id;
            // Choosing 100 % in each round also proves a change, since no case starts at that
            // zoom.
            return 38003u;
        });
        bar->GetViewPane().OnClick(2, 2, 0);
        EXPECT_EQ(checked, c.checked ? std::vector<UINT> { c.checked } : std::vector<UINT> {}) << c.zoom << " %";
        EXPECT_EQ(arrangement, 38006u);
        EXPECT_EQ(doc->GetZoom(), 100) << "the chosen item reaches the document";
        // The pane shows the new zoom with no call to UpdatePanes in between.
        EXPECT_STREQ(bar->GetViewPane().GetShownText(), "100%");
    }
}

TEST_F(StatusBar, TheVoiceAndTrackMenusSetTheCursor)
{
    auto source = PagesDocument(2, 3);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    bar->SetDocument(doc);
    struct Case {
        CSBMenu* pane;
        UINT chosen;
        bool allVoices;
        int voice;
        int track;
        const char* shown;
    };
    // The cases build on one another in the same document. Choosing All keeps voice 2 in the
    // cursor, and the track case still finds both. Track command 3 selects track index 2.
    const Case cases[] = {
        { &bar->GetVoicePane(), 35902, false, 2, 0, "3" },
        { &bar->GetVoicePane(), 4906, true, 2, 0, "All" },
        { &bar->GetTrackPane(), 3, true, 2, 2, nullptr },
    };
    for (const Case& c : cases) {
        // 99 is no position in these menus, so it remains if nothing is checked.
        UINT checkedPosition = 99;
        SetPopupMenuResponder([&](HMENU menu, POINT) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
                if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
                    checkedPosition = static_cast<UINT>(i);
            return c.chosen;
        });
        // The state is read before the click because the menu's mark shows the old choice. All
        // sits at position 0 and voice v at v + 1, so the second case, starting from voice 2,
        // expects position 3.
        const bool wasAll = doc->GetCursor().allVoices;
        const int wasVoice = doc->GetCursor().voice;
        c.pane->OnClick(2, 2, 0);
        if (c.pane == &bar->GetVoicePane()) {
            EXPECT_EQ(checkedPosition, wasAll ? 0u : static_cast<UINT>(wasVoice + 1)) << c.chosen;
        }
        EXPECT_EQ(doc->GetCursor().allVoices, c.allVoices) << c.chosen;
        EXPECT_EQ(doc->GetCursor().voice, c.voice) << c.chosen;
        EXPECT_EQ(doc->GetCursor().track, c.track) << c.chosen;
        if (c.shown != nullptr) {
            EXPECT_STREQ(c.pane->GetShownText(), c.shown) << c.chosen;
        }
    }
}

TEST_F(StatusBar, PageButtonsFollowThePageAndAHeldButtonStopsAtTheLastPage)
{
    auto one = PagesDocument(1);
    CVesDoc* single = Open(*one, 2, 100, 200, 200);
    bar->SetDocument(single);
    bar->UpdatePanes();
    EXPECT_FALSE(bar->GetPreviousPage().IsButtonEnabled());
    EXPECT_FALSE(bar->GetNextPage().IsButtonEnabled());

    auto ten = PagesDocument(10);
    CVesDoc* doc = Open(*ten, 2, 100, 200, 200);
    bar->SetDocument(doc);
    doc->GoToPage(9);
    bar->UpdatePanes();
    EXPECT_TRUE(bar->GetPreviousPage().IsButtonEnabled());
    EXPECT_FALSE(bar->GetNextPage().IsButtonEnabled());
    doc->GoToPage(0);
    bar->UpdatePanes();
    EXPECT_FALSE(bar->GetPreviousPage().IsButtonEnabled());
    EXPECT_TRUE(bar->GetNextPage().IsButtonEnabled());

    apptest::ClockTender tender;
    // A click steps once.
    ScriptedInput().Click(bar->GetNextPage().m_hWnd, 5, 5).Run();
    apptest::Pump();
    EXPECT_EQ(doc->GetCursor().page, 1);
    // Held down, it steps on and stops on the last page.
    ScriptedInput().MoveTo(bar->GetNextPage().m_hWnd, 5, 5).Press().Run();
    EXPECT_EQ(doc->GetCursor().page, 9);
    ScriptedInput().Release().Run();
    apptest::Pump();
    // Letting go must not count as one more click.
    EXPECT_EQ(doc->GetCursor().page, 9);
    EXPECT_FALSE(bar->GetNextPage().IsButtonEnabled());
}

TEST_F(StatusBar, EnteringTheCurrentPageAgainDoesNotScroll)
{
    auto source = PagesDocument(3);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    // The view is lower than the 200 pixel page, which leaves it something to scroll.
    SizeView(doc, 200, 150);
    bar->SetDocument(doc);
    bar->UpdatePanes();
    CVesView* view = doc->GetView();
    view->ScrollToPosition(POINT { 0, 50 });
    CSBNumeric& field = bar->GetPageField();
    // Page 1 is current but scrolled 50 pixels down. Going to it again would jump back to its top,
    // so the unchanged 50 shows that the entry was ignored.
    field.SetValue(1);
    field.OnValueEntered();
    EXPECT_EQ(view->GetScrollPosition().y, 50);
    field.SetValue(2);
    field.OnValueEntered();
    EXPECT_EQ(doc->GetCursor().page, 1);
    // One page of 200 and one gap of 6 make the second page's scroll position 206.
    EXPECT_EQ(view->GetScrollPosition().y, 206);
    // The measure field moves the cursor to its measure.
    CSBNumeric& measure = bar->GetBarField();
    measure.SetValue(3);
    measure.OnValueEntered();
    // The field counts measures from 1, so 3 becomes index 2. With one measure on each page, that
    // is also page index 2.
    EXPECT_EQ(doc->GetCursor().bar, 2);
    EXPECT_EQ(doc->GetCursor().page, 2);
}
