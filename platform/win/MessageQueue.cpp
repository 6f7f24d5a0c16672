/*
 * Turns raw input, posted messages, sends from other threads, a quit flag, stale window areas and
 * timers into the messages a thread's loop receives. Posting adds items to a ThreadQueue; the
 * message loop calls first run sent messages, then pump the screen, then let Fetch choose: queue
 * items, quit, paint, timers, in that order. Raw input waits without a window: Assign works out
 * its window and message when Fetch reaches it, and TakeInput updates key and click state when it
 * is removed. The queue's lock guards items, sent messages and the quit flag, and is released
 * before window procedures or actions run.
 */
#include "platform/win/MessageQueue.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include "platform/kernel/Kernel.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Input.h"
#include "platform/win/InputWait.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace {

bool InRange(UINT message, UINT minFilter, UINT maxFilter)
{
    // Two zero bounds mean no filter at all; otherwise both ends are inclusive, so 0x100 to 0x108
    // lets both 0x100 and 0x108 through.
    if (minFilter == 0 && maxFilter == 0)
        return true;
    return message >= minFilter && message <= maxFilter;
}

bool MatchesWindow(HWND target, HWND filter)
{
    // A null filter accepts any target, a null one included. Otherwise the window itself and its
    // descendants match.
    if (!filter)
        return true;
    return target == filter || IsChild(filter, target);
}

bool Due(DWORD now, DWORD due)
{
    // The signed difference keeps the order right when the tick count wraps: due 0xFFFFFFF0 and
    // now 0x10 give +32, so the timer is due. This holds while the two lie less than 2^31 ms
    // apart.
    return static_cast<int32_t>(now - due) >= 0;
}

// The window an input item goes to and the message it becomes, decided when it is taken from the queue.
struct Assigned {
    HWND target { nullptr };
    MSG msg;
    // The first value comes from the default hit test in Assign; TakeInput replaces it with the
    // window's own answer.
    int hit { HTCLIENT };
    // Stays false when no window can take the input; TakeInput also clears it when a handler
    // destroys the window or eats the click.
    bool valid { false };
    // Set even when the window is only sent a plain button-down, because TakeInput stores it to
    // stop a third click from pairing with the second.
    bool doubleClick { false };
};

// The time a press is judged by: the window system's own when it gave one, else when it was queued.
DWORD ClickTime(const winimpl::QueuedItem& item)
{
    return item.raw.eventTime != 0 ? item.raw.eventTime : item.msg.time;
}

UINT ButtonMessage(int button, int kind) // kind 0 down, 1 up, 2 double
{
    // A button other than right or middle counts as left. Down, up and double-click codes are
    // consecutive for each button, so adding kind selects one: WM_LBUTTONDOWN 0x0201 plus 2 is
    // WM_LBUTTONDBLCLK 0x0203.
    UINT base = button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    return base + static_cast<UINT>(kind);
}

HWND KeyTarget(const winimpl::ThreadQueue& q)
{
    // Both handles are looked up again because the queue may still hold one whose window is gone.
    // Focus wins over the active window; null makes the caller drop the key.
    if (q.focus && winimpl::Find(q.focus))
        return q.focus;
    if (q.active && winimpl::Find(q.active))
        return q.active;
    return nullptr;
}

