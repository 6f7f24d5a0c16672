// Activation between the program and the window system: an activation already in force sends and asks nothing,
// one that comes from the window system is followed without asking back, and when both activate different
// windows at once the two settle instead of handing activation back and forth.
#include "tests/platform/WinTestSupport.h"

#include <functional>
#include <vector>

#include "platform/win/Activation.h"

using namespace wintest;

namespace {
class WinActivation : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        frame = MakeTop(0, 0, 400, 300, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        // A tool window of the frame's, as the step-input and lyrics windows are.
        tool = CreateWindowEx(0, RecorderClass(false), "tool", WS_POPUP | WS_CAPTION | WS_VISIBLE, 420, 0, 120, 100,
                              frame, nullptr, nullptr, nullptr);
        view = MakeChild(frame, 1, 0, 0, 100, 100);
        SetActiveWindow(frame);
        SetActivationRequestObserver([this](HWND h) { requests.push_back(h); });
        PumpPending();
        Log().clear();
    }
    void TearDown() override
    {
        SetActivationRequestObserver({});
        WinTest::TearDown();
    }

    // Activation messages that reached a window.
    static size_t ActivationsOf(HWND h)
    {
        return MessagesOf(h, WM_ACTIVATE).size() + MessagesOf(h, WM_NCACTIVATE).size();
    }

    HWND frame { nullptr };
    HWND tool { nullptr };
    HWND view { nullptr };
    std::vector<HWND> requests;
};
} // namespace

TEST_F(WinActivation, AnActivationAlreadyInForceSendsNothingAndAsksNothing)
{
    ASSERT_EQ(GetActiveWindow(), frame);
    ASSERT_TRUE(IsWindow(tool));
    const struct {
        const char* name;
        std::function<void()> activate;
    } ways[] = {
        { "the program activates the frame", [this] { SetActiveWindow(frame); } },
        { "the program activates a child of the frame", [this] { SetActiveWindow(view); } },
        { "the program brings the frame to the front", [this] { SetForegroundWindow(frame); } },
        { "the window system activates the frame", [this] { WindowSystemActivated(frame); } },
    };
    for (const auto& way : ways) {
        way.activate();
        PumpPending();
        EXPECT_EQ(GetActiveWindow(), frame) << way.name;
        EXPECT_EQ(ActivationsOf(frame), 0u) << way.name;
        EXPECT_EQ(ActivationsOf(tool), 0u) << way.name;
        EXPECT_TRUE(requests.empty()) << way.name;
    }
}

TEST_F(WinActivation, TheWindowSystemsActivationIsFollowedWithoutAskingBack)
{
    WindowSystemActivated(tool);
    EXPECT_EQ(GetActiveWindow(), frame) << "taken in when the queue reaches it";
    PumpPending();
    EXPECT_EQ(GetActiveWindow(), tool);
    std::vector<Seen> left = MessagesOf(frame, WM_ACTIVATE);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(left[0].wParam)), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(left[0].lParam), tool);
    EXPECT_EQ(MessagesOf(tool, WM_ACTIVATE).size(), 1u);
    EXPECT_TRUE(requests.empty()) << "the window system is not asked for what it did itself";

    // A disabled window (the owner of a modal dialog) and a window gone are not followed; the disabled one's
    // activation goes to the window it waits for (here the tool window, active already: only brought to the front).
    Log().clear();
    EnableWindow(frame, FALSE);
    WindowSystemActivated(frame);
    HWND gone = MakeTop(600, 0, 50, 50, WS_POPUP);
    DestroyWindow(gone);
    WindowSystemActivated(gone);
    PumpPending();
    EXPECT_EQ(GetActiveWindow(), tool);
    EXPECT_EQ(ActivationsOf(frame) + ActivationsOf(tool), 0u);
    EnableWindow(frame, TRUE);
    EXPECT_EQ(requests, std::vector<HWND> { tool });
}

TEST_F(WinActivation, CrossedActivationsSettleOnWhatTheProgramAskedLast)
{
    // A window system that does what it is asked and reports it later with an activation event, as the real
    // one does. It stops answering after a while so that a fault shows as many requests, not as a hang.
    SetActivationRequestObserver([this](HWND h) {
        requests.push_back(h);
        if (requests.size() < 20)
            WindowSystemActivated(h);
    });
    SetActiveWindow(tool);
    PumpPending();
    requests.clear();
    // A modal dialog closes: the window system activates the tool window of its own accord while the program
    // gives activation back to the frame.
    WindowSystemActivated(tool);
    SetActiveWindow(frame);
    for (int round = 0; round < 50 && PumpPending() > 0; ++round) {
    }
    EXPECT_EQ(requests, std::vector<HWND> { frame });
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(QueuedMessageCount(), 0);
}

TEST_F(WinActivation, WindowsAnOwnerOwnsStayAboveItWhenItComesToTheFront)
{
    // A floating bar over the frame, which never becomes active itself, and a window of nobody's over both.
    HWND bar = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, RecorderClass(false), "bar",
                              WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 80, 80, frame, nullptr, nullptr, nullptr);
    HWND other = MakeTop(0, 0, 300, 300);
    ASSERT_TRUE(bar && other);
    const POINT overBar { 90, 90 };
    const POINT overFrameOnly { 250, 250 };
    const struct {
        const char* name;
        std::function<void()> bringFrame;
    } ways[] = {
        { "the program activates the frame", [this] { SetActiveWindow(frame); } },
        { "the window system activates the frame", [this] { WindowSystemActivated(frame); } },
        { "the frame is put on top", [this] {
             SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
         } },
    };
    for (const auto& way : ways) {
        SetActiveWindow(other);
        PumpPending();
        ASSERT_EQ(WindowFromPoint(overBar), other) << way.name;
        way.bringFrame();
        PumpPending();
        EXPECT_EQ(WindowFromPoint(overBar), bar) << way.name;
        EXPECT_EQ(WindowFromPoint(overFrameOnly), frame) << way.name;
        EXPECT_NE(GetActiveWindow(), bar) << way.name;
    }
}
