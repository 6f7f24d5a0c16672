// Smoke test under a real X server: the about box (logo, icon, bold name and version, texts over the gradient) and
// the General and Dynamics pages of the Preferences sheet, each left as a screenshot in the build folder's render/
// directory for people to look at. Run normally, the test starts itself again under xvfb-run; it is skipped where that
// is missing.
#include "tests/app/AppTestSupport.h"

#include <filesystem>
#include <string>

#include "app/CAboutDlg.h"
#include "app/CPrefPage.h"
#include "app/CVersionInfo.h"
#include "foundation/ProgramResources.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Painting.h"
#include "score/CPreferences.h"
#include "tests/support/XServerRun.h"

namespace {

std::filesystem::path ShellDialogShotPath(const char* name)
{
    const std::filesystem::path dir = std::filesystem::canonical("/proc/self/exe").parent_path() / "render";
    std::filesystem::create_directories(dir);
    return dir / name;
}

void WaitShown(HWND hwnd)
{
    ASSERT_TRUE(WaitUntilShownOnScreen(hwnd, 200));
    for (int i = 0; i < 2; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(hwnd, 20);
    }
}

class ShellDialogsSmoke : public apptest::AppTest {};

} // namespace

TEST_F(ShellDialogsSmoke, ScreenshotOfTheAboutBox)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("ShellDialogsSmoke.ScreenshotOfTheAboutBox", ShellDialogShotPath("about-box.png"));
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    InstallProgramResources();
    RegisterBuildVersion();
    CAboutDlg dlg;
    ASSERT_TRUE(dlg.Create(CAboutDlg::kTemplate));
    dlg.ShowWindow(SW_SHOW);
    WaitShown(dlg.m_hWnd);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, ShellDialogShotPath("about-box.png").c_str()));
    dlg.DestroyWindow();
    wintest::PumpPending();
}

TEST_F(ShellDialogsSmoke, ScreenshotOfThePreferencesGeneralPage)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("ShellDialogsSmoke.ScreenshotOfThePreferencesGeneralPage",
                        ShellDialogShotPath("preferences-general.png"));
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    InstallProgramResources();
    SetDialogResponder([](const DialogTurn& t) {
        auto* sheet = dynamic_cast<CPropertySheet*>(t.dialog);
        ASSERT_NE(sheet, nullptr);
        sheet->SetActivePage(CPrefPage::kGeneralPage);
        WaitShown(t.hwnd);
        EXPECT_TRUE(SaveScreenshot(t.hwnd, ShellDialogShotPath("preferences-general.png").c_str()));
        sheet->SetActivePage(CPrefPage::kDynamicsPage);
        WaitShown(t.hwnd);
        EXPECT_TRUE(SaveScreenshot(t.hwnd, ShellDialogShotPath("preferences-dynamics.png").c_str()));
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(DoPreferencesSheet());
    SetDialogResponder({});
}