// Works only from the queue's present state and leaves the queue unchanged, so Fetch can call it
// while scanning or peeking and again when it hands the item out. A result with valid still false
// means that nobody takes the input.
Assigned Assign(const winimpl::ThreadQueue& q, const winimpl::QueuedItem& item)
{
    Assigned a;
    const winimpl::RawInput& in = item.raw;
    a.msg.time = item.msg.time;
    a.msg.pt = in.pt;
    switch (in.kind) {
    case winimpl::RawInput::Kind::MouseMove:
    case winimpl::RawInput::Kind::ButtonDown:
    case winimpl::RawInput::Kind::ButtonUp: {
        if (in.elsewhere)
            return a;
        // A live capture window gets all mouse moves and buttons wherever the pointer is; without
        // one the window under the point gets them.
        HWND target = (q.capture && winimpl::Find(q.capture)) ? q.capture : WindowFromPoint(in.pt);
        winimpl::WindowRecord* w = winimpl::Find(target);
        if (!w)
            return a;
        // Input for a window whose top-level window is disabled (a modal window is up) is dropped.
        HWND top = GetAncestor(target, GA_ROOT);
        // Capture is exempt from the disabled check, so a window that holds it goes on receiving
        // the mouse, including the button-up it may be waiting for.
        if (target != q.capture && !IsWindowEnabled(top))
            return a;
        int hit = HTCLIENT;
        if (target != q.capture) {
            // The default procedure is called directly, not the window's own, so a mere look at
            // the queue does not run the window's hit-test code. With capture the hit stays
            // HTCLIENT and the message is a client one.
            hit = static_cast<int>(DefWindowProc(target, WM_NCHITTEST, 0, MAKELPARAM(in.pt.x, in.pt.y)));
        }
        a.target = target;
        a.hit = hit;
        a.msg.hwnd = target;
        UINT message = WM_MOUSEMOVE;
        if (in.kind == winimpl::RawInput::Kind::ButtonDown) {
            a.doubleClick = winimpl::IsDoubleClick(q, in, target, ClickTime(item));
            // Client clicks become double-click messages only for classes with CS_DBLCLKS; outside
            // the client area, such as on a caption, they do so for any class.
            bool wantsDouble = (GetClassLongPtr(target, GCL_STYLE) & CS_DBLCLKS) != 0 || hit != HTCLIENT;
            message = ButtonMessage(in.button, a.doubleClick && wantsDouble ? 2 : 0);
        } else if (in.kind == winimpl::RawInput::Kind::ButtonUp) {
            message = ButtonMessage(in.button, 1);
        }
        if (hit == HTCLIENT) {
            POINT p = in.pt;
            ScreenToClient(target, &p);
            a.msg.message = message;
            a.msg.wParam = in.keyFlags;
            a.msg.lParam = MAKELPARAM(p.x, p.y);
        } else {
            // Non-client codes run parallel to the client ones, so shifting the base is enough:
            // WM_LBUTTONDOWN 0x0201 - 0x0200 + 0x00A0 gives WM_NCLBUTTONDOWN 0x00A1. These
            // messages carry the hit code in wParam and screen coordinates, not client ones.
            a.msg.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            a.msg.wParam = static_cast<WPARAM>(hit);
            a.msg.lParam = MAKELPARAM(in.pt.x, in.pt.y);
        }
        a.valid = true;
        return a;
    }
    case winimpl::RawInput::Kind::Wheel: {
        // As on the desktops the program runs on, the wheel turns what lies under the mouse (which hands it on
        // to its parents when it does not scroll); with the mouse over none of the program's windows, the focus.
        HWND target = WindowFromPoint(in.pt);
        // A disabled top-level window under the mouse swallows the wheel; it does not fall through
        // to the focus window.
        if (target != nullptr && !IsWindowEnabled(GetAncestor(target, GA_ROOT)))
            return a;
        if (target == nullptr)
            target = KeyTarget(q);
        if (!target)
            return a;
        a.target = target;
        a.msg.hwnd = target;
        a.msg.message = WM_MOUSEWHEEL;
        // Key flags go in the low word and the signed turn in the high word; the position stays in
        // screen coordinates.
        a.msg.wParam = MAKEWPARAM(static_cast<int>(in.keyFlags), in.wheel);
        a.msg.lParam = MAKELPARAM(in.pt.x, in.pt.y);
        a.valid = true;
        return a;
    }
    case winimpl::RawInput::Kind::KeyDown:
    case winimpl::RawInput::Kind::KeyUp: {
        HWND target = KeyTarget(q);
        if (!target)
            return a;
        bool down = in.kind == winimpl::RawInput::Kind::KeyDown;
        // With Alt held (and no Ctrl), or for F10, the key goes as a system key.
        bool sys = (in.alt && !(in.keyFlags & MK_CONTROL)) || in.vk == VK_F10 || in.vk == VK_MENU;
        a.target = target;
        a.msg.hwnd = target;
        a.msg.message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        a.msg.wParam = in.vk;
        // The low 16 bits hold the repeat count, capped so that merged repeats cannot spill into
        // the scan code in bits 16 to 23. Scan code 0x1E pressed once gives 0x001E0001 before the
        // flag bits are added.
        LPARAM lp =
            static_cast<LPARAM>(std::min<UINT>(in.repeatCount, 0xFFFF)) | (static_cast<LPARAM>(in.scan & 0xFF) << 16);
        if (in.extended)
            lp |= KF_EXTENDED_BIT;
        if (in.alt)
            lp |= KF_ALTDOWN_BIT;
        // The repeat bit tells that the key was already down before this message, which is so for
        // each key-up as well as for held-key repeats.
        if (!down || in.repeat)
            lp |= KF_REPEAT_BIT;
        if (!down)
            lp |= KF_UP_BIT;
        // The detour through DWORD keeps just the low 32 bits, so a 64-bit LPARAM has a zero upper
        // half even when the top flag bit is set.
        a.msg.lParam = static_cast<LPARAM>(static_cast<DWORD>(lp));
        a.valid = true;
        return a;
    }
    case winimpl::RawInput::Kind::Char: {
        HWND target = KeyTarget(q);
        if (!target)
            return a;
        a.target = target;
        a.msg.hwnd = target;
        a.msg.message = WM_CHAR;
        a.msg.wParam = in.ch;
        // Text input that arrives as characters has no key data to pass on, so lParam holds a
        // repeat count of 1.
        a.msg.lParam = 1;
        a.valid = true;
        return a;
    }
    }
    return a;
}

