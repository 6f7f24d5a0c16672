#pragma once
// Shared set-up of the interface-base tests: the window system on the virtual clock, fonts and an artist as the
// shared drawing surface, the string table, picture strips made for the test, a pump that offers messages to
// PreTranslateMessage as the program's own does, and a helper that moves the virtual clock on while the GUI
// thread sleeps in WaitTicks (recording nothing itself: the test reads the clock).

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "foundation/EmbeddedResources.h"
#include "foundation/ResString.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CWinApp.h"
#include "platform/app/CWnd.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/platform/WinTestSupport.h"

namespace apptest {

// Picture strips made by the tests, by resource id, as PNG bytes.
inline std::map<UINT, std::vector<unsigned char>>& Strips()
{
    static std::map<UINT, std::vector<unsigned char>> strips;
    return strips;
}

// The program's resources plus the test's strips.
inline void InstallResources()
{
    SetResourceFileFinder([](const char* name) {
        for (const auto& [id, bytes] : Strips())
            if (std::string(name) == "bitmap" + std::to_string(id) + ".png")
                return ResourceFile { bytes.data(), bytes.size() };
        const EmbeddedResource* r = FindEmbeddedResource(name);
        return r ? ResourceFile { r->data, r->size } : ResourceFile {};
    });
}

// A strip of `cells` cells of 16 x 16: cell k is filled with colour(k) inside a light grey (see-through) border.
inline COLORREF StripColour(int k)
{
    return RGB(static_cast<BYTE>(20 * k + 10), static_cast<BYTE>(200 - 20 * k), static_cast<BYTE>((k * 67) % 256));
}
inline void MakeStrip(UINT id, int cells)
{
    HBITMAP bitmap = CreateImageBitmap(16 * cells, 16);
    const BitmapPixels px = GetBitmapPixels(bitmap);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16 * cells; ++x) {
            const bool border = x % 16 == 0 || x % 16 == 15 || y == 0 || y == 15;
            const COLORREF c = border ? RGB(192, 192, 192) : StripColour(x / 16);
            px.bits[y * px.stride + x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    const std::string path =
        ::testing::TempDir() + "strip" + std::to_string(id) + "-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(SaveBitmapAsPng(bitmap, path.c_str()));
    DeleteObject(bitmap);
    std::ifstream in(path, std::ios::binary);
    Strips()[id] = std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    std::remove(path.c_str());
    InstallResources();
}

// Offers each message to PreTranslateMessage along its windows' parents, then translates and dispatches it; runs
// scripted steps while the queue is empty.
inline void Pump()
{
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return;
            if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            continue;
        }
        if (!ScriptedInput().RunStep())
            return;
    }
}

// While alive, moves the virtual clock on one millisecond at a time whenever a thread waits on it, so that a
// WaitTicks on the GUI thread ends exactly at its deadline.
class ClockTender {
public:
    ClockTender()
        : m_thread([this] {
              // Sleeps until a thread waits on the clock (a spin here took a core from the test it tends); the
              // short bound lets it see that it should end.
              while (!m_stop.load()) {
                  if (WaitForVirtualClockWaiters(1, 5))
                      AdvanceVirtualClock(1);
              }
          })
    {
    }
    ~ClockTender()
    {
        m_stop.store(true);
        m_thread.join();
    }
    ClockTender(const ClockTender&) = delete;
    ClockTender& operator=(const ClockTender&) = delete;

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// The GUI, fonts, string table and resources; a fresh artist as the shared drawing surface.
class AppTest : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        SetUpFontsOnce();
        RegisterStringTable();
        InstallResources();
        m_previousArtist = Current().artist;
        Current().artist = &m_artist;
    }
    void TearDown() override
    {
        Current().artist = m_previousArtist;
        wintest::WinTest::TearDown();
    }

    CArtist m_artist;
    CArtist* m_previousArtist { nullptr };
};

// The application object and a visible MDI main frame (0, 0)-(1000, 700), in which the tool windows are made; the
// frame, with every window inside it, goes when the scope ends.
class MainFrameScope {
public:
    MainFrameScope() : m_frame(new CMDIFrameWnd)
    {
        if (m_frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 700)))
            m_app.m_pMainWnd = m_frame;
    }
    ~MainFrameScope()
    {
        if (IsWindow(m_frame->m_hWnd))
            m_frame->DestroyWindow();
        else
            delete m_frame;
        m_app.m_pMainWnd = nullptr;
    }
    MainFrameScope(const MainFrameScope&) = delete;
    MainFrameScope& operator=(const MainFrameScope&) = delete;

    bool IsMade() const { return m_app.m_pMainWnd != nullptr; }
    CMDIFrameWnd* Frame() const { return m_frame; }

private:
    CWinApp m_app { "Brevano Test" };
    CMDIFrameWnd* m_frame;
};

} // namespace apptest
