/*
 * Keeps the table of windows and classes and carries out what programs ask of them: creation,
 * destruction, tree and z-order, geometry, invalid areas, activation and scroll bars. A handle
 * leads through winimpl::Find to a WindowRecord; children are listed in their parent, top-level
 * windows in g_topLevels, front first in both. Public functions alter the record, pass the result
 * to the screen with ScreenSync and notify the window with messages, whose default handling is
 * DefWindowProc. A handler may destroy windows, so a record must be looked up again after a
 * message. Focus, capture and activation live in the thread's queue.
 */
#include "platform/win/Window.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "platform/core/Ansi.h"
#include "platform/gdi/CDC.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Activation.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTable.h"

namespace {
std::map<std::string, std::shared_ptr<winimpl::ClassRecord>> g_classes; // lower-case names
// Doubles as the z-order and as the list of windows without a parent. Loops that send messages
// walk a copy, because a handler may reorder the list or destroy its members.
std::vector<HWND> g_topLevels;                                 // topmost first
// Handles are counters and not addresses: 0x10000, 0x10004 and so on. They start above the numbers
// taken by HWND_BOTTOM and by numbered resources, and a destroyed window's number is not put back,
// so an old handle is simply not found.
std::atomic<uintptr_t> g_nextHandle { 0x10000 };
bool g_appActive = false;
// Called once the window is in the table and has its screen side, but before WM_NCCREATE; its
// counterpart runs after WM_NCDESTROY while the record can still be found.
winimpl::WindowHook g_createHook = nullptr;
winimpl::WindowHook g_destroyHook = nullptr;

// A null string becomes an empty one. The detour through unsigned char is needed because tolower
// is undefined for negative values, which characters above 127 have where char is signed.
std::string WindowLower(const char* s)
{
    std::string r = s ? s : "";
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

bool SameText(const std::string& a, const char* b)
{
    return WindowLower(a.c_str()) == WindowLower(b);
}

LONG Width(const RECT& r)
{
    return r.right - r.left;
}
LONG Height(const RECT& r)
{
    return r.bottom - r.top;
}

// Left and top belong to the rectangle, right and bottom do not, so neighbouring windows do not
// both claim the shared edge: a width of 10 from 0 covers 0 to 9.
bool PointIn(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Rectangles that merely touch count as disjoint: {0,0,10,10} and {10,0,20,10} meet at right 10
// and left 10 and give the zero rectangle. Callers can therefore tell an empty result by comparing
// right with left.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom) };
    if (r.right <= r.left || r.bottom <= r.top)
        return RECT {};
    return r;
}

RECT Offset(RECT r, LONG dx, LONG dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// Returns the live list in which the window is ordered, the parent's children or, when no parent
// is found, the top-level list. Do not hold the reference across a message: the parent and its
// list may be gone afterwards.
std::vector<HWND>& SiblingList(winimpl::WindowRecord& w)
{
    if (winimpl::WindowRecord* p = winimpl::Find(w.parent))
        return p->children;
    return g_topLevels;
}

// Follows the whole chain of owners, so a dialog opened from another dialog of a frame is owned by
// the frame too. A window does not count as owned by itself.
bool IsOwnedBy(HWND hwnd, HWND owner)
{
    const winimpl::WindowRecord* w = winimpl::Find(hwnd);
    // An owner chain is short and never loops; the bound only keeps a damaged table from hanging.
    for (int depth = 0; w && w->owner && depth < 64; ++depth) {
        if (w->owner == owner)
            return true;
        w = winimpl::Find(w->owner);
    }
    return false;
}

// Brings a top-level window to the front with the windows it owns, which stay above it in their own order: the
// window manager keeps owned windows over their owner on the screen, and a point over one of them must find it
// there (a floating bar is never activated, so nothing else would lift it over its frame again).
void RaiseTopLevel(HWND top)
{
    auto it = std::find(g_topLevels.begin(), g_topLevels.end(), top);
    if (it == g_topLevels.end())
        return;
    // With the order A, F1, C, B, F2 and both F windows owned by C, raising C gives F1, F2, C, A,
    // B: the owned ones keep their mutual order and end up in front of their owner.
    g_topLevels.erase(it);
    std::vector<HWND> front;
    std::erase_if(g_topLevels, [&](HWND h) {
        if (!IsOwnedBy(h, top))
            return false;
        front.push_back(h);
        return true;
    });
    front.push_back(top);
    g_topLevels.insert(g_topLevels.begin(), front.begin(), front.end());
}

// Climbs parents while WS_CHILD is set and does not follow owners, so a dialog is its own top
// level. A broken parent link ends the climb at the last window found; an unknown handle gives
// null.
HWND TopLevelOf(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    while (w && w->parent && (w->style & WS_CHILD)) {
        winimpl::WindowRecord* p = winimpl::Find(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w ? w->handle : nullptr;
}

// The window itself counts as within, and the walk follows parents but not owners. Hiding or
// destroying a frame therefore takes the focus from its controls but leaves that of a dialog it
// owns to the dialog's own handling.
bool IsWithin(HWND ancestor, HWND hwnd)
{
    for (winimpl::WindowRecord* w = winimpl::Find(hwnd); w; w = winimpl::Find(w->parent))
        if (w->handle == ancestor)
            return true;
    return false;
}

void CallSizeMove(winimpl::WindowRecord& w, bool moved, bool sized);

winimpl::ScrollBarState& Bar(winimpl::WindowRecord& w, int bar)
{
    return bar == SB_HORZ ? w.hbar : w.vbar;
}

// The range is inclusive, so 0 to 99 holds 100 units: a page of 100 shows everything (100 <= 99
// fails), a page of 99 still needs the bar. Without a page, a range of more than one position is
// enough.
bool BarNeeded(const winimpl::ScrollBarState& s)
{
    if (s.page == 0)
        return s.max > s.min;
    return static_cast<LONG>(s.page) <= s.max - s.min;
}

// The last position at which the page still ends at max: for 0 to 99 with a page of 10 it is 99 -
// 9 = 90. The lower bound keeps the answer from falling below min when the page is larger than the
// range.
int MaxPos(const winimpl::ScrollBarState& s)
{
    int limit = s.max - (s.page > 0 ? static_cast<int>(s.page) - 1 : 0);
    return std::max(s.min, limit);
}

// Called after a scroll bar's style bit was switched. The client origin is compared as well as its
// size, since either change leaves the present picture in the wrong place.
void ApplyFrameChange(winimpl::WindowRecord& w)
{
    RECT oldClient = w.client;
    bool sizeChanged = RecalcClient(w);
    if (sizeChanged || oldClient.left != w.client.left || oldClient.top != w.client.top) {
        AddUpdate(w, RECT { 0, 0, Width(w.client), Height(w.client) }, true, false);
        ScreenSync(w);
        // During creation the window has not yet had its WM_CREATE, so no WM_SIZE may reach it;
        // CreateWindowEx sends the first one itself.
        if (sizeChanged && w.created)
            CallSizeMove(w, false, true);
    }
}

// The window rectangle a maximized window takes: its frame outside the area it fills.
RECT MaximizedRect(winimpl::WindowRecord& w)
{
    RECT area {};
    if (winimpl::WindowRecord* p = winimpl::Find(w.parent)) {
        area = RECT { 0, 0, Width(p->client), Height(p->client) };
    } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT in = NonClientInsets(w);
    // A maximized window keeps its caption and menu inside; only the frame goes beyond the area.
    LONG side = in.left;
    // With a work area of 0,0 to 1920,1080 and a left inset of 4 the window becomes -4,-4 to
    // 1924,1084, which puts its frame just outside the visible area.
    return RECT { area.left - side, area.top - side, area.right + side, area.bottom + side };
}

void SendActivateApp(bool active)
{
    if (g_appActive == active)
        return;
    // Set before the messages go out, so a handler that activates something finds the state
    // settled and does not start a second round.
    g_appActive = active;
    for (HWND h : std::vector<HWND>(g_topLevels))
        if (winimpl::FindOwn(h))
            SendMessage(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

void WindowDestroyTree(HWND hwnd);

// The position of the enabled menu-bar item whose access letter is ch (either case), -1 for none.
int MenuBarItemOfLetter(HMENU menu, char ch)
{
    if (!menu || !IsMenu(menu) || !ch)
        return -1;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MenuItemInfo info;
        GetMenuItemInfoAt(menu, i, &info);
        // Greyed items are passed over, so they do not hide a later enabled item with the same
        // letter; among enabled ones the first wins.
        if (!(info.flags & (MF_GRAYED | MF_DISABLED)) && AnsiToUpper(MenuAccessLetter(info.text)) == AnsiToUpper(ch))
            return i;
    }
    return -1;
}

// Opens a menu-bar item: a pop-up shows below the item (at the window's top-left when the screen cannot say
// where the item is), after the window brought its menu up to date; a command item is sent as a command.
void OpenMenuBarItem(HWND hwnd, int index)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    // Also the place where an index of -1, meaning that no item matched the letter or the point,
    // is turned away. Child windows are excluded because they have no menu bar.
    if (!w || (w->style & WS_CHILD) || !w->menu || index < 0 || index >= GetMenuItemCount(w->menu))
        return;
    HMENU bar = w->menu;
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    // The WM_INITMENU handler may have destroyed the window, put in another menu or removed items,
    // so all three are checked before the index is used again.
    if (!(w = winimpl::Find(hwnd)) || w->menu != bar || index >= GetMenuItemCount(bar))
        return;
    MenuItemInfo info;
    GetMenuItemInfoAt(bar, index, &info);
    if (info.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR))
        return;
    if (!info.popup) {
        // Posted and not sent, so the command runs after the handling of the present key or click
        // has finished.
        PostMessage(hwnd, WM_COMMAND, info.id, 0);
        return;
    }
    RECT item {};
    if (!winimpl::ScreenMenuBarItemRect(*w, index, &item)) {
        POINT origin = winimpl::WindowOriginOnScreen(*w);
        // An empty rectangle at the window's origin: its left and bottom, used below, are then the
        // top-left corner.
        item = RECT { origin.x, origin.y, origin.x, origin.y };
    }
    TrackPopupMenu(info.popup, TPM_LEFTALIGN, item.left, item.bottom, 0, hwnd, nullptr);
}
} // namespace

namespace winimpl {

void SetCreateHook(WindowHook hook)
{
    g_createHook = hook;
}
void SetDestroyHook(WindowHook hook)
{
    g_destroyHook = hook;
}

std::vector<HWND> TopLevelWindows()
{
    return g_topLevels;
}

// Counts just the outer frame and the caption. NonClientInsets also takes in the menu, the edges
// and the scroll bars, so the two must not be swapped. A child has no such frame and gets zeros.
RECT SystemFrameInsets(const WindowRecord& w)
{
    RECT in {};
    if (w.style & WS_CHILD)
        return in;
    LONG frame = 0;
    if (w.style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (w.style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    in.left = in.right = in.bottom = frame;
    in.top = frame;
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        in.top += (w.exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    return in;
}

// For a window of fixed size only the reported position is taken: ours 200 by 100 and a report of
// {50,60,300,200} give {50,60,250,160}.
RECT WindowSystemPlacement(const RECT& ours, const RECT& reported, bool fixedSize)
{
    if (!fixedSize)
        return reported;
    return RECT { reported.left, reported.top, reported.left + (ours.right - ours.left),
                  reported.top + (ours.bottom - ours.top) };
}

// The result is four widths in a RECT, not a rectangle. Client calculation, hit testing,
// scroll-bar geometry and AdjustWindowRectEx rely on this one sum, so a part added here shifts
// them together.
RECT NonClientInsets(const WindowRecord& w)
{
    RECT in {};
    LONG frame = 0;
    if (w.style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    else if ((w.style & WS_DLGFRAME) || (w.exStyle & WS_EX_DLGMODALFRAME))
        frame = GetSystemMetrics(SM_CXDLGFRAME);
    else if (w.style & WS_BORDER)
        frame = GetSystemMetrics(SM_CXBORDER);
    in.left = in.right = in.top = in.bottom = frame;
    if ((w.style & WS_CAPTION) == WS_CAPTION)
        in.top += (w.exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    if (!(w.style & WS_CHILD) && w.menu)
        in.top += GetSystemMetrics(SM_CYMENU);
    // The edges lie inside the frame and add up: a window with both edge styles loses SM_CXEDGE +
    // 1 on each side.
    LONG edge = (w.exStyle & WS_EX_CLIENTEDGE) ? GetSystemMetrics(SM_CXEDGE) : 0;
    if (w.exStyle & WS_EX_STATICEDGE)
        edge += 1;
    in.left += edge;
    in.right += edge;
    in.top += edge;
    in.bottom += edge;
    // The style bits say whether a bar is present at the moment. SetScrollInfo and ShowScrollBar
    // switch them and must then have the client area recalculated.
    if (w.style & WS_VSCROLL)
        in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (w.style & WS_HSCROLL)
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

// Works upward together with ClientOriginOnScreen, since a child's rectangle is relative to its
// parent's client area. A frame at 100,100 whose client starts at 4,23 puts a child at 10,10 on
// screen point 114,133.
POINT WindowOriginOnScreen(const WindowRecord& w)
{
    POINT p { w.rect.left, w.rect.top };
    if (w.parent && (w.style & WS_CHILD)) {
        if (WindowRecord* parent = Find(w.parent)) {
            POINT o = ClientOriginOnScreen(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    }
    return p;
}

POINT ClientOriginOnScreen(const WindowRecord& w)
{
    POINT p = WindowOriginOnScreen(w);
    // client is stored relative to the window's own top-left corner, so adding its left and top is
    // enough.
    p.x += w.client.left;
    p.y += w.client.top;
    return p;
}

// A child shows only if its ancestors do, so the climb stops at the first hidden one. It ends at
// the first window without WS_CHILD: a hidden owner does not matter, nor does being covered by
// another window.
bool IsVisibleOnScreen(const WindowRecord& w)
{
    const WindowRecord* r = &w;
    while (r) {
        if (!(r->style & WS_VISIBLE))
            return false;
        if (!(r->style & WS_CHILD))
            return true;
        r = Find(r->parent);
    }
    return true;
}

bool IsClippedAway(const WindowRecord& w)
{
    // The part of the window still showing, followed up the parents in each one's client coordinates.
    RECT showing = w.rect;
    if (::IsRectEmpty(&showing))
        return false;
    const WindowRecord* r = &w;
    while (r->style & WS_CHILD) {
        const WindowRecord* parent = Find(r->parent);
        if (!parent)
            return false;
        const RECT client { 0, 0, Width(parent->client), Height(parent->client) };
        // Narrowed level by level, because a window can lie inside its parent while the parent
        // itself is scrolled out of view. A child at y 500 to 600 in a client area 300 high has no
        // overlap and is clipped away at the first step.
        if (!::IntersectRect(&showing, &showing, &client))
            return true;
        // Into the parent's parent's client coordinates.
        ::OffsetRect(&showing, parent->rect.left + parent->client.left, parent->rect.top + parent->client.top);
        r = parent;
    }
    return false;
}

// Lets the window settle its client area: WM_NCCALCSIZE receives the window rectangle and shrinks
// it in place, and the result is stored relative to the window. The return value reports a change
// of size only, so callers that care about a moved origin compare that themselves.
bool RecalcClient(WindowRecord& w)
{
    RECT before = w.client;
    RECT r = w.rect;
    SendMessage(w.handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    // Once the handler has destroyed the window, w refers to freed memory. The false returned here
    // looks like an unchanged size, so the caller has to look the handle up again.
    WindowRecord* again = Find(w.handle);
    if (!again)
        return false;
    RECT c = Offset(r, -w.rect.left, -w.rect.top);
    // A window smaller than its borders would get a negative client size: width 5 with insets of 4
    // gives left 4 and right 1. It is held at zero instead.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    w.client = c;
    // Pending paint outside the new client area could not be served any more, so it is cut off.
    w.update.IntersectWith(RECT { 0, 0, Width(c), Height(c) });
    return Width(before) != Width(c) || Height(before) != Height(c);
}

void AddUpdate(WindowRecord& w, const RECT& clientRect, bool erase, bool children)
{
    RECT all { 0, 0, Width(w.client), Height(w.client) };
    RECT r = Intersect(clientRect, all);
    if (r.right > r.left) {
        // The erase request is one flag for the whole pending area: asking for one rectangle to be
        // erased applies to what was already waiting.
        w.update.Add(r);
        if (erase)
            w.eraseUpdate = true;
    }
    if (!children)
        return;
    for (HWND c : w.children) {
        WindowRecord* child = Find(c);
        // Hidden children are left out, because ShowWindow marks the full client area when they
        // appear.
        if (!child || !(child->style & WS_VISIBLE))
            continue;
        // Into the child's client coordinates: with the child at 20,30 and its client at 1,1, the
        // point 25,40 becomes 4,9. The unclipped rectangle is passed on and cut to size by the
        // child's own call.
        RECT inChild = Offset(clientRect, -child->rect.left - child->client.left, -child->rect.top - child->client.top);
        AddUpdate(*child, inChild, erase, true);
    }
}

void RemoveUpdate(WindowRecord& w, const RECT& clientRect, bool children)
{
    w.update.Subtract(clientRect);
    // The erase flag has to outlive a partial validation, as the remaining area still needs its
    // background.
    if (w.update.IsEmpty())
        w.eraseUpdate = false;
    if (!children)
        return;
    for (HWND c : w.children) {
        if (WindowRecord* child = Find(c)) {
            RECT inChild =
                Offset(clientRect, -child->rect.left - child->client.left, -child->rect.top - child->client.top);
            RemoveUpdate(*child, inChild, true);
        }
    }
}

// The rectangle is in the parent's client coordinates, the same ones child.rect uses. It marks the
// parent's own surface, with erasing, and does not go down to the other children.
void InvalidateParentArea(const WindowRecord& child, const RECT& rectInParent)
{
    if (!(child.style & WS_CHILD))
        return;
    if (WindowRecord* p = Find(child.parent))
        AddUpdate(*p, rectInParent, true, false);
}

} // namespace winimpl

namespace {

void CallSizeMove(winimpl::WindowRecord& w, bool moved, bool sized)
{
    HWND h = w.handle;
    if (moved) {
        // WM_MOVE reports the corner of the client area, not of the window, in the coordinates
        // that rect uses: the parent's for a child, the screen's for a top-level window.
        POINT o { w.rect.left + w.client.left, w.rect.top + w.client.top };
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
    }
    // Looked up once more because the WM_MOVE handler may have destroyed the window.
    if (sized && winimpl::Find(h)) {
        winimpl::WindowRecord* r = winimpl::Find(h);
        WPARAM kind = r->minimized ? SIZE_MINIMIZED : (r->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED);
        SendMessage(h, WM_SIZE, kind, MAKELPARAM(Width(r->client), Height(r->client)));
    }
}

// Last step of a destruction, after the messages. The handle is first removed from everything that
// could lead back to it, such as lists, queued messages, timers and the queue's focus and capture,
// and then from the table, so nothing can find the record while it is taken apart.
void FinishDestroy(HWND hwnd)
{
    if (g_destroyHook && winimpl::Find(hwnd))
        g_destroyHook(hwnd);
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return;
    std::vector<HWND>& siblings = SiblingList(*w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    winimpl::RemoveMessagesFor(hwnd);
    winimpl::RemoveTimersFor(hwnd);
    winimpl::ThreadQueue& q = *w->queue;
    if (q.focus == hwnd)
        q.focus = nullptr;
    if (q.active == hwnd)
        q.active = nullptr;
    if (q.capture == hwnd)
        q.capture = nullptr;
    if (q.lastClickWnd == hwnd)
        q.lastClickWnd = nullptr;
    // Takes the record over from the table, so the lock covers just the removal while the record
    // stays alive for the clean-up below.
    std::unique_ptr<winimpl::WindowRecord> doomed;
    {
        std::lock_guard<std::mutex> guard(winimpl::TableLock());
        auto it = winimpl::Table().find(reinterpret_cast<uintptr_t>(hwnd));
        if (it != winimpl::Table().end()) {
            doomed = std::move(it->second);
            winimpl::Table().erase(it);
        }
    }
    // The screen side goes outside the table lock: deleting a widget may run window-system code.
    if (doomed && doomed->backing)
        DeleteObject(doomed->backing);
    // A window's menu goes with it.
    if (doomed && doomed->menu && !(doomed->style & WS_CHILD) && IsMenu(doomed->menu))
        DestroyMenu(doomed->menu);
    doomed.reset();
}

// For a parent P and child C the order is WM_DESTROY to P, WM_DESTROY and WM_NCDESTROY to C, then
// WM_NCDESTROY to P. A parent can thus still reach its children in WM_DESTROY and finds them gone
// in WM_NCDESTROY.
void WindowDestroyTree(HWND hwnd)
{
    if (!winimpl::Find(hwnd))
        return;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    if (winimpl::WindowRecord* w = winimpl::Find(hwnd)) {
        // A copy, because FinishDestroy takes each child out of the parent's list during the loop.
        std::vector<HWND> kids = w->children;
        for (HWND c : kids) {
            if (winimpl::WindowRecord* child = winimpl::Find(c)) {
                // Set already when a handler is in the middle of destroying this child; doing it
                // twice would send its messages twice.
                if (child->destroying)
                    continue;
                child->destroying = true;
                WindowDestroyTree(c);
            }
        }
    }
    if (winimpl::Find(hwnd))
        SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    FinishDestroy(hwnd);
}

void MoveFocusAwayFrom(HWND root)
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    if (q.focus && IsWithin(root, q.focus)) {
        HWND old = q.focus;
        // Cleared before the message, so a handler that asks for the focus gets none and not the
        // window that is losing it.
        q.focus = nullptr;
        if (winimpl::Find(old))
            SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
}

// Hands activation to another visible top-level window when the active one goes away.
void ActivateNextAfter(HWND leaving)
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    if (q.active != leaving)
        return;
    HWND next = nullptr;
    // The owner comes first, so closing a dialog returns to the window it was opened from.
    // Otherwise the frontmost window that is visible, enabled and not being destroyed is taken.
    if (winimpl::WindowRecord* w = winimpl::Find(leaving)) {
        if (winimpl::WindowRecord* owner = winimpl::Find(w->owner);
            owner && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED))
            next = owner->handle;
    }
    if (!next) {
        for (HWND h : g_topLevels) {
            winimpl::WindowRecord* t = winimpl::FindOwn(h);
            if (h != leaving && t && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) && !t->destroying) {
                next = h;
                break;
            }
        }
    }
    if (next) {
        SetActiveWindow(next);
    } else {
        // With no successor there is no SetActiveWindow call to deactivate the old window, so its
        // two messages are sent here.
        HWND old = q.active;
        q.active = nullptr;
        if (winimpl::Find(old)) {
            SendMessage(old, WM_NCACTIVATE, FALSE, 0);
            SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
        }
    }
}

HWND DeepestChildAt(winimpl::WindowRecord& w, POINT screen, bool skipHiddenDisabled)
{
    POINT origin = ClientOriginOnScreen(w);
    POINT local { screen.x - origin.x, screen.y - origin.y };
    // A point on the window's frame, caption or scroll bar belongs to the window itself; children
    // live in the client area.
    if (!PointIn(RECT { 0, 0, Width(w.client), Height(w.client) }, local))
        return w.handle;
    const HWND self = w.handle;
    const std::vector<HWND> children = w.children; // a hit-test message may change the tree
    // The list is front first, so the first child that contains the point is the one on top.
    for (HWND c : children) {
        winimpl::WindowRecord* child = winimpl::Find(c);
        if (!child)
            continue;
        if (skipHiddenDisabled && (!(child->style & WS_VISIBLE) || (child->exStyle & WS_EX_TRANSPARENT)))
            continue;
        if (!PointIn(child->rect, local))
            continue;
        // A disabled child does not let the point through to a sibling below it; its parent gets
        // the mouse instead.
        if (skipHiddenDisabled && (child->style & WS_DISABLED))
            return self;
        // A child that calls a point transparent (a group box, a tab control's page area) lets it through.
        if (skipHiddenDisabled && child->queue->threadId == GetCurrentThreadId()) {
            HWND h = child->handle;
            if (SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT)
                continue;
            child = winimpl::Find(h);
            if (!child)
                continue;
        }
        return DeepestChildAt(*child, screen, skipHiddenDisabled);
    }
    return self;
}

// The order of the tests decides overlaps: client area, scroll bars, sizing frame, caption, menu.
// What is left of the window counts as plain border.
int NcHitTest(winimpl::WindowRecord& w, POINT screen)
{
    POINT o = WindowOriginOnScreen(w);
    POINT p { screen.x - o.x, screen.y - o.y };
    RECT whole { 0, 0, Width(w.rect), Height(w.rect) };
    if (!PointIn(whole, p))
        return HTNOWHERE;
    if (PointIn(w.client, p))
        return HTCLIENT;
    RECT in = NonClientInsets(w);
    LONG sb = GetSystemMetrics(SM_CXVSCROLL);
    // The insets include the scroll bars, so a bar starts where inner ends. For a window 200 wide
    // with a 4 wide frame and a 16 wide bar, inner.right is 180 and the bar covers 180 to 195.
    RECT inner { in.left, in.top, Width(w.rect) - in.right, Height(w.rect) - in.bottom };
    if ((w.style & WS_VSCROLL) && p.x >= inner.right && p.x < inner.right + sb && p.y >= inner.top &&
        p.y < inner.bottom)
        return HTVSCROLL;
    if ((w.style & WS_HSCROLL) && p.y >= inner.bottom && p.y < inner.bottom + sb && p.x >= inner.left &&
        p.x < inner.right)
        return HTHSCROLL;
    LONG frame = 0;
    // Only a sizing frame gives resize codes; for other frames this stays 0 and the block below is
    // skipped.
    if (w.style & WS_THICKFRAME)
        frame = GetSystemMetrics(SM_CXFRAME);
    if (frame > 0) {
        // Corners are tested before sides, as a point in a corner satisfies two of these at once
        // and would otherwise resize in one direction only.
        bool left = p.x < frame, right = p.x >= Width(w.rect) - frame;
        bool top = p.y < frame, bottom = p.y >= Height(w.rect) - frame;
        if (top && left)
            return HTTOPLEFT;
        if (top && right)
            return HTTOPRIGHT;
        if (bottom && left)
            return HTBOTTOMLEFT;
        if (bottom && right)
            return HTBOTTOMRIGHT;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
        if (top)
            return HTTOP;
        if (bottom)
            return HTBOTTOM;
    }
    if ((w.style & WS_CAPTION) == WS_CAPTION) {
        // The caption starts below whichever frame the window has: the sizing frame, the dialog
        // frame or a single line.
        LONG capTop = frame ? frame : ((w.style & WS_DLGFRAME) ? GetSystemMetrics(SM_CXDLGFRAME) : 1);
        LONG capHeight =
            (w.exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
        if (p.y >= capTop && p.y < capTop + capHeight) {
            LONG button = GetSystemMetrics(SM_CXSIZE);
            // The close button is taken to be the last SM_CXSIZE units before the frame, at full
            // caption height.
            if ((w.style & WS_SYSMENU) && p.x >= Width(w.rect) - capTop - button)
                return HTCLOSE;
            return HTCAPTION;
        }
        if (!(w.style & WS_CHILD) && w.menu && p.y >= capTop + capHeight &&
            p.y < capTop + capHeight + GetSystemMetrics(SM_CYMENU))
            return HTMENU;
    }
    return HTBORDER;
}

} // namespace

namespace {
// Where a window's own scroll bar lies, in window coordinates, and where its arrows and thumb are.
struct BarGeometry {
    RECT bar {};
    // Length of one arrow button, the same at both ends.
    int arrow { 0 };
    int thumbStart { 0 }; // along the bar, from its start
    int thumbLength { 0 };
    int track { 0 }; // room for the thumb to move
    bool vertical { true };
};

// Lays the bar out from the window's size and scroll state, for hit testing, dragging and drawing
// alike. Positions along the bar count from its start, so the same arithmetic serves both
// directions.
BarGeometry GeometryOf(const winimpl::WindowRecord& w, int which)
{
    BarGeometry g;
    RECT in = winimpl::NonClientInsets(w);
    LONG width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
    int size = GetSystemMetrics(SM_CXVSCROLL);
    g.vertical = which == SB_VERT;
    if (g.vertical)
        g.bar = RECT { width - in.right, w.client.top, width - in.right + size, w.client.bottom };
    else
        g.bar = RECT { w.client.left, height - in.bottom, w.client.right, height - in.bottom + size };
    int length = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    // A bar too short for two full arrows splits its length between them: 20 with a size of 16
    // gives two arrows of 10 and no room for a thumb.
    g.arrow = std::min(size, length / 2);
    int inner = std::max(0, length - 2 * g.arrow);
    const winimpl::ScrollBarState& s = which == SB_VERT ? w.vbar : w.hbar;
    // Computed in 64 bits, since max - min + 1 can exceed an int for a wide range.
    long long range = static_cast<long long>(s.max) - s.min + 1;
    // The thumb is to the inner length as the page is to the range: inner 100 with 0 to 99 and a
    // page of 25 gives 25. Without a page it gets the bar's thickness.
    g.thumbLength = s.page > 0 && range > 0 ? static_cast<int>(inner * static_cast<long long>(s.page) / range) : size;
    // Keeps at least 8 units to grab. The inner min is needed because clamp requires its lower
    // bound not to exceed the upper one, which a tiny bar would break.
    g.thumbLength = std::clamp(g.thumbLength, std::min(8, inner), inner);
    g.track = inner - g.thumbLength;
    // At least 1, so a bar with nothing to scroll does not divide by zero.
    long long span = std::max<long long>(1, static_cast<long long>(MaxPos(s)) - s.min);
    // For the bar above with arrows of 16, the last position is 75 and the track 75, so the thumb
    // starts at 16 + 75 = 91 and ends at 116, right before the second arrow.
    g.thumbStart = g.arrow + static_cast<int>(g.track * (static_cast<long long>(s.pos) - s.min) / span);
    return g;
}

// The reverse of the thumb placement in GeometryOf. grab is how far into the thumb the press was,
// so the thumb does not jump under the pointer. With arrow 16, track 75 and span 75, a pointer at
// 54 grabbed at 10 gives offset 28 and position 28; pulling past the ends stops there.
int PositionAt(const winimpl::WindowRecord& w, int which, const BarGeometry& g, int along, int grab)
{
    const winimpl::ScrollBarState& s = which == SB_VERT ? w.vbar : w.hbar;
    int offset = std::clamp(along - grab - g.arrow, 0, std::max(0, g.track));
    long long span = static_cast<long long>(MaxPos(s)) - s.min;
    return g.track > 0 ? s.min + static_cast<int>(span * offset / g.track) : s.min;
}

} // namespace

namespace winimpl {
bool ScrollBarParts(const WindowRecord& w, int which, RECT* bar, int* arrow, int* thumbStart, int* thumbLength)
{
    // A window without this bar gets false and the outputs are left as they were. On success they
    // are written without a check, so the caller passes four valid pointers.
    if (!(w.style & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
        return false;
    BarGeometry g = GeometryOf(w, which);
    *bar = g.bar;
    *arrow = g.arrow;
    *thumbStart = g.thumbStart;
    *thumbLength = g.thumbLength;
    return true;
}
} // namespace winimpl

namespace {
// Follows the mouse on a window's own scroll bar while the button is held, sending its scroll messages:
// arrows and page areas repeat while held (after a pause), the thumb sends its track positions and the
// final position, and every press ends with SB_ENDSCROLL.
void TrackScrollBar(HWND hwnd, int which, POINT screen)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return;
    UINT message = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    BarGeometry g = GeometryOf(*w, which);
    POINT origin = winimpl::WindowOriginOnScreen(*w);
    // Turns a screen point into a distance from the start of the bar, in the same units as
    // thumbStart and arrow.
    auto along = [&](POINT p) { return g.vertical ? p.y - origin.y - g.bar.top : p.x - origin.x - g.bar.left; };
    int length = g.vertical ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
    int at = along(screen);
    if ((which == SB_VERT ? w->vbar : w->hbar).disabledArrows == ESB_DISABLE_BOTH)
        return;
    SetCapture(hwnd);
    if (at >= g.thumbStart && at < g.thumbStart + g.thumbLength) {
        int grab = at - g.thumbStart;
        int last = (which == SB_VERT ? w->vbar : w->hbar).pos;
        // Ends on release, when another window takes the capture, or when a scroll handler
        // destroyed the window; w is renewed on each pass for that last case.
        while (GetAsyncKeyState(VK_LBUTTON) < 0 && GetCapture() == hwnd && (w = winimpl::FindOwn(hwnd))) {
            POINT p;
            GetCursorPos(&p);
            int pos = PositionAt(*w, which, g, along(p), grab);
            if (pos != last) {
                // The message has just 16 bits for the position, so 70000 would arrive as 4464.
                // The full value is put into trackPos first, where the handler can read it with
                // GetScrollInfo and SIF_TRACKPOS.
                last = pos;
                (which == SB_VERT ? w->vbar : w->hbar).trackPos = pos;
                SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
            }
        }
        if (winimpl::FindOwn(hwnd))
            SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, last), 0);
    } else {
        // The thumb is ruled out already, so a point before thumbStart that is not on the first
        // arrow lies in the upper page area, and the rest in the lower one.
        UINT code = at < g.arrow             ? SB_LINEUP
                    : at >= length - g.arrow ? SB_LINEDOWN
                    : at < g.thumbStart      ? SB_PAGEUP
                                             : SB_PAGEDOWN;
        SendMessage(hwnd, message, code, 0);
        // Held down, the part repeats: first after a pause, then steadily.
        DWORD next = GetTickCount() + 400;
        while (GetAsyncKeyState(VK_LBUTTON) < 0 && GetCapture() == hwnd && winimpl::FindOwn(hwnd)) {
            // The signed difference stays right when the tick counter wraps: a start at 0xFFFFFFF0
            // gives next = 0x180, and a plain comparison would fire at once.
            if (static_cast<int32_t>(GetTickCount() - next) >= 0) {
                SendMessage(hwnd, message, code, 0);
                next = GetTickCount() + 50;
            }
        }
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (winimpl::FindOwn(hwnd))
        SendMessage(hwnd, message, SB_ENDSCROLL, 0);
}

// Moves a child window with a caption of its own (an MDI child) by its caption while the button is held,
// keeping the caption's top inside the parent; Escape puts it back where it was.
void TrackMove(HWND hwnd, POINT screen)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w || w->maximized || w->minimized)
        return;
    // The move is measured from here and from the first pointer position, not from the last step,
    // so nothing adds up when the top edge is held back.
    const RECT start = w->rect; // parent client coordinates
    POINT last = screen;
    SetCapture(hwnd);
    while (GetAsyncKeyState(VK_LBUTTON) < 0 && GetCapture() == hwnd && winimpl::FindOwn(hwnd)) {
        if (GetAsyncKeyState(VK_ESCAPE) < 0) {
            SetWindowPos(hwnd, nullptr, start.left, start.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        POINT p;
        GetCursorPos(&p);
        if (p.x == last.x && p.y == last.y)
            continue;
        last = p;
        const LONG x = start.left + (p.x - screen.x);
        // With the window at top 40, pressed at y 300 and now at 250, the result would be -10 and
        // is held at 0; otherwise the caption could slip out of reach.
        const LONG y = std::max<LONG>(0, start.top + (p.y - screen.y));
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Classes

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::string key = WindowLower(wc->lpszClassName);
    // Names are compared without case, so "Edit" and "EDIT" are the same class and the second
    // registration fails without altering the first.
    if (g_classes.count(key))
        return 0;
    auto cls = std::make_shared<winimpl::ClassRecord>();
    cls->name = wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->wndExtra = std::max(0, wc->cbWndExtra);
    cls->cursor = wc->hCursor;
    cls->icon = wc->hIcon;
    cls->background = wc->hbrBackground;
    g_classes[key] = cls;
    // Non-zero on success: the first class gets 0xC001.
    return static_cast<ATOM>(0xC000 + g_classes.size());
}

BOOL GetClassInfo(LPVOID, LPCSTR className, WNDCLASS* wc)
{
    auto it = g_classes.find(WindowLower(className));
    if (it == g_classes.end() || !wc)
        return FALSE;
    const winimpl::ClassRecord& c = *it->second;
    *wc = WNDCLASS {};
    wc->style = c.style;
    wc->lpfnWndProc = c.proc;
    wc->cbWndExtra = c.wndExtra;
    wc->hCursor = c.cursor;
    wc->hIcon = c.icon;
    wc->hbrBackground = c.background;
    // Points into the class record and is not a copy; it stays good as long as the class is
    // registered or a window still holds it.
    wc->lpszClassName = c.name.c_str();
    return TRUE;
}

// Windows of the class may still exist. They share ownership of the class record and go on
// working; only new windows can no longer be made from it.
BOOL UnregisterClass(LPCSTR className, LPVOID)
{
    return g_classes.erase(WindowLower(className)) ? TRUE : FALSE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Leaves room for the closing zero: "Button" into a buffer of 5 copies "Butt" and returns 4.
    int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(w->cls->icon);
    case GCL_STYLE:
        return w->cls->style;
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(w->cls->proc);
    default:
        return 0;
    }
}

// Writes into the record that the windows of a class share, so a change made through one window
// shows in the others too.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return 0;
    ULONG_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCLP_HCURSOR:
        w->cls->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        w->cls->icon = reinterpret_cast<HICON>(value);
        break;
    case GCL_STYLE:
        w->cls->style = static_cast<UINT>(value);
        break;
    default:
        // GCLP_WNDPROC ends up here as well: it can be read but not replaced through this
        // function.
        return 0;
    }
    return old;
}

// ---------------------------------------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, LPVOID instance, LPVOID createParam)
{
    auto it = g_classes.find(WindowLower(className));
    if (it == g_classes.end())
        return nullptr;
    bool child = (style & WS_CHILD) != 0;
    winimpl::WindowRecord* parentRecord = nullptr;
    if (parent) {
        parentRecord = winimpl::FindOwn(parent);
        if (!parentRecord)
            return nullptr;
    } else if (child) {
        // A child without a parent would have no coordinates to live in.
        return nullptr;
    }
    if (!child && !(style & WS_POPUP))
        style |= WS_CAPTION | WS_CLIPSIBLINGS; // an overlapped window always has a caption

    auto record = std::make_unique<winimpl::WindowRecord>();
    winimpl::WindowRecord& w = *record;
    HWND hwnd = reinterpret_cast<HWND>(g_nextHandle.fetch_add(4));
    w.handle = hwnd;
    w.cls = it->second;
    w.proc = w.cls->proc;
    w.style = style & ~WS_VISIBLE; // shown after WM_CREATE
    w.exStyle = exStyle;
    w.text = windowName ? windowName : "";
    w.queue = winimpl::CurrentQueuePtr();
    w.extra.assign(static_cast<size_t>(w.cls->wndExtra), 0);
    if (child) {
        w.parent = parent;
        // The menu argument has two uses: for a child it is the control id, for a top-level window
        // the menu.
        w.id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menuOrId));
    } else {
        // An owner is a top-level window, so passing a control as the parent makes the window that
        // contains it the owner.
        w.owner = parent ? TopLevelOf(parent) : nullptr;
        w.menu = menuOrId;
    }
    if (x == CW_USEDEFAULT) {
        if (child) {
            x = y = 0;
        } else {
            static int cascade = 0;
            // Each new window steps 24 down and right, and after eight (0 to 168) the row starts
            // over. The given y is ignored.
            x = y = 24 * (cascade++ % 8);
        }
    }
    if (width == CW_USEDEFAULT) {
        if (child) {
            width = height = 0;
        } else {
            // Three quarters of the screen with a lower bound: 1920 by 1080 gives 1440 by 810.
            width = std::max(320, GetSystemMetrics(SM_CXSCREEN) * 3 / 4);
            height = std::max(240, GetSystemMetrics(SM_CYSCREEN) * 3 / 4);
        }
    }
    w.rect = RECT { x, y, x + std::max(0, width), y + std::max(0, height) };
    w.normalRect = w.rect;
    // Provisional, the whole window; the real client area follows from WM_NCCALCSIZE after
    // WM_NCCREATE has been accepted.
    w.client = RECT { 0, 0, Width(w.rect), Height(w.rect) };
    {
        std::lock_guard<std::mutex> guard(winimpl::TableLock());
        // Ownership moves to the table but the object stays where it is, so the reference w
        // remains good. From here on messages can find the window.
        winimpl::Table()[reinterpret_cast<uintptr_t>(hwnd)] = std::move(record);
    }
    // Child windows join at the bottom of the z-order (creation order is tab order); others at the top.
    if (child)
        parentRecord->children.push_back(hwnd);
    else
        g_topLevels.insert(g_topLevels.begin(), hwnd);
    winimpl::ScreenCreate(w);
    if (g_createHook)
        g_createHook(hwnd);

    // Both creation messages get this same record. Its sizes are the values after the defaults
    // were filled in.
    CREATESTRUCT cs;
    cs.lpCreateParams = createParam;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    // A zero answer refuses the window. DestroyWindow then sends the usual destruction messages,
    // so a window procedure must cope with WM_DESTROY without having seen WM_CREATE.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    winimpl::WindowRecord* again = winimpl::Find(hwnd);
    if (!again)
        return nullptr;
    winimpl::RecalcClient(*again);
    if (!winimpl::Find(hwnd) || SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (winimpl::Find(hwnd))
            DestroyWindow(hwnd);
        return nullptr;
    }
    again = winimpl::Find(hwnd);
    if (!again)
        return nullptr;
    // Opens the way for WM_SIZE from later frame changes. It is set after WM_CREATE so that
    // handlers do not meet a size before their data exists.
    again->created = true;
    winimpl::ScreenSync(*again);
    // The first move and size are sent unconditionally, so a window learns its geometry even
    // though nothing changed.
    CallSizeMove(*again, true, true);
    if (!winimpl::Find(hwnd))
        return nullptr;
    if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOW);
    // Showing and activating run handlers that may have closed the window, in which case the
    // caller must not receive a dead handle.
    return winimpl::Find(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    if (w->destroying)
        return TRUE;
    // Set before the first message, so a handler that calls DestroyWindow again returns at once
    // and does not start a second destruction.
    w->destroying = true;
    // Owned windows go first.
    for (HWND h : std::vector<HWND>(g_topLevels)) {
        winimpl::WindowRecord* t = winimpl::Find(h);
        if (t && t->owner == hwnd && !t->destroying)
            DestroyWindow(h);
    }
    w = winimpl::Find(hwnd);
    if (!w)
        return TRUE;
    winimpl::ThreadQueue& q = *w->queue;
    if (q.capture && IsWithin(hwnd, q.capture))
        ReleaseCapture();
    // Hidden before the focus and activation move on, so the screen area is given back first and
    // the window no longer counts as visible when a successor is chosen.
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        winimpl::InvalidateParentArea(*w, w->rect);
        winimpl::ScreenSync(*w);
    }
    MoveFocusAwayFrom(hwnd);
    if (!(w->style & WS_CHILD))
        ActivateNextAfter(hwnd);
    WindowDestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    return winimpl::Find(hwnd) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------------------
// Window procedures

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!proc)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return proc(hwnd, message, wParam, lParam);
}

// Gives the standard answer to whatever a window procedure passes on. Several cases send further
// messages to the same window or its parent, so an override of, say, WM_GETMINMAXINFO or WM_CLOSE
// takes effect even when the starting message came here. Messages not listed return 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        // The rectangle is changed in place, which is how RecalcClient gets its answer; the return
        // value carries nothing.
        RECT in = winimpl::NonClientInsets(*w);
        r->left += in.left;
        r->top += in.top;
        r->right -= in.right;
        r->bottom -= in.bottom;
        return 0;
    }
    case WM_NCHITTEST:
        return NcHitTest(*w, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    case WM_PAINT: {
        // Nothing is drawn, but the begin and end pair takes the pending area away; without it the
        // window would be asked to paint again and again.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls->background;
        // Returning 0 tells the sender that the background is still to be painted.
        if (!brush || !wParam)
            return 0;
        // A small value names a system colour (index + 1).
        uintptr_t value = reinterpret_cast<uintptr_t>(brush);
        // A stored value of 6 stands for colour index 5. The offset of one keeps index 0 apart
        // from a null brush.
        if (value <= 32)
            brush = GetSysColorBrush(static_cast<int>(value) - 1);
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        RECT box;
        dc.GetClipBox(&box);
        ::FillRect(dc.m_hDC, &box, brush);
        // The DC belongs to the sender of the message, so it is taken back out before the wrapper
        // is destroyed.
        dc.Detach();
        return 1;
    }
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        winimpl::ScreenSetText(*w);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        int size = static_cast<int>(wParam);
        if (!buffer || size <= 0)
            return 0;
        int n = std::min<int>(size - 1, static_cast<int>(w->text.size()));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE) &&
            (w->style & (WS_THICKFRAME | WS_CAPTION)) == (WS_THICKFRAME | WS_CAPTION) && !w->minimized) {
            MINMAXINFO mmi;
            // These are proposals: the window sees them in WM_GETMINMAXINFO and may change them
            // before they are applied.
            mmi.ptMaxSize = POINT { GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED) };
            mmi.ptMinTrackSize = POINT { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
            mmi.ptMaxTrackSize = POINT { GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK) };
            SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            if (!winimpl::Find(hwnd))
                return 0;
            // A maximised window is let past the limits, as its frame reaches beyond the area it
            // fills.
            if (!w->maximized) {
                // The upper bound is raised to the lower one where they cross, because clamp needs
                // them in order: with minimum 112 and maximum 100 a width of 50 becomes 112.
                pos->cx = std::clamp<int>(pos->cx, mmi.ptMinTrackSize.x,
                                          std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
                pos->cy = std::clamp<int>(pos->cy, mmi.ptMinTrackSize.y,
                                          std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            }
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        // The flags were corrected by SetWindowPos, so WM_MOVE and WM_SIZE follow only from a real
        // change.
        CallSizeMove(*w, !(pos->flags & SWP_NOMOVE), !(pos->flags & SWP_NOSIZE));
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent is asked first and can settle the cursor for its children by answering TRUE;
        // in a nested window the question climbs to the top before a class cursor is used.
        if ((w->style & WS_CHILD) && w->parent) {
            if (SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        // Sign-extended, since hit codes such as HTERROR are negative.
        int hit = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
        if (hit == HTCLIENT) {
            if (w->cls->cursor)
                SetCursor(w->cls->cursor);
            return w->cls->cursor ? TRUE : FALSE;
        }
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        // A non-zero answer from an ancestor decides, so a frame can refuse activation on behalf
        // of its controls.
        if ((w->style & WS_CHILD) && w->parent) {
            if (LRESULT r = SendMessage(w->parent, message, wParam, lParam))
                return r;
        }
        // A window that never becomes active (a floating bar) leaves the keys where they were.
        return (w->exStyle & WS_EX_NOACTIVATE) ? MA_NOACTIVATE : MA_ACTIVATE;
    case WM_RBUTTONUP: {
        // Releasing the right button asks for the context menu, at the pointer's screen position.
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        // Button messages carry client coordinates but WM_CONTEXTMENU expects screen ones.
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Unhandled wheel and menu requests climb parent by parent until one deals with them; a
        // top-level window ends the climb.
        if ((w->style & WS_CHILD) && w->parent)
            return SendMessage(w->parent, message, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_ACTIVATE:
        // The state is in the low word only; the high word tells whether the window is minimised
        // and would spoil a comparison of the whole.
        if (LOWORD(static_cast<DWORD>(wParam)) != WA_INACTIVE && !w->minimized)
            SetFocus(hwnd);
        return 0;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_SETREDRAW:
        // Remembered here and looked at by UpdateWindow: invalid areas go on collecting while
        // drawing is off.
        w->redraw = wParam != 0;
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 is handled as SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            break;
        case winimpl::SC_KEYMENU:
            OpenMenuBarItem(hwnd, MenuBarItemOfLetter(w->menu, static_cast<char>(lParam)));
            break;
        default:
            break;
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
            // Runs its own loop and returns when the button is up, so this message can take as
            // long as the user holds the bar.
            TrackScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                           POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        }
        // Posted, so the window is not destroyed while its own button press is still being
        // handled.
        if (wParam == HTCLOSE)
            PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        // The window system moves top-level windows by their frames; children with captions move here.
        if (wParam == HTCAPTION && (w->style & WS_CHILD)) {
            TrackMove(hwnd, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            return 0;
        }
        if (wParam == HTMENU)
            OpenMenuBarItem(hwnd,
                            winimpl::ScreenMenuBarItemAt(*w, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }));
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
            PostMessage(hwnd, WM_SYSCOMMAND, w->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_SYSKEYDOWN:
        // Goes to the top-level window, since the key arrives at whichever control has the focus
        // and it is the frame that should close.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            PostMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCHAR:
        // Alt and a letter open the top-level window's menu-bar item of that access letter.
        if ((lParam & KF_ALTDOWN_BIT) && wParam > ' ')
            SendMessage(TopLevelOf(hwnd), WM_SYSCOMMAND, winimpl::SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// The tree

HWND GetParent(HWND hwnd)
{
    // Gives the owner for a window without WS_CHILD; use GetAncestor with GA_PARENT where an owner
    // must not be mistaken for a parent.
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND SetParent(HWND childHwnd, HWND newParent)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(childHwnd);
    if (!w)
        return nullptr;
    winimpl::WindowRecord* np = newParent ? winimpl::FindOwn(newParent) : nullptr;
    // A window cannot be put inside itself or one of its own descendants, as that would make a
    // loop in the tree that the climbing functions would not leave.
    if (newParent && (!np || IsWithin(childHwnd, newParent)))
        return nullptr;
    HWND old = w->parent;
    bool visible = (w->style & WS_VISIBLE) != 0;
    // Done while the old parent is still linked, because afterwards the vacated area could no
    // longer be assigned to it.
    if (visible)
        winimpl::InvalidateParentArea(*w, w->rect);
    std::vector<HWND>& siblings = SiblingList(*w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), childHwnd), siblings.end());
    if (np) {
        w->parent = newParent;
        // Joins at the front of the new siblings, unlike a newly created child, which joins at the
        // back.
        np->children.insert(np->children.begin(), childHwnd);
    } else {
        w->parent = nullptr;
        // The bit goes together with the parent: coordinates, lists and activation read it to tell
        // a child from a top-level window.
        w->style &= ~WS_CHILD;
        g_topLevels.insert(g_topLevels.begin(), childHwnd);
    }
    winimpl::ScreenSync(*w);
    if (visible)
        winimpl::AddUpdate(*w, RECT { 0, 0, Width(w->client), Height(w->client) }, true, true);
    // Null is also the answer for a window that had no parent, so it does not prove failure.
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return (w->style & WS_CHILD) ? w->parent : nullptr;
    case GA_ROOT:
        return TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
        HWND root = TopLevelOf(hwnd);
        // Steps from owner to owner. CreateWindowEx stores a top-level window as the owner, so no
        // climb through parents is needed in between.
        while (winimpl::WindowRecord* r = winimpl::Find(root)) {
            if (!r->owner)
                break;
            root = r->owner;
        }
        return root;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return nullptr;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER)
        return (w->style & WS_CHILD) ? nullptr : w->owner;
    // Front first, so GW_HWNDNEXT goes one further down in the z-order and GW_HWNDPREV one up. In
    // the list A, B, C the next of A is B and the previous of A is null.
    const std::vector<HWND>& siblings = SiblingList(*w);
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end())
        return nullptr;
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (it + 1 == siblings.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd)
        return g_topLevels.empty() ? nullptr : g_topLevels.front();
    return GetWindow(hwnd, GW_CHILD);
}

// Unlike IsWithin, a window is not its own child, and the climb stops at the first window without
// WS_CHILD.
BOOL IsChild(HWND parent, HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent)
            return TRUE;
        w = winimpl::Find(w->parent);
    }
    return FALSE;
}

HWND GetDesktopWindow()
{
    // Null stands for the desktop in this file: MapWindowPoints takes it as screen coordinates and
    // SetParent as top-level.
    return nullptr;
}

// Looks at direct children only. Where ids repeat, the child in front wins, so the result can
// change with the z-order.
HWND GetDlgItem(HWND parent, int id)
{
    winimpl::WindowRecord* w = winimpl::Find(parent);
    if (!w)
        return nullptr;
    for (HWND c : w->children)
        if (winimpl::WindowRecord* child = winimpl::Find(c); child && static_cast<int>(child->id) == id)
            return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    return (w && (w->style & WS_CHILD)) ? static_cast<int>(w->id) : 0;
}

namespace {
// Visits a child before its own children and stops the whole walk when the callback returns false.
// The list is copied and handles are checked, so the callback may destroy windows; a vanished one
// simply has no children to visit.
bool EnumChildren(HWND parent, WNDENUMPROC callback, LPARAM data)
{
    winimpl::WindowRecord* w = winimpl::Find(parent);
    if (!w)
        return true;
    for (HWND c : std::vector<HWND>(w->children)) {
        if (!winimpl::Find(c))
            continue;
        if (!callback(c, data))
            return false;
        if (!EnumChildren(c, callback, data))
            return false;
    }
    return true;
}
} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM data)
{
    if (!callback || !winimpl::Find(parent))
        return FALSE;
    // Whether the callback stopped the walk is not passed on; TRUE means just that the walk took
    // place.
    EnumChildren(parent, callback, data);
    return TRUE;
}

// A null name matches every window, so two nulls return the frontmost one. Hidden windows are
// found too.
HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    for (HWND h : g_topLevels) {
        winimpl::WindowRecord* w = winimpl::Find(h);
        if (!w)
            continue;
        if (className && !SameText(w->cls->name, className))
            continue;
        if (windowName && !SameText(w->text, windowName))
            continue;
        return h;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Identity

LONG GetWindowLong(HWND hwnd, int index)
{
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

// Takes a 32-bit value, which is widened with its sign. Pointers need SetWindowLongPtr where they
// are larger than a LONG.
LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE:
        // Through LONG so that the top bit becomes a sign, the same value GetWindowLong gives; a
        // WS_POPUP style is therefore negative.
        return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_ID:
        return w->id;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(GetParent(hwnd));
    default:
        // The complete value must fit: with 8 extra bytes and an 8-byte LONG_PTR index 0 is good
        // and index 4 is refused. The bytes are copied because an index need not be aligned.
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        // These two bits keep their present state whatever the caller passes, because changing
        // them takes more than a bit: ShowWindow and SetParent do that work.
        DWORD keep = WS_VISIBLE | WS_CHILD;
        DWORD style = (static_cast<DWORD>(value) & ~keep) | (w->style & keep);
        DWORD changed = style ^ w->style;
        w->style = style;
        // The bit is first put back to its old state; EnableWindow returns early when nothing
        // seems to change and would then skip the focus, the capture and WM_ENABLE.
        if (changed & WS_DISABLED)
            w->style ^= changed & WS_DISABLED, EnableWindow(hwnd, !(style & WS_DISABLED));
        // Brings the flags in line with the bits; the window's rectangle is not touched.
        if (changed & WS_MAXIMIZE)
            w->maximized = (style & WS_MAXIMIZE) != 0;
        if (changed & WS_MINIMIZE)
            w->minimized = (style & WS_MINIMIZE) != 0;
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_ID:
        w->id = value;
        break;
    case GWLP_WNDPROC:
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            break;
        }
        // An unknown index changes nothing. Its 0 looks the same as a previous value of 0.
        return 0;
    }
    return old;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!winimpl::Find(hwnd))
        return FALSE;
    // Goes through the message, so a control that keeps its own text can take part; the record is
    // written by the default handling.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    // Emptied first, so the caller has a valid string even when the window does not exist.
    if (buffer && size > 0)
        buffer[0] = 0;
    if (!winimpl::Find(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    if (!winimpl::Find(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE value)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !name)
        return FALSE;
    // Names are compared without case and an existing entry is overwritten, so a name occurs at
    // most once. The value is just stored; freeing it remains the caller's concern.
    for (auto& [key, v] : w->props) {
        if (SameText(key, name)) {
            v = value;
            return TRUE;
        }
    }
    w->props.emplace_back(name, value);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !name)
        return nullptr;
    for (auto& [key, v] : w->props)
        if (SameText(key, name))
            return v;
    return nullptr;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !name)
        return nullptr;
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (SameText(it->first, name)) {
            // The value goes back to the caller, who may have to free it. Null can mean a missing
            // name or a stored null.
            HANDLE v = it->second;
            w->props.erase(it);
            return v;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Showing and enabling

BOOL ShowWindow(HWND hwnd, int command)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    // This is also the return value: whether the window was visible before, not whether the call
    // worked.
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool child = (w->style & WS_CHILD) != 0;
    if (command == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        // Sent while the window is still visible, so the handler sees the old state.
        SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!(w = winimpl::Find(hwnd)))
            return TRUE;
        w->style &= ~WS_VISIBLE;
        winimpl::InvalidateParentArea(*w, w->rect);
        winimpl::ScreenSync(*w);
        winimpl::ThreadQueue& q = *w->queue;
        if (q.capture && IsWithin(hwnd, q.capture))
            ReleaseCapture();
        MoveFocusAwayFrom(hwnd);
        if (!child)
            ActivateNextAfter(hwnd);
        return TRUE;
    }

    RECT oldRect = w->rect;
    bool wasMax = w->maximized, wasMin = w->minimized;
    switch (command) {
    case SW_MAXIMIZE:
        if (!w->maximized) {
            // The rectangle to return to is saved only from the normal state. A minimised window's
            // rectangle is its small strip and must not replace it; the same holds below for a
            // maximised one.
            if (!w->minimized)
                w->normalRect = w->rect;
            w->maximized = true;
            w->minimized = false;
            w->rect = MaximizedRect(*w);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!w->minimized) {
            if (!w->maximized)
                w->normalRect = w->rect;
            w->minimized = true;
            w->maximized = false;
            // A minimised window is a strip 160 wide at the lower left of its parent or the
            // screen, high enough for its caption. The insets are taken again because they depend
            // on the window's style.
            LONG height = winimpl::NonClientInsets(*w).top + GetSystemMetrics(SM_CXFRAME);
            LONG bottom = 0;
            if (winimpl::WindowRecord* p = winimpl::Find(w->parent))
                bottom = Height(p->client);
            else
                bottom = GetSystemMetrics(SM_CYSCREEN);
            w->rect = RECT { 0, bottom - height, 160, bottom };
        }
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (w->maximized || w->minimized) {
            // Goes straight to the normal rectangle: minimising a maximised window clears the
            // maximised flag, so it does not come back maximised.
            w->maximized = w->minimized = false;
            w->rect = w->normalRect;
        }
        break;
    default:
        break;
    }
    // The flags are the source and the style bits follow them, so both ways of asking give the
    // same answer.
    w->style =
        (w->style & ~(WS_MAXIMIZE | WS_MINIMIZE)) | (w->maximized ? WS_MAXIMIZE : 0) | (w->minimized ? WS_MINIMIZE : 0);
    bool geometryChanged = wasMax != w->maximized || wasMin != w->minimized;
    if (geometryChanged) {
        if (wasVisible)
            winimpl::InvalidateParentArea(*w, oldRect);
        bool sized = Width(oldRect) != Width(w->rect) || Height(oldRect) != Height(w->rect);
        winimpl::RecalcClient(*w);
        if (!(w = winimpl::Find(hwnd)))
            return wasVisible;
        winimpl::AddUpdate(*w, RECT { 0, 0, Width(w->client), Height(w->client) }, true, false);
        winimpl::ScreenSync(*w);
        // WM_SIZE goes out for a change of state even when the size stayed the same, because its
        // wParam reports the state.
        CallSizeMove(*w, oldRect.left != w->rect.left || oldRect.top != w->rect.top, sized || geometryChanged);
        if (!(w = winimpl::Find(hwnd)))
            return wasVisible;
    }
    if (!wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = winimpl::Find(hwnd)))
            return FALSE;
        // The bit is set after WM_SHOWWINDOW, and the whole tree is then marked for painting,
        // since nothing was collected for hidden children.
        w->style |= WS_VISIBLE;
        winimpl::AddUpdate(*w, RECT { 0, 0, Width(w->client), Height(w->client) }, true, true);
        winimpl::ScreenSync(*w);
    }
    // Four commands show a window without taking the activation. A disabled window and a child are
    // not activated whatever the command.
    bool activate =
        command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    if (!child && activate && !(w->style & WS_DISABLED))
        SetActiveWindow(hwnd);
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    return (w && winimpl::IsVisibleOnScreen(*w)) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing is sent when the state stays the same. The return value is the former disabled
    // state, so TRUE means that the window was disabled.
    if (static_cast<bool>(enable) == !wasDisabled)
        return wasDisabled;
    if (!enable) {
        winimpl::ThreadQueue& q = *w->queue;
        // The mouse is given up before the bit is set and the focus after it, so a drag can end
        // properly while its window is still enabled.
        if (q.capture && IsWithin(hwnd, q.capture))
            SendMessage(q.capture, WM_CANCELMODE, 0, 0);
        if (!(w = winimpl::Find(hwnd)))
            return wasDisabled;
        w->style |= WS_DISABLED;
        if (q.focus && IsWithin(hwnd, q.focus))
            SetFocus(nullptr);
    } else {
        w->style &= ~WS_DISABLED;
    }
    if (winimpl::Find(hwnd)) {
        winimpl::ScreenSync(*winimpl::Find(hwnd));
        SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

// Works as a pair with EnableWindows: only windows that were enabled are returned, so one that was
// disabled for its own reasons is not switched on afterwards.
std::vector<HWND> DisableOwnedWindows(HWND owner)
{
    std::vector<HWND> disabled;
    if (!owner)
        return disabled;
    for (HWND h : std::vector<HWND>(g_topLevels))
        if (IsWindow(h) && IsWindowEnabled(h) && IsOwnedBy(h, owner)) {
            EnableWindow(h, FALSE);
            disabled.push_back(h);
        }
    return disabled;
}

void EnableWindows(const std::vector<HWND>& windows)
{
    for (HWND h : windows)
        if (IsWindow(h))
            EnableWindow(h, TRUE);
}

BOOL IsWindowEnabled(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    return (w && w->minimized) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    return (w && w->maximized) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------------------
// Geometry

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // SWP_NOZORDER is needed because the null passed as insertAfter equals HWND_TOP and would
    // raise the window.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    WINDOWPOS pos;
    pos.hwnd = hwnd;
    pos.hwndInsertAfter = insertAfter;
    // Parts the caller leaves out are filled with the present values, so the message handler sees
    // a complete proposal.
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? Width(w->rect) : std::max(0, width);
    pos.cy = (flags & SWP_NOSIZE) ? Height(w->rect) : std::max(0, height);
    pos.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING)) {
        // The handler may alter the position, size, order and flags. From here on pos counts and
        // not the arguments.
        SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!(w = winimpl::Find(hwnd)))
            return FALSE;
    }
    RECT oldRect = w->rect;
    RECT newRect { pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy) };
    bool moved = oldRect.left != newRect.left || oldRect.top != newRect.top;
    bool sized = Width(oldRect) != Width(newRect) || Height(oldRect) != Height(newRect);
    // The flags are made to tell the truth, so WM_WINDOWPOSCHANGED reports a move or a size only
    // if there was one.
    if (!moved)
        pos.flags |= SWP_NOMOVE;
    if (!sized)
        pos.flags |= SWP_NOSIZE;

    if (!(pos.flags & SWP_NOZORDER)) {
        std::vector<HWND>& siblings = SiblingList(*w);
        auto it = std::find(siblings.begin(), siblings.end(), hwnd);
        if (it != siblings.end()) {
            siblings.erase(it);
            HWND after = pos.hwndInsertAfter;
            if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                siblings.insert(siblings.begin(), hwnd);
                // RaiseTopLevel also brings the owned windows along. Comparing the addresses tells
                // whether this is the top-level list or a parent's.
                if (&siblings == &g_topLevels)
                    RaiseTopLevel(hwnd);
            } else if (after == HWND_BOTTOM) {
                siblings.push_back(hwnd);
            } else {
                // Moving C behind A in A, B, C gives A, C, B. If the named window is not a
                // sibling, the window goes to the back.
                auto at = std::find(siblings.begin(), siblings.end(), after);
                siblings.insert(at == siblings.end() ? siblings.end() : at + 1, hwnd);
            }
            if (w->style & WS_VISIBLE)
                winimpl::AddUpdate(*w, RECT { 0, 0, Width(w->client), Height(w->client) }, false, false);
            winimpl::ScreenRaise(*w);
        }
    }

    bool visible = (w->style & WS_VISIBLE) != 0;
    w->rect = newRect;
    // Tracks moves in the normal state only, so a maximised or minimised window keeps the
    // rectangle it will return to.
    if (!w->maximized && !w->minimized)
        w->normalRect = newRect;
    RECT oldClient = w->client;
    bool clientSized = false;
    // A plain move leaves the client area as it is; SWP_FRAMECHANGED forces the calculation when a
    // style changed but the size did not.
    if (sized || (pos.flags & SWP_FRAMECHANGED)) {
        clientSized = winimpl::RecalcClient(*w);
        if (!(w = winimpl::Find(hwnd)))
            return FALSE;
    }
    if (visible && !(pos.flags & SWP_NOREDRAW)) {
        // The new position is not marked in the parent, since the window itself covers it.
        if (moved || sized)
            winimpl::InvalidateParentArea(*w, oldRect);
        if (clientSized || (pos.flags & SWP_FRAMECHANGED)) {
            bool whole = (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) != 0 || (pos.flags & SWP_FRAMECHANGED);
            RECT all { 0, 0, Width(w->client), Height(w->client) };
            if (whole) {
                winimpl::AddUpdate(*w, all, true, false);
            } else {
                // A client area growing from 100 by 50 to 120 by 60 marks {100,0,120,60} and
                // {0,50,120,60}; what was painted before is kept.
                if (Width(w->client) > Width(oldClient))
                    winimpl::AddUpdate(*w, RECT { Width(oldClient), 0, all.right, all.bottom }, true, false);
                if (Height(w->client) > Height(oldClient))
                    winimpl::AddUpdate(*w, RECT { 0, Height(oldClient), all.right, all.bottom }, true, false);
            }
        }
    }
    if (pos.flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (pos.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (pos.flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    if (!(w = winimpl::Find(hwnd)))
        return FALSE;
    // A child moved wholly out of its parent's view gives its image back and is drawn afresh when it returns, so a
    // long run of page tiles holds images only for those in view (a fresh image is costly to fill).
    if (moved && w->backing && (w->style & WS_CHILD) && winimpl::IsClippedAway(*w) && DeleteObject(w->backing)) {
        // Cleared so that the deleted image is not used again; the full update makes sure the
        // fresh one is painted completely.
        w->backing = nullptr;
        winimpl::AddUpdate(*w, RECT { 0, 0, Width(w->client), Height(w->client) }, true, false);
    }
    winimpl::ScreenSync(*w);
    if (!(pos.flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE))
        SetActiveWindow(hwnd);
    if (!winimpl::Find(hwnd))
        return TRUE;
    // A frame change can alter the client area while the outer size stays; clearing the bit lets
    // WM_SIZE go out for that too.
    if (clientSized)
        pos.flags &= ~SWP_NOSIZE;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL BringWindowToTop(HWND hwnd)
{
    // Without SWP_NOACTIVATE, a visible top-level window is activated as well as raised.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !rect)
        return FALSE;
    POINT o = winimpl::WindowOriginOnScreen(*w);
    *rect = RECT { o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect) };
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT { 0, 0, Width(w->client), Height(w->client) };
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = winimpl::ClientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = winimpl::ClientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a {}, b {};
    if (from) {
        winimpl::WindowRecord* w = winimpl::Find(from);
        if (!w)
            return 0;
        a = winimpl::ClientOriginOnScreen(*w);
    }
    if (to) {
        winimpl::WindowRecord* w = winimpl::Find(to);
        if (!w)
            return 0;
        b = winimpl::ClientOriginOnScreen(*w);
    }
    // From an origin of 100,50 to one of 30,20 the points move by 70 and 30. The shift is returned
    // packed; 0 can mean an unknown window or two equal origins.
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // A record for calculation only: it does not enter the table and has no handle, so no message
    // can reach it.
    winimpl::WindowRecord probe;
    probe.style = style;
    // The same rule CreateWindowEx applies, so the computed size fits the window it will make.
    if (!(style & WS_CHILD) && !(style & WS_POPUP))
        probe.style |= WS_CAPTION;
    probe.exStyle = exStyle;
    // Any non-null value will do, as NonClientInsets just tests whether there is a menu and does
    // not read it.
    probe.menu = menu ? reinterpret_cast<HMENU>(1) : nullptr;
    // The scroll bars are not part of the adjustment, as callers add them themselves.
    probe.style &= ~(WS_VSCROLL | WS_HSCROLL);
    RECT in = winimpl::NonClientInsets(probe);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

HWND WindowFromPoint(POINT screenPoint)
{
    for (HWND h : g_topLevels) {
        winimpl::WindowRecord* w = winimpl::Find(h);
        if (!w || !(w->style & WS_VISIBLE) || w->queue->threadId != GetCurrentThreadId())
            continue;
        POINT o = winimpl::WindowOriginOnScreen(*w);
        RECT r { o.x, o.y, o.x + Width(w->rect), o.y + Height(w->rect) };
        // Taken front to back, so the first window that contains the point hides those behind it.
        // The search then goes down into its children, passing over hidden and transparent ones.
        if (!PointIn(r, screenPoint))
            continue;
        return DeepestChildAt(*w, screenPoint, true);
    }
    return nullptr;
}

// Simpler than WindowFromPoint: direct children only, with hidden and disabled ones included. The
// parent is the answer where no child lies, null where the point is outside the client area.
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint)
{
    winimpl::WindowRecord* w = winimpl::Find(parent);
    if (!w)
        return nullptr;
    if (!PointIn(RECT { 0, 0, Width(w->client), Height(w->client) }, clientPoint))
        return nullptr;
    for (HWND c : w->children)
        if (winimpl::WindowRecord* child = winimpl::Find(c); child && PointIn(child->rect, clientPoint))
            return c;
    return parent;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !placement)
        return FALSE;
    placement->flags = 0;
    if (w->minimized)
        placement->showCmd = SW_SHOWMINIMIZED;
    else if (w->maximized)
        placement->showCmd = SW_SHOWMAXIMIZED;
    else
        placement->showCmd = (w->style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
    // -1,-1 states that no particular position was set.
    placement->ptMinPosition = POINT { -1, -1 };
    placement->ptMaxPosition = POINT { -1, -1 };
    placement->rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w || !placement)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    if (w->minimized || w->maximized) {
        // The window stays as it is for the moment; the stored rectangle is used by ShowWindow
        // when it restores.
        w->normalRect = r;
    } else {
        SetWindowPos(hwnd, nullptr, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = winimpl::Find(hwnd)))
            return FALSE;
        // SetWindowPos may have stored a size adjusted by the window's limits; the requested
        // rectangle is kept as the one to restore.
        w->normalRect = r;
    }
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------
// Focus and activation

HWND SetFocus(HWND hwnd)
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    HWND old = q.focus;
    if (!hwnd) {
        q.focus = nullptr;
        if (old && winimpl::Find(old))
            SendMessage(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w || w->destroying)
        return nullptr;
    HWND top = TopLevelOf(hwnd);
    if (q.active != top) {
        SetActiveWindow(top);
        // Read again because activating the window can move the focus: the default WM_ACTIVATE
        // handling sets it to the top-level window.
        old = q.focus;
        if (!winimpl::FindOwn(hwnd))
            return nullptr;
    }
    if (old == hwnd)
        return old;
    // Changed before either message, so GetFocus already gives the new window inside the
    // WM_KILLFOCUS handler.
    q.focus = hwnd;
    if (old && winimpl::Find(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have set the focus elsewhere; telling this window that it has
    // it would then be wrong.
    if (q.focus == hwnd && winimpl::Find(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    return winimpl::CurrentQueue().focus;
}

namespace {
ActivationRequestObserver g_activationObserver;

// The window system is asked to activate the window (and bring it to the front).
void AskScreenToActivate(winimpl::WindowRecord& w)
{
    // Told before the request goes out, with the handle of the window concerned.
    if (g_activationObserver)
        g_activationObserver(w.handle);
    ScreenActivate(w);
}

// Makes top the active window. askScreen: the window system is asked to follow, which it must not be when
// the activation came from it (it would answer with a new activation, and two windows would hand it back
// and forth for ever).
HWND ActivateTop(HWND top, bool askScreen)
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    winimpl::WindowRecord* w = winimpl::FindOwn(top);
    if (!w)
        return nullptr;
    HWND old = q.active;
    // An activation already in force sends nothing and asks the window system for nothing.
    if (old == top)
        return old;
    // The program as a whole becomes active before one of its windows does; this sends nothing if
    // it was active already.
    SendActivateApp(true);
    if (old && winimpl::Find(old)) {
        // A drag in the window being left is ended first, or it would go on receiving the mouse
        // behind the new window.
        if (q.capture && IsWithin(old, q.capture))
            SendMessage(q.capture, WM_CANCELMODE, 0, 0);
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(top));
    }
    if (!winimpl::Find(top))
        return old;
    // Set between the farewell to the old window and the greeting to the new one. The SetFocus
    // call in the default WM_ACTIVATE handling then finds top active and does not activate it
    // again.
    q.active = top;
    // The newly active window comes to the top of its siblings.
    RaiseTopLevel(top);
    // The focus must lie inside the active window, so one left in another window is dropped here;
    // the new window sets its own in WM_ACTIVATE.
    if (q.focus && !IsWithin(top, q.focus)) {
        HWND lost = q.focus;
        q.focus = nullptr;
        if (winimpl::Find(lost))
            SendMessage(lost, WM_KILLFOCUS, 0, 0);
    }
    SendMessage(top, WM_NCACTIVATE, TRUE, 0);
    if (winimpl::Find(top))
        SendMessage(top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(top) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    // Asked last, when the table is settled and the window is known to have survived its messages.
    if (winimpl::WindowRecord* now = winimpl::Find(top); now && askScreen)
        AskScreenToActivate(*now);
    return old;
}
} // namespace

void WindowSystemActivated(HWND hwnd)
{
    // Deferred through the queue and not handled inside the window system's report, so the
    // handlers run from the message loop.
    winimpl::PostAction([hwnd] { winimpl::ActivateFromScreen(hwnd); });
}

void SetActivationRequestObserver(ActivationRequestObserver observer)
{
    g_activationObserver = std::move(observer);
}

HWND SetActiveWindow(HWND hwnd)
{
    // A child may be passed; its top-level window is the one activated.
    return ActivateTop(TopLevelOf(hwnd), true);
}

namespace {
// The window that takes the activation a disabled window of the program was given: the topmost enabled, shown
// window owned by the same top owner whose own owner is disabled (the modal dialog that blocks it), or none.
HWND BlockingPopup(HWND hwnd)
{
    const HWND root = GetAncestor(hwnd, GA_ROOTOWNER);
    for (HWND h : g_topLevels) {
        const winimpl::WindowRecord* w = winimpl::Find(h);
        // With dialog A open over the frame and dialog B over A, A is disabled and skipped, and B
        // qualifies because its owner A is disabled.
        if (!w || h == hwnd || w->destroying || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) ||
            (w->exStyle & WS_EX_NOACTIVATE) || !w->owner || IsWindowEnabled(w->owner))
            continue;
        if (IsOwnedBy(h, root))
            return h;
    }
    return nullptr;
}
} // namespace

void winimpl::ActivateFromScreen(HWND hwnd)
{
    WindowRecord* w = FindOwn(hwnd);
    if (!w || (w->style & WS_CHILD) || w->destroying || (w->exStyle & WS_EX_NOACTIVATE))
        return;
    if (w->style & WS_DISABLED) {
        // A window blocked by a modal dialog was handed the activation (clicked, or chosen by the window manager):
        // the dialog comes back in front, or it would wait behind the window and the program would seem frozen.
        if (HWND popup = BlockingPopup(hwnd)) {
            // Active in the table already, only the window system is asked again.
            if (GetActiveWindow() != popup)
                ActivateTop(popup, true);
            else
                AskScreenToActivate(*Find(popup));
        }
        return;
    }
    ActivateTop(hwnd, false);
}

HWND GetActiveWindow()
{
    return winimpl::CurrentQueue().active;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return FALSE;
    // A window of another thread is not activated from here, as activation is kept per thread; its
    // thread just gets an empty message.
    if (w->queue->threadId == GetCurrentThreadId()) {
        SetActiveWindow(hwnd);
    } else {
        PostMessage(hwnd, WM_NULL, 0, 0);
    }
    return TRUE;
}

HWND GetForegroundWindow()
{
    return g_appActive ? winimpl::CurrentQueue().active : nullptr;
}

void winimpl::SetAppActive(bool active)
{
    // Leaving the program ends a drag in progress. The thread's active window is kept, so coming
    // back needs no new choice, but GetForegroundWindow gives null in the meantime.
    if (!active) {
        ThreadQueue& q = CurrentQueue();
        if (q.capture)
            SendMessage(q.capture, WM_CANCELMODE, 0, 0);
    }
    SendActivateApp(active);
}

// ---------------------------------------------------------------------------------------------------------
// Invalid regions

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase)
{
    if (!hwnd) {
        // A null window means the program's whole display. The list is copied and the handles are
        // checked before use.
        for (HWND h : std::vector<HWND>(g_topLevels))
            if (winimpl::FindOwn(h))
                InvalidateRect(h, nullptr, erase);
        return TRUE;
    }
    return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect)
{
    // Only this window's own area is cleared; children keep what they still have to paint.
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

// Gives the box around the pending area, which can include parts that need no painting. The return
// value tells whether something is pending, even without a rectangle.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update.Bounds();
    return w->update.IsEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    // Paints at once, past the queue. A window that is hidden or has drawing switched off is left
    // alone and keeps its pending area for later.
    if ((!w->update.IsEmpty() || w->internalPaint) && w->redraw && winimpl::IsVisibleOnScreen(*w))
        SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

namespace {
// The parent paints before its children, so its background does not land on top of them.
void UpdateTree(HWND hwnd)
{
    UpdateWindow(hwnd);
    if (winimpl::WindowRecord* w = winimpl::Find(hwnd))
        for (HWND c : std::vector<HWND>(w->children))
            UpdateTree(c);
}
} // namespace

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, LPVOID, UINT flags)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    RECT all { 0, 0, Width(w->client), Height(w->client) };
    RECT r = rect ? *rect : all;
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN. With neither, the children join an invalidation
    // unless the parent clips them out of its own painting.
    bool children = (flags & RDW_ALLCHILDREN) ||
                    (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN) && (flags & RDW_INVALIDATE));
    if (flags & RDW_INVALIDATE) {
        if (winimpl::IsVisibleOnScreen(*w) || true)
            winimpl::AddUpdate(*w, r, (flags & RDW_ERASE) != 0, children);
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        // Validation is narrower than invalidation: it reaches the children only when
        // RDW_ALLCHILDREN asks for it.
        winimpl::RemoveUpdate(*w, r, (flags & RDW_ALLCHILDREN) != 0);
        if (flags & RDW_NOINTERNALPAINT)
            w->internalPaint = false;
    }
    // Comes last, so the painting includes what this same call has just marked.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (flags & RDW_ALLCHILDREN)
            UpdateTree(hwnd);
        else
            UpdateWindow(hwnd);
    }
    return TRUE;
}

