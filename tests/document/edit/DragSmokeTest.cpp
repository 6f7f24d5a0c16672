// Smoke test under a real X server: a note dragged on a page pane, with its inverted outline shown mid-drag, and
// the page after the drop. The screenshots are left in the build folder for people to look at. Run normally, the
// test starts itself again under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/document/edit/DragTestSupport.h"

#include <filesystem>

#include "edit/CDragNote.h"
#include "foundation/CValueScope.h"
#include "items/CRawNote.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Painting.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/XServerRun.h"

using namespace dragtest;

namespace {

std::filesystem::path DragShotPath(const char* name)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

class DragSmoke : public DragTest {};

} // namespace

TEST_F(DragSmoke, ScreenshotsOfANoteMidDragAndAfterTheDrop)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("DragSmoke.*", DragShotPath("smoke-drag-dropped.png"));
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    CValueScope<bool> noPlaceholders(CBarItem::s_suppressPlaceholders, true);
    fixture::PortListScope ports(fixture::FixturePorts());
    // The document's tracks name no device of this machine: that notice is answered.
    SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
    OpenWith({ fixture::Note({ .pos = 300 }), fixture::Note({ .time = 480, .pos = 600 }) });
    doc->GetFrame()->MoveWindow(0, 0, 720, 560);
    doc->GetFrame()->RecalcLayout();
    ASSERT_TRUE(WaitUntilShownOnScreen(main->m_hWnd, 200));
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(main->m_hWnd, 20);
    }
    auto* note = static_cast<CRawNote*>(Item(0));
    const POINT from { bar->PosToX(note->GetPos()), staff->StaffPosToY(note->GetHeadLine(0)) };
    const POINT to { from.x, from.y - 3 * staff->GetSpace() };
    GetHitState().part = 0;
    GetHitState().tool = PaletteTool::kNotes;
    auto task = std::make_unique<CDragNote>();
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    task->Begin(doc, note, 4900);
    {
        CClientDC dc(pane);
        PushDrawDC(&dc);
        task->OnButtonDown(from);
        POINT previous = from;
        for (int k = 1; k <= 6; ++k) {
            const POINT p { from.x, from.y + (to.y - from.y) * k / 6 };
            task->OnMouseMove(p, previous, from);
            previous = p;
        }
        PopDrawDC();
    }
    WaitUntilShownOnScreen(main->m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(main->m_hWnd, DragShotPath("smoke-drag-outline.png").c_str()));
    {
        CClientDC dc(pane);
        PushDrawDC(&dc);
        task->OnButtonUp(to, to, from);
        PopDrawDC();
    }
    task->UpdateViews();
    doc->AddUndoTask(std::move(task));
    wintest::PumpPending();
    WaitUntilShownOnScreen(main->m_hWnd, 20);
    EXPECT_GT(static_cast<CRawNote*>(Item(0))->GetHeadKey(0), 60);
    EXPECT_TRUE(SaveScreenshot(main->m_hWnd, DragShotPath("smoke-drag-dropped.png").c_str()));
    SetMessageBoxResponder({});
}
