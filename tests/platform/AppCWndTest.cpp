// The framework window object: handlers and command maps, subclassing, wrappers, self-deleting objects and
// modal loops.
#include "tests/platform/WinTestSupport.h"

#include <memory>

#include "platform/app/CCmdUI.h"
#include "platform/app/CWnd.h"

using namespace wintest;

namespace {
class AppWnd : public WinTest {};

constexpr UINT kCmdOpen = 57601;
constexpr UINT kCmdToolFirst = 900;
constexpr UINT kCmdToolLast = 922;
constexpr UINT kCmdDeclined = 4400;
// A registered message gets its number only at run time. The command map therefore keeps the
// address of this variable, which must be filled before the message is sent.
UINT g_privateMessage = 0;

// The lower level of a two-level command map: kCmdOpen is handled here and again in the derived
// class, 32800 only here. The log in calls shows which level answered.
class CBaseTestWnd : public CWnd {
public:
    std::vector<std::string> calls;

    void OnOpen() { calls.push_back("base open"); }
    void OnBaseOnly() { calls.push_back("base only"); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CWnd::GetCommandMap(), {
                                                                MapCommand(kCmdOpen, &CBaseTestWnd::OnOpen),
                                                                MapCommand(32800, &CBaseTestWnd::OnBaseOnly),
                                                            });
        return &map;
    }
};

class CTestWnd : public CBaseTestWnd {
public:
    CPoint lastClick { -1, -1 };
    UINT lastTool { 0 };
    int destroyed { 0 };

    void OnOpenHere() { calls.push_back("derived open"); }
    void OnTool(UINT id) { lastTool = id; }
    // FALSE means the command was not handled, so the routing treats the id as if this entry had
    // not taken it.
    BOOL OnDecline(UINT) { return FALSE; }
    void OnUpdateTool(CCmdUI* ui) { ui->Enable(ui->m_nID != 901); }
    LRESULT OnPrivate(WPARAM w, LPARAM) { return static_cast<LRESULT>(w + 1); }

protected:
    // The base class is not called, so a click ends here. The subclassing test relies on that to
    // see that the old procedure gets no button-down message.
    void OnLButtonDown(UINT, CPoint point) override { lastClick = point; }
    void OnDestroy() override
    {
        ++destroyed;
        CWnd::OnDestroy();
    }
    const CCommandMap* GetCommandMap() const override
    {
        // The entries here are searched before those of CBaseTestWnd, which the first argument
        // links in. That is why kCmdOpen runs OnOpenHere while 32800 falls through to the base.
        static const CCommandMap map(CBaseTestWnd::GetCommandMap(),
                                     {
                                         MapCommand(kCmdOpen, &CTestWnd::OnOpenHere),
                                         MapCommandRange(kCmdToolFirst, kCmdToolLast, &CTestWnd::OnTool),
                                         MapCommandEx(kCmdDeclined, kCmdDeclined, &CTestWnd::OnDecline),
                                         MapUpdateRange(kCmdToolFirst, kCmdToolLast, &CTestWnd::OnUpdateTool),
                                         MapRegisteredMessage(&g_privateMessage, &CTestWnd::OnPrivate),
                                     });
        return &map;
    }
};

// Deletes itself when its window goes, as frames and views do.
class CSelfDeleting : public CWnd {
public:
    // Static, because the object is already gone when a test asks whether it was deleted. The
    // count runs on across tests, so each one sets it to zero first.
    static int deleted;
    ~CSelfDeleting() override { ++deleted; }

protected:
    // This is the last call a window object gets for its window, so nothing touches the object
    // afterwards. Such objects must come from new.
    void PostNcDestroy() override { delete this; }
};
int CSelfDeleting::deleted = 0;

// Records what an update handler decides, with no menu item or button behind it.
class CRecordingUI : public CCmdUI {
public:
    BOOL enabled { TRUE };
    void Enable(BOOL on) override
    {
        CCmdUI::Enable(on);
        enabled = on;
    }
};
} // namespace

