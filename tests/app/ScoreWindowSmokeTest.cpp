// Smoke test under a real X server: the fixture score in its window, two pages side by side with the rulers and
// the caret, and the status bar below. A screenshot is left in the build folder for people to look at. Run
// normally, the test starts itself again under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/app/ScoreWindowSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CStatBar.h"
#include "foundation/CValueScope.h"
#include "platform/app/PlatformInfo.h"
#include "platform/win/Painting.h"
#include "score/CBarItem.h"

using namespace scorewin;

namespace {

std::filesystem::path ShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-score-window.png";
}

class ScoreWindowSmoke : public ScoreWindowTest {};

} // namespace

TEST_F(ScoreWindowSmoke, ScreenshotOfTheFixtureScoreWithRulersCaretAndStatusBar)
{
    if (!std::getenv("BREVANO_SMOKE_X")) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        std::filesystem::remove(ShotPath());
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        const std::string command = "xvfb-run -a -s '-screen 0 1024x768x24' env BREVANO_SMOKE_X=1 QT_QPA_PLATFORM=xcb "
                                    "ASAN_OPTIONS=detect_leaks=0 '" +
                                    self + "' --gtest_filter=ScoreWindowSmoke.* >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "the run under the X server failed";
        ASSERT_TRUE(std::filesystem::exists(ShotPath()));
        EXPECT_GT(std::filesystem::file_size(ShotPath()), 1000u);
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
    EXPECT_TRUE(SaveScreenshot(main->m_hWnd, ShotPath().c_str()));
    bar.DestroyWindow();
}
