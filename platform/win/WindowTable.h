#pragma once
// Inside the platform's window layer (not for the editor's code): the records behind window handles, the
// per-thread queues, raw input waiting to be assigned to a window, and the bridge to the screen side.
// Window handles are serial numbers, never reused, so a stale handle is recognised as such.

#include "platform/gdi/GdiObjects.h"
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/RectRegion.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"

namespace winimpl {

struct ClassRecord {
    std::string name;
    UINT style { 0 };
    WNDPROC proc { nullptr };
    int wndExtra { 0 };
    HCURSOR cursor { nullptr };
    HICON icon { nullptr };
    HBRUSH background { nullptr };
};

struct ScrollBarState {
    int min { 0 };
    int max { 0 };
    UINT page { 0 };
    int pos { 0 };
    int trackPos { 0 };
    UINT disabledArrows { 0 };
};

class ThreadQueue;
struct ScreenWindow;

// A cursor's picture: rows of '.' (transparent), '#' (black), 'o' (white), '~' (inverts the screen), at most
// kCursorSize square, with the hot spot inside it.
constexpr int kCursorSize = 32;
struct CursorPicture {
    int width { 0 };
    int height { 0 };
    int hotX { 0 };
    int hotY { 0 };
    std::string pixels;
};

// Deletes the screen side of a window (defined with the screen code).
struct ScreenWindowDeleter {
    void operator()(ScreenWindow* screen) const;
};

struct WindowRecord {
    HWND handle { nullptr };
    std::shared_ptr<ClassRecord> cls;
    WNDPROC proc { nullptr };
    DWORD style { 0 };
    DWORD exStyle { 0 };
    LONG_PTR id { 0 };
    HMENU menu { nullptr };
    HWND parent { nullptr };
    HWND owner { nullptr };
    std::vector<HWND> children; // z-order, topmost first
    std::string text;
    RECT rect;   // window rectangle: parent client coordinates for children, screen for the others
    RECT client; // client rectangle in window coordinates (its top-left is the client origin)
    std::vector<std::pair<std::string, HANDLE>> props;
    LONG_PTR userData { 0 };
    std::vector<BYTE> extra;
    std::shared_ptr<ThreadQueue> queue;
    bool destroying { false };
    bool created { false };
    bool redraw { true };
    bool minimized { false };
    bool maximized { false };
    RECT normalRect;
    ScrollBarState hbar;
    ScrollBarState vbar;
    RectRegion update;           // client coordinates
    HBITMAP backing { nullptr }; // the client area's image, made on first use
    bool eraseUpdate { false };
    bool internalPaint { false };
    std::unique_ptr<ScreenWindow, ScreenWindowDeleter> screen;
};

// Mouse and keyboard input as it arrived, before it is assigned to a window.
struct RawInput {
    enum class Kind { MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, Char };
    Kind kind { Kind::MouseMove };
    POINT pt;            // screen position of the mouse
    int button { 0 };    // VK_LBUTTON, VK_RBUTTON, VK_MBUTTON
    int wheel { 0 };     // wheel delta
    UINT keyFlags { 0 }; // MK_* at the time of the event
    UINT vk { 0 };
    UINT scan { 0 };
    bool extended { false };
    bool repeat { false };
    bool alt { false };
    UINT repeatCount { 1 };
    BYTE ch { 0 };
    // A release a widget outside the window table took (a native pop-up that held the mouse): no window hears of
    // it, but the button is up again for the key state and for the moves and presses that follow.
    bool elsewhere { false };
    // When the window system says the event happened, in milliseconds of its own clock; 0 when it gave none. Two
    // presses make a double click by this time, not by when the program came to read them (a busy program reads
    // the second press late).
    DWORD eventTime { 0 };
};

struct QueuedItem {
    MSG msg; // posted messages, or the time and position of raw input
    bool input { false };
    RawInput raw;
    std::function<void()> action; // work of the screen side, run on the GUI thread in queue order
};

struct SentItem {
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    LRESULT result { 0 };
    bool done { false };
};

struct Timer {
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    UINT elapse { 0 };
    TIMERPROC proc { nullptr };
    DWORD due { 0 };
};

// One GUI thread's queue. The lock guards what other threads touch (items, sent, quit); the rest belongs to
// the owning thread alone.
class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId) : threadId(threadId) {}

    const DWORD threadId;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<QueuedItem> items;
    std::deque<SentItem*> sent;
    bool quit { false };
    int quitCode { 0 };

    // Owned by the thread.
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId { 1 };
    HWND focus { nullptr };
    HWND active { nullptr };
    HWND capture { nullptr };
    DWORD lastTime { 0 };
    POINT lastPos;
    BYTE keys[256] {};
    int inSend { 0 };
    // Double-click detection, updated as button presses are taken from the queue.
    int lastClickButton { 0 };
    DWORD lastClickTime { 0 };
    POINT lastClickPos;
    HWND lastClickWnd { nullptr };
    bool lastClickWasDouble { false };
};

