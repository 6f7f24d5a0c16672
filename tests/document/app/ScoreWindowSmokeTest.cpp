// Smoke test under a real X server: the fixture score in its window, two pages side by side with the rulers and
// the caret, and the status bar below. A screenshot is left in the build folder for people to look at. Run
// normally, the test starts itself again under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/app/ScoreWindowSupport.h"

#include <filesystem>
#include <string>

#include "app/CStatBar.h"
#include "foundation/CValueScope.h"
#include "platform/app/PlatformInfo.h"
#include "platform/win/Painting.h"
#include "score/CBarItem.h"
#include "tests/support/XServerRun.h"

using namespace scorewin;

namespace {

std::filesystem::path ScoreWindowShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-score-window.png";
}

class ScoreWindowSmoke : public ScoreWindowTest {};

} // namespace

TEST_F(ScoreWindowSmoke, ScreenshotOfTheFixtureScoreWithRulersCaretAndStatusBar)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("ScoreWindowSmoke.*", ScoreWindowShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    // Kinds of items without a shape of their own yet are left out of the picture.
    CValueScope<bool> noPlaceholders(CBarItem::s_suppressPlaceholders, true);
    fixture::PortListScope ports(fixture::FixturePorts());
    CStatBar bar;
    ASSERT_TRUE(bar.Create(main));
    ASSERT_TRUE(bar.SetIndicators(CStatBar::Indicators(), CStatBar::IndicatorCount()));
    main->MoveWindow(0, 0, 1000, 740);
    main->RecalcLayout();
    ASSERT_TRUE(bar.CreatePanes());

    auto source = fixture::MakeFixtureDocument();
    CVesDoc* doc = Open(*source, 1, 50);
    ASSERT_NE(doc, nullptr);
    doc->GetFrame()->MoveWindow(0, 0, 720, 560);
    doc->GetFrame()->RecalcLayout();
    doc->SetCursorBar(1, TRUE);
    doc->GetCursor().position = 800;
    doc->SetCurrentPane();
    bar.SetDocument(doc);
    bar.UpdatePanes();
    ASSERT_TRUE(WaitUntilShownOnScreen(main->m_hWnd, 200));
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(main->m_hWnd, 20);
    }
    doc->GetCurrentPane()->SetCaretEnabled(TRUE);
    doc->GetCurrentPane()->ToggleCaret();
    ASSERT_TRUE(doc->IsCaretDrawn());
    doc->GetFrame()->GetHorizontalRuler().SetMark(200);
    wintest::PumpPending();
    WaitUntilShownOnScreen(main->m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(main->m_hWnd, ScoreWindowShotPath().c_str()));
    bar.DestroyWindow();
}
