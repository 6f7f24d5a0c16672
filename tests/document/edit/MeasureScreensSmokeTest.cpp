// Pictures for people to look at, left in the build folder: the Set Meter, Set Tempo, Set Measure Number and Set
// Multi-measure Rest dialogs and two pages of the Title Page Text sheet under a real X server (each test starts
// itself again under xvfb-run, and is skipped where that is missing), and a page after measures were inserted and
// the meter changed.
#include "document/CScoreWindowDoc.h"
#include "tests/app/AppTestSupport.h"

#include <filesystem>
#include <string>

#include "edit/CAddBarTask.h"
#include "edit/CAddMeterTask.h"
#include "edit/CBarNumDlg.h"
#include "edit/CMeterDlg.h"
#include "edit/CMultiBarDlg.h"
#include "edit/CTempoDlg.h"
#include "edit/CTitleTextPage.h"
#include "edit/MeasureDialogs.h"
#include "items/BarNumberRecord.h"
#include "items/CBarNumber.h"
#include "items/CTempo.h"
#include "items/MultiRestRecord.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CPropertySheet.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Painting.h"
#include "score/CMeter.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/XServerRun.h"

namespace {

// Puts dialogs and one score page into picture files beside the test executable. A dialog test
// outside the X server run hands its own name and picture path to RunUnderXServer and returns, so
// the rest of its body runs only in the run started there. Single dialogs go through Shoot, which
// creates, shows, captures and destroys them, while the modal title page sheet is captured by a
// dialog responder as it stands open. Both ways use the real clock while windows appear and then
// set the virtual clock back to 0.
class MeasureScreens : public apptest::AppTest {};

// Resolving the link to the running executable makes the path independent of the working
// directory, so the outer run and the run it starts name the same file.
std::filesystem::path MeasureScreenShotPath(const char* name)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

// Takes a dialog that is constructed but not yet created, since Create is called here. The window
// is destroyed before returning, while the caller's dialog and any item buffer it was built on are
// still alive.
void Shoot(CStdDlg& dlg, unsigned templateId, const std::filesystem::path& shot)
{
    ASSERT_EQ(PlatformGuiName(), "xcb");
    ASSERT_TRUE(RegisterMeasureDialogs());
    UseRealClock();
    ASSERT_TRUE(dlg.Create(templateId));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dlg.m_hWnd, 200));
    wintest::PumpPending();
    // The results of this wait and the next are not checked: the window is already known to be on
    // the screen, and they only leave time for painting set off by the pumped messages.
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    wintest::PumpPending();
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, shot.string().c_str()));
    dlg.DestroyWindow();
    wintest::PumpPending();
    UseVirtualClock(0);
}

TEST_F(MeasureScreens, SetMeterDialog)
{
    const std::filesystem::path shot = MeasureScreenShotPath("smoke-set-meter.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MeasureScreens.SetMeterDialog", shot);
        return;
    }
    // The temporary CMeter writes preset 8 into the bytes that Record() returns, and does so
    // before the dialog is constructed.
    CMeter(CMeterDlg::Record().data()).SetPreset(8);
    CMeterDlg dlg;
    Shoot(dlg, CMeterDlg::kTemplate, shot);
}

TEST_F(MeasureScreens, SetTempoDialog)
{
    const std::filesystem::path shot = MeasureScreenShotPath("smoke-set-tempo.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MeasureScreens.SetTempoDialog", shot);
        return;
    }
    alignas(8) BYTE buffer[256] = {};
    CTempoDlg dlg(MakeTempoItem(buffer, 96));
    Shoot(dlg, CTempoDlg::kTemplate, shot);
}

TEST_F(MeasureScreens, SetMeasureNumberDialog)
{
    const std::filesystem::path shot = MeasureScreenShotPath("smoke-set-measure-number.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MeasureScreens.SetMeasureNumberDialog", shot);
        return;
    }
    alignas(8) BYTE buffer[256] = {};
    // Placement new builds the item inside the stack buffer, so nothing may delete it. The buffer
    // is declared before the dialog and therefore outlives it.
    auto* item = new (buffer) CBarNumber;
    StoreI16(item->Rec() + BarNumberRecord::kYOffset, -480);
    StoreI16(item->Rec() + BarNumberRecord::kInterval, 1);
    CBarNumDlg dlg(item, 0, 0);
    Shoot(dlg, CBarNumDlg::kTemplate, shot);
}

