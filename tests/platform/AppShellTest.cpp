// Shell services: one running copy of the program at a time, with a later copy handing its command line on.
#include "tests/platform/WinTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/shell/SingleInstance.h"
#include "platform/shell/TrayIcon.h"
#include "platform/shell/VersionInfo.h"

using namespace wintest;

namespace {
// The tests check three independent shell services in a single process. Two CSharedInstanceData
// objects opened with the same key play the first and the second copy of the program, and a
// request from the second reaches the first when the first polls. Tray icons are changed through
// Shell_NotifyIcon and read back by owner window and id. Version strings are set for the process
// and then fetched the usual way: size, block, query.
class AppShell : public WinTest {};
} // namespace

TEST_F(AppShell, SecondCopyHandsItsCommandLineToTheFirst)
{
    // The process id keeps test runs going on at the same time from sharing one counter.
    std::string key = "brevano-test-" + std::to_string(getpid());
    CSharedInstanceData first(key.c_str());
    ASSERT_TRUE(first.IsValid());
    // The counter calls return the new value, with -1 standing for no copy at all: this test sees
    // 0, 1, then 0 and -1 on the way down.
    EXPECT_EQ(first.IncrementCounter(), 0) << "the first copy";
    HWND main = MakeTop(0, 0, 100, 100);
    HWND other = MakeTop(200, 0, 100, 100);
    std::vector<std::string> received;
    first.SetRequestHandler([&](const std::vector<std::string>& args) { received = args; });

    CSharedInstanceData second(key.c_str());
    EXPECT_FALSE(second.BringFirstToFront({ "x.brv" })) << "no main window yet";
    first.SetMainWindow(main);
    EXPECT_EQ(second.IncrementCounter(), 1) << "another copy runs";
    EXPECT_TRUE(second.HasMainWindow());
    // Makes the other window active first, so that finding main active later proves that the
    // request raised it.
    SetActiveWindow(other);
    ASSERT_TRUE(second.BringFirstToFront({ "score.brv", "/p" }));
    EXPECT_EQ(first.PollRequests(), 1);
    EXPECT_EQ(received, (std::vector<std::string> { "score.brv", "/p" }));
    EXPECT_EQ(GetActiveWindow(), main) << "the first copy came to the front";
    EXPECT_EQ(first.PollRequests(), 0) << "a request is taken once";
    // The second copy ends: the counter goes back; the first copy's handle stays.
    EXPECT_EQ(second.DecrementCounter(), 0);
    EXPECT_TRUE(first.HasMainWindow());
    EXPECT_EQ(first.DecrementCounter(), -1);
    // The window is withdrawn by its own call, and the second object sees the change through the
    // shared data.
    first.SetMainWindow(nullptr);
    EXPECT_FALSE(second.HasMainWindow());
}

TEST_F(AppShell, TrayIconIsRecordedFromAnyThread)
{
    HWND owner = MakeTop(0, 0, 10, 10, WS_POPUP);
    NOTIFYICONDATA data;
    data.hWnd = owner;
    data.uID = 7;
    data.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data.uCallbackMessage = WM_USER + 40;
    std::strcpy(data.szTip, "MIDI In");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "it is there already";
    // The activity monitor changes the tip from its own thread.
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            // Works on a copy with NIF_TIP as its single flag, so the change must leave the icon's
            // callback message alone, as checked below.
            NOTIFYICONDATA change = data;
            change.uFlags = NIF_TIP;
            std::snprintf(change.szTip, sizeof change.szTip, "MIDI Out %d", i);
            Shell_NotifyIcon(NIM_MODIFY, &change);
        }
    });
    worker.join();
    PumpPending();
    TrayIconState state;
    ASSERT_TRUE(GetTrayIconState(owner, 7, &state));
    EXPECT_EQ(state.tip, "MIDI Out 19");
    EXPECT_EQ(state.callbackMessage, WM_USER + 40);
    // One successful add and twenty changes make 21; the refused second add is not counted.
    EXPECT_EQ(state.changes, 21);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(GetTrayIconState(owner, 7, &state));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
}

TEST_F(AppShell, VersionStringsOfTheRunningProgram)
{
    SetVersionStrings({ { "ProductName", "Brevano" }, { "ProductVersion", "1.0" }, { "LegalCopyright", "(c)" } });
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileName(nullptr, path, MAX_PATH), 0u);
    // Starts at 1 so that the zero expected below must have been written by the call.
    DWORD handle = 1;
    DWORD size = GetFileVersionInfoSize(path, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfo(path, 0, size, block.data()));
    struct Case {
        const char* query;
        const char* value;
    };
    for (Case c : { Case { "\\StringFileInfo\\040904B0\\ProductName", "Brevano" },
                    Case { "\\StringFileInfo\\040904B0\\ProductVersion", "1.0" },
                    Case { "\\StringFileInfo\\040904B0\\LegalCopyright", "(c)" } }) {
        LPVOID value = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValue(block.data(), c.query, &value, &length)) << c.query;
        EXPECT_STREQ(static_cast<const char*>(value), c.value) << c.query;
        // The length includes the terminating zero: 8 for the seven letters of Brevano.
        EXPECT_EQ(length, std::strlen(c.value) + 1) << c.query;
    }
    LPVOID value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValue(block.data(), "\\StringFileInfo\\040904B0\\Comments", &value, &length));
    EXPECT_EQ(GetFileVersionInfoSize("/bin/sh", &handle), 0u) << "other files have none";
}