// The window table.
std::mutex& TableLock();
std::map<uintptr_t, std::unique_ptr<WindowRecord>>& Table();
WindowRecord* Find(HWND hwnd);
// Finds a window that must belong to the calling thread's queue.
WindowRecord* FindOwn(HWND hwnd);
std::shared_ptr<ThreadQueue> FindQueueOf(HWND hwnd);
// The calling thread's queue, made on first use.
ThreadQueue& CurrentQueue();
std::shared_ptr<ThreadQueue> CurrentQueuePtr();
std::shared_ptr<ThreadQueue> FindThreadQueue(DWORD threadId);
// Handles of every window in creation order (parents before their children).
std::vector<HWND> AllWindows();
// Windows without a parent, in z-order, topmost first.
std::vector<HWND> TopLevelWindows();
// Non-client insets of a window (caption, frame, edges, menu, scroll bars) as left/top/right/bottom widths.
RECT NonClientInsets(const WindowRecord& w);
// The part of the window's non-client area that the window system draws for a top-level window.
RECT SystemFrameInsets(const WindowRecord& w);
// Where a top-level window goes when the window system reports it at `reported` while the program last placed it
// at `ours`. A window of fixed size has no handle to size it by, so a size reported for it other than its own is
// an earlier one arriving late (a loaded machine): its position is taken and its own size kept.
RECT WindowSystemPlacement(const RECT& ours, const RECT& reported, bool fixedSize);

// Geometry helpers.
POINT ClientOriginOnScreen(const WindowRecord& w);
POINT WindowOriginOnScreen(const WindowRecord& w);
bool IsVisibleOnScreen(const WindowRecord& w);
// A child lying wholly outside the client area of its parent (or of an ancestor further up) shows nothing.
bool IsClippedAway(const WindowRecord& w);
// Sends WM_NCCALCSIZE and stores the client rectangle; answers whether the client size changed.
bool RecalcClient(WindowRecord& w);
// Adds the parent's client area that a child covered (in the parent's client coordinates) to its update region.
void InvalidateParentArea(const WindowRecord& child, const RECT& rectInParent);
// The invalidation behind InvalidateRect and RedrawWindow, in client coordinates.
void AddUpdate(WindowRecord& w, const RECT& clientRect, bool erase, bool children);
void RemoveUpdate(WindowRecord& w, const RECT& clientRect, bool children);

// Hooks of the application framework: called when a window's record exists, before WM_NCCREATE (it attaches
// the framework object being created), and when a window's record is about to go.
using WindowHook = void (*)(HWND);
void SetCreateHook(WindowHook hook);
void SetDestroyHook(WindowHook hook);

