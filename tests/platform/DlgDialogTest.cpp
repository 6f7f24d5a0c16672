// Dialogs from templates: modal and modeless, data exchange and validation, the keyboard interface, responders,
// owner-drawn items, and the ends a modal dialog can come to.
#include "tests/platform/WinTestSupport.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/CPaintDC.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/MulDiv.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/DrawItem.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Activation.h"
#include "platform/win/Menu.h"
#include "platform/win/Painting.h"

using namespace wintest;

namespace {

// These numbers are repeated as plain text in kTemplates, so a change in one place must be made in
// the other.
constexpr UINT kBankDialog = 955;
constexpr UINT kControlsDialog = 60100;
constexpr int kBankField = 8812;

// The order of the items is also the keyboard order that the tests below step through. In dialog
// 60100 the "group" on 103 begins the radio group and the one on 106 ends it, so 103 to 105 belong
// together, with 103 as their tab stop at the start.
const char kTemplates[] = R"(
dialog 955 "Bank Number" 0 0 186 53
    font 8 "MS Sans Serif"
    label        -1   7 10  60  8 "&Bank Number:"
    edit       8812  70  8  40 12 "" number
    defbutton     1 129  7  50 14 "OK"
    button        2 129 24  50 14 "Cancel"
end

dialog 60100 "Controls" 0 0 200 120
    edit         100  10  10  80 12 ""
    autocheckbox 101  10  30  80 10 "&Auto"
    checkbox     102  10  42  80 10 "&Plain"
    autoradio    103  10  54  80 10 "&Red" group tabstop
    autoradio    104  10  66  80 10 "Gree&n"
    autoradio    105  10  78  80 10 "B&lue"
    ownerbutton  106 100  30  40 14 "" group
    ownerstatic  107 100  50  40 20 ""
    defbutton      1 140 100  50 14 "OK" group
    button         2  80 100  50 14 "Cancel"
end

dialog 60101 "Assign" 0 0 160 60
    autocheckbox 8808  10 10 140 10 "Sa&ve Changes for Next Session"
    edit         8812  10 24  40 12 "" number
    defbutton       1 100 40  50 14 "OK"
    button          2  40 40  50 14 "Cancel"
end
)";

// A check box exchanged with a BOOL member, then a field validated after it.
class CSaveFlagDlg : public CDialog {
public:
    CSaveFlagDlg() : CDialog(60101) {}
    BOOL m_save { TRUE };
    int m_number { 0 };

protected:
    // One function serves both directions: dx says whether members go to the controls, as at
    // opening, or controls to the members, as on OK. By the time the number is refused the flag
    // has already been read, so a refusal has to put m_save back as well.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Check(dx, 8808, m_save);
        DDX_Text(dx, 8812, m_number);
        DDV_MinMaxInt(dx, m_number, 0, 9);
    }
};

// The bank number dialog: an integer field exchanged with a member and kept within -1..16383.
class CBankTestDlg : public CDialog {
public:
    explicit CBankTestDlg(CWnd* parent = nullptr) : CDialog(kBankDialog, parent) {}
    int m_bank { 0 };

protected:
    // The range check follows the exchange of its own field directly, because a refusal puts the
    // focus on the control exchanged last.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kBankField, m_bank);
        DDV_MinMaxInt(dx, m_bank, -1, 16383);
    }
};

// Records every notification and paints its owner-drawn items red.
class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(kControlsDialog) {}

    std::vector<std::pair<int, int>> notes;   // id, code
    std::vector<std::pair<UINT, UINT>> drawn; // control type, id
    // The states of items 101 to 105, in that order. They are taken while the dialog closes, as
    // its controls no longer exist once DoModal has returned.
    std::vector<UINT> checksAtOk;
    std::string editAtOk;
    COLORREF ownerPixelAtOk { 0 };

