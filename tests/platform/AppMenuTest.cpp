// Menus from resources, update handlers applied to menu items, pop-up menus with a responder, accelerators.
#include "tests/platform/WinTestSupport.h"

#include <cstring>

#include "platform/app/CMenu.h"
#include "platform/app/CWnd.h"
#include "platform/win/Accelerator.h"

using namespace wintest;

namespace {
// Checks menus both as structures loaded from indented text and as something a window keeps up to
// date. CUpdatedWnd joins the two: when a pop-up is about to open it receives WM_INITMENUPOPUP and
// runs its update handlers over the items, so a choice or an accelerator meets their current
// state. The tests steer it with canSave and read the result from saves. Each test registers the
// menu text before loading it, and the pop-up responder is removed at the end.
class AppMenu : public WinTest {
protected:
    void TearDown() override
    {
        SetPopupMenuResponder(nullptr);
        WinTest::TearDown();
    }
};

// Four spaces make one level of nesting, and flags follow a bar. The doubled backslash leaves a
// literal \t in the text, which loading turns into a tab. By position, File holds New at 0, Save
// at 1, the separator at 2 and Exit at 3.
constexpr const char* kMenuText = "POPUP &File\n"
                                  "    57600 &New\\tCtrl+N\n"
                                  "    57603 &Save\\tCtrl+S\n"
                                  "    SEPARATOR\n"
                                  "    57665 E&xit\n"
                                  "POPUP &Edit\n"
                                  "    57643 &Undo\n"
                                  "    POPUP &Options\n"
                                  "        36100 Auto &Beam | CHECKED\n"
                                  "        36101 Auto &Position | GRAYED\n";

class CUpdatedWnd : public CWnd {
public:
    int saves { 0 };
    bool canSave { false };
    void OnSave() { ++saves; }
    // Does nothing, but its entry in the command map is enough for New to count as handled and
    // stay enabled.
    void OnNew() {}
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(canSave); }
    // Undo has no command handler in the map, so it is this Enable call that keeps it from being
    // greyed.
    void OnUpdateUndo(CCmdUI* ui)
    {
        ui->SetText("&Undo Insert Note");
        ui->Enable(TRUE);
    }
    void OnUpdateBeam(CCmdUI* ui) { ui->SetCheck(0); }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_INITMENUPOPUP) {
            // wParam carries the handle of the pop-up being opened. With TRUE, items that have no
            // handler are greyed, as the Exit item shows.
            UpdateMenuItems(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), this, TRUE);
            return TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CWnd::GetCommandMap(), {
                                                                MapCommand(57603, &CUpdatedWnd::OnSave),
                                                                MapCommand(57600, &CUpdatedWnd::OnNew),
                                                                MapUpdate(57603, &CUpdatedWnd::OnUpdateSave),
                                                                MapUpdate(57643, &CUpdatedWnd::OnUpdateUndo),
                                                                MapUpdate(36100, &CUpdatedWnd::OnUpdateBeam),
                                                            });
        return &map;
    }
};
} // namespace