// Input assignment and queue services used by the window code.
void RemoveMessagesFor(HWND hwnd);
void RemoveTimersFor(HWND hwnd);
void CancelModeAround(HWND topLevel);
// Input from the screen side or the scripted source: updates the asynchronous key, button and cursor state
// and queues the raw input on the calling (GUI) thread's queue.
void DeliverInput(const RawInput& input);
// Queues the raw input only (coalescing mouse moves and key repeats); wakes the GUI thread.
void PostRawInput(const RawInput& input);
// Queues work for the GUI thread, run in queue order when the pump reaches it.
void PostAction(std::function<void()> action);
// The character the keyboard gave for a key last (Windows-1252), 0 when none; set by the screen side.
void SetKeyText(UINT vk, BYTE ch);
BYTE KeyText(UINT vk);
// MK_* flags of the asynchronous state.
UINT AsyncMouseKeyFlags();
bool AsyncKeyDown(int vk);
// The application gains or loses activation (WM_ACTIVATEAPP to every top-level window).
void SetAppActive(bool active);
// The window system made a top-level window active: the table follows without asking the window system again.
// Nothing happens for a window already active, disabled, going away or not top-level.
void ActivateFromScreen(HWND hwnd);
// Mouse-message classification of a button press (double click or not), without changing any state.
bool IsDoubleClick(const ThreadQueue& q, const RawInput& in, HWND target, DWORD time);
// Runs one scripted input step, when a scripted source has one; answers whether it ran one.
bool RunScriptedStep();

// Where a window's own scroll bar and its parts lie (window coordinates); false when it has none.
bool ScrollBarParts(const WindowRecord& w, int which, RECT* bar, int* arrow, int* thumbStart, int* thumbLength);

// The client image of a window (made or resized to the client size).
HBITMAP ClientImage(WindowRecord& w);

// The screen side (Qt). Every function is safe to call without a running window system.
void ScreenCreate(WindowRecord& w);
void ScreenSync(WindowRecord& w);
void ScreenSetText(WindowRecord& w);
void ScreenSetIcon(WindowRecord& w, const BitmapPixels& color, const BitmapPixels& mask);
void ScreenRaise(WindowRecord& w);
void ScreenActivate(WindowRecord& w);
// Takes in pending window-system events (input becomes raw input); waits for one when wait is set,
// at most timeoutMs (negative: no limit).
void ScreenPumpEvents(bool wait, int timeoutMs);
// Lets go of the modifier keys (Shift, Ctrl, Alt) the window system no longer holds: their release went to a
// window of Qt's own (a pop-up menu), so the key state would otherwise stay held.
void ScreenSyncModifierKeys();
// Wakes a GUI thread waiting in ScreenPumpEvents; callable from any thread.
void ScreenWake();
bool ScreenAvailable();
// Lets go of what the screen made for the application that is about to end (its input sink window), so a later
// application in the same process starts afresh and nothing is left behind.
void ScreenForgetApplication();
// Shows the tray icons recorded since the last call (GUI thread).
void ShellApplyTrayIcons();
bool ScreenSetCursorPos(int x, int y);
// The menu-bar item of a top-level window under a screen point (-1 for none).
int ScreenMenuBarItemAt(const WindowRecord& w, POINT screen);
// The system command that opens a menu-bar item from the keyboard (lParam: the access letter).
constexpr UINT SC_KEYMENU = 0xF100;
// The screen rectangle of a menu-bar item by position; false without a screen or such an item.
bool ScreenMenuBarItemRect(const WindowRecord& w, int index, RECT* itemRect);
// Sends scripted input through the window system's event path (the same filter as real input); without a
// window system it is delivered directly. text is the character the key types, 0 for none. For keys,
// input.extended says the key is the numeric keypad's one.
void ScreenSendInput(const RawInput& input, BYTE text);
// Shows the pointer as a standard shape (IDC_ numbers, 0 the arrow) or, with a picture, as that picture.
void ScreenShowCursor(bool show, int shape, const CursorPicture* picture);

} // namespace winimpl