protected:
    // lParam carries the control's handle in a control notification and is zero for menu commands,
    // which are left out. The note is stored before the base class acts on it, because that may
    // end the dialog.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (lParam)
            notes.emplace_back(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
        return CDialog::OnCommand(wParam, lParam);
    }
    // Everything is read before CDialog::OnOK, which ends the dialog. UpdateWindow makes item 106
    // paint any pending area first, so that the pixel is read from a finished drawing.
    void OnOK() override
    {
        for (int id = 101; id <= 105; ++id)
            checksAtOk.push_back(IsDlgButtonChecked(id));
        CString text;
        GetDlgItemText(100, text);
        editAtOk = text.GetString();
        ::UpdateWindow(::GetDlgItem(m_hWnd, 106));
        ownerPixelAtOk = GetWindowImagePixel(::GetDlgItem(m_hWnd, 106), 3, 3);
        CDialog::OnOK();
    }
    const CCommandMap* GetCommandMap() const override
    {
        // Built once and shared by all objects of the class. It is chained to the base class's
        // map, so messages not listed here still reach CDialog's handlers.
        static const CCommandMap map(CDialog::GetCommandMap(), {
                                                                   MapMessage(WM_DRAWITEM, &CControlsDlg::OnDrawItem),
                                                               });
        return &map;
    }

private:
    // The device context belongs to the sender of the message. It is only lent to the CDC and must
    // be detached again, or the CDC's destructor would delete it. TRUE reports the message as
    // handled.
    LRESULT OnDrawItem(WPARAM, LPARAM lParam)
    {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        drawn.emplace_back(dis->CtlType, dis->CtlID);
        CDC dc;
        dc.Attach(dis->hDC);
        dc.FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
        dc.Detach();
        return TRUE;
    }
};

// Draws owner-drawn item 106 through the context it is given and item 107 on its own surface under the item,
// as the editor's dialogs draw their user items.
class CUserItemsDlg : public CDialog {
public:
    CUserItemsDlg() : CDialog(kControlsDialog) {}

    // The item's rectangle is converted from screen to dialog client coordinates, since the
    // drawing goes to the dialog's own surface and not to the item's. Detach comes before
    // ReleaseDC, so that the context is given back once and not deleted by the CDC as well.
    void FillUnder(int id, COLORREF colour)
    {
        RECT r;
        ::GetWindowRect(::GetDlgItem(m_hWnd, id), &r);
        ScreenToClient(&r);
        HDC hdc = ::GetDC(m_hWnd);
        CDC dc;
        dc.Attach(hdc);
        dc.FillSolidRect(&r, colour);
        dc.Detach();
        ::ReleaseDC(m_hWnd, hdc);
    }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CDialog::GetCommandMap(), {
                                                                   MapMessage(WM_DRAWITEM, &CUserItemsDlg::OnDrawItem),
                                                               });
        return &map;
    }

private:
    LRESULT OnDrawItem(WPARAM, LPARAM lParam)
    {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // Item 107, the other owner-drawn item of this template, takes the second branch, where
        // the context passed in the message is left unused.
        if (dis->CtlID == 106) {
            CDC dc;
            dc.Attach(dis->hDC);
            dc.FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
            dc.Detach();
        } else {
            FillUnder(static_cast<int>(dis->CtlID), RGB(0, 160, 0));
        }
        return TRUE;
    }
};