BOOL IsRedrawEnabled(HWND hwnd)
{
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    return (w && w->redraw) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------------------
// Window scroll bars

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(
            SendMessage(hwnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw), reinterpret_cast<LPARAM>(info)));
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w || !info || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    winimpl::ScrollBarState& s = Bar(*w, bar);
    // Range, page and position are taken in this order because each is limited by the one before.
    if (info->fMask & SIF_RANGE) {
        s.min = info->nMin;
        s.max = std::max(info->nMin, info->nMax);
    }
    // A page cannot exceed the range: for 0 to 99 a page of 150 becomes 100.
    if (info->fMask & SIF_PAGE)
        s.page = std::min<UINT>(info->nPage, static_cast<UINT>(s.max - s.min + 1));
    if (info->fMask & SIF_POS)
        s.pos = info->nPos;
    // Done even without SIF_POS, since a smaller range or larger page can leave the old position
    // out of bounds: with 0 to 99 and a page of 10, 95 becomes 90.
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        DWORD bit = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
        bool needed = BarNeeded(s);
        // Instead of vanishing, a bar that is not needed stays and is greyed. One that was not
        // shown before does not appear because of it.
        if (info->fMask & SIF_DISABLENOSCROLL) {
            s.disabledArrows = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
            needed = needed || (w->style & bit);
        }
        if (needed != ((w->style & bit) != 0)) {
            // Switched before ApplyFrameChange, whose WM_SIZE handler often sets the scroll bars
            // again; that inner call then finds the bit right and does not repeat the change.
            w->style ^= bit;
            ApplyFrameChange(*w);
        }
    }
    return s.pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || !info || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    const winimpl::ScrollBarState& s = Bar(*w, bar);
    // Fields not asked for are left untouched, so the caller must set fMask before the call and
    // not read the others.
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s.page;
    if (info->fMask & SIF_POS)
        info->nPos = s.pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.trackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    // The former position is the result here, whereas SetScrollInfo returns the new one after
    // limiting.
    int old = Bar(*w, bar).pos;
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    return Bar(*w, bar).pos;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    // The comma drops the position that SetScrollInfo returns, which may well be 0, so success is
    // not mistaken for failure.
    return winimpl::Find(hwnd) && (SetScrollInfo(hwnd, bar, &si, redraw), true) ? TRUE : FALSE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    if (bar == SB_CTL) {
        // The two pointers travel in wParam and lParam and the control fills them; the return
        // value says just that the window still exists.
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return IsWindow(hwnd);
    }
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    if (!w || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    if (minPos)
        *minPos = Bar(*w, bar).min;
    if (maxPos)
        *maxPos = Bar(*w, bar).max;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                 : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL)
                                  : 0;
    if (!bits)
        return FALSE;
    // Shows or hides regardless of the range, which stays as it was. A later SetScrollInfo with a
    // range or page decides afresh.
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style != w->style) {
        w->style = style;
        ApplyFrameChange(*w);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, int bar, UINT arrows)
{
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
    winimpl::WindowRecord* w = winimpl::FindOwn(hwnd);
    if (!w)
        return FALSE;
    // The state is only recorded here. TrackScrollBar ignores a press when both arrows are
    // disabled, and SetScrollInfo overwrites the state when SIF_DISABLENOSCROLL is used with a
    // range or page.
    if (bar == SB_HORZ || bar == SB_BOTH)
        w->hbar.disabledArrows = arrows;
    if (bar == SB_VERT || bar == SB_BOTH)
        w->vbar.disabledArrows = arrows;
    return TRUE;
}
