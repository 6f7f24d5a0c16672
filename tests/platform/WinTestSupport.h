#pragma once
// Small helpers for the window-layer tests: a started GUI (offscreen), the virtual clock, a window class
// that records what reaches it and lets a test hook single messages, and a pump that runs what is queued.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/app/PlatformInfo.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"

namespace wintest {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Every message that reached a recording window, in order.
inline std::vector<Seen>& Log()
{
    static std::vector<Seen> log;
    return log;
}

using Hook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>;
inline std::map<HWND, Hook>& Hooks()
{
    static std::map<HWND, Hook> hooks;
    return hooks;
}

inline LRESULT RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back(Seen { hwnd, message, wParam, lParam });
    auto it = Hooks().find(hwnd);
    if (it != Hooks().end()) {
        LRESULT result = 0;
        Hook hook = it->second;
        if (hook(hwnd, message, wParam, lParam, result))
            return result;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

inline const char* RecorderClass(bool doubleClicks)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = RecorderProc;
        wc.lpszClassName = "WinTestRecorder";
        RegisterClass(&wc);
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = "WinTestRecorderDbl";
        RegisterClass(&wc);
        registered = true;
    }
    return doubleClicks ? "WinTestRecorderDbl" : "WinTestRecorder";
}

inline std::vector<Seen> MessagesOf(HWND hwnd, UINT message)
{
    std::vector<Seen> r;
    for (const Seen& s : Log())
        if (s.hwnd == hwnd && s.message == message)
            r.push_back(s);
    return r;
}

// Dispatches everything the queue hands out now (no scripted steps); answers how many.
inline int PumpPending()
{
    int n = 0;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++n;
    }
    return n;
}

// The GUI started by the window tests ends with the test program, before static destruction.
class GuiEnvironment : public ::testing::Environment {
public:
    void TearDown() override { StopPlatformGui(); }
};
inline ::testing::Environment* const g_guiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A started GUI, the virtual clock and an empty log for each test; every window made is destroyed after.
class WinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = { name, nullptr };
        ASSERT_TRUE(StartPlatformGui(argc, argv));
        UseVirtualClock(100000);
        ScriptedInput().Clear();
        PumpPending();
        Log().clear();
        Hooks().clear();
    }

    void TearDown() override
    {
        for (HWND h : m_windows)
            if (IsWindow(h))
                DestroyWindow(h);
        ReleaseCapture();
        ScriptedInput().Clear();
        // Leave no button or key held for the next test.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        Hooks().clear();
        UseRealClock();
    }

    HWND MakeTop(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, bool doubleClicks = false)
    {
        HWND hwnd = CreateWindowEx(0, RecorderClass(doubleClicks), "top", style, x, y, w, h, nullptr, nullptr, nullptr,
                                   nullptr);
        m_windows.push_back(hwnd);
        return hwnd;
    }

    HWND MakeChild(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
                   bool doubleClicks = false)
    {
        return CreateWindowEx(0, RecorderClass(doubleClicks), "child", style, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }

    std::vector<HWND> m_windows;
};

} // namespace wintest
