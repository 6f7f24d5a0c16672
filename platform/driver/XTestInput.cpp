/*
 * Sends a person's keys, typed text and mouse actions to the X server as fake input events, and
 * asks the server where a window lies and what its title is. Open makes the one display connection
 * the rest shares, and stores it only once the test extension is known to be there. Chord presses
 * named keys directly, while Type turns UTF-8 into code points, then keysyms, and hands each to
 * Sym as a press and a release. Input calls end in Flush, so the server has handled their events
 * when they return, though the program may not have received them yet.
 */
#include "platform/driver/XTestInput.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace driver {

namespace {

Display* D(void* display)
{
    return static_cast<Display*>(display);
}

// Key names people write, as the window system names the keys.
KeySym NamedKey(std::string name)
{
    static const struct {
        const char* said;
        const char* x;
    } kAliases[] = { { "Enter", "Return" }, { "Esc", "Escape" }, { "Del", "Delete" }, { "PageUp", "Prior" },
                     { "PageDown", "Next" }, { "Space", "space" }, { "Backspace", "BackSpace" }, { "Ins", "Insert" } };
    for (const auto& alias : kAliases)
        if (name == alias.said)
            name = alias.x;
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        // A letter of a chord names its key: Ctrl+N is Ctrl with the n key.
        return std::isupper(c) ? static_cast<KeySym>(std::tolower(c)) : static_cast<KeySym>(c);
    }
    // An unknown name gives NoSymbol here, which Chord turns into a failure.
    return XStringToKeysym(name.c_str());
}

// The code points of UTF-8 text; a broken sequence gives U+FFFD.
std::vector<unsigned long> CodePoints(const std::string& text)
{
    std::vector<unsigned long> points;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start
        // a sequence.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text counts as broken. Only one byte is then
        // skipped, so decoding picks up again at the next possible lead byte.
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
            points.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1 and the mask 0x1F,
        // which leaves 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
        unsigned long cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        points.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return points;
}

KeySym SymOfCodePoint(unsigned long cp)
{
    if (cp == '\n')
        return XK_Return;
    if (cp == '\t')
        return XK_Tab;
    if ((cp >= 0x20 && cp <= 0x7E) || (cp >= 0xA0 && cp <= 0xFF))
        return cp;
    // Latin-1 characters have keysyms equal to their code points; others take the Unicode form, so
    // U+20AC becomes 0x010020AC.
    return 0x01000000 | cp;
}

} // namespace

XTestInput::XTestInput() = default;

XTestInput::~XTestInput()
{
    if (m_display)
        XCloseDisplay(D(m_display));
}

bool XTestInput::Open(std::string* error)
{
    // A second call keeps the connection and does not reset the input state again.
    if (m_display)
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        if (error)
            *error = "no X display could be opened (DISPLAY is " +
                     std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "not set") + ")";
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &errorBase, &major, &minor)) {
        if (error)
            *error = "the X server has no test extension (XTEST)";
        XCloseDisplay(display);
        return false;
    }
    m_display = display;
    ReleaseAll();
    return true;
}

// Brings keyboard and pointer to a known state: held keys and buttons up, locks off, pointer in
// the middle of the screen. Needs m_display set, as it does not check.
void XTestInput::ReleaseAll()
{
    Display* display = D(m_display);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // The key map has one bit per keycode, so code 38 is bit 6 of byte 4. Core keycodes start at
    // 8.
    for (int code = 8; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8)))
            XTestFakeKeyEvent(display, static_cast<unsigned>(code), False, CurrentTime);
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    const int screen = DefaultScreen(display);
    XQueryPointer(display, RootWindow(display, screen), &root, &child, &rootX, &rootY, &x, &y, &mask);
    for (unsigned button = 1; button <= 5; ++button)
        if (mask & (Button1Mask << (button - 1)))
            XTestFakeButtonEvent(display, button, False, CurrentTime);
    // Letting keys go does not undo a lock such as Caps Lock, which would change the case of typed
    // letters, so all eight modifiers are unlocked as well.
    XkbLockModifiers(display, XkbUseCoreKbd, 0xFF, 0);
    XTestFakeMotionEvent(display, screen, DisplayWidth(display, screen) / 2, DisplayHeight(display, screen) / 2,
                         CurrentTime);
    Flush();
}

bool XTestInput::IsOpen() const
{
    return m_display != nullptr;
}

void XTestInput::Flush()
{
    // Waits until the server has processed everything sent so far; False keeps events already
    // queued.
    XSync(D(m_display), False);
}

