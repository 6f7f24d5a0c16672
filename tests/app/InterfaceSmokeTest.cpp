// Smoke test under a real X server: a dialog on the standard dialog base with numeric fields, a number pane being
// edited, a grid with a header, rows and a scroll bar, and pane buttons showing strip images. A screenshot is left
// in the build folder for people to look at. Run normally, the test starts itself again under xvfb-run; it is
// skipped where xvfb-run is missing.
#include "tests/app/AppTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/CPaneBtn.h"
#include "draw/CArtist.h"
#include "edit/CCmdBtn.h"
#include "edit/CDlgGrid.h"
#include "edit/CNumericPane.h"
#include "edit/CStdDlg.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/res/StringTable.h"
#include "platform/win/Painting.h"
#include "tests/support/XServerRun.h"

using namespace apptest;

namespace {

// Builds a dialog from a text template, fills it with numeric fields, a grid and pane buttons, and
// saves a picture of it from a real screen. Outside an X server run the test only starts itself
// again under one and returns. Inside, the strings, the image strip and the template are
// registered first, because creating the dialog draws on them. InitItems then sets up the
// controls, and DrawUserItem and DrawRow paint the grid when it needs drawing.
constexpr UINT kTemplate = 61700;
constexpr UINT kStrip = 9301;
constexpr int kTempo = 10;
constexpr int kTranspose = 11;
constexpr int kPitch = 12;
constexpr int kGrid = 40;
constexpr int kBar = 41;
// The three title ids must match the lines that the test appends to the string table.
constexpr int kTrackTitle = 29701;
constexpr int kChannelTitle = 29702;
constexpr int kPitchTitle = 29703;

// The ids in this text are repeated by hand from the constants above: 61700 for the dialog, 10 to
// 12 for the fields, 40 for the grid and 41 for its scroll bar. A change on one side needs the
// same change on the other.
constexpr char kTemplateText[] = R"(
dialog 61700 "Interface Bases" 0 0 250 190
    font 8 "MS Sans Serif"
    style popup caption sysmenu modalframe
    rtext        -1   6   8  44   8 "Tempo:"
    edit         10  54   6  36  12 ""
    rtext        -1   6  24  44   8 "Transpose:"
    edit         11  54  22  36  12 ""
    rtext        -1 100   8  40   8 "Pitch:"
    edit         12 144   6  36  12 ""
    rtext        -1 100  24  40   8 "Bar:"
    ownerstatic  40   8  58 160  80 ""
    scrollbar    41 172  58  10  80 "" vert
    defbutton     1 190 168  50  14 "OK"
    button        2 134 168  50  14 "Cancel"
end
)";

// The picture is placed beside the test program. Resolving /proc/self/exe makes the path
// independent of the current folder, so both the outer run and the one under the X server arrive
// at the same file.
std::filesystem::path InterfaceShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-interface-bases.png";
}

class SmokeDlg : public CStdDlg {
public:
    SmokeDlg() : CStdDlg(kTemplate) {}

    CDlgGrid grid;
    CNumericPane bar;
    CPaneBtn toolButtons[3];
    CCmdBtn command;