TEST_F(AppWnd, HandlersAndCommandMapsSearchDerivedClassesFirst)
{
    g_privateMessage = RegisterWindowMessage("BrevanoTestPrivate");
    CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "test", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CCmdTarget)));

    ScriptedInput().Click(wnd.m_hWnd, 12, 34).Run();
    EXPECT_EQ(wnd.lastClick, CPoint(12, 34));

    // With a zero high word and no control in the last argument, this is the message a menu choice
    // sends.
    wnd.SendMessage(WM_COMMAND, kCmdOpen, 0);
    wnd.SendMessage(WM_COMMAND, 32800, 0);
    EXPECT_EQ(wnd.calls, (std::vector<std::string> { "derived open", "base only" }));
    wnd.SendMessage(WM_COMMAND, 915, 0);
    EXPECT_EQ(wnd.lastTool, 915u);
    EXPECT_FALSE(wnd.OnCmdMsg(kCmdDeclined, CN_COMMAND, nullptr, nullptr)) << "a declining handler lets routing go on";
    EXPECT_FALSE(wnd.OnCmdMsg(12345, CN_COMMAND, nullptr, nullptr));

    CCmdHandlerInfo info;
    // Passing a handler info turns the call into a question: the target is filled in but the
    // handler is not run. So lastTool keeps 915 from the message above instead of becoming 900.
    EXPECT_TRUE(wnd.OnCmdMsg(900, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &wnd);
    EXPECT_EQ(wnd.lastTool, 915u) << "asking for a handler does not run it";

    for (UINT id : { 900u, 901u }) {
        CRecordingUI ui;
        ui.m_nID = id;
        EXPECT_TRUE(wnd.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr)) << id;
        EXPECT_EQ(ui.enabled, id != 901) << id;
    }
    // The handler adds one to its first argument, so 42 proves that both the argument and the
    // result pass through.
    EXPECT_EQ(wnd.SendMessage(g_privateMessage, 41, 0), 42);
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.destroyed, 1);
    EXPECT_EQ(wnd.m_hWnd, nullptr) << "the object lets go of its destroyed window";
}

