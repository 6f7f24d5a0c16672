// A modal dialog with every control kind, driven by a responder as its user: values set, each control's
// notification arriving with its id and code, then OK; and the same dialog cancelled.
#include "tests/platform/DlgTestSupport.h"

#include <algorithm>
#include <cstring>

#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/CListBox.h"
#include "platform/dlg/CRichEditCtrl.h"
#include "platform/dlg/CSpinButtonCtrl.h"
#include "platform/dlg/CTabCtrl.h"
#include "platform/dlg/CTreeCtrl.h"

using namespace dlgtest;

namespace {

// The dialog of every control kind, noting its notifications and keeping what its OK reads.
class CEveryDlg : public CRecordingDlg {
public:
    // The dialog is found by its number alone, so its template must be registered before DoModal;
    // the fixture's SetUp does that.
    CEveryDlg() { m_lpszTemplateName = MAKEINTRESOURCE(60900); }
    std::string name;
    int count { 0 };
    int instrument { -1 };

protected:
    BOOL OnInitDialog() override
    {
        CRecordingDlg::OnInitDialog();
        SendDlgItemMessage(112, UDM_SETRANGE32, 1, 99);
        // The position starts at 4 inside the range 1 to 99, so one click on the up arrow gives
        // the 5 that the test expects in field 111 and in the scroll note.
        SendDlgItemMessage(112, UDM_SETPOS32, 0, 4);
        SendDlgItemMessage(160, TCM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&first));
        SendDlgItemMessage(160, TCM_INSERTITEM, 1, reinterpret_cast<LPARAM>(&second));
        CTreeCtrl tree;
        tree.Attach(::GetDlgItem(m_hWnd, 170));
        tree.InsertItem("Strings");
        tree.InsertItem("Winds");
        // The wrapper is only borrowed for the two inserts. It lets go of the window here because
        // an MFC window object destroyed while still attached takes its window with it.
        tree.Detach();
        // A rich edit control sends EN_CHANGE only when its event mask asks for it; without this
        // line the note expected from control 180 would not come.
        SendDlgItemMessage(180, EM_SETEVENTMASK, 0, ENM_CHANGE);
        return TRUE;
    }
    // The fields are read before the base class ends the dialog, while the controls still hold the
    // user's values. Cancelling does not come through here, so the members then keep their initial
    // values.
    void OnOK() override
    {
        CString text;
        GetDlgItemText(110, text);
        name = text.GetString();
        count = static_cast<int>(GetDlgItemInt(111));
        instrument = static_cast<int>(SendDlgItemMessage(120, CB_GETCURSEL));
        CRecordingDlg::OnOK();
    }

private:
    TCITEM first { TCIF_TEXT, 0, 0, const_cast<LPSTR>("One") };
    TCITEM second { TCIF_TEXT, 0, 0, const_cast<LPSTR>("Two") };
};

class DlgEveryControl : public wintest::WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        std::string error;
        ASSERT_TRUE(RegisterDialogResources(kEveryControl, &error)) << error;
    }
    void TearDown() override
    {
        // The responders capture locals of the test by reference, so none may stay installed once
        // the test is over.
        SetDialogResponder({});
        WinTest::TearDown();
    }
    static void ClickAt(HWND control, int x, int y) { ScriptedInput().Click(control, x, y).Wait(1000); }
    static void ClickMiddle(HWND control)
    {
        // A client rectangle starts at 0, 0, so half of right and half of bottom is the middle.
        RECT r;
        GetClientRect(control, &r);
        ClickAt(control, r.right / 2, r.bottom / 2);
    }
};

TEST_F(DlgEveryControl, AResponderDrivesEveryControlAndPressesOk)
{
    CEveryDlg dlg;
    SetDialogResponder([&](const DialogTurn& t) {
        HWND d = t.hwnd;
        auto item = [&](int id) { return GetDlgItem(d, id); };
        // The responder can be asked again while the dialog is open; acting on the first turn
        // alone keeps the whole script from being queued twice.
        if (t.turn != 0)
            return;
        // Whatever filling the controls in OnInitDialog has noted is dropped, so the notes
        // searched later come from the user's input.
        dlg.notes.clear();
        ClickMiddle(item(101));
        ClickMiddle(item(104));
        ClickMiddle(item(106));
        ClickMiddle(item(110));
        ScriptedInput().Type("Rondo");
        ClickSpinArrow(item(112), TRUE);
        ChooseComboEntry(item(120), 2);
        RECT row;
        SendMessage(item(130), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
        ClickAt(item(130), 5, (row.top + row.bottom) / 2);
        RECT bar;
        GetClientRect(item(140), &bar);
        // Two pixels in from the right end, at half height, lies the bar's right arrow. It reports
        // SB_LINEDOWN, which has the same value as SB_LINERIGHT.
        ClickAt(item(140), bar.right - 2, bar.bottom / 2);
        RECT tab;
        SendMessage(item(160), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
        ClickAt(item(160), (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        // The root query gives the first top-level item, "Strings", and the next query its
        // sibling, "Winds".
        HTREEITEM winds = reinterpret_cast<HTREEITEM>(
            SendMessage(item(170), TVM_GETNEXTITEM, TVGN_NEXT, SendMessage(item(170), TVM_GETNEXTITEM, TVGN_ROOT, 0)));
        RECT label;
        // TVM_GETITEMRECT reads the item's handle from the start of the rectangle that it then
        // fills, so the handle is copied in first. TRUE asks for the label alone instead of the
        // whole row.
        std::memcpy(static_cast<void*>(&label), &winds, sizeof winds);
        SendMessage(item(170), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
        ClickAt(item(170), (label.left + label.right) / 2, (label.top + label.bottom) / 2);
        ClickMiddle(item(180));
        ScriptedInput().Type("x");
        ClickMiddle(item(IDOK));
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const std::vector<Note> expected = {
        Command(101, BN_CLICKED),
        Command(104, BN_CLICKED),
        Command(106, BN_CLICKED),
        Command(110, EN_SETFOCUS),
        Command(110, EN_CHANGE),
        Notify(112, static_cast<int>(UDN_DELTAPOS)),
        Scroll(WM_VSCROLL, 112, static_cast<int>(SB_THUMBPOSITION), 5),
        Command(120, CBN_SELENDOK),
        Command(130, LBN_SELCHANGE),
        Scroll(WM_HSCROLL, 140, static_cast<int>(SB_LINEDOWN), 0),
        Notify(160, static_cast<int>(TCN_SELCHANGING)),
        Notify(160, static_cast<int>(TCN_SELCHANGE)),
        Notify(170, static_cast<int>(TVN_SELCHANGED)),
        Command(180, EN_CHANGE),
        Command(IDOK, BN_CLICKED),
    };
    // Each expected note is looked up by itself: neither the order nor additional notes, such as
    // those of moving focus, matter here.
    for (const Note& n : expected)
        EXPECT_NE(std::find(dlg.notes.begin(), dlg.notes.end(), n), dlg.notes.end()) << n;
    EXPECT_EQ(dlg.name, "Rondo");
    EXPECT_EQ(dlg.count, 5);
    EXPECT_EQ(dlg.instrument, 2);
}

// The text of field 110 is changed before Cancel is pressed, so an empty name shows that the edit
// was not read back, rather than that there was nothing to read.
TEST_F(DlgEveryControl, CancelEndsItWithoutReadingAnything)
{
    CEveryDlg dlg;
    SetDialogResponder([&](const DialogTurn& t) {
        SetDlgItemText(t.hwnd, 110, "changed");
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.name, "");
    EXPECT_EQ(dlg.instrument, -1);
}

} // namespace
