/*
 * Shows one picture window centred in the work area and takes it down again, no sooner than a
 * deadline unless told to hurry. ShowSplashFrom makes the window, whose OnCreate loads the bitmap
 * and sizes the window to it; OnPaint copies that bitmap to the screen and OnDestroy frees it. The
 * window object and its deadline live in file-level variables that the free functions share, which
 * is why a second splash is refused while one exists.
 */
#include "app/CSplashWnd.h"

#include <memory>

#include "foundation/InputState.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/shell/VersionInfo.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

std::unique_ptr<CSplashWnd> g_splash;
DWORD g_deadline = 0;
bool g_hasDeadline = false;

} // namespace

int CSplashWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Zero width and height keep the picture's own size. The handle belongs to this window and is
    // freed in OnDestroy.
    m_picture = reinterpret_cast<HBITMAP>(
        LoadImage(nullptr, m_picturePath.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    // Returning -1 makes window creation fail, which ShowSplashFrom turns into FALSE.
    if (m_picture == nullptr)
        return -1;
    const BitmapPixels px = GetBitmapPixels(m_picture);
    RECT area {};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0))
        ::GetWindowRect(::GetDesktopWindow(), &area);
    // Adding area.left keeps the centring right when a taskbar takes the left edge: an area from
    // 100 to 1100 and a picture 400 wide give 400.
    const int left = area.left + (area.right - area.left - px.width) / 2;
    const int top = area.top + (area.bottom - area.top - px.height) / 2;
    MoveWindow(left, top, px.width, px.height, FALSE);
    return 0;
}

void CSplashWnd::OnPaint()
{
    CPaintDC dc(this);
    CDC memory;
    if (m_picture == nullptr || !memory.CreateCompatibleDC(&dc))
        return;
    const BitmapPixels px = GetBitmapPixels(m_picture);
    HGDIOBJ old = memory.SelectObject(static_cast<HGDIOBJ>(m_picture));
    dc.BitBlt(0, 0, px.width, px.height, &memory, 0, 0, SRCCOPY);
    // The picture must leave the memory context before OnDestroy can delete it.
    memory.SelectObject(old);
}

void CSplashWnd::OnDestroy()
{
    CWnd::OnDestroy();
    if (m_picture) {
        ::DeleteObject(m_picture);
        m_picture = nullptr;
    }
}

std::string SplashPicturePath()
{
    char path[MAX_PATH] = "";
    GetModuleFileName(nullptr, path, sizeof path);
    std::string folder(path);
    const size_t slash = folder.find_last_of('/');
    // A path without a slash falls back to the current directory.
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
    return folder + "/" + CSplashWnd::kPictureFile;
}

BOOL ShowSplash(DWORD minimumMs)
{
    return ShowSplashFrom(SplashPicturePath(), minimumMs);
}

BOOL ShowSplashFrom(const std::string& picturePath, DWORD minimumMs)
{
    if (!Has256Colors() || g_splash)
        return FALSE;
    auto splash = std::make_unique<CSplashWnd>(picturePath);
    LPCSTR className = CWnd::RegisterFrameworkClass(0, LoadCursor(nullptr, IDC_WAIT));
    if (!splash->CreateEx(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr, nullptr))
        return FALSE;
    // SetSplashTopmost works through g_splash, so ownership moves there first, and only once the
    // window exists.
    g_splash = std::move(splash);
    SetSplashTopmost(TRUE);
    // Paints at once instead of waiting for a message loop to run.
    g_splash->UpdateWindow();
    g_deadline = GetTickCount() + minimumMs;
    g_hasDeadline = true;
    return TRUE;
}

void HideSplash(BOOL immediately)
{
    if (g_splash && g_splash->m_hWnd) {
        if (!immediately && g_hasDeadline) {
            // The tick count wraps: the time left is the signed distance to the deadline.
            const auto left = static_cast<int32_t>(g_deadline - GetTickCount());
            // With the deadline at 100 and the count at 4294967196, the difference wraps to 200
            // ms. A deadline already passed comes out negative and causes no wait.
            if (left > 0)
                Sleep(static_cast<DWORD>(left));
        }
        g_splash->DestroyWindow();
    }
    g_splash.reset();
    g_hasDeadline = false;
    CWnd* main = AfxGetMainWnd();
    ::SetFocus(main ? main->m_hWnd : nullptr);
}

void SetSplashTopmost(BOOL topmost)
{
    if (g_splash && g_splash->m_hWnd)
        ::SetWindowPos(g_splash->m_hWnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

CSplashWnd* GetSplashWnd()
{
    return g_splash.get();
}
