// Smoke test under a real X server: a frame with the main tool bar docked, the transport and text-style bars and
// every palette floating over it. A screenshot is left in the build folder for people to look at. Run normally,
// the test starts itself again under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/app/PaletteTestSupport.h"

#include <filesystem>
#include <string>

#include "platform/app/PlatformInfo.h"
#include "platform/win/Painting.h"
#include "tests/support/PaletteDoubles.h"
#include "tests/support/XServerRun.h"

using namespace palettetest;

namespace {

std::filesystem::path PaletteShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-palettes.png";
}

class PaletteSmoke : public apptest::AppTest {};

} // namespace

TEST_F(PaletteSmoke, ScreenshotOfTheBarsAndEveryPaletteFloating)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("PaletteSmoke.*", PaletteShotPath(), "1280x900x24");
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    ASSERT_TRUE(EnsurePaletteResources());
    testsupport::NumberedExpressions library(30);
    CurrentTool() = CurrentToolRecord {};

    ToolBoxSet palettes;
    CTransport transport;
    CStyleBar styleBar;
    CMainToolBar bar;
    auto* frame = new PaletteFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Palettes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1240, 860)));
    frame->bar = &bar;
    ASSERT_TRUE(bar.Create(frame, &palettes, &transport, &styleBar));
    frame->RecalcLayout();

    // The bars along the top, the palettes in rows below them.
    RECT client {};
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    transport.Float(POINT { client.left + 10, client.top + 50 });
    frame->FloatControlBar(&styleBar, CPoint(client.left + 330, client.top + 50));
    frame->ShowControlBar(&styleBar, TRUE, FALSE);
    int x = client.left + 10, y = client.top + 120, rowHeight = 0;
    for (int i = 0; i < ToolBoxSet::kCount; ++i) {
        CToolBox* box = palettes.All(i);
        const CSize size = box->CalcFixedLayout(FALSE, TRUE);
        if (x + size.cx + 12 > client.right - 10) {
            x = client.left + 10;
            y += rowHeight + 34;
            rowHeight = 0;
        }
        frame->FloatControlBar(box, CPoint(x, y));
        frame->ShowControlBar(box, TRUE, FALSE);
        x += size.cx + 22;
        rowHeight = std::max<int>(rowHeight, size.cy);
    }
    palettes.notes.SelectButton(4);
    palettes.notes.SelectButton(CNoteTools::kSingleDot);
    palettes.clefs.SelectButton(1);
    palettes.expressions.SelectButton(2);

    ASSERT_TRUE(WaitUntilShownOnScreen(frame->m_hWnd, 200));
    wintest::PumpPending();
    WaitUntilShownOnScreen(frame->m_hWnd, 20);
    wintest::PumpPending();
    WaitUntilShownOnScreen(frame->m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(frame->m_hWnd, PaletteShotPath().c_str()));
    frame->DestroyWindow();
    wintest::PumpPending();
}