// Updates the key state in step with the messages taken from the queue, not with the moment of the
// press. The high bit means down and the low bit is the toggle.
void SetSyncKey(winimpl::ThreadQueue& q, UINT vk, bool down, bool repeat)
{
    auto set = [&](UINT k) {
        if (k >= 256)
            return;
        // Only a fresh press of a lock key flips its toggle; a held key must not flicker. Caps
        // Lock starting at 0x00 goes to 0x81 on press, 0x01 on release and 0x80 on the next press.
        if (down && !repeat && (k == VK_CAPITAL || k == VK_SCROLL || k == VK_NUMLOCK))
            q.keys[k] ^= 0x01;
        q.keys[k] = static_cast<BYTE>(down ? (q.keys[k] | 0x80) : (q.keys[k] & ~0x80));
    };
    set(vk);
    // When the key has a partner, the partner receives the same change, so that both entries stay
    // in step.
    if (const int partner = KeyPartner(static_cast<int>(vk)))
        set(static_cast<UINT>(partner));
}

// What taking an input message from the queue does besides handing it out.
void TakeInput(winimpl::ThreadQueue& q, const winimpl::QueuedItem& item, Assigned& a)
{
    const winimpl::RawInput& in = item.raw;
    // This part also runs for dropped input, with an empty Assigned: a release that no window
    // could take must still clear the key's down bit. A dropped press records a null window as the
    // last clicked one.
    switch (in.kind) {
    case winimpl::RawInput::Kind::ButtonDown:
        q.lastClickButton = in.button;
        q.lastClickTime = ClickTime(item);
        q.lastClickPos = in.pt;
        q.lastClickWnd = a.target;
        q.lastClickWasDouble = a.doubleClick;
        SetSyncKey(q, static_cast<UINT>(in.button), true, false);
        break;
    case winimpl::RawInput::Kind::ButtonUp:
        SetSyncKey(q, static_cast<UINT>(in.button), false, false);
        break;
    case winimpl::RawInput::Kind::KeyDown:
        SetSyncKey(q, in.vk, true, in.repeat);
        break;
    case winimpl::RawInput::Kind::KeyUp:
        SetSyncKey(q, in.vk, false, false);
        break;
    default:
        break;
    }
    bool mouse = in.kind == winimpl::RawInput::Kind::MouseMove || in.kind == winimpl::RawInput::Kind::ButtonDown ||
                 in.kind == winimpl::RawInput::Kind::ButtonUp;
    // Keys, wheel and characters are done here; the hit-test, activation and cursor messages that
    // follow belong to mouse input with a target.
    if (!mouse || !a.valid)
        return;
    HWND target = a.target;
    // Maps a non-client code back to its client twin, since WM_MOUSEACTIVATE and WM_SETCURSOR are
    // given the plain mouse message here: 0x00A1 becomes 0x0201.
    UINT mouseMessage = a.msg.message >= WM_NCMOUSEMOVE && a.msg.message <= WM_NCMBUTTONDBLCLK
                            ? a.msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE
                            : a.msg.message;
    // A window with the capture gets no hit test, activation or cursor message. For others each
    // SendMessage below runs foreign code that may destroy the window, hence the repeated Find
    // calls.
    if (target != q.capture) {
        a.hit = static_cast<int>(SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(in.pt.x, in.pt.y)));
        if (!winimpl::Find(target)) {
            a.valid = false;
            return;
        }
        if (in.kind == winimpl::RawInput::Kind::ButtonDown) {
            HWND top = GetAncestor(target, GA_ROOT);
            // Sent before the button message is handed out, so the top-level window is already
            // active when the click arrives. The answer decides separately whether to activate and
            // whether to eat the click.
            LRESULT r = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                    MAKELPARAM(a.hit, static_cast<int>(mouseMessage)));
            if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && winimpl::Find(top) && GetActiveWindow() != top)
                SetActiveWindow(top);
            // The click is withheld from the caller, but its button state and click record have
            // already been stored above.
            if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT || !winimpl::Find(target)) {
                a.valid = false;
                return;
            }
        }
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                    MAKELPARAM(a.hit, static_cast<int>(mouseMessage)));
        if (!winimpl::Find(target))
            a.valid = false;
    }
}

