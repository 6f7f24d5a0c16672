// Smoke test under a real X server: a page pane with the Notes tool's entry marker and its ledger lines above the
// first staff, as the mouse-over draws them. The screenshot is left in the build folder for people to look at.
// Run normally, the test starts itself again under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/app/ScoreWindowSupport.h"

#include <filesystem>
#include <string>

#include "foundation/CValueScope.h"
#include "foundation/CurrentTool.h"
#include "platform/app/PlatformInfo.h"
#include "platform/win/Painting.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "tests/support/XServerRun.h"

using namespace scorewin;

namespace {

std::filesystem::path PageMouseShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-entry-marker.png";
}

class PageMouseSmoke : public ScoreWindowTest {};

} // namespace

TEST_F(PageMouseSmoke, ScreenshotOfTheEntryMarkerWithLedgerLinesAboveAStaff)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("PageMouseSmoke.*", PageMouseShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    CValueScope<bool> noPlaceholders(CBarItem::s_suppressPlaceholders, true);
    fixture::PortListScope ports(fixture::FixturePorts());
    const CurrentToolRecord saved = CurrentTool();

    auto source = fixture::MakeFixtureDocument();
    CVesDoc* doc = Open(*source, 1, 100);
    ASSERT_NE(doc, nullptr);
    doc->GetFrame()->MoveWindow(0, 0, 720, 560);
    doc->GetFrame()->RecalcLayout();
    doc->SetCursorBar(0, TRUE);
    doc->SetCurrentPane();
    ASSERT_TRUE(WaitUntilShownOnScreen(main->m_hWnd, 200));
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(main->m_hWnd, 20);
    }
    CPagePane* pane = doc->GetView()->GetPagePane(0);
    CStaff* staff = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0);
    RECT client;
    pane->GetClientRect(&client);
    CurrentTool().tool = kToolNotes;
    CurrentTool().entryMode = kEntryRest;
    // Four spaces above the reference line: two ledger lines over a five-line staff.
    pane->OnMouseOver(client.right / 3, staff->GetReferenceY() - 4 * staff->GetSpace(), 0);
    EXPECT_EQ(pane->GetEntryMarkerBar(), 0);
    wintest::PumpPending();
    WaitUntilShownOnScreen(main->m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(main->m_hWnd, PageMouseShotPath().c_str()));
    CurrentTool() = saved;
}