class DlgDialog : public WinTest {
protected:
    // Message boxes are answered with OK at once and their texts kept in boxes, so a refused value
    // does not wait for a user and its wording can be checked.
    void SetUp() override
    {
        WinTest::SetUp();
        std::string error;
        ASSERT_TRUE(RegisterDialogResources(kTemplates, &error)) << error;
        SetMessageBoxResponder([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The responders hold references to the fixture and to locals of the tests, so they are
        // removed before those go out of use.
        SetDialogResponder({});
        SetMessageBoxResponder({});
        WinTest::TearDown();
    }

    // Pumps what is queued and every scripted step, offering keys to the dialog's keyboard interface.
    static void PumpDialog(HWND dialog)
    {
        // The queue is emptied before each scripted step, so a step acts on the state its
        // predecessors left. The loop ends only when the queue is empty and no step is left to
        // run.
        for (;;) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A message that the keyboard interface has used must not be dispatched as well,
                // or the key would act twice.
                if (!IsDialogMessage(dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            if (!ScriptedInput().RunStep())
                break;
        }
    }

    // A client rectangle starts at 0, 0, so half of right and bottom is the middle.
    static POINT Middle(HWND dialog, int id)
    {
        RECT r;
        GetClientRect(GetDlgItem(dialog, id), &r);
        return POINT { r.right / 2, r.bottom / 2 };
    }

    // The wait puts scripted time between this click and the step that follows it.
    static void ClickItem(HWND dialog, int id)
    {
        POINT p = Middle(dialog, id);
        ScriptedInput().Click(GetDlgItem(dialog, id), p.x, p.y).Wait(1000);
    }

    std::vector<std::string> boxes;
};

TEST_F(DlgDialog, BankNumberIsExchangedAndValidatedOnOk)
{
    // The accepted cases include both limits, and -2 and 16384 lie just outside them. Blanks
    // around a number are ignored. An empty field or "9x" fails as a number before the range is
    // looked at, hence the other message. The value column is used only for accepted cases.
    const struct {
        const char* typed;
        bool accepted;
        int value;
        const char* message;
    } cases[] = {
        { "-1", true, -1, nullptr },
        { "16383", true, 16383, nullptr },
        { " 12 ", true, 12, nullptr },
        { "-2", false, 0, "Enter an integer between -1 and 16383." },
        { "16384", false, 0, "Enter an integer between -1 and 16383." },
        { "", false, 0, "Enter an integer." },
        { "9x", false, 0, "Enter an integer." },
    };
    for (const auto& c : cases) {
        boxes.clear();
        std::vector<int> turns;
        std::string fieldAtStart;
        int focusAfterRefusal = 0;
        // The responder is called in turns while the dialog runs. An accepted value ends it in
        // turn 0; a refused one leads to turn 1, where the focus is noted and the dialog cancelled
        // so that the loop can end.
        SetDialogResponder([&](const DialogTurn& t) {
            turns.push_back(t.turn);
            EXPECT_EQ(t.templateId, kBankDialog);
            if (t.turn == 0) {
                char text[32] = {};
                GetDlgItemText(t.hwnd, kBankField, text, sizeof text);
                fieldAtStart = text;
                SetDlgItemText(t.hwnd, kBankField, c.typed);
                PressDialogButton(t.hwnd, IDOK);
            } else {
                // A refused value keeps the dialog open with the field focused.
                focusAfterRefusal = GetDlgCtrlID(GetFocus());
                PressDialogButton(t.hwnd, IDCANCEL);
            }
        });
        CBankTestDlg dlg;
        // No accepted case yields 7, so a member left unchanged can be told from one that was
        // written.
        dlg.m_bank = 7;
        const INT_PTR result = dlg.DoModal();
        EXPECT_EQ(fieldAtStart, "7") << c.typed;
        if (c.accepted) {
            EXPECT_EQ(result, IDOK) << c.typed;
            EXPECT_EQ(dlg.m_bank, c.value) << c.typed;
            EXPECT_TRUE(boxes.empty()) << c.typed;
            EXPECT_EQ(turns, std::vector<int> { 0 }) << c.typed;
        } else {
            EXPECT_EQ(result, IDCANCEL) << c.typed;
            EXPECT_EQ(dlg.m_bank, 7) << c.typed << ": a cancelled dialog changes nothing";
            ASSERT_EQ(boxes.size(), 1u) << c.typed;
            EXPECT_EQ(boxes[0], c.message) << c.typed;
            EXPECT_EQ(turns, (std::vector<int> { 0, 1 })) << c.typed;
            EXPECT_EQ(focusAfterRefusal, kBankField) << c.typed;
        }
        EXPECT_EQ(dlg.m_hWnd, nullptr) << c.typed;
    }
}

TEST_F(DlgDialog, CheckBoxesAreExchangedAndARefusalPutsThemBack)
{
    // The members start as TRUE and 1. In the last case the box is cleared, but 12 is outside 0 to
    // 9, so both members must still hold their starting values after Cancel.
    const struct {
        const char* name;
        const char* typed; // then OK; a refused number is followed by Cancel
        UINT checkTo;
        INT_PTR result;
        BOOL save;
        int number;
    } cases[] = {
        { "unchecked and OK", "3", BST_UNCHECKED, IDOK, FALSE, 3 },
        { "left checked and OK", "4", BST_CHECKED, IDOK, TRUE, 4 },
        { "refused number puts the flag back", "12", BST_UNCHECKED, IDCANCEL, TRUE, 1 },
    };
    for (const auto& c : cases) {
        // No check state has this value, so a responder that never ran would show up.
        UINT checkedAtStart = 99;
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn == 0) {
                checkedAtStart = ::IsDlgButtonChecked(t.hwnd, 8808);
                ::CheckDlgButton(t.hwnd, 8808, c.checkTo);
                ::SetDlgItemText(t.hwnd, 8812, c.typed);
                PressDialogButton(t.hwnd, IDOK);
            } else {
                PressDialogButton(t.hwnd, IDCANCEL);
            }
        });
        CSaveFlagDlg dlg;
        dlg.m_number = 1;
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        EXPECT_EQ(checkedAtStart, static_cast<UINT>(BST_CHECKED)) << c.name << ": the box starts as the member";
        EXPECT_EQ(dlg.m_save, c.save) << c.name;
        EXPECT_EQ(dlg.m_number, c.number) << c.name;
    }
}