// One pass over what the queue can hand out now.
bool Fetch(winimpl::ThreadQueue& q, MSG* out, HWND filter, UINT minFilter, UINT maxFilter, bool remove)
{
    // Starts over after an action has run or a removed input item turned out to have no taker,
    // since both may have changed the queue and the windows.
    for (;;) {
        std::function<void()> action;
        bool found = false;
        winimpl::QueuedItem taken;
        {
            std::unique_lock<std::mutex> guard(q.lock);
            for (size_t i = 0; i < q.items.size(); ++i) {
                winimpl::QueuedItem& item = q.items[i];
                // Actions ignore the filters and the remove flag: one reached before a matching
                // message runs even during a peek. It is moved out and erased first, then called
                // after the lock is gone, so it may post to this queue itself.
                if (item.action) {
                    // Work of the screen side runs in queue order, before anything queued after it.
                    action = std::move(item.action);
                    q.items.erase(q.items.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
                if (item.input) {
                    winimpl::QueuedItem copy = item;
                    // Assign calls window code that may need the queue, and the mutex is not
                    // recursive, so the lock is let go and the item is copied first.
                    guard.unlock();
                    Assigned a = Assign(q, copy);
                    guard.lock();
                    // The queue may have shrunk while it was unlocked, so the index is tested
                    // before it is used again.
                    if (i >= q.items.size())
                        break;
                    if (!a.valid) {
                        // Input that no window can take is dropped when it reaches the front.
                        if (i == 0) {
                            winimpl::QueuedItem dropped = q.items.front();
                            q.items.pop_front();
                            guard.unlock();
                            // A dropped move has no key or click state to record; other kinds pass
                            // through TakeInput for that.
                            if (dropped.raw.kind != winimpl::RawInput::Kind::MouseMove) {
                                Assigned none;
                                TakeInput(q, dropped, none);
                            }
                            guard.lock();
                            // The loop's increment wraps this to 0, so the scan begins again at
                            // the new front.
                            i = static_cast<size_t>(-1);
                        }
                        continue;
                    }
                    // Filters are applied to the assigned message and window, not to the raw kind:
                    // a button press may pass as WM_NCLBUTTONDOWN and fail as WM_LBUTTONDOWN.
                    if (!InRange(a.msg.message, minFilter, maxFilter) || !MatchesWindow(a.target, filter))
                        continue;
                } else {
                    if (!InRange(item.msg.message, minFilter, maxFilter))
                        continue;
                    if (filter && !MatchesWindow(item.msg.hwnd, filter))
                        continue;
                }
                taken = item;
                found = true;
                if (remove)
                    q.items.erase(q.items.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (action) {
            action();
            continue;
        }
        if (!found)
            break;
        if (!taken.input) {
            *out = taken.msg;
        } else {
            // Assigned again from the copy, now outside the lock, because TakeInput sends messages
            // whose handlers may post to this same queue.
            Assigned a = Assign(q, taken);
            if (remove) {
                TakeInput(q, taken, a);
                // The item has already left the queue, so an eaten click simply leads to the next
                // pass.
                if (!a.valid)
                    continue;
            } else if (!a.valid) {
                break;
            }
            *out = a.msg;
        }
        if (remove) {
            // Only removal moves these on; they are what GetMessageTime and GetMessagePos answer.
            q.lastTime = out->time;
            q.lastPos = out->pt;
        }
        return true;
    }

    {
        std::lock_guard<std::mutex> guard(q.lock);
        // Quit is a flag, not a queue item, so matching messages posted earlier or later are
        // handed out before it. A peek without removal leaves it set.
        if (q.quit && InRange(WM_QUIT, minFilter, maxFilter)) {
            *out = MSG {};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(q.quitCode);
            out->time = GetTickCount();
            if (remove)
                q.quit = false;
            return true;
        }
    }

    // Paint messages are made up on demand and remain available until the window's update region
    // and internal paint flag are clear, whatever the remove flag says. A handler that never
    // clears them would get WM_PAINT again and keep timers waiting.
    if (InRange(WM_PAINT, minFilter, maxFilter)) {
        for (HWND h : winimpl::AllWindows()) {
            winimpl::WindowRecord* w = winimpl::Find(h);
            // The handles come from a list of all windows, so those of other threads, half-created
            // ones and those being destroyed are passed over.
            if (!w || w->queue.get() != &q || !w->created || w->destroying)
                continue;
            if ((w->update.IsEmpty() && !w->internalPaint) || !w->redraw || !winimpl::IsVisibleOnScreen(*w))
                continue;
            // A window scrolled out of its parent's view keeps its update region until it comes into view: a
            // long score's page tiles are then drawn as they are reached, not all at once.
            if (!w->internalPaint && winimpl::IsClippedAway(*w))
                continue;
            if (!MatchesWindow(h, filter))
                continue;
            *out = MSG {};
            out->hwnd = h;
            out->message = WM_PAINT;
            out->time = GetTickCount();
            GetCursorPos(&out->pt);
            return true;
        }
    }

    if (InRange(WM_TIMER, minFilter, maxFilter) && !q.timers.empty()) {
        DWORD now = GetTickCount();
        winimpl::Timer* best = nullptr;
        for (winimpl::Timer& t : q.timers) {
            if (!Due(now, t.due))
                continue;
            // With a window filter set, timers that belong to no window are left out.
            if (filter ? !(t.hwnd && MatchesWindow(t.hwnd, filter)) : false)
                continue;
            // Among the due timers the one longest overdue goes first; on a tie the earlier entry
            // in the list wins.
            if (!best || static_cast<int32_t>(t.due - best->due) < 0)
                best = &t;
        }
        if (best) {
            *out = MSG {};
            out->hwnd = best->hwnd;
            out->message = WM_TIMER;
            out->wParam = best->id;
            out->lParam = reinterpret_cast<LPARAM>(best->proc);
            out->time = now;
            GetCursorPos(&out->pt);
            if (remove) {
                // A late timer fires once, not once per missed period.
                best->due = now + best->elapse;
                q.lastTime = now;
            }
            return true;
        }
    }
    return false;
}

// Runs messages other threads sent to this thread's windows. They are taken one at a time and
// called without the lock, so a handler may itself send, post or pump messages.
void ProcessSent(winimpl::ThreadQueue& q)
{
    for (;;) {
        winimpl::SentItem* item = nullptr;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            if (q.sent.empty())
                return;
            item = q.sent.front();
            q.sent.pop_front();
        }
        LRESULT result = 0;
        // If the window has gone in the meantime the answer is 0, and the sender must still be
        // released.
        if (winimpl::WindowRecord* w = winimpl::FindOwn(item->hwnd)) {
            // A counter, not a flag, because a handler can pump messages and so nest another sent
            // one; InSendMessage tests it.
            ++q.inSend;
            result = CallWindowProc(w->proc, item->hwnd, item->message, item->wParam, item->lParam);
            --q.inSend;
        }
        {
            std::lock_guard<std::mutex> guard(q.lock);
            item->result = result;
            // The item lives on the sender's stack and may vanish as soon as the lock is released
            // after this, so it must not be touched again.
            item->done = true;
        }
        q.changed.notify_all();
    }
}

// Milliseconds until the next timer is due, -1 for none.
int NextTimerWait(const winimpl::ThreadQueue& q)
{
    if (q.timers.empty())
        return -1;
    DWORD now = GetTickCount();
    int32_t best = INT32_MAX;
    for (const winimpl::Timer& t : q.timers)
        best = std::min(best, static_cast<int32_t>(t.due - now));
    // An overdue timer gives 0, not a negative number, which the caller would take as no timer and
    // sleep without limit. Due 1500 at time 1200 gives 300.
    return std::max<int32_t>(0, best);
}

// Sleeps until something may have changed; returning proves nothing, so callers loop and fetch
// again.
void WaitForInput(winimpl::ThreadQueue& q)
{
    int timeout = NextTimerWait(q);
    // On the virtual clock only the test moves time on; look again now and then instead of sleeping to a
    // deadline that real time would never bring.
    if (timeout >= 0 && IsVirtualClock())
        timeout = 10;
    if (winimpl::ScreenAvailable()) {
        winimpl::ScreenPumpEvents(true, timeout);
        return;
    }
    std::unique_lock<std::mutex> guard(q.lock);
    // Tested under the lock before sleeping, so an item queued just before the wait is not missed.
    auto ready = [&] { return !q.items.empty() || !q.sent.empty() || q.quit; };
    if (timeout < 0)
        q.changed.wait(guard, ready);
    else
        q.changed.wait_for(guard, std::chrono::milliseconds(timeout), ready);
}

// Registered names are shared by all threads, while the queues are per thread, so they need a lock
// of their own.
std::mutex g_registeredLock;
std::map<std::string, UINT> g_registered;

// Counts input arrivals; InputSequence hands out the value and WaitForInputAfter waits for it to
// differ.
std::atomic<DWORD> g_inputSequence { 0 };

} // namespace

namespace winimpl {

bool IsDoubleClick(const ThreadQueue& q, const RawInput& in, HWND target, DWORD time)
{
    // After a double click the next press counts as single, so four quick clicks give single,
    // double, single, double. Button and window must be the same for both presses.
    if (q.lastClickWasDouble || q.lastClickButton != in.button || q.lastClickWnd != target)
        return false;
    // Unsigned subtraction gives the right interval across a wrap of the tick count.
    if (time - q.lastClickTime > GetDoubleClickTime())
        return false;
    // The metrics are the full size of the rectangle around the first click, so half is allowed to
    // each side: a width of 4 accepts 2 pixels left or right.
    LONG halfX = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    LONG halfY = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    return std::abs(in.pt.x - q.lastClickPos.x) <= halfX && std::abs(in.pt.y - q.lastClickPos.y) <= halfY;
}

void PostRawInput(const RawInput& input)
{
    ThreadQueue& q = CurrentQueue();
    // Counted even when the input is merged below, so a waiting caller notices it all the same.
    ++g_inputSequence;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        QueuedItem* last = nullptr;
        for (auto it = q.items.rbegin(); it != q.items.rend(); ++it) {
            if (it->input) {
                last = &*it;
                break;
            }
        }
        // Mouse moves collapse into the latest one; held-key repeats add to the waiting message's count.
        if (last && last == &q.items.back() && input.kind == RawInput::Kind::MouseMove &&
            last->raw.kind == RawInput::Kind::MouseMove) {
            // Only the very last item may be merged; joining across a posted message or action
            // would change the order of events.
            last->raw = input;
            last->msg.time = GetTickCount();
        } else if (last && last == &q.items.back() && input.kind == RawInput::Kind::KeyDown && input.repeat &&
                   last->raw.kind == RawInput::Kind::KeyDown && last->raw.vk == input.vk && last->raw.repeat) {
            // Three waiting repeats of one key become one message with the sum of their counts, so
            // a slow handler does not build up a backlog.
            last->raw.repeatCount += input.repeatCount;
        } else {
            QueuedItem item;
            item.input = true;
            item.raw = input;
            item.msg.time = GetTickCount();
            item.msg.pt = input.pt;
            q.items.push_back(item);
        }
    }
    q.changed.notify_all();
}

// Queues work to run on the calling thread when Fetch reaches it, in order with messages and
// input.
void PostAction(std::function<void()> action)
{
    ThreadQueue& q = CurrentQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        QueuedItem item;
        item.action = std::move(action);
        q.items.push_back(std::move(item));
    }
    q.changed.notify_all();
}

void RemoveMessagesFor(HWND hwnd)
{
    std::shared_ptr<ThreadQueue> q = FindQueueOf(hwnd);
    if (!q)
        return;
    std::lock_guard<std::mutex> guard(q->lock);
    // Input items are kept because they have no window until Assign picks one, and actions are
    // kept because they belong to no window.
    q->items.erase(std::remove_if(q->items.begin(), q->items.end(),
                                  [&](const QueuedItem& i) { return !i.input && !i.action && i.msg.hwnd == hwnd; }),
                   q->items.end());
}

void RemoveTimersFor(HWND hwnd)
{
    std::shared_ptr<ThreadQueue> q = FindQueueOf(hwnd);
    if (!q)
        return;
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                    q->timers.end());
}

void CancelModeAround(HWND topLevel)
{
    ThreadQueue& q = CurrentQueue();
    // Only a capture held by the given window or one of its descendants is cancelled; the message
    // goes to the capture window itself.
    if (q.capture && (q.capture == topLevel || IsChild(topLevel, q.capture)))
        SendMessage(q.capture, WM_CANCELMODE, 0, 0);
}

} // namespace winimpl