TEST_F(AppWnd, SubclassedWindowReachesTheObjectFirst)
{
    HWND foreign = MakeTop(0, 0, 100, 100);
    CTestWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(foreign));
    // Clearing the log leaves only the messages of the next click to be counted.
    Log().clear();
    ScriptedInput().Click(foreign, 5, 6).Run();
    EXPECT_EQ(wnd.lastClick, CPoint(5, 6));
    EXPECT_TRUE(MessagesOf(foreign, WM_LBUTTONDOWN).empty()) << "the handler did not pass the click on";
    EXPECT_EQ(MessagesOf(foreign, WM_LBUTTONUP).size(), 1u) << "unhandled messages reach the old procedure";
    // Afterwards the old procedure gets the clicks directly, and lastClick stays at (5, 6)
    // although the next click is at (7, 8).
    EXPECT_EQ(wnd.UnsubclassWindow(), foreign);
    Log().clear();
    ScriptedInput().Wait(1000).Click(foreign, 7, 8).Run();
    EXPECT_EQ(MessagesOf(foreign, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(wnd.lastClick, CPoint(5, 6));
}

TEST_F(AppWnd, WrappersAndSelfDeletingObjectsEndWithTheirWindows)
{
    HWND foreign = MakeTop(0, 0, 100, 100);
    // A window without an object of its own gets a wrapper, the same one on each call while the
    // window lives. FromHandlePermanent does not count it, and the wrapper ends with the window,
    // so the pointer must not be used after DestroyWindow.
    CWnd* wrapper = CWnd::FromHandle(foreign);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(CWnd::FromHandle(foreign), wrapper);
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    DestroyWindow(foreign);
    EXPECT_EQ(CWnd::FromHandle(foreign), nullptr);

    CSelfDeleting::deleted = 0;
    auto* self = new CSelfDeleting;
    ASSERT_TRUE(self->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The handle is copied out because destroying the window also deletes self.
    HWND hwnd = self->m_hWnd;
    DestroyWindow(hwnd);
    EXPECT_EQ(CSelfDeleting::deleted, 1);

    // An object that goes first takes its window along.
    HWND gone;
    {
        CTestWnd scoped;
        scoped.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
        gone = scoped.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(gone));
}

// A window that counts its paints.
class CPaintCounting : public CWnd {
public:
    int paints { 0 };

protected:
    void OnPaint() override
    {
        ++paints;
        // The base handler must run: it marks the window as painted, and without that the paint
        // message would keep coming back.
        CWnd::OnPaint();
    }
};

// A modal window kept busy by a chain of posted messages, each posting the next.
class CBusyModal : public CWnd {
public:
    static constexpr UINT kStep = WM_USER + 40;
    std::vector<CPaintCounting*> children;
    bool allPaintedEarly { false };
    int steps { 0 };

protected:
    // Every step posts the next until step 40, which ends the loop with result 1, so the queue is
    // not empty until then. Paint messages normally wait for an empty queue. The check at step 5
    // therefore passes only if the loop itself lets all the children paint between posted
    // messages.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message != kStep)
            return CWnd::OnWndMsg(message, wParam, lParam, result);
        if (++steps == 5) {
            allPaintedEarly = true;
            for (CPaintCounting* child : children)
                allPaintedEarly = allPaintedEarly && child->paints > 0;
        }
        if (steps < 40)
            PostMessage(kStep, 0, 0);
        else
            EndModalLoop(1);
        return TRUE;
    }
};

TEST_F(AppWnd, ModalLoopPaintsItsWindowWhileMessagesKeepComing)
{
    CBusyModal modal;
    ASSERT_TRUE(modal.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
    std::vector<std::unique_ptr<CPaintCounting>> children;
    for (int i = 0; i < 6; ++i) {
        children.push_back(std::make_unique<CPaintCounting>());
        ASSERT_TRUE(children.back()->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 4 + i * 30, 4, 24, 20,
                                              modal.m_hWnd, nullptr));
        // The modal window only borrows the pointers; the vector of unique_ptr owns the children
        // and must outlive the loop.
        modal.children.push_back(children.back().get());
    }
    // The first step is posted before the loop starts, since each later one comes from handling
    // the step before.
    modal.PostMessage(CBusyModal::kStep, 0, 0);
    EXPECT_EQ(modal.RunModalLoop(), 1);
    EXPECT_EQ(modal.steps, 40);
    EXPECT_TRUE(modal.allPaintedEarly) << "the children waited for the messages to stop";
    for (auto& child : children)
        EXPECT_EQ(child->paints, 1) << "each child painted once, not again after every message";
    // Deleting the objects destroys their windows too, so the children go while their parent still
    // exists.
    children.clear();
    modal.DestroyWindow();
}

TEST_F(AppWnd, ModalLoopEndsWithResultOrWhenItsWindowGoes)
{
    struct Case {
        const char* name;
        bool destroy;
    };
    for (Case c : { Case { "ended", false }, Case { "window destroyed", true } }) {
        auto* owner = new CTestWnd;
        ASSERT_TRUE(owner->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
        // Made with new because the class deletes itself. When the window is destroyed under the
        // loop, RunModalLoop has to return without using the object again.
        auto* modal = new CSelfDeleting;
        ASSERT_TRUE(modal->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, nullptr, nullptr));
        HWND modalHwnd = modal->m_hWnd;
        // Something under the loop holds capture and hides the cursor; the loop's end puts both back.
        SetCapture(modalHwnd);
        ShowCursor(FALSE);
        Hooks().clear();
        // The owner's click ends the loop one way or the other.
        SetTimer(owner->m_hWnd, 1, 10, [](HWND, UINT, UINT_PTR, DWORD) {});
        CSelfDeleting::deleted = 0;
        // A timer callback is a plain function pointer, so the lambda cannot capture anything.
        // Static variables carry the window and the chosen ending to it and are set again for each
        // case.
        static CSelfDeleting* s_modal;
        static bool s_destroy;
        s_modal = modal;
        s_destroy = c.destroy;
        UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
            if (s_destroy) {
                if (IsWindow(s_modal->m_hWnd))
                    DestroyWindow(s_modal->m_hWnd);
            } else {
                s_modal->EndModalLoop(7);
            }
        });
        ScriptedInput().Wait(60);
        int result = modal->RunModalLoop();
        // The timer repeats and its callback uses s_modal, so it is stopped before anything below
        // destroys that object.
        KillTimer(nullptr, timer);
        // In the destroyed case modal points to a deleted object, so only the static count is
        // read. In the other case the loop returns the 7 given to EndModalLoop and leaves the
        // window standing, so the test has to destroy it, which deletes the object as well.
        if (c.destroy) {
            EXPECT_EQ(result, -1) << c.name;
            EXPECT_EQ(CSelfDeleting::deleted, 1) << c.name;
        } else {
            EXPECT_EQ(result, 7) << c.name;
            EXPECT_TRUE(IsWindow(modalHwnd)) << c.name;
            modal->DestroyWindow();
        }
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        EXPECT_EQ(ShowCursor(TRUE), 0) << c.name << ": the cursor is shown again";
        ShowCursor(FALSE);
        ShowCursor(TRUE);
        owner->DestroyWindow();
        // CTestWnd does not delete itself when its window goes, so the owner is deleted by hand.
        delete owner;
    }
}
