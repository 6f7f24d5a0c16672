// Pictures for people to look at, left in the build folder: the Set Meter and Set Tempo dialogs under a real X
// server (each test starts itself again under xvfb-run, and is skipped where that is missing), and a page after
// measures were inserted and the meter changed.
#include "tests/app/AppTestSupport.h"

#include <filesystem>
#include <string>

#include "draw/ScorePages.h"
#include "edit/CAddBarTask.h"
#include "edit/CAddMeterTask.h"
#include "edit/CBarNumDlg.h"
#include "edit/CMeterDlg.h"
#include "edit/CTempoDlg.h"
#include "edit/MeasureDialogs.h"
#include "items/BarNumberRecord.h"
#include "items/CBarNumber.h"
#include "items/CTempo.h"
#include "platform/app/PlatformInfo.h"
#include "platform/core/LittleEndian.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Painting.h"
#include "score/CMeter.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/XServerRun.h"

namespace {

// Each dialog test runs in two processes. The outer one works out the picture's path and passes it
// with the test's own name to RunUnderXServer, then returns; the inner one, where InsideXServerRun
// is true, builds the dialog and gives it to Shoot. The page test asks for no X server: it edits a
// document through the insert and meter tasks, lays it out again and saves page 0 as an image.
class MeasureScreens : public apptest::AppTest {};

// Resolves the link to the running executable, so the folder does not depend on the working
// directory and both processes of a dialog test arrive at the same file.
std::filesystem::path ShotPath(const char* name)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

void Shoot(CStdDlg& dlg, unsigned templateId, const std::filesystem::path& shot)
{
    ASSERT_EQ(PlatformGuiName(), "xcb");
    ASSERT_TRUE(RegisterMeasureDialogs());
    // The real clock runs only while the dialog is up; the virtual clock is put back at 0 at the
    // end.
    UseRealClock();
    ASSERT_TRUE(dlg.Create(templateId));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dlg.m_hWnd, 200));
    // Handling messages can cause more painting, so pumping and waiting are repeated before the
    // picture is taken.
    wintest::PumpPending();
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
    const std::filesystem::path shot = ShotPath("smoke-set-meter.png");
    if (!InsideXServerRun()) {
        // The string must stay equal to the suite and test name in TEST_F above.
        RunUnderXServer("MeasureScreens.SetMeterDialog", shot);
        return;
    }
    // CMeter writes through to the bytes it is given, so the preset lands in the dialog's shared
    // record before the dialog is built.
    CMeter(CMeterDlg::Record().data()).SetPreset(8);
    CMeterDlg dlg;
    Shoot(dlg, CMeterDlg::kTemplate, shot);
}

TEST_F(MeasureScreens, SetTempoDialog)
{
    const std::filesystem::path shot = ShotPath("smoke-set-tempo.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MeasureScreens.SetTempoDialog", shot);
        return;
    }
    // The item lives in this buffer, which is declared before the dialog and so outlives it.
    alignas(8) BYTE buffer[256] = {};
    CTempoDlg dlg(MakeTempoItem(buffer, 96));
    Shoot(dlg, CTempoDlg::kTemplate, shot);
}

TEST_F(MeasureScreens, SetMeasureNumberDialog)
{
    const std::filesystem::path shot = ShotPath("smoke-set-measure-number.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MeasureScreens.SetMeasureNumberDialog", shot);
        return;
    }
    alignas(8) BYTE buffer[256] = {};
    // Built in place in the stack buffer, so it must not be deleted.
    auto* item = new (buffer) CBarNumber;
    StoreI16(item->Rec() + BarNumberRecord::kYOffset, -480);
    StoreI16(item->Rec() + BarNumberRecord::kInterval, 1);
    CBarNumDlg dlg(item, 0, 0);
    Shoot(dlg, CBarNumDlg::kTemplate, shot);
}

TEST_F(MeasureScreens, APageAfterInsertedMeasuresAndAMeterChange)
{
    CVesDoc doc;
    doc.GetEngraving().Set(EngravingRecord::kBarsPerSystem, 4);
    CScore& score = *doc.GetScore();
    ASSERT_TRUE(score.BuildStructure(8, 2));
    doc.LayoutAllPages(TRUE);
    for (int b = 0; b < 8; ++b) {
        for (int t = 0; t < 2; ++t) {
            fixture::AddTrackItems(score, t, b, { fixture::Note({ .time = 0, .pos = 100, .value = 1 }) });
        }
    }
    // The tasks receive only the document, so the cursor is set before each Begin.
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
    // The 8 measures built plus the 2 inserted; the meter change adds none.
    ASSERT_EQ(score.GetBarCount(), 10);
    LayOutForZoom(doc, 100);
    const std::filesystem::path file = ShotPath("measures-page.png");
    // Without this, a picture left by an earlier run could satisfy the size check.
    std::filesystem::remove(file);
    ASSERT_TRUE(SavePageImage(doc, 0, file.string().c_str()));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

} // namespace