TEST_F(DlgDialog, ScriptedUserDrivesEveryButtonKindAndTheField)
{
    CControlsDlg dlg;
    // The whole script is queued in turn 0 and played while the modal loop goes on. Later turns
    // return at once, or the steps would be queued again.
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0)
            return;
        HWND d = t.hwnd;
        ClickItem(d, 100);
        ScriptedInput().Type("12");
        ClickItem(d, 101); // automatic check box: checks itself
        ClickItem(d, 102); // plain check box: only reports the click
        ClickItem(d, 104);
        ScriptedInput().Key(VK_DOWN); // on to the next radio button of the group, which is clicked
        ClickItem(d, 106);
        ScriptedInput().Key(VK_RETURN); // the default button
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Each typed digit gives one EN_CHANGE, and the field loses the focus when 101 is clicked. The
    // note of 105 comes from the arrow key, not from a click. The one of button 1 comes from
    // Return, and it is recorded only because it carries the control's handle.
    const std::vector<std::pair<int, int>> expected = {
        { 100, EN_SETFOCUS }, { 100, EN_CHANGE },  { 100, EN_CHANGE },  { 100, EN_KILLFOCUS }, { 101, BN_CLICKED },
        { 102, BN_CLICKED },  { 104, BN_CLICKED }, { 105, BN_CLICKED }, { 106, BN_CLICKED },   { 1, BN_CLICKED },
    };
    EXPECT_EQ(dlg.notes, expected);
    // In order 101 to 105: 102 stays unchecked because nobody toggles a plain check box for it,
    // and checking 105 clears 104.
    EXPECT_EQ(dlg.checksAtOk,
              (std::vector<UINT> { BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED }));
    EXPECT_EQ(dlg.editAtOk, "12");
    // Owner-drawn items were painted by the dialog through the device context it was given.
    EXPECT_NE(std::find(dlg.drawn.begin(), dlg.drawn.end(), std::make_pair(ODT_BUTTON, 106u)), dlg.drawn.end());
    EXPECT_NE(std::find(dlg.drawn.begin(), dlg.drawn.end(), std::make_pair(ODT_STATIC, 107u)), dlg.drawn.end());
    // Read in OnOK from the image of item 106, and red only if OnDrawItem has filled it.
    EXPECT_EQ(dlg.ownerPixelAtOk, RGB(255, 0, 0));
}

