#include "platform/win/Input.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/kernel/Kernel.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

using namespace winimpl;

// A cursor: a standard shape or one of the program's own, named by its resource id.
struct CursorObject {
    int id { 0 };
};

int KeyPartner(int vk)
{
    switch (vk) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return VK_LCONTROL;
    case VK_MENU:
        return VK_LMENU;
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return 0;
    }
}

namespace {
std::atomic<BYTE> g_async[256];
std::atomic<BYTE> g_keyText[256];
std::mutex g_cursorLock;
POINT g_cursorPos;
std::atomic<int> g_showCount { 0 };
std::mutex g_cursorsLock;
std::map<int, std::unique_ptr<CursorObject>> g_cursors;
HCURSOR g_currentCursor = nullptr;

void SetAsync(int vk, bool down, bool repeat)
{
    auto set = [&](int k) {
        if (k <= 0 || k >= 256)
            return;
        BYTE v = g_async[k].load();
        if (down && !repeat && (k == VK_CAPITAL || k == VK_SCROLL || k == VK_NUMLOCK))
            v ^= 0x01;
        v = static_cast<BYTE>(down ? (v | 0x80) : (v & ~0x80));
        g_async[k].store(v);
    };
    set(vk);
    if (const int partner = KeyPartner(static_cast<int>(vk)))
        set((partner));
}

int QtShapeOf(int id)
{
    // The screen side knows these numbers; the program's own cursors show as a cross until their pictures load.
    switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32516:
    case 32642:
    case 32643:
    case 32644:
    case 32645:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
        return id;
    default:
        return 32515;
    }
}
} // namespace

namespace winimpl {

void DeliverInput(const RawInput& input)
{
    RawInput in = input;
    switch (in.kind) {
    case RawInput::Kind::MouseMove:
    case RawInput::Kind::ButtonDown:
    case RawInput::Kind::ButtonUp:
    case RawInput::Kind::Wheel: {
        std::lock_guard<std::mutex> guard(g_cursorLock);
        g_cursorPos = in.pt;
        break;
    }
    default:
        break;
    }
    if (in.kind == RawInput::Kind::ButtonDown || in.kind == RawInput::Kind::ButtonUp)
        SetAsync(in.button, in.kind == RawInput::Kind::ButtonDown, false);
    if (in.kind == RawInput::Kind::KeyDown || in.kind == RawInput::Kind::KeyUp)
        SetAsync(static_cast<int>(in.vk), in.kind == RawInput::Kind::KeyDown, in.repeat);
    in.keyFlags = AsyncMouseKeyFlags();
    in.alt = AsyncKeyDown(VK_MENU);
    PostRawInput(in);
}

void SetKeyText(UINT vk, BYTE ch)
{
    if (vk < 256)
        g_keyText[vk].store(ch);
}

BYTE KeyText(UINT vk)
{
    return vk < 256 ? g_keyText[vk].load() : 0;
}

bool AsyncKeyDown(int vk)
{
    return vk > 0 && vk < 256 && (g_async[vk].load() & 0x80) != 0;
}

UINT AsyncMouseKeyFlags()
{
    UINT flags = 0;
    if (AsyncKeyDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (AsyncKeyDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (AsyncKeyDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (AsyncKeyDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (AsyncKeyDown(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

} // namespace winimpl

HWND SetCapture(HWND hwnd)
{
    ThreadQueue& q = CurrentQueue();
    HWND old = q.capture;
    if (hwnd && !FindOwn(hwnd))
        return old;
    q.capture = hwnd;
    if (old && old != hwnd && Find(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    ThreadQueue& q = CurrentQueue();
    HWND old = q.capture;
    q.capture = nullptr;
    if (old && Find(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    ThreadQueue& q = CurrentQueue();
    if (q.capture && !Find(q.capture))
        q.capture = nullptr;
    return q.capture;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    BYTE v = CurrentQueue().keys[virtualKey];
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    ScreenPumpEvents(false, 0);
    // Polling a mouse button is how a drag loop waits for the user: a scripted user takes its next step.
    if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON)
        RunScriptedStep();
    BYTE v = g_async[virtualKey].load();
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_cursorLock);
    *point = g_cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    {
        std::lock_guard<std::mutex> guard(g_cursorLock);
        if (g_cursorPos.x == x && g_cursorPos.y == y)
            return TRUE;
        g_cursorPos = POINT { x, y };
    }
    // Where the display does not move the pointer (or reports no motion), the move is ours to report.
    if (!ScreenSetCursorPos(x, y)) {
        RawInput in;
        in.kind = RawInput::Kind::MouseMove;
        in.pt = POINT { x, y };
        DeliverInput(in);
    }
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return 500;
}

int ShowCursor(BOOL show)
{
    int count = show ? ++g_showCount : --g_showCount;
    int shape = 32512;
    {
        std::lock_guard<std::mutex> guard(g_cursorsLock);
        if (g_currentCursor)
            shape = QtShapeOf(g_currentCursor->id);
    }
    ScreenShowCursor(count >= 0, shape);
    return count;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old;
    {
        std::lock_guard<std::mutex> guard(g_cursorsLock);
        old = g_currentCursor;
        g_currentCursor = cursor;
    }
    if (old != cursor)
        ScreenShowCursor(g_showCount.load() >= 0, cursor ? QtShapeOf(cursor->id) : 0);
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> guard(g_cursorsLock);
    return g_currentCursor;
}

HCURSOR LoadCursor(LPVOID instance, LPCSTR name)
{
    if (!name || !IS_INTRESOURCE(name))
        return nullptr;
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    // Standard cursors are asked for without an instance; the program's own carry its resource ids.
    if (!instance && QtShapeOf(id) != id && id >= 32512)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_cursorsLock);
    auto& slot = g_cursors[id];
    if (!slot) {
        slot = std::make_unique<CursorObject>();
        slot->id = id;
    }
    return slot.get();
}

int CursorResourceId(HCURSOR cursor)
{
    return cursor ? cursor->id : 0;
}
