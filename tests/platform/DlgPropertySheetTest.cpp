// Property sheets: three pages made as they are first shown, the start page, OnSetActive and OnKillActive as
// tabs change by click and by Ctrl+Tab, values taken back by data exchange, OK and Cancel, and no Apply.
#include "tests/platform/DlgTestSupport.h"

#include "platform/dlg/CButton.h"
#include "platform/dlg/CPropertySheet.h"

using namespace dlgtest;

namespace {

// Runs a modal property sheet of three pages under scripted input and checks when pages are
// created, activated, validated and told of OK. The pages push their notifications into one shared
// list, which lets a test compare their order across pages. A dialog responder acts once per turn:
// it looks at the state the last action left, then clicks a tab, types or presses a button, until
// an accepted OK or a Cancel makes DoModal return. The templates must be registered before the
// sheet runs, which SetUp does.
const char kPages[] = R"(
dialog 60401 "General" 0 0 160 80
    label -1 7 9 40 8 "&Count:"
    edit 100 50 7 40 12 "" number
end
dialog 60402 "Display" 0 0 140 90
    autocheckbox 200 7 7 100 10 "&Show bar numbers"
end
dialog 60403 "Playback" 0 0 150 70
    edit 300 7 7 100 12 ""
end
)";

// Points at the fixture's list from SetUp to TearDown and is null otherwise. The pages write
// through it without a check, so they may be activated only while a test runs.
std::vector<std::string>* g_calls = nullptr;

// A page that notes its activations and exchanges an integer field kept within 1..10.
class CCountPage : public CPropertyPage {
public:
    CCountPage() : CPropertyPage(60401) {}
    int m_count { 4 };
    BOOL OnSetActive() override
    {
        g_calls->push_back("set General");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        g_calls->push_back("kill General");
        return CPropertyPage::OnKillActive();
    }
    void OnOK() override { g_calls->push_back("ok General"); }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, 100, m_count);
        // Checks the value exchanged by the line before, so it has to follow it: 9 passes, 11 is
        // refused.
        DDV_MinMaxInt(dx, m_count, 1, 10);
    }
};

class CDisplayPage : public CPropertyPage {
public:
    CDisplayPage() : CPropertyPage(60402) {}
    bool m_numbers { false };
    BOOL OnSetActive() override
    {
        g_calls->push_back("set Display");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        g_calls->push_back("kill Display");
        return CPropertyPage::OnKillActive();
    }
    void OnOK() override { g_calls->push_back("ok Display"); }
    BOOL OnInitDialog() override
    {
        // Runs when the page's window is made, so m_numbers has to be set before the page is first
        // shown.
        CheckDlgButton(200, m_numbers ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
};

class CPlaybackPage : public CPropertyPage {
public:
    CPlaybackPage() : CPropertyPage(60403) {}
    CString m_port { "out 1" };
    void OnOK() override { g_calls->push_back("ok Playback"); }

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 300, m_port); }
};

class DlgPropertySheet : public wintest::WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        std::string error;
        ASSERT_TRUE(RegisterDialogResources(kPages, &error)) << error;
        g_calls = &calls;
        SetMessageBoxResponder([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        sheet.AddPage(&general);
        sheet.AddPage(&display);
        sheet.AddPage(&playback);
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetMessageBoxResponder({});
        g_calls = nullptr;
        WinTest::TearDown();
    }
    static void ClickTab(HWND sheetWnd, int index)
    {
        HWND tab = GetDlgItem(sheetWnd, CPropertySheet::kTabControlId);
        RECT r;
        // Asks the control where the tab lies, so the click lands in its middle whatever the width
        // of its label.
        SendMessage(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        ScriptedInput().Click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2).Wait(1000);
    }

    std::vector<std::string> calls;
    std::vector<std::string> boxes;
    CCountPage general;
    CDisplayPage display;
    CPlaybackPage playback;
    // Declared after the pages so that it is destroyed before them, as it was given pointers to
    // them.
    CPropertySheet sheet { "Preferences" };
};