TEST_F(DlgDialog, EscapeAndTheCloseBoxCancelAndChangeNothing)
{
    for (bool closeBox : { false, true }) {
        // The 99 typed here is within the allowed range and OK would have taken it, so an
        // unchanged 5 shows that nothing was exchanged.
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn != 0)
                return;
            SetDlgItemText(t.hwnd, kBankField, "99");
            if (closeBox)
                SendMessage(t.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            else
                ScriptedInput().Key(VK_ESCAPE);
        });
        CBankTestDlg dlg;
        dlg.m_bank = 5;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << closeBox;
        EXPECT_EQ(dlg.m_bank, 5) << closeBox;
    }
}

TEST_F(DlgDialog, AModalDialogEndsCleanlyWhenItsOwnerIsDestroyed)
{
    HWND owner = MakeTop(10, 10, 300, 200, WS_POPUP | WS_VISIBLE);
    bool ownerDisabledMeanwhile = false;
    // Destroying the owner takes the dialog it owns along, in the middle of the modal loop. The
    // capture is first given to one of the dialog's controls, to check that it does not stay with
    // a window that is gone.
    SetDialogResponder([&](const DialogTurn& t) {
        ownerDisabledMeanwhile = !IsWindowEnabled(owner);
        SetDlgItemText(t.hwnd, kBankField, "42");
        SetCapture(GetDlgItem(t.hwnd, kBankField));
        DestroyWindow(owner);
    });
    CBankTestDlg dlg(CWnd::FromHandle(owner));
    dlg.m_bank = 3;
    // Neither IDOK nor IDCANCEL: the dialog ended without an answer, and the member keeps its
    // value.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_bank, 3);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DlgDialog, OwnerIsDisabledWhileTheDialogRunsAndEnabledAfter)
{
    HWND owner = MakeTop(10, 10, 300, 200, WS_POPUP | WS_VISIBLE);
    bool disabled = false;
    // The owner's state has to be noted while the dialog runs, because it is enabled again by the
    // time DoModal returns.
    SetDialogResponder([&](const DialogTurn& t) {
        disabled = !IsWindowEnabled(owner);
        EXPECT_EQ(GetWindow(t.hwnd, GW_OWNER), owner);
        PressDialogButton(t.hwnd, IDOK);
    });
    CBankTestDlg dlg(CWnd::FromHandle(owner));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DlgDialog, ClosingGivesActivationBackToTheOwnerNotToItsToolWindow)
{
    HWND owner = MakeTop(10, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // A tool window of the owner's, shown and then left for the owner, as the step-input window is.
    HWND tool = CreateWindowEx(0, RecorderClass(false), "tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, 320, 10, 100, 80,
                               owner, nullptr, nullptr, nullptr);
    // The tool window was created visible after the owner, so the owner is made active explicitly.
    // The observer is set only afterwards and does not record this request.
    SetActiveWindow(owner);
    std::vector<HWND> requests;
    SetActivationRequestObserver([&](HWND h) { requests.push_back(h); });
    SetDialogResponder([&](const DialogTurn& t) { PressDialogButton(t.hwnd, IDOK); });
    CBankTestDlg dlg(CWnd::FromHandle(owner));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetActivationRequestObserver({});
    EXPECT_EQ(GetActiveWindow(), owner);
    ASSERT_FALSE(requests.empty());
    // Earlier requests may concern the dialog itself; only the last has to name the owner.
    EXPECT_EQ(requests.back(), owner);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), tool), 0) << "the tool window was never asked for";
}

