/*
 * Holds the input state the whole process shares (held and toggled keys, pointer position)
 * together with the cursors, their pictures and the icons made from them. Input enters through
 * DeliverInput, which updates the asynchronous state first and then posts a stamped copy to the
 * message queue; GetAsyncKeyState therefore sees a key at once, while GetKeyState reads the key
 * table of the calling thread's queue. Cursor handles are pointers to CursorObject entries, and
 * their pictures are found in separate tables at the moment of showing or drawing. The pointer
 * position and the cursor data have a lock each, and neither lock may be held when calling a
 * function that takes it again.
 */
#include "platform/win/Input.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

// A cursor: a standard shape or one of the program's own, named by its resource id or name. Its picture is
// looked up when it is shown, so a handle loaded before the pictures were registered shows them afterwards.
struct CursorObject {
    // Stays 0 for a cursor named by text; a non-empty name decides which picture table is
    // searched.
    int id { 0 };
    std::string name;
};

// The mapping is not symmetric: VK_RSHIFT gives VK_SHIFT, but VK_SHIFT gives VK_LSHIFT, so
// following it twice from a right-hand key ends at the left-hand one.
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
// Indexed by virtual key: bit 0x80 is set while the key is held, bit 0x01 is the toggle state.
// Atomic, so it is read without a lock.
std::atomic<BYTE> g_async[256];
std::atomic<BYTE> g_keyText[256];
// Guards g_cursorPos only; the cursor objects and pictures are under g_cursorsLock.
std::mutex g_cursorLock;
POINT g_cursorPos;
std::atomic<int> g_showCount { 0 };
// Guards the cursor maps, both picture maps and g_currentCursor. It is not recursive, so
// ShowCurrent must be called after it has been released.
std::mutex g_cursorsLock;
// Entries in this map and the next are added by LoadCursor and not erased, so a handle, which is
// the raw pointer to the object, stays valid and the same id gives the same handle.
std::map<int, std::unique_ptr<CursorObject>> g_cursors;
std::map<std::string, std::unique_ptr<CursorObject>> g_namedCursors;
HCURSOR g_currentCursor = nullptr;
// Pictures by resource id (names are kept under id 0 in g_namedPictures).
std::map<int, winimpl::CursorPicture> g_pictures;
// Keys are in upper case, as UpperName makes them; a lookup must convert its name the same way.
std::map<std::string, winimpl::CursorPicture> g_namedPictures;

int QtShapeOf(HCURSOR cursor);

// The platform's own pictures of the standard cursors that the program draws itself (into image lists).
const char* const kStandardPictures = R"(cursor 32512 0 0
#...........
##..........
#o#.........
#oo#........
#ooo#.......
#oooo#......
#ooooo#.....
#oooooo#....
#ooooooo#...
#oooooooo#..
#ooooo#####.
#oo#oo#.....
#o#.#oo#....
##..#oo#....
#....#oo#...
.....#oo#...
......##....
end
cursor 32648 8 8
.....######......
...##oooooo##....
..#oo######oo#...
.#o##......##o#..
.#o#o#.......#o#.
#o#.#o#.......#o#
#o#..#o#......#o#
#o#...#o#.....#o#
#o#....#o#....#o#
#o#.....#o#...#o#
#o#......#o#..#o#
.#o#......#o#o#..
.#o##......##o#..
..#oo######oo#...
...##oooooo##....
.....######......
end
)";