// ---------------------------------------------------------------------------------------------------------

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a window the message goes to the calling thread's own queue.
    if (!hwnd)
        return PostThreadMessage(GetCurrentThreadId(), message, wParam, lParam);
    std::shared_ptr<winimpl::ThreadQueue> q = winimpl::FindQueueOf(hwnd);
    if (!q)
        return FALSE;
    winimpl::QueuedItem item;
    item.msg.hwnd = hwnd;
    item.msg.message = message;
    item.msg.wParam = wParam;
    item.msg.lParam = lParam;
    item.msg.time = GetTickCount();
    GetCursorPos(&item.msg.pt);
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->items.push_back(item);
    }
    // Two kinds of sleeper need waking: one waiting on the condition variable and one inside the
    // screen's event pump.
    q->changed.notify_all();
    winimpl::ScreenWake();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<winimpl::ThreadQueue> q =
        threadId == GetCurrentThreadId() ? winimpl::CurrentQueuePtr() : winimpl::FindThreadQueue(threadId);
    if (!q)
        return FALSE;
    winimpl::QueuedItem item;
    item.msg.message = message;
    item.msg.wParam = wParam;
    item.msg.lParam = lParam;
    item.msg.time = GetTickCount();
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->items.push_back(item);
    }
    q->changed.notify_all();
    winimpl::ScreenWake();
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return 0;
    // On the owner's thread this is a plain nested call that returns before anything in the queue
    // is looked at.
    if (w->queue->threadId == GetCurrentThreadId())
        return CallWindowProc(w->proc, hwnd, message, wParam, lParam);
    // Another thread's window: its own pump runs the message; this thread waits for the answer.
    std::shared_ptr<winimpl::ThreadQueue> q = w->queue;
    // Only a pointer to this local is queued, so this function must not return before the owner's
    // ProcessSent has set done.
    winimpl::SentItem item;
    item.hwnd = hwnd;
    item.message = message;
    item.wParam = wParam;
    item.lParam = lParam;
    std::unique_lock<std::mutex> guard(q->lock);
    q->sent.push_back(&item);
    q->changed.notify_all();
    guard.unlock();
    winimpl::ScreenWake();
    guard.lock();
    // The test on done covers an answer that came while the lock was released for ScreenWake, and
    // other notifications on the same variable.
    q->changed.wait(guard, [&] { return item.done; });
    return item.result;
}