TEST_F(DlgDialog, ToolWindowsWaitWithTheOwnerAndAnActivationGivenToOneGoesToTheDialog)
{
    HWND owner = MakeTop(10, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND tool = CreateWindowEx(0, RecorderClass(false), "tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, 320, 10, 100, 80,
                               owner, nullptr, nullptr, nullptr);
    // Disabled before the dialog for reasons of its own: it stays so after.
    HWND idle = CreateWindowEx(0, RecorderClass(false), "idle", WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_DISABLED, 320,
                               100, 100, 80, owner, nullptr, nullptr, nullptr);
    SetActiveWindow(owner);
    std::vector<HWND> requests;
    SetActivationRequestObserver([&](HWND h) { requests.push_back(h); });
    bool toolDisabled = false;
    HWND dialog = nullptr;
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn == 0) {
            toolDisabled = !IsWindowEnabled(tool);
            dialog = t.hwnd;
            // Forgets the requests made while the dialog was opening, so that the count below
            // covers only the answers to the two activations that follow.
            requests.clear();
            // The window manager gives the tool window the activation (a click on it, or a choice of its own).
            WindowSystemActivated(tool);
            WindowSystemActivated(owner);
        } else if (t.turn > 3) {
            // The dialog is left running for some turns before OK, which gives the loop time to
            // deal with both activations.
            PressDialogButton(t.hwnd, IDOK);
        }
    });
    CBankTestDlg dlg(CWnd::FromHandle(owner));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetActivationRequestObserver({});
    EXPECT_TRUE(toolDisabled);
    // One request for each activation, the one given to the tool window and the one given to the
    // owner.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), dialog), 2) << "the dialog is asked back to the front";
    EXPECT_EQ(std::count(requests.begin(), requests.end(), tool), 0);
    EXPECT_TRUE(IsWindowEnabled(tool));
    EXPECT_FALSE(IsWindowEnabled(idle));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DlgDialog, AnAltLetterOfAControlStaysTheDialogs)
{
    // The owner's menu bar has an item of the same letter as the dialog's check box.
    HWND owner = MakeTop(10, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // "&Apply" shares its letter with the dialog's "&Auto", while "&File" has one that no control
    // of the dialog uses.
    HMENU bar = CreateMenu();
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Apply");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
    SetMenu(owner, bar);
    int menusOpened = 0;
    // Counts the menus that would open and answers 0, which stands for no command chosen.
    SetPopupMenuResponder([&](HMENU, POINT) {
        ++menusOpened;
        return 0u;
    });
    CControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kControlsDialog, CWnd::FromHandle(owner)));
    dlg.ShowWindow(SW_SHOW);
    // The focus starts on the edit field, so its arrival on 101 can only come from the Alt letter.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(100));
    PumpDialog(dlg.m_hWnd);
    ScriptedInput().KeyDown(VK_MENU).Key('A').KeyUp(VK_MENU);
    PumpDialog(dlg.m_hWnd);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 101);
    // The letter does more than move the focus: it clicks the automatic check box, which checks
    // itself.
    EXPECT_EQ(dlg.IsDlgButtonChecked(101), BST_CHECKED);
    // A letter no control has opens no menu of the owner's either: the dialog is a window of its own.
    ScriptedInput().KeyDown(VK_MENU).Key('F').KeyUp(VK_MENU);
    PumpDialog(dlg.m_hWnd);
    EXPECT_EQ(menusOpened, 0);
    SetPopupMenuResponder(nullptr);
    dlg.DestroyWindow();
}