TEST_F(MeasureScreens, SetMultiMeasureRestDialog)
{
    const std::filesystem::path shot = MeasureScreenShotPath("smoke-set-multi-rest.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MeasureScreens.SetMultiMeasureRestDialog", shot);
        return;
    }
    // The last argument packs two choices: the jazz flag as it stands and the cap style shifted up
    // by kCapsShift.
    CMultiBarDlg dlg(6, 4, 20, MultiRestRecord::kJazz | (MultiRestRecord::kThickCaps << MultiRestRecord::kCapsShift));
    Shoot(dlg, CMultiBarDlg::kTemplate, shot);
}

TEST_F(MeasureScreens, TitlePageTextSheet)
{
    const std::filesystem::path title = MeasureScreenShotPath("smoke-title-page-text.png");
    const std::filesystem::path header = MeasureScreenShotPath("smoke-title-page-header.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MeasureScreens.TitlePageTextSheet", title);
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    CScoreWindowDoc doc;
    doc.GetTitleBlock(0).SetText(1, "Sonata in C");
    doc.GetTitleBlock(4).SetText(0, "Page #P");
    // EditTitlePageText does not return until the sheet is closed, so both pictures have to be
    // taken in here. The responder refers to locals of this test and is cleared once the call is
    // over.
    SetDialogResponder([&](const DialogTurn& t) {
        auto* sheet = dynamic_cast<CPropertySheet*>(t.dialog);
        ASSERT_NE(sheet, nullptr);
        for (const auto& [page, shot] :
             { std::pair { CTitleTextPage::kTitlePage, title }, std::pair { CTitleTextPage::kHeaderPage, header } }) {
            sheet->SetActivePage(page);
            ASSERT_TRUE(WaitUntilShownOnScreen(t.hwnd, 200));
            for (int i = 0; i < 2; ++i) {
                wintest::PumpPending();
                WaitUntilShownOnScreen(t.hwnd, 20);
            }
            EXPECT_TRUE(SaveScreenshot(t.hwnd, shot.string().c_str()));
        }
        // Cancel closes the sheet after the second picture, which is why EditTitlePageText is
        // expected to return false.
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(EditTitlePageText(&doc));
    SetDialogResponder({});
    UseVirtualClock(0);
}

TEST_F(MeasureScreens, APageAfterInsertedMeasuresAndAMeterChange)
{
    CScoreWindowDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    CScore& score = *doc.GetScore();
    ASSERT_TRUE(score.BuildStructure(8, 2));
    doc.LayoutAllPages(TRUE);
    for (int b = 0; b < 8; ++b) {
        for (int t = 0; t < 2; ++t) {
            fixture::AddTrackItems(score, t, b, { fixture::Note({ .time = 0, .pos = 100, .value = 1 }) });
        }
    }
    doc.GetCursor().bar = 2;
    CAddBarTask insert;
    insert.Begin(&doc, CAddBarTask::kInsertCommand, 1);
    insert.SetChoices(true, 2, 2);
    insert.Execute();
    BYTE meter[MeterRecord::kSize] = {};
    CMeter(meter).SetPreset(3);
    doc.GetCursor().bar = 4;
    CAddMeterTask setMeter;
    setMeter.Begin(&doc, CAddMeterTask::kCommand, 0);
    setMeter.SetChoices(meter, false);
    setMeter.Execute();
    // Eight measures were built and two inserted; the meter change adds none.
    ASSERT_EQ(score.GetBarCount(), 10);
    LayOutForZoom(doc, 100);
    const std::filesystem::path file = MeasureScreenShotPath("measures-page.png");
    // A picture left by an earlier run would pass the size check below even if nothing had been
    // written now. Removing a file that does not exist is no error.
    std::filesystem::remove(file);
    ASSERT_TRUE(SavePageImage(doc, 0, file.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