void PostQuitMessage(int exitCode)
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        // Fetch turns this into WM_QUIT once no queued item matches; a second call before that
        // only replaces the exit code.
        q.quit = true;
        q.quitCode = exitCode;
    }
    q.changed.notify_all();
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT minFilter, UINT maxFilter)
{
    // A missing buffer gives -1, which a loop that tests only for nonzero would take for a
    // message.
    if (!msg)
        return -1;
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    for (;;) {
        // Sent messages run first because their senders are blocked; the screen is pumped next so
        // that its new input is in the queue when Fetch looks.
        ProcessSent(q);
        winimpl::ScreenPumpEvents(false, 0);
        if (Fetch(q, msg, hwnd, minFilter, maxFilter, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        // Nothing to hand out: this is where the program waits for the user, so a scripted user acts now.
        if (winimpl::RunScriptedStep())
            continue;
        WaitForInput(q);
    }
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT minFilter, UINT maxFilter, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    // Even a peek that removes nothing runs sent messages and queued actions, so window code can
    // run inside this call.
    ProcessSent(q);
    winimpl::ScreenPumpEvents(false, 0);
    return Fetch(q, msg, hwnd, minFilter, maxFilter, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage()
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    for (;;) {
        ProcessSent(q);
        winimpl::ScreenPumpEvents(false, 0);
        MSG msg;
        // Looks without removing, so the message is still there for the next GetMessage or
        // PeekMessage.
        if (Fetch(q, &msg, nullptr, 0, 0, false))
            return TRUE;
        if (winimpl::RunScriptedStep())
            continue;
        WaitForInput(q);
    }
}

// Read this before checking for work and pass it to WaitForInputAfter, so that input arriving in
// between ends the wait at once.
DWORD InputSequence()
{
    return g_inputSequence.load();
}

// Answers TRUE for newer input or while the scripted user still has steps, and FALSE when the time
// is up. A negative timeout waits without limit. Posted messages alone do not make it return.
BOOL WaitForInputAfter(DWORD seen, int timeoutMs)
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    const DWORD start = GetTickCount();
    for (;;) {
        ProcessSent(q);
        winimpl::ScreenPumpEvents(false, 0);
        if (g_inputSequence.load() != seen || !ScriptedInput().IsDone())
            return TRUE;
        int left = -1;
        if (timeoutMs >= 0) {
            // The time left is worked out anew on each round, since wake-ups without input must
            // not extend the wait: a limit of 50 with 20 spent leaves 30.
            const DWORD spent = GetTickCount() - start;
            if (spent >= static_cast<DWORD>(timeoutMs))
                return FALSE;
            left = timeoutMs - static_cast<int>(spent);
        }
        if (winimpl::ScreenAvailable()) {
            // Input, a message sent from another thread and the window system's own events all end this wait.
            winimpl::ScreenPumpEvents(true, left);
            continue;
        }
        // Without a screen input comes only from a scripted user on this thread: look again now and then.
        std::unique_lock<std::mutex> guard(q.lock);
        q.changed.wait_for(guard, std::chrono::milliseconds(left < 0 ? 10 : std::min(left, 10)),
                           [&] { return !q.sent.empty() || g_inputSequence.load() != seen; });
    }
}

namespace {
// The character a key gives on the standard US layout: unshifted and shifted.
BYTE UsLayoutChar(UINT vk, bool shift)
{
    // Letter key codes equal the capital letters; adding 32 gives the small one, 65 'A' to 97 'a'.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<BYTE>(shift ? vk : vk + 32);
    // The string lists the shifted signs in the order of keys 0 to 9, so Shift+2 takes index 2,
    // '@'.
    if (vk >= '0' && vk <= '9')
        return static_cast<BYTE>(shift ? ")!@#$%^&*("[vk - '0'] : vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<BYTE>('0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return shift ? ':' : ';';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    case VK_OEM_2:
        return shift ? '?' : '/';
    case VK_OEM_3:
        return shift ? '~' : '`';
    case VK_OEM_4:
        return shift ? '{' : '[';
    case VK_OEM_5:
        return shift ? '|' : '\\';
    case VK_OEM_6:
        return shift ? '}' : ']';
    case VK_OEM_7:
        return shift ? '"' : '\'';
    default:
        // Zero means that the key gives no character here; TranslateMessage then asks KeyText.
        return 0;
    }
}
} // namespace

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    // Key-ups are reported as translated although they add no character; messages other than key
    // messages answer FALSE.
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) ? TRUE : FALSE;
    UINT vk = static_cast<UINT>(msg->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    BYTE ch = 0;
    // Ctrl together with Alt is left to the ordinary branch, so it yields a character, not a
    // control code.
    if (ctrl && !alt) {
        // Control characters: Ctrl+letter 1..26, Ctrl+[ \ ] 27..29, Ctrl+Enter line feed.
        if (vk >= 'A' && vk <= 'Z')
            ch = static_cast<BYTE>(vk - 'A' + 1);
        else if (vk == VK_OEM_4)
            ch = 27;
        else if (vk == VK_OEM_5)
            ch = 28;
        else if (vk == VK_OEM_6)
            ch = 29;
        else if (vk == VK_RETURN)
            ch = 10;
        else if (vk == VK_BACK)
            ch = 127;
    } else {
        bool letter = vk >= 'A' && vk <= 'Z';
        // Caps Lock reverses Shift for letters only: with both on, A gives 'a', while Shift+2
        // gives '@' either way.
        ch = UsLayoutChar(vk, letter ? (shift != caps) : shift);
        if (!ch)
            ch = winimpl::KeyText(vk);
    }
    if (!ch)
        return TRUE;
    std::shared_ptr<winimpl::ThreadQueue> q = msg->hwnd ? winimpl::FindQueueOf(msg->hwnd) : winimpl::CurrentQueuePtr();
    if (!q)
        return TRUE;
    winimpl::QueuedItem item;
    // Copying the key message keeps its window, time, position and lParam, so the character
    // carries the same repeat count and scan code.
    item.msg = *msg;
    item.msg.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    item.msg.wParam = ch;
    {
        std::lock_guard<std::mutex> guard(q->lock);
        // Put at the front so the character follows its key-down directly, before keys already
        // waiting; fast typing would otherwise mix up the order.
        q->items.push_front(item);
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // Fetch put the timer's procedure into lParam. When there is one it is called instead of the
    // window procedure, which also serves timers without a window.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // The window may have been destroyed since the message was fetched, or belong to another
    // thread; the message is then ignored.
    winimpl::WindowRecord* w = winimpl::FindOwn(msg->hwnd);
    if (!w)
        return 0;
    return CallWindowProc(w->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime()
{
    return static_cast<LONG>(winimpl::CurrentQueue().lastTime);
}

DWORD GetMessagePos()
{
    POINT p = winimpl::CurrentQueue().lastPos;
    // Each coordinate is cut to 16 bits, so callers must read the halves as signed: x = -5 is
    // stored as 0xFFFB.
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

BOOL InSendMessage()
{
    return winimpl::CurrentQueue().inSend > 0 ? TRUE : FALSE;
}

UINT RegisterWindowMessage(LPCSTR name)
{
    if (!name || !*name)
        return 0;
    std::string key = name;
    // Names differing only in case share one id, so the key is lowered before both the lookup and
    // the insert.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> guard(g_registeredLock);
    auto it = g_registered.find(key);
    if (it != g_registered.end())
        return it->second;
    // Ids follow the number of names so far: the first is 0xC000, the second 0xC001. Entries are
    // not removed, so none is given twice, and after 0xFFFF new names get 0.
    UINT id = 0xC000 + static_cast<UINT>(g_registered.size());
    if (id > 0xFFFF)
        return 0;
    g_registered[key] = id;
    return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    if (hwnd && !winimpl::FindOwn(hwnd))
        return 0;
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    // Periods below 10 ms are raised to 10 ms.
    elapse = std::max<UINT>(elapse, 10);
    DWORD due = GetTickCount() + elapse;
    for (winimpl::Timer& t : q.timers) {
        // Setting an existing timer again restarts its period in place of adding a second one. A
        // timer with neither window nor id is new each time and gets an id from the queue's
        // counter.
        if (t.hwnd == hwnd && t.id == id && (hwnd || id != 0)) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            return hwnd ? id : t.id;
        }
    }
    winimpl::Timer t;
    t.hwnd = hwnd;
    t.id = hwnd ? id : q.nextThreadTimerId++;
    t.elapse = elapse;
    t.proc = proc;
    t.due = due;
    q.timers.push_back(t);
    return hwnd ? (id ? id : 1) : t.id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    // WM_TIMER is made up by Fetch from this list and never queued, so once the entry is erased no
    // later fetch can produce it.
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const winimpl::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q.timers.end())
        return FALSE;
    q.timers.erase(it);
    return TRUE;
}

int QueuedMessageCount()
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    // Counts posted messages and raw input still waiting, but not actions, nor quit, paint and
    // timer messages, which are not items of the queue.
    return static_cast<int>(
        std::count_if(q.items.begin(), q.items.end(), [](const winimpl::QueuedItem& i) { return !i.action; }));
}
