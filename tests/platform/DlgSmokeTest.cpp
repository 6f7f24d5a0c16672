// Smoke test under a real X server: a dialog with every control kind, filled with values, is shown and a
// screenshot of it is left in the build folder for people to look at. Run normally, the test starts itself again
// under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/platform/WinTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/CListBox.h"
#include "platform/dlg/CProgressCtrl.h"
#include "platform/dlg/CRichEditCtrl.h"
#include "platform/dlg/CScrollBar.h"
#include "platform/dlg/CSpinButtonCtrl.h"
#include "platform/dlg/CTabCtrl.h"
#include "platform/dlg/CTreeCtrl.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Painting.h"

using namespace wintest;

namespace {

std::filesystem::path ShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-dialog.png";
}

const char kEveryControl[] = R"(
dialog 60900 "Every Control" 0 0 330 238
    font 8 "MS Sans Serif"
    groupbox      -1   7   4 104 96 "Buttons"
    autocheckbox 101  14  16  90 10 "&Auto check box"
    checkbox     102  14  28  90 10 "&Plain check box"
    auto3state   103  14  40  90 10 "&Three states"
    autoradio    104  14  54  90 10 "&Red" group tabstop
    autoradio    105  14  66  90 10 "&Green"
    ownerbutton  106  14  80  40 14 "" group
    ownerstatic  107  60  80  44 14 ""
    label         -1 118   6  50  8 "&Name:"
    edit         110 170   4  70 12 ""
    rtext         -1 118  22  50  8 "Count:"
    edit         111 170  20  30 12 "" number
    spin         112   0   0  10 12 "" autobuddy setbuddyint alignright arrowkeys
    ctext         -1 205  22  35  8 "centred"
    edit         113 118  36 122 30 "" multiline vscroll
    combo        120 118  70  60 60 "" dropdownlist sort items "Violin" "Cello" "Viola"
    combo        121 182  70  58 60 "" dropdown items "4/4" "3/4"
    list         130 248   4  75 62 "" multiplesel items "Soprano" "Alto" "Tenor" "Bass"
    frame         -1 248  70  75  1 "" etchedhorz
    scrollbar    140 248  76  75 10 ""
    scrollbar    141 313  90  10 40 "" vert
    progress     150 248 140  60 10 ""
    tab          160   7 104 114 100 ""
    tree         170  14 122 100  76 "" hasbuttons haslines linesatroot
    richedit     180 126 104 115 100 "" autovscroll
    defbutton      1 216 216  50 14 "OK" group
    button         2 273 216  50 14 "Cancel"
end
)";

class CEveryControlDlg : public CDialog {
public:
    CEveryControlDlg() : CDialog(60900u) {}

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CheckDlgButton(101, BST_CHECKED);
        CheckDlgButton(103, BST_INDETERMINATE);
        CheckRadioButton(104, 105, 105);
        SetDlgItemText(110, "Sonata in \x93"
                            "A\x94");
        SendDlgItemMessage(112, UDM_SETRANGE32, 1, 99);
        SendDlgItemMessage(112, UDM_SETPOS32, 0, 12);
        SetDlgItemText(113, "Allegro ma non troppo\r\nAndante\r\nPresto");
        SendDlgItemMessage(120, CB_SETCURSEL, 1);
        SendDlgItemMessage(121, CB_SETCURSEL, 0);
        SendDlgItemMessage(130, LB_SETSEL, TRUE, 1);
        SendDlgItemMessage(130, LB_SETSEL, TRUE, 3);
        SCROLLINFO si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = 100;
        si.nPage = 20;
        si.nPos = 30;
        ::SetScrollInfo(::GetDlgItem(m_hWnd, 140), SB_CTL, &si, TRUE);
        ::SetScrollInfo(::GetDlgItem(m_hWnd, 141), SB_CTL, &si, TRUE);
        SendDlgItemMessage(150, PBM_SETPOS, 60);

        CTabCtrl tab;
        tab.Attach(::GetDlgItem(m_hWnd, 160));
        tab.InsertItem(0, "Instruments");
        tab.InsertItem(1, "Names");
        tab.Detach();

        CTreeCtrl tree;
        tree.Attach(::GetDlgItem(m_hWnd, 170));
        HTREEITEM strings = tree.InsertItem("Strings");
        tree.InsertItem("Violin", strings);
        tree.InsertItem("Cello", strings);
        HTREEITEM winds = tree.InsertItem("Winds");
        tree.InsertItem("Flute", winds);
        tree.Expand(strings, TVE_EXPAND);
        tree.SelectItem(strings);
        tree.Detach();

        CRichEditCtrl rich;
        rich.Attach(::GetDlgItem(m_hWnd, 180));
        rich.SetSel(0, -1);
        rich.ReplaceSel("Title Page\rComposed by someone\rFor piano");
        CHARFORMAT cf;
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD;
        cf.dwEffects = CFE_BOLD;
        cf.yHeight = 300;
        std::strcpy(cf.szFaceName, "Times New Roman");
        rich.SetSel(0, 10);
        rich.SetSelectionCharFormat(cf);
        PARAFORMAT pf;
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = PFA_CENTER;
        rich.SetParaFormat(pf);
        rich.SetSel(0, 0);
        rich.Detach();
        return TRUE;
    }

    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CDialog::GetCommandMap(),
                                     {
                                         MapMessage(WM_DRAWITEM, &CEveryControlDlg::OnDrawItem),
                                     });
        return &map;
    }

private:
    LRESULT OnDrawItem(WPARAM, LPARAM lParam)
    {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        CDC dc;
        dc.Attach(dis->hDC);
        RECT r = dis->rcItem;
        dc.FillSolidRect(&r, dis->CtlType == ODT_BUTTON ? RGB(255, 240, 200) : RGB(255, 255, 255));
        dc.DrawEdge(&r, (dis->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        for (int i = 0; i < 5; ++i)
            dc.FillSolidRect(r.left + 4, r.top + 3 + 2 * i, r.right - r.left - 8, 1, RGB(0, 0, 0));
        dc.Detach();
        return TRUE;
    }
};

class DlgSmoke : public WinTest {};

} // namespace

TEST_F(DlgSmoke, ScreenshotOfADialogWithEveryControlKind)
{
    if (!std::getenv("BREVANO_SMOKE_X")) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        std::filesystem::remove(ShotPath());
        const std::string self = std::filesystem::canonical("/proc/self/exe").string();
        const std::string command = "xvfb-run -a -s '-screen 0 1024x768x24' env BREVANO_SMOKE_X=1 QT_QPA_PLATFORM=xcb "
                                    "ASAN_OPTIONS=detect_leaks=0 '" +
                                    self + "' --gtest_filter=DlgSmoke.* >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "the run under the X server failed";
        ASSERT_TRUE(std::filesystem::exists(ShotPath()));
        EXPECT_GT(std::filesystem::file_size(ShotPath()), 1000u);
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    std::string error;
    ASSERT_TRUE(RegisterDialogResources(kEveryControl, &error)) << error;
    UseRealClock();
    CEveryControlDlg dlg;
    ASSERT_TRUE(dlg.Create(60900u));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dlg.m_hWnd, 200));
    PumpPending();
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    PumpPending();
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, ShotPath().c_str()));
    dlg.DestroyWindow();
    PumpPending();
}