// Changes ASCII letters only, independent of the locale, so the table's names and the names passed
// to LoadCursor meet in one spelling.
std::string UpperName(const char* name)
{
    std::string r(name);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Parses a cursor table into pictures; a picture with a fault is skipped whole.
void ParseCursorTable(const std::string& text, std::map<int, winimpl::CursorPicture>& byId,
                      std::map<std::string, winimpl::CursorPicture>& byName)
{
    std::istringstream in(text);
    std::string line;
    bool pending = false; // line holds a header that ended a picture without its "end"
    while (pending || std::getline(in, line)) {
        pending = false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream head(line);
        std::string word, name;
        int hotX = -1, hotY = -1;
        // Anything that is not a complete header is passed over until the next one, so stray text
        // between pictures does no harm.
        if (!(head >> word) || word != "cursor" || !(head >> name >> hotX >> hotY))
            continue;
        winimpl::CursorPicture picture;
        picture.hotX = hotX;
        picture.hotY = hotY;
        bool ok = true, ended = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line == "end") {
                ended = true;
                break;
            }
            // A header in the middle of a picture means its "end" is missing. The unfinished
            // picture is dropped because ended stays false, and the line is kept so the outer loop
            // reads it as the next header instead of losing that picture too.
            if (line.rfind("cursor ", 0) == 0) {
                pending = true;
                break;
            }
            // The first row fixes the width that the other rows must match. An empty first row
            // gives width 0, which the final check rejects.
            if (picture.height == 0)
                picture.width = static_cast<int>(line.size());
            if (static_cast<int>(line.size()) != picture.width || line.find_first_not_of(".#o~") != std::string::npos)
                ok = false;
            // Rows are joined without separators, so pixel (x, y) is at y * width + x. With a
            // width of 12, the pixel at (3, 2) is at index 27.
            picture.pixels += line;
            ++picture.height;
        }
        // The hot spot must lie inside the picture; the -1 defaults can't pass this test.
        ok = ok && ended && picture.width > 0 && picture.width <= winimpl::kCursorSize && picture.height > 0 &&
             picture.height <= winimpl::kCursorSize && hotX >= 0 && hotX < picture.width && hotY >= 0 &&
             hotY < picture.height;
        if (!ok)
            continue;
        // The limit of five digits keeps std::stoi within range. A longer run of digits is stored
        // as a text name instead.
        const bool numeric = name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 5;
        // A later picture with the same id or name replaces the earlier one.
        if (numeric)
            byId[std::stoi(name)] = std::move(picture);
        else
            byName[UpperName(name.c_str())] = std::move(picture);
    }
}

// Runs with g_cursorsLock held, through PictureOf, which is what protects both the flag and the
// table.
void EnsureStandardPictures()
{
    static bool done = false;
    if (done)
        return;
    // The flag can stay set for good: SetCursorTableText, which replaces the table, puts the
    // standard pictures back itself.
    done = true;
    std::map<std::string, winimpl::CursorPicture> unused;
    ParseCursorTable(kStandardPictures, g_pictures, unused);
}

// The picture of a cursor, null when it has none (lock held).
const winimpl::CursorPicture* PictureOf(HCURSOR cursor)
{
    // The pointer returned leads into a map that SetCursorTableText replaces, so it must not be
    // used after the lock is released; CopyPicture exists for callers that need the picture
    // longer.
    if (!cursor)
        return nullptr;
    EnsureStandardPictures();
    if (!cursor->name.empty()) {
        auto it = g_namedPictures.find(cursor->name);
        return it == g_namedPictures.end() ? nullptr : &it->second;
    }
    auto it = g_pictures.find(cursor->id);
    return it == g_pictures.end() ? nullptr : &it->second;
}

// Shows the current cursor (or hides the pointer) on the screen.
void ShowCurrent(bool show)
{
    // Held through the call to the screen, because picture points into the guarded tables.
    std::lock_guard<std::mutex> guard(g_cursorsLock);
    const int shape = g_currentCursor ? QtShapeOf(g_currentCursor) : 0;
    // Standard shapes are the display's own; the program's own cursors show their pictures.
    const winimpl::CursorPicture* picture = shape == 0 && g_currentCursor ? PictureOf(g_currentCursor) : nullptr;
    // With no cursor set the shape is 0. One of the program's own cursors passes the cross, 32515,
    // as its shape along with its picture, which may be null.
    winimpl::ScreenShowCursor(show, g_currentCursor ? (shape ? shape : 32515) : 0, picture);
}