TEST_F(DlgDialog, NobodyToAnswerCancelsAndAMissingTemplateFails)
{
    // Headless with no responder: no user can answer, so the dialog is cancelled at once.
    CBankTestDlg dlg;
    dlg.m_bank = 9;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_bank, 9);
    // A responder that never answers does not hang the program either.
    int turns = 0;
    // This responder only counts its turns. The loop asks more than once and then cancels by
    // itself.
    SetDialogResponder([&](const DialogTurn&) { ++turns; });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_GT(turns, 1);
    // No template is registered under this number, so no window is made and DoModal returns -1.
    CDialog missing(61999u);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST_F(DlgDialog, ControlsAreLaidOutInDialogUnitsOfTheDialogFont)
{
    CBankTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kBankDialog));
    // The exact size depends on the font found on the machine, so it is only held within bounds
    // here and then used to work out the expected sizes.
    const SIZE base = DialogBaseUnitsOf(8, "MS Sans Serif");
    EXPECT_GE(base.cx, 4);
    EXPECT_LE(base.cx, 9);
    EXPECT_GE(base.cy, 10);
    EXPECT_LE(base.cy, 18);
    RECT client;
    dlg.GetClientRect(&client);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With a base of 6 by 13, for example, 186 by 53 units give 279 by 86 pixels, 86.125
    // being rounded.
    EXPECT_EQ(client.right, MulDiv(186, base.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(53, base.cy, 8));
    RECT field;
    ::GetWindowRect(dlg.GetDlgItem(kBankField)->m_hWnd, &field);
    dlg.ScreenToClient(&field);
    // The template gives position and size, a RECT the edges: 70 + 40 is 110 and 8 + 12 is 20.
    RECT expected { 70, 8, 110, 20 };
    dlg.MapDialogRect(&expected);
    EXPECT_EQ(field.left, expected.left);
    EXPECT_EQ(field.top, expected.top);
    EXPECT_EQ(field.right, expected.right);
    EXPECT_EQ(field.bottom, expected.bottom);
    // The modeless dialog filled its field at initialisation.
    char text[16] = {};
    dlg.GetDlgItemText(kBankField, text, sizeof text);
    EXPECT_STREQ(text, "0");
    dlg.DestroyWindow();
}

TEST_F(DlgDialog, OwnerDrawnItemsShowWhatTheirParentDrawsUnderThem)
{
    CUserItemsDlg dlg;
    ASSERT_TRUE(dlg.Create(kControlsDialog));
    dlg.ShowWindow(SW_SHOW);
    PumpDialog(dlg.m_hWnd);
    // The two items take the two branches of OnDrawItem: 106 is filled through the context passed
    // to it, 107 on the dialog's surface beneath it.
    HWND drawnInside = ::GetDlgItem(dlg.m_hWnd, 106);
    HWND drawnUnder = ::GetDlgItem(dlg.m_hWnd, 107);
    ::UpdateWindow(drawnInside);
    ::UpdateWindow(drawnUnder);
    PumpDialog(dlg.m_hWnd);
    EXPECT_EQ(GetShownPixel(drawnInside, 3, 3), RGB(255, 0, 0)) << "drawn through the context it was given";
    EXPECT_EQ(GetShownPixel(drawnUnder, 3, 3), RGB(0, 160, 0)) << "drawn by the dialog under the item";
    // Later drawing of the dialog under the item shows as well.
    dlg.FillUnder(107, RGB(0, 0, 200));
    PumpDialog(dlg.m_hWnd);
    // This colour came from a direct call and not from an answer to WM_DRAWITEM, and it must still
    // be visible through the item.
    EXPECT_EQ(GetShownPixel(drawnUnder, 3, 3), RGB(0, 0, 200));
    dlg.DestroyWindow();
}