// Sends one half of a stroke, except for a character no key carries: there the press does the
// whole stroke and the release does nothing. False means no key could be found for it.
bool XTestInput::Sym(unsigned long sym, bool down)
{
    Display* display = D(m_display);
    KeyCode code = XKeysymToKeycode(display, sym);
    bool shift = false;
    if (code != 0) {
        // Shift is added when the symbol stands only on the key's second level, as "A" does on the
        // key whose first level is "a". It goes down before the key and comes up after it, so it
        // covers the whole stroke.
        shift = XkbKeycodeToKeysym(display, code, 0, 0) != sym && XkbKeycodeToKeysym(display, code, 0, 1) == sym;
        if (shift && down)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), True, CurrentTime);
        XTestFakeKeyEvent(display, code, down, CurrentTime);
        if (shift && !down)
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Shift_L), False, CurrentTime);
        Flush();
        return true;
    }
    if (!down)
        return true;
    // A character the keyboard lacks: a key with nothing on it carries it for one stroke.
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    int spare = 0;
    // The mapping holds perCode symbols for each keycode, starting at minCode; a key is free only
    // if all of its symbols are NoSymbol. 0 can stand for "none found", since no keycode is below
    // 8.
    for (int c = maxCode; c >= minCode && spare == 0; --c) {
        bool empty = true;
        for (int k = 0; k < perCode; ++k)
            empty = empty && map[(c - minCode) * perCode + k] == NoSymbol;
        if (empty)
            spare = c;
    }
    XFree(map);
    if (spare == 0)
        return false;
    // The symbol goes on both levels, so the stroke gives it whether or not Shift is down.
    KeySym both[2] = { sym, sym };
    XChangeKeyboardMapping(display, spare, 2, both, 1);
    Flush();
    XTestFakeKeyEvent(display, static_cast<unsigned>(spare), True, CurrentTime);
    XTestFakeKeyEvent(display, static_cast<unsigned>(spare), False, CurrentTime);
    Flush();
    // Emptying the key again lets the next character the keyboard lacks find it free.
    KeySym nothing[2] = { NoSymbol, NoSymbol };
    XChangeKeyboardMapping(display, spare, 2, nothing, 1);
    Flush();
    return true;
}

// Checks every part before pressing anything, so a refused chord leaves no key held down.
bool XTestInput::Chord(const std::string& chord)
{
    if (!m_display)
        return false;
    std::vector<std::string> parts;
    size_t start = 0;
    // "Ctrl++" splits into "Ctrl" and "+": the first plus is not the last character, the second
    // one is. "Ctrl+" stays whole, names no key and is refused.
    for (;;) {
        size_t plus = chord.find('+', start);
        // A "+" at the end is the key itself (Ctrl++).
        if (plus == std::string::npos || plus + 1 == chord.size()) {
            parts.push_back(chord.substr(start));
            break;
        }
        parts.push_back(chord.substr(start, plus - start));
        start = plus + 1;
    }
    std::vector<KeySym> modifiers;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& m = parts[i];
        if (m == "Ctrl" || m == "Control")
            modifiers.push_back(XK_Control_L);
        else if (m == "Shift")
            modifiers.push_back(XK_Shift_L);
        else if (m == "Alt")
            modifiers.push_back(XK_Alt_L);
        else
            return false;
    }
    const KeySym key = NamedKey(parts.back());
    Display* display = D(m_display);
    if (key == NoSymbol || XKeysymToKeycode(display, key) == 0)
        return false;
    for (KeySym m : modifiers)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, m), True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Modifiers come up in the reverse of the order they went down, after the key itself.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *m), False, CurrentTime);
    Flush();
    return true;
}

bool XTestInput::Type(const std::string& text)
{
    if (!m_display)
        return false;
    bool all = true;
    for (unsigned long cp : CodePoints(text)) {
        const KeySym sym = SymOfCodePoint(cp);
        // Having `all` last keeps the typing going after a failed character; the result is still
        // false. A failed press skips its release.
        all = Sym(sym, true) && Sym(sym, false) && all;
    }
    return all;
}

void XTestInput::MoveTo(int x, int y)
{
    if (!m_display)
        return;
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(D(m_display), -1, x, y, CurrentTime);
    Flush();
}

void XTestInput::Button(int button, bool down)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(D(m_display), static_cast<unsigned>(button), down, CurrentTime);
    Flush();
}

// The move and all four button events are queued before the single Flush, so no wait for the
// server between the clicks stretches the gap between them.
void XTestInput::DoubleClick(int x, int y, int button)
{
    if (!m_display)
        return;
    Display* display = D(m_display);
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
        XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
    }
    Flush();
}

// Gives the window's top left corner in root coordinates and its size without the border. The
// outputs are written only on success.
bool XTestInput::Place(uint64_t window, int* left, int* top, int* width, int* height)
{
    if (!m_display || window == 0)
        return false;
    Display* display = D(m_display);
    // The window may vanish at any moment, and Xlib's default handler would end the process on the
    // resulting error. XSync below collects outstanding errors before the previous handler
    // returns.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    // XGetGeometry gives a position relative to the parent, which may be a window manager's frame,
    // so translating the window's own 0,0 to the root replaces x and y. The root comes from the
    // first call, so the order matters.
    bool known = XGetGeometry(display, static_cast<::Window>(window), &root, &x, &y, &w, &h, &border, &depth) != 0 &&
                 XTranslateCoordinates(display, static_cast<::Window>(window), root, 0, 0, &x, &y, &child) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (known) {
        *left = x;
        *top = y;
        *width = static_cast<int>(w);
        *height = static_cast<int>(h);
    }
    return known;
}

std::string XTestInput::Title(uint64_t window)
{
    if (!m_display || window == 0)
        return {};
    Display* display = D(m_display);
    // A window that went meanwhile answers an error; it must not end the person's connection.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    std::string title;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // The length counts 32-bit units, so at most 16384 bytes of title are read. A property of
    // another type yields no bytes and leads to the fallback below.
    if (XGetWindowProperty(display, static_cast<::Window>(window), XInternAtom(display, "_NET_WM_NAME", False), 0,
                           4096, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    // Windows without a UTF-8 name may still have the older WM_NAME; with neither, the title stays
    // empty.
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, static_cast<::Window>(window), &name) && name)
            title = name;
        if (name)
            XFree(name);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return title;
}

} // namespace driver