// Records a press or release for a key and its partner. The toggle bit flips only on a first
// press: Caps Lock goes from 0x00 to 0x81 when pressed, to 0x01 when released, to 0x80 at the next
// press and back to 0x00. Auto-repeat presses leave the toggle bit alone, otherwise holding the
// key would make it flicker.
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
    // Keeps the generic and sided codes in step, so a press reported as VK_RCONTROL also shows as
    // VK_CONTROL, the code AsyncMouseKeyFlags asks for.
    if (const int partner = KeyPartner(static_cast<int>(vk)))
        set((partner));
}

// The standard shape a cursor stands for, 0 for the program's own.
int QtShapeOf(HCURSOR cursor)
{
    // The cursor must not be null here; ShowCurrent checks before calling. A cursor named by text
    // is one of the program's own.
    if (!cursor->name.empty())
        return 0;
    switch (cursor->id) {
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
        return cursor->id;
    default:
        return 0;
    }
}

bool IsStandardId(int id)
{
    // A temporary object lets the id go through QtShapeOf, so the list of standard ids exists only
    // once.
    CursorObject probe;
    probe.id = id;
    return QtShapeOf(&probe) != 0;
}
} // namespace

namespace winimpl {

// The single entry for input into this state. The order matters: position and key state first,
// then the modifier flags derived from them, then the post.
void DeliverInput(const RawInput& input)
{
    RawInput in = input;
    switch (in.kind) {
    case RawInput::Kind::MouseMove:
    case RawInput::Kind::ButtonDown:
    case RawInput::Kind::ButtonUp:
    case RawInput::Kind::Wheel: {
        // The lock covers the assignment alone and is free again before the input is posted.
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
    // Read after SetAsync, so an event's flags include its own effect: pressing the left button
    // with Shift held gives MK_LBUTTON | MK_SHIFT, and releasing it gives MK_SHIFT alone.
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
    // A code outside the table reads as 0, the same as a key with no text set.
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
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    HWND old = q.capture;
    // Null is let through and clears the capture. A window FindOwn does not find changes nothing,
    // and the caller gets the present holder back.
    if (hwnd && !winimpl::FindOwn(hwnd))
        return old;
    // Stored before the message goes out, so a handler of WM_CAPTURECHANGED that asks GetCapture
    // sees the new holder. Nothing is sent when the same window captures again or the old one is
    // gone.
    q.capture = hwnd;
    if (old && old != hwnd && winimpl::Find(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    HWND old = q.capture;
    // Cleared before the old holder is told, so its handler finds no capture in place.
    q.capture = nullptr;
    if (old && winimpl::Find(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    winimpl::ThreadQueue& q = winimpl::CurrentQueue();
    // A window destroyed while holding the capture is noticed here and the stale handle is
    // dropped.
    if (q.capture && !winimpl::Find(q.capture))
        q.capture = nullptr;
    return q.capture;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    BYTE v = winimpl::CurrentQueue().keys[virtualKey];
    // Widens the stored byte to the documented form: 0x81 becomes 0x8001, which is negative as a
    // SHORT, so a test for a value below zero means held.
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= 256)
        return 0;
    // Pending events are taken in before the state is read, otherwise a loop polling here without
    // dispatching messages might not see the button go up.
    winimpl::ScreenPumpEvents(false, 0);
    // Polling a mouse button is how a drag loop waits for the user: a scripted user takes its next step.
    if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON)
        winimpl::RunScriptedStep();
    BYTE v = g_async[virtualKey].load();
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

void SleepTakingInput(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    // Runs on the virtual clock only; on the real clock the whole time is slept below. If 100 ms
    // are asked for and the steps move the clock by 60 before none is left, the remaining 40 are
    // slept. The unsigned subtraction stays right when the tick count wraps.
    while (IsVirtualClock() && GetTickCount() - start < milliseconds && winimpl::RunScriptedStep()) {
    }
    const DWORD spent = GetTickCount() - start;
    if (spent < milliseconds)
        Sleep(milliseconds - spent);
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
        // The block ends before the display is called, because DeliverInput takes the same lock.
        std::lock_guard<std::mutex> guard(g_cursorLock);
        // Setting the position it already has reports no move.
        if (g_cursorPos.x == x && g_cursorPos.y == y)
            return TRUE;
        g_cursorPos = POINT { x, y };
    }
    // Where the display does not move the pointer (or reports no motion), the move is ours to report.
    if (!winimpl::ScreenSetCursorPos(x, y)) {
        winimpl::RawInput in;
        in.kind = winimpl::RawInput::Kind::MouseMove;
        in.pt = POINT { x, y };
        winimpl::DeliverInput(in);
    }
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return 500;
}

int ShowCursor(BOOL show)
{
    // Calls nest: two hides bring the count from 0 to -2, and it takes two shows before the
    // pointer is visible again.
    int count = show ? ++g_showCount : --g_showCount;
    ShowCurrent(count >= 0);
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
    // The lock has been released by now, as ShowCurrent takes it itself. Setting the same cursor
    // again costs no call to the screen.
    if (old != cursor)
        ShowCurrent(g_showCount.load() >= 0);
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> guard(g_cursorsLock);
    return g_currentCursor;
}

HCURSOR LoadCursor(LPVOID instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_cursorsLock);
    if (!IS_INTRESOURCE(name)) {
        // The program's own cursors named by text; only those with a registered picture exist.
        std::string key = UpperName(name);
        // Checked before the slot is made, so an unknown name leaves no empty entry in the map.
        if (!g_namedPictures.count(key))
            return nullptr;
        auto& slot = g_namedCursors[key];
        if (!slot) {
            slot = std::make_unique<CursorObject>();
            slot->name = key;
        }
        return slot.get();
    }
    // The id is carried in the pointer value itself. Without an instance, an id from 32512 up must
    // be a standard one: 32600 gives null, while 32512 or 5 gives a handle.
    int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    // Standard cursors are asked for without an instance; the program's own carry its resource ids.
    if (!instance && !IsStandardId(id) && id >= 32512)
        return nullptr;
    auto& slot = g_cursors[id];
    if (!slot) {
        slot = std::make_unique<CursorObject>();
        slot->id = id;
    }
    return slot.get();
}

int CursorResourceId(HCURSOR cursor)
{
    // A cursor named by text keeps the default id 0 and so can't be told from a null handle here.
    return cursor ? cursor->id : 0;
}

void SetCursorTableText(const char* text, size_t size)
{
    std::map<int, winimpl::CursorPicture> byId;
    std::map<std::string, winimpl::CursorPicture> byName;
    // Parsed into local maps without the lock, so the cursors stay usable meanwhile. Null text
    // leaves only the standard pictures.
    if (text)
        ParseCursorTable(std::string(text, size), byId, byName);
    {
        std::lock_guard<std::mutex> guard(g_cursorsLock);
        g_pictures = std::move(byId);
        g_namedPictures = std::move(byName);
        // The standard pictures stay the platform's own.
        std::map<std::string, winimpl::CursorPicture> unused;
        // Parsed last, into the new table, so a registered picture with a standard id such as
        // 32512 is overwritten by the platform's.
        ParseCursorTable(kStandardPictures, g_pictures, unused);
    }
    // A cursor on show takes its new picture.
    ShowCurrent(g_showCount.load() >= 0);
}

namespace {

// A copy of the icon's picture, taken under the lock; false without one.
bool CopyPicture(HICON icon, winimpl::CursorPicture* picture)
{
    // Copying lets the callers build bitmaps without holding the lock while the tables may be
    // replaced.
    std::lock_guard<std::mutex> guard(g_cursorsLock);
    const winimpl::CursorPicture* p = PictureOf(icon);
    if (!p)
        return false;
    *picture = *p;
    return true;
}

} // namespace

BOOL GetIconInfo(HICON icon, ICONINFO* info)
{
    winimpl::CursorPicture picture;
    if (!icon || !info || !CopyPicture(icon, &picture))
        return FALSE;
    HBITMAP mask = CreateImageBitmap(winimpl::kCursorSize, winimpl::kCursorSize);
    HBITMAP color = CreateImageBitmap(winimpl::kCursorSize, winimpl::kCursorSize);
    BitmapPixels m = GetBitmapPixels(mask);
    BitmapPixels c = GetBitmapPixels(color);
    // Both bitmaps are given up together, so the caller receives either two handles or none.
    if (!m.bits || !c.bits) {
        DeleteObject(mask);
        DeleteObject(color);
        return FALSE;
    }
    // Mask white keeps the screen (then the colour is XORed onto it); mask black takes the colour.
    constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
    for (int y = 0; y < winimpl::kCursorSize; ++y)
        for (int x = 0; x < winimpl::kCursorSize; ++x) {
            // The area to the right of and below a smaller picture counts as transparent.
            char px = (x < picture.width && y < picture.height)
                          ? picture.pixels[static_cast<size_t>(y * picture.width + x)]
                          : '.';
            // The pairs of mask and colour are: '.' white and black, '#' black and black, 'o'
            // black and white, '~' white and white. AND with the mask and then XOR with the colour
            // gives the screen, black, white and the inverted screen in turn.
            m.bits[y * m.stride + x] = (px == '.' || px == '~') ? kWhite : kBlack;
            c.bits[y * c.stride + x] = (px == 'o' || px == '~') ? kWhite : kBlack;
        }
    info->fIcon = FALSE;
    info->xHotspot = static_cast<DWORD>(picture.hotX);
    info->yHotspot = static_cast<DWORD>(picture.hotY);
    // Ownership of both bitmaps passes to the caller here, as SetWindowIcon and DrawIcon show by
    // deleting them.
    info->hbmMask = mask;
    info->hbmColor = color;
    return TRUE;
}

BOOL GetIconPicture(HICON icon, std::vector<uint32_t>& pixels, int& width, int& height)
{
    winimpl::CursorPicture picture;
    if (!icon || !CopyPicture(icon, &picture) || picture.width < 1 || picture.height < 1)
        return FALSE;
    width = picture.width;
    height = picture.height;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // Works on the flat index, since the rows of both the source and the result follow each other
    // without padding.
    for (size_t i = 0; i < pixels.size() && i < picture.pixels.size(); ++i) {
        const char px = picture.pixels[i];
        // No inverting pixels in a picture: they show black, as on the display.
        pixels[i] = px == '.' ? 0u : px == 'o' ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return TRUE;
}

BOOL SetWindowIcon(HWND hwnd, HICON icon)
{
    ICONINFO info;
    winimpl::WindowRecord* w = winimpl::Find(hwnd);
    // The window is tested first, so no bitmaps are made for an unknown one; after a failed
    // GetIconInfo there is nothing to delete.
    if (w == nullptr || !GetIconInfo(icon, &info))
        return FALSE;
    // The pixels are only lent for this call, as the bitmaps are deleted right after it.
    winimpl::ScreenSetIcon(*w, GetBitmapPixels(info.hbmColor), GetBitmapPixels(info.hbmMask));
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    ICONINFO info;
    if (dc == nullptr || !GetIconInfo(icon, &info))
        return FALSE;
    const BitmapPixels px = GetBitmapPixels(info.hbmColor);
    HDC memory = CreateCompatibleDC(dc);
    BOOL drawn = FALSE;
    if (memory) {
        // The mask keeps what shows through and blackens the rest, the colours are then laid in by exclusive or.
        HGDIOBJ old = SelectObject(memory, static_cast<HGDIOBJ>(info.hbmMask));
        // The AND must come before the XOR. Where the mask is black it clears the target to 0, so
        // the XOR below writes the plain colour; where it is white the target survives and a white
        // colour inverts it.
        BitBlt(dc, x, y, px.width, px.height, memory, 0, 0, SRCAND);
        SelectObject(memory, static_cast<HGDIOBJ>(info.hbmColor));
        BitBlt(dc, x, y, px.width, px.height, memory, 0, 0, SRCINVERT);
        // The DC's first bitmap goes back in before the DC is deleted, so neither icon bitmap is
        // still selected when it is deleted below.
        SelectObject(memory, old);
        DeleteDC(memory);
        drawn = TRUE;
    }
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return drawn;
}
