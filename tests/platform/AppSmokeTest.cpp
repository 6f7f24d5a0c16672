// Smoke test under a real X server: the test application (MDI frame, two score-less document windows, a tool
// bar and a status bar) runs under xvfb-run and leaves a screenshot in the build folder for people to look at.
// Run normally, the test starts itself again under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/platform/WinTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/app/CDocTemplate.h"
#include "platform/app/CDocument.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CStatusBar.h"
#include "platform/app/CToolBar.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"
#include "platform/win/Menu.h"
#include "platform/win/Painting.h"
#include "tests/support/XServerRun.h"

using namespace wintest;

namespace {
// The test body has two roles, chosen by InsideXServerRun: the outer one launches the run under
// the X server, and the inner one builds the application and saves the picture. Both get the same
// path from AppShotPath, which puts the file beside the test executable. The inner role registers
// strings, a menu and tool bar images first, because CSmokeApp and CSmokeMain load them by id
// while InitInstance runs.
std::filesystem::path AppShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-mdi-frame.png";
}

class CSmokeDoc : public CDocument {
    DECLARE_DYNCREATE(CSmokeDoc)
};
IMPLEMENT_DYNCREATE(CSmokeDoc, CDocument)

// An empty page: white with a staff of five lines.
class CSmokeView : public CView {
    DECLARE_DYNCREATE(CSmokeView)
public:
    void OnDraw(CDC* dc) override
    {
        RECT rc;
        GetClientRect(&rc);
        dc->FillSolidRect(&rc, RGB(255, 255, 255));
        // The lines lie 8 pixels apart, at y = 40, 48, 56, 64 and 72, with a margin of 20 on both
        // sides.
        for (int i = 0; i < 5; ++i)
            dc->FillSolidRect(20, 40 + 8 * i, rc.right - 40, 1, RGB(0, 0, 0));
    }
};
IMPLEMENT_DYNCREATE(CSmokeView, CView)

class CSmokeMain : public CMDIFrameWnd {
public:
    CToolBar toolBar;
    CStatusBar statusBar;

protected:
    int OnCreate(LPCREATESTRUCT cs) override
    {
        // The base class goes first, and returning -1 from here makes the creation of the frame
        // fail.
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        if (!toolBar.Create(this) || !toolBar.LoadToolBar(300) || !statusBar.Create(this))
            return -1;
        // The separator makes the first pane, which shows the message text; the other two take CAP
        // and NUM from the string table.
        const UINT indicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM };
        statusBar.SetIndicators(indicators, 3);
        return 0;
    }
};

class CSmokeApp : public CWinApp {
public:
    CSmokeApp() : CWinApp("Brevano Smoke") {}
    BOOL InitInstance() override
    {
        AddDocTemplate(new CMultiDocTemplate(293, RUNTIME_CLASS(CSmokeDoc), RUNTIME_CLASS(CMDIChildWnd),
                                             RUNTIME_CLASS(CSmokeView)));
        auto* frame = new CSmokeMain;
        if (!frame->LoadFrame(128)) {
            delete frame;
            return FALSE;
        }
        // Set before the documents are opened, because MDI child windows find their parent frame
        // through the main window.
        m_pMainWnd = frame;
        frame->MoveWindow(0, 0, 800, 600);
        frame->ShowWindow(SW_SHOW);
        OnFileNew();
        OnFileNew();
        frame->MDITile();
        frame->SetMessageText("Ready");
        return TRUE;
    }
};

class AppSmoke : public WinTest {};
} // namespace

TEST_F(AppSmoke, ScreenshotUnderARealXServer)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("AppSmoke.*", AppShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    const char strings[] =
        "128\tBrevano Smoke\n"
        "293\t\\nuntitled-\\nBrv\\nBrevano Files (*.brv)\\n.brv\\nBrevano.Document\\nBrevano Document\n"
        "59137\tCAP\n59138\tNUM\n";
    // The size leaves out the terminating zero that the compiler adds to the array.
    SetStringTableText(strings, sizeof strings - 1);
    RegisterMenuResource(128, "POPUP &File\n    57600 &New\n    57665 E&xit\nPOPUP &Window\n    57650 &Cascade\n");
    HBITMAP strip = CreateImageBitmap(64, 15);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(strip);
        const COLORREF colors[] = { RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200), RGB(200, 150, 0) };
        // Each image is 16 pixels wide, so four fill the strip of 64. The third square, for
        // instance, starts at 2 * 16 + 2 = 34. The separator in the button list takes no image.
        for (int i = 0; i < 4; ++i)
            dc.FillSolidRect(i * 16 + 2, 2, 12, 11, colors[i]);
        // Releases the strip before the device context goes out of scope, as a bitmap should not
        // stay selected in a context being destroyed.
        dc.SelectObject(old);
    }
    RegisterToolBarResource(300, { 57600, 57601, ID_SEPARATOR, 57603, 57607 }, CSize(16, 15), strip);
    UseRealClock();
    CSmokeApp app;
    ASSERT_TRUE(app.InitInstance());
    HWND main = app.m_pMainWnd->m_hWnd;
    ASSERT_TRUE(WaitUntilShownOnScreen(main, 200));
    // The test runs no message loop, so the idle work that updates the state of the bars has to be
    // called by hand.
    app.OnIdle(0);
    PumpPending();
    WaitUntilShownOnScreen(main, 20);
    EXPECT_TRUE(SaveScreenshot(main, AppShotPath().c_str()));
    app.m_pMainWnd->DestroyWindow();
    PumpPending();
    // Deleted last, once the main window and its tool bar are gone.
    DeleteObject(strip);
}