TEST_F(DlgPropertySheet, PagesAreMadeWhenShownAndTakeTheirValuesBackOnOk)
{
    sheet.m_nStartPage = 1;
    std::vector<std::string> tabs;
    // Starts true, so a responder that never ran would fail the check.
    bool hasApply = true;
    SetDialogResponder([&](const DialogTurn& t) {
        switch (t.turn) {
        case 0: {
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_EQ(playback.m_hWnd, nullptr) << "not made before it is shown";
            CTabCtrl* tab = sheet.GetTabControl();
            for (int i = 0; i < tab->GetItemCount(); ++i) {
                char text[32] = {};
                TCITEM item;
                item.mask = TCIF_TEXT;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                tab->GetItem(i, &item);
                tabs.push_back(text);
            }
            hasApply = GetDlgItem(t.hwnd, 0x3021) != nullptr;
            ClickTab(t.hwnd, 0);
            break;
        }
        case 1:
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            SetDlgItemText(general.m_hWnd, 100, "9");
            PressDialogButton(t.hwnd, IDOK);
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(tabs, (std::vector<std::string> { "General", "Display", "Playback" }));
    EXPECT_FALSE(hasApply);
    EXPECT_EQ(general.m_count, 9);
    EXPECT_EQ(playback.m_port, CString("out 1"));
    // The click on the first tab kills Display before General is set. OK then kills General, the
    // active page, before the pages hear OnOK. Playback was never shown, so it has no entry, and
    // its m_port keeps the starting text.
    EXPECT_EQ(calls, (std::vector<std::string> { "set Display", "kill Display", "set General", "kill General",
                                                 "ok General", "ok Display" }));
}

TEST_F(DlgPropertySheet, ARefusedValueKeepsItsPageAndCancelChangesNothing)
{
    SetDialogResponder([&](const DialogTurn& t) {
        switch (t.turn) {
        case 0:
            // 11 is above the page's limit of 10, so both this tab change and the OK of the next
            // turn are held back.
            SetDlgItemText(general.m_hWnd, 100, "11");
            ClickTab(t.hwnd, 2);
            break;
        case 1:
            EXPECT_EQ(sheet.GetActiveIndex(), 0) << "the page with the refused value stays";
            PressDialogButton(t.hwnd, IDOK);
            break;
        case 2:
            EXPECT_TRUE(IsWindow(t.hwnd)) << "OK was refused too";
            PressDialogButton(t.hwnd, IDCANCEL);
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    // The field is read before its range is checked, yet the refused 11 must not remain in the
    // member.
    EXPECT_EQ(general.m_count, 4);
    // One box for the refused tab change and one for the refused OK; Cancel leaves without a
    // check.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(DlgPropertySheet, CtrlTabCyclesThePagesAndTabReachesTheirControls)
{
    std::vector<int> seen;
    int focusInPage = 0;
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn < 4) {
            seen.push_back(sheet.GetActiveIndex());
            if (t.turn == 0) {
                ::SetFocus(GetDlgItem(t.hwnd, CPropertySheet::kTabControlId));
                // Moves the focus from the tab control into the page on show. The page itself does
                // not change, which is why 0 is seen twice.
                ScriptedInput().Key(VK_TAB);
                return;
            }
            if (t.turn == 1)
                focusInPage = GetDlgCtrlID(GetFocus());
            // Turns 1 and 2 bring up pages 1 and 2; the press in turn 3 leads to the turn that
            // cancels.
            ScriptedInput().KeyDown(VK_CONTROL).Key(VK_TAB).KeyUp(VK_CONTROL);
            return;
        }
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<int> { 0, 0, 1, 2 }));
    // 100 is the edit field of the General page, the first control Tab reaches.
    EXPECT_EQ(focusInPage, 100);
}

} // namespace