TEST_F(DlgDialog, KeyboardMovesBetweenTabStopsGroupsAndMnemonics)
{
    CControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kControlsDialog));
    dlg.ShowWindow(SW_SHOW);
    HWND d = dlg.m_hWnd;
    PumpDialog(d);
    auto focusId = [] { return GetDlgCtrlID(GetFocus()); };
    dlg.GotoDlgCtrl(dlg.GetDlgItem(100));
    EXPECT_EQ(focusId(), 100);
    // Each step starts from the focus the one before left, so their order matters. Tab treats the
    // radio group as one stop and goes from 103 to 106. From 104, two presses of Up lead to 103
    // and then round to 105. The plain "p" works without Alt because the focus is on a check box,
    // which takes no text.
    const struct {
        const char* name;
        std::function<void()> keys;
        int focus;
    } steps[] = {
        { "tab", [] { ScriptedInput().Key(VK_TAB); }, 101 },
        { "tab", [] { ScriptedInput().Key(VK_TAB); }, 102 },
        { "tab into the radio group", [] { ScriptedInput().Key(VK_TAB); }, 103 },
        { "tab past the group", [] { ScriptedInput().Key(VK_TAB); }, 106 },
        { "shift+tab", [] { ScriptedInput().KeyDown(VK_SHIFT).Key(VK_TAB).KeyUp(VK_SHIFT); }, 103 },
        { "arrow in the group", [] { ScriptedInput().Key(VK_DOWN); }, 104 },
        { "arrow wraps in the group", [] { ScriptedInput().Key(VK_UP).Key(VK_UP); }, 105 },
        { "alt+mnemonic of a check box", [] { ScriptedInput().KeyDown(VK_MENU).Key('A').KeyUp(VK_MENU); }, 101 },
        { "mnemonic without alt", [] { ScriptedInput().Type("p"); }, 102 },
    };
    for (const auto& s : steps) {
        s.keys();
        PumpDialog(d);
        EXPECT_EQ(focusId(), s.focus) << s.name;
    }
    // Moving onto automatic radio buttons checked them; the mnemonics clicked their buttons.
    EXPECT_EQ(dlg.IsDlgButtonChecked(105), BST_CHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(104), BST_UNCHECKED);
    EXPECT_EQ(dlg.IsDlgButtonChecked(101), BST_CHECKED);
    EXPECT_EQ(dlg.GetCheckedRadioButton(103, 105), 105);
    // Tab into an edit field selects its text.
    dlg.SetDlgItemText(100, "abc");
    // Button 2 is the last item of the template, so Tab goes round to the first, the edit field.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(2));
    ScriptedInput().Key(VK_TAB);
    PumpDialog(d);
    EXPECT_EQ(focusId(), 100);
    DWORD s = 0, e = 0;
    dlg.SendDlgItemMessage(100, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(e, 3u);
    dlg.DestroyWindow();
}

TEST_F(DlgDialog, ItemIntegersReadAsTheDialogManagerReadsThem)
{
    CBankTestDlg dlg;
    ASSERT_TRUE(dlg.Create(kBankDialog));
    // Signed values run from -2147483648 to 2147483647 and unsigned ones up to 4294967295; a
    // number outside its range fails, as does a minus sign when unsigned is asked for. Every
    // failure gives 0 with ok FALSE, so 0 alone does not tell a failure from a real zero.
    const struct {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    } cases[] = {
        { "  42 ", TRUE, TRUE, 42 },
        { "-7", TRUE, TRUE, static_cast<UINT>(-7) },
        { "-7", FALSE, FALSE, 0 },
        { "+5", TRUE, TRUE, 5 },
        { "2147483647", TRUE, TRUE, 2147483647u },
        { "2147483648", TRUE, FALSE, 0 },
        { "2147483648", FALSE, TRUE, 2147483648u },
        { "-2147483648", TRUE, TRUE, 0x80000000u },
        { "4294967296", FALSE, FALSE, 0 },
        { "12a", TRUE, FALSE, 0 },
        { "", TRUE, FALSE, 0 },
        { "-", TRUE, FALSE, 0 },
    };
    for (const auto& c : cases) {
        // The field's number style limits what is typed, not what is set from code, so letters and
        // signs can be put in this way.
        dlg.SetDlgItemText(kBankField, c.text);
        // Neither TRUE nor FALSE, so the comparison fails if the call leaves it unwritten.
        BOOL ok = 2;
        EXPECT_EQ(dlg.GetDlgItemInt(kBankField, &ok, c.isSigned), c.value) << c.text << " " << c.isSigned;
        EXPECT_EQ(ok, c.ok) << c.text << " " << c.isSigned;
    }
    // The value passes through an unsigned parameter with its bits unchanged, and TRUE makes it be
    // written as "-16". Reading it back relies on the default of a signed reading, since an
    // unsigned one would refuse the minus.
    dlg.SetDlgItemInt(kBankField, static_cast<UINT>(-16), TRUE);
    EXPECT_EQ(static_cast<int>(dlg.GetDlgItemInt(kBankField)), -16);
    dlg.DestroyWindow();
}

} // namespace