    void InitItems() override
    {
        SetItemValue(kTempo, 0, 120, 20, 400, FALSE);
        SetItemValue(kTranspose, 3, -15, -240, 240, FALSE);
        SetItemValue(kPitch, 1, 60, 0, 127, FALSE);
        // The grid's place in the template also sets the left edge of the button row further down.
        RECT area {};
        GetItemRect(kGrid, &area);
        grid.Init(this, kGrid, kBar, 3, 12, 60, 16, TRUE, 18);
        grid.SetColumn(0, -1, kTrackTitle, 0);
        grid.SetColumn(1, 0, kChannelTitle, 0);
        grid.SetColumn(2, 1, kPitchTitle, 0);
        grid.SetColumnLine(1, CDlgGrid::kBlackLine);
        const int16_t widths[] = { 90, 70, 60 };
        grid.FitColumns(widths);
        InitUserList(grid.m_list, 0);

        RECT pitch {};
        GetItemRect(kPitch, &pitch);
        // The pane sits 4 pixels below the pitch field, has the same width and is 20 pixels high.
        const RECT barRect { pitch.left, pitch.bottom + 4, pitch.right, pitch.bottom + 24 };
        bar.Create(this, barRect, 17, 1, 999, nullptr);
        // The flag is set directly so that the picture shows the pane being edited without any
        // input.
        bar.Editor().m_tracking = true;

        // The pane buttons in a row left of Cancel.
        RECT cancel {};
        GetItemRect(IDCANCEL, &cancel);
        const int top = cancel.top - 5;
        for (int i = 0; i < 3; ++i) {
            // Buttons 24 wide at steps of 26 leave gaps of 2 pixels. The third ends at area.left +
            // 76, so the command button at + 84 stands a little apart.
            const RECT r { area.left + i * 26, top, area.left + i * 26 + 24, top + 24 };
            toolButtons[i].CreateButton(this, r, 900 + static_cast<UINT>(i), kStrip, 16, 16);
            toolButtons[i].SetImage(i + 1);
        }
        // One button is pressed so that the picture shows both states.
        toolButtons[1].PressButton();
        command.CreateButton(this, RECT { area.left + 84, top, area.left + 108, top + 24 }, 950, kStrip, 16, 16);
        command.SetImages(5);
    }
    void DrawUserItem(int id) override
    {
        if (id == kGrid)
            grid.Draw(TRUE);
    }
    void DrawRow(int row, int) override
    {
        // Without an artist there is nothing to draw on. The return comes before PushFont, so the
        // font calls stay paired.
        CArtist* artist = Current().artist;
        if (artist == nullptr)
            return;
        static const char* const names[] = { "Flute", "Oboe", "Clarinet", "Bassoon", "Horn", "Trumpet" };
        static const char* const pitches[] = { "C5", "A4", "E4", "G3", "F#4", "Bb4" };
        artist->PushFont();
        artist->SelectLabelFont();
        RECT cell {};
        grid.GetCellRect(row, 0, &cell);
        // The names repeat after six rows, so row 6 shows "Flute" again and a longer grid never
        // reads past the array.
        artist->DrawTextLeft(cell.left + 3, cell.bottom - 3, names[row % 6]);
        // GetCellRect fills the rectangle and also returns the centre of the cell, which the
        // number is drawn around.
        const int centre = grid.GetCellRect(row, 1, &cell);
        artist->DrawNumberCentered(centre, cell.bottom - 3, static_cast<SHORT>(row + 1));
        grid.GetCellRect(row, 2, &cell);
        artist->DrawTextRight(cell.right - 3, cell.bottom - 3, pitches[row % 6]);
        artist->PopFont();
    }
};

class InterfaceSmoke : public AppTest {};

} // namespace

TEST_F(InterfaceSmoke, ScreenshotOfADialogWithAGridNumericFieldsAndPaneButtons)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("InterfaceSmoke.*", InterfaceShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    // Waiting for a window to appear takes real time, so the real clock is switched on before any
    // wait.
    UseRealClock();
    // The test's own column titles after the program's strings.
    const EmbeddedResource* strings = FindEmbeddedResource("strings.txt");
    ASSERT_NE(strings, nullptr);
    std::string table(reinterpret_cast<const char*>(strings->data), strings->size);
    // The table is set as a whole, so the new titles are joined to the program's own strings. The
    // leading newline keeps the first title off the last existing line.
    table += "\n29701\tTrack\n29702\tChannel\n29703\tPitch\n";
    SetStringTableText(table.c_str(), table.size());
    MakeStrip(kStrip, 8);
    std::string error;
    ASSERT_TRUE(RegisterDialogResources(kTemplateText, &error)) << error;

    SmokeDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dlg.m_hWnd, 200));
    // Pumping and short waits alternate so that painting set off by showing the window can finish
    // before the picture is taken.
    wintest::PumpPending();
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    wintest::PumpPending();
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, InterfaceShotPath().c_str()));
    // The window is destroyed and its last messages handled while the dialog object still exists.
    dlg.DestroyWindow();
    wintest::PumpPending();
}