TEST_F(AppMenu, ResourceMenusAndItemStates)
{
    ASSERT_TRUE(RegisterMenuResource(128, kMenuText));
    // Two spaces are not a full level, so the text is refused; the next one fails because an item
    // must begin with its number.
    EXPECT_FALSE(RegisterMenuResource(129, "POPUP A\n  1 wrongly indented\n"));
    EXPECT_FALSE(RegisterMenuResource(130, "notanumber Text\n"));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(128));
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetMenuItemID(1), 57603u);
    EXPECT_EQ(file->GetMenuItemID(2), 0u) << "separator";
    EXPECT_EQ(menu.GetMenuItemID(0), 0xFFFFFFFFu) << "sub-menu";
    CString text;
    file->GetMenuString(57603, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Save\tCtrl+S");
    // By-command operations find items in nested sub-menus.
    EXPECT_EQ(menu.GetMenuState(36100, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(menu.GetMenuState(36101, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // The return value is the state before the change, so it still says checked although the call
    // clears the mark.
    EXPECT_EQ(menu.CheckMenuItem(36100, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(menu.GetMenuState(36100, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(menu.EnableMenuItem(99999, MF_BYCOMMAND), 0xFFFFFFFFu);
    // Inserting with a column break; deleting destroys a sub-menu.
    CMenu* options = menu.GetSubMenu(1)->GetSubMenu(1);
    ASSERT_TRUE(options->InsertMenu(0, MF_BYPOSITION | MF_STRING | MF_MENUBREAK, 36102, "Auto &Transcribe"));
    EXPECT_EQ(options->GetMenuState(0, MF_BYPOSITION) & MF_MENUBREAK, MF_MENUBREAK);
    // Saved beforehand, since deleting the item destroys the sub-menu and the handle is then all
    // that can still be asked about.
    HMENU optionsHandle = options->m_hMenu;
    ASSERT_TRUE(menu.GetSubMenu(1)->DeleteMenu(1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(optionsHandle));
}

TEST_F(AppMenu, UpdateHandlersEnableCheckAndRetextItems)
{
    RegisterMenuResource(128, kMenuText);
    CMenu menu;
    menu.LoadMenu(128);
    CUpdatedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CMenu* file = menu.GetSubMenu(0);
    UpdateMenuItems(file, &wnd, TRUE);
    EXPECT_EQ(file->GetMenuState(57603, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "the handler disabled Save";
    EXPECT_EQ(file->GetMenuState(57600, MF_BYCOMMAND) & MF_GRAYED, 0u) << "New has a command handler";
    EXPECT_EQ(file->GetMenuState(57665, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "nobody handles Exit";
    wnd.canSave = true;
    UpdateMenuItems(file, &wnd, TRUE);
    EXPECT_EQ(file->GetMenuState(57603, MF_BYCOMMAND) & MF_GRAYED, 0u);

    CMenu* edit = menu.GetSubMenu(1);
    UpdateMenuItems(edit, &wnd, TRUE);
    CString text;
    edit->GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Undo Insert Note");
    EXPECT_EQ(edit->GetMenuItemID(0), 57643u) << "retexting keeps the id";
    // Updating Edit does not descend into Options, so the nested pop-up is updated by a call of
    // its own, as happens when it is opened.
    UpdateMenuItems(edit->GetSubMenu(1), &wnd, TRUE);
    EXPECT_EQ(menu.GetMenuState(36100, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(AppMenu, PopupMenuAnswersThroughTheResponder)
{
    RegisterMenuResource(128, kMenuText);
    CMenu menu;
    menu.LoadMenu(128);
    CUpdatedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr));
    CMenu* file = menu.GetSubMenu(0);
    POINT seenAt {};
    SetPopupMenuResponder([&](HMENU, POINT at) {
        seenAt = at;
        return 57603u;
    });
    // Save is disabled: choosing it gives nothing.
    EXPECT_EQ(file->TrackPopupMenu(TPM_RETURNCMD, 30, 40, &wnd), 0);
    // Enabled by hand while canSave is still false. TPM_NONOTIFY in the next call suppresses
    // WM_INITMENUPOPUP, so the update handler cannot grey Save again before the choice.
    file->EnableMenuItem(57603, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_EQ(file->TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY, 30, 40, &wnd), 57603);
    EXPECT_EQ(seenAt.x, 30);
    EXPECT_EQ(wnd.saves, 0) << "a returned command is not sent";
    // The next call notifies the window again, so the handler itself must now allow Save.
    wnd.canSave = true;
    file->TrackPopupMenu(0, 30, 40, &wnd);
    PumpPending();
    EXPECT_EQ(wnd.saves, 1) << "without TPM_RETURNCMD the command is posted to the owner";
    SetPopupMenuResponder([](HMENU, POINT) { return 0u; });
    EXPECT_EQ(file->TrackPopupMenu(TPM_RETURNCMD, 0, 0, &wnd), 0);
}

TEST_F(AppMenu, AcceleratorsProduceCommandsUnlessGreyed)
{
    const ACCEL keys[] = { { FVIRTKEY | FCONTROL, 'S', 57603 }, { FVIRTKEY, VK_F1, 57664 } };
    ASSERT_TRUE(RegisterAcceleratorResource(144, keys, 2));
    HACCEL table = LoadAccelerators(nullptr, MAKEINTRESOURCE(144));
    ASSERT_NE(table, nullptr);
    // With no destination buffer the call copies nothing and returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 2);
    RegisterMenuResource(128, kMenuText);
    CUpdatedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr));
    // The accelerator is checked against this menu: without it there would be no Save item whose
    // greyed state could hold the command back.
    SetMenu(wnd.m_hWnd, LoadMenu(nullptr, MAKEINTRESOURCE(128)));
    wnd.SetFocus();
    // The window's menu is brought up to date before the command goes.
    struct Pump {
        static void Run(HWND hwnd, HACCEL table)
        {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // A translated key is consumed here; sending it on as well would deliver the
                // keystroke in addition to its command.
                if (!TranslateAccelerator(hwnd, table, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
        }
    };
    Hooks().clear();
    wnd.canSave = false;
    ScriptedInput().KeyDown(VK_CONTROL).Key('S').KeyUp(VK_CONTROL);
    // Pumps after each scripted step, so that S is translated while Ctrl is still held and not
    // after its release.
    while (ScriptedInput().RunStep())
        Pump::Run(wnd.m_hWnd, table);
    EXPECT_EQ(wnd.saves, 0) << "a greyed command is not sent";
    wnd.canSave = true;
    // The first S comes with Ctrl down and saves once; the second comes after its release and must
    // leave the count at 1.
    ScriptedInput().KeyDown(VK_CONTROL).Key('S').KeyUp(VK_CONTROL).Key('S');
    while (ScriptedInput().RunStep())
        Pump::Run(wnd.m_hWnd, table);
    EXPECT_EQ(wnd.saves, 1) << "S without Ctrl is no accelerator";
    DestroyAcceleratorTable(table);
}
