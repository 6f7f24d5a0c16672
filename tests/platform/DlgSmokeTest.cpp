// Smoke test under a real X server: a dialog with every control kind, filled with values, is shown and a
// screenshot of it is left in the build folder for people to look at. Run normally, the test starts itself again
// under xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/platform/DlgTestSupport.h"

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
#include "tests/support/XServerRun.h"

using namespace wintest;

namespace {

// Builds a dialog with many kinds of control, fills it while it is being initialised and saves a
// picture of it beside the test program. Outside an X server run the test only starts itself again
// under one, and the inner run does the real work. There the templates are registered before the
// dialog is created, and the window must have appeared on screen before the screenshot is taken.
// Owner-drawn items come back to the dialog as WM_DRAWITEM, through its command map.
std::filesystem::path DlgShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-dialog.png";
}

class CEveryControlDlg : public CDialog {
public:
    CEveryControlDlg() : CDialog(60900u) {}

protected:
    BOOL OnInitDialog() override
    {
        // The base class goes first, so the values below are set on a dialog it has already
        // initialised.
        CDialog::OnInitDialog();
        CheckDlgButton(101, BST_CHECKED);
        CheckDlgButton(103, BST_INDETERMINATE);
        CheckRadioButton(104, 105, 105);
        // The literal is split because "A" is a hexadecimal digit and would otherwise be read as
        // part of the \x93 escape.
        SetDlgItemText(110, "Sonata in \x93"
                            "A\x94");
        // The range is set before the position, so 12 is judged against 1 to 99.
        SendDlgItemMessage(112, UDM_SETRANGE32, 1, 99);
        SendDlgItemMessage(112, UDM_SETPOS32, 0, 12);
        SetDlgItemText(113, "Allegro ma non troppo\r\nAndante\r\nPresto");
        SendDlgItemMessage(120, CB_SETCURSEL, 1);
        SendDlgItemMessage(121, CB_SETCURSEL, 0);
        // For LB_SETSEL the first argument switches the selection on and the second is the index
        // from zero, so the second and fourth entries are chosen.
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
        // These local wrappers only borrow controls that belong to the dialog, so each is detached
        // before it goes out of scope.
        tab.Detach();

        CTreeCtrl tree;
        tree.Attach(::GetDlgItem(m_hWnd, 170));
        HTREEITEM strings = tree.InsertItem("Strings");
        tree.InsertItem("Violin", strings);
        tree.InsertItem("Cello", strings);
        HTREEITEM winds = tree.InsertItem("Winds");
        tree.InsertItem("Flute", winds);
        // Expanding waits until the item has children, as there would be nothing to open before.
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
        // "Title Page" is ten characters long, so 0 to 10 makes the title bold and stops before
        // its "\r".
        rich.SetSel(0, 10);
        rich.SetSelectionCharFormat(cf);
        PARAFORMAT pf;
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = PFA_CENTER;
        // The title is still selected here, so only the first paragraph is centred.
        rich.SetParaFormat(pf);
        // Drops the selection so the title is not left highlighted in the picture.
        rich.SetSel(0, 0);
        rich.Detach();
        return TRUE;
    }

    const CCommandMap* GetCommandMap() const override
    {
        // Built once, on the first call, and chained to the CDialog map so the base class's
        // entries stay in reach.
        static const CCommandMap map(CDialog::GetCommandMap(),
                                     {
                                         MapMessage(WM_DRAWITEM, &CEveryControlDlg::OnDrawItem),
                                     });
        return &map;
    }

private:
    // Paints buttons and other owner-drawn items alike, apart from the fill colour, and returns
    // TRUE to say the item has been drawn.
    LRESULT OnDrawItem(WPARAM, LPARAM lParam)
    {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        CDC dc;
        dc.Attach(dis->hDC);
        RECT r = dis->rcItem;
        dc.FillSolidRect(&r, dis->CtlType == ODT_BUTTON ? RGB(255, 240, 200) : RGB(255, 255, 255));
        dc.DrawEdge(&r, (dis->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // Five black rows, one pixel high and two apart, from 3 to 11 pixels below the item's top.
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
    if (!InsideXServerRun()) {
        RunUnderXServer("DlgSmoke.*", DlgShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    std::string error;
    ASSERT_TRUE(RegisterDialogResources(dlgtest::kEveryControl, &error)) << error;
    // Waiting for the window to appear depends on another process, so the test needs time that
    // really passes.
    UseRealClock();
    CEveryControlDlg dlg;
    ASSERT_TRUE(dlg.Create(60900u));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dlg.m_hWnd, 200));
    PumpPending();
    // Messages handled after the first wait may have changed the window, so it gets a shorter
    // second wait, whose result is not checked.
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    PumpPending();
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, DlgShotPath().c_str()));
    dlg.DestroyWindow();
    PumpPending();
}
