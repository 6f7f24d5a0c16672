#pragma once
// Input as the window system delivers it: key and button events made by the X server's test extension on a display
// connection of this object's own, flushed after each step. Also reads a window's title as the window system
// shows it. Used from one thread only (the person's).

#include <cstdint>
#include <string>

namespace driver {

class XTestInput {
public:
    XTestInput();
    ~XTestInput();
    XTestInput(const XTestInput&) = delete;
    XTestInput& operator=(const XTestInput&) = delete;

    // Connects to $DISPLAY; false with the reason when there is no display or no test extension. The pointer and
    // keyboard are then as a fresh server has them (nothing held, no lock on, the pointer at the screen's centre),
    // whatever a run before this one on a kept display left.
    bool Open(std::string* error);
    bool IsOpen() const;

    // A chord by name: modifiers Ctrl, Shift, Alt joined by "+" to one key (a character, or a key name such as
    // Return, Escape, Tab, F1-F12, Up, Down, Left, Right, Home, End, Delete, BackSpace, Space). False for a name
    // the keyboard has no key for.
    bool Chord(const std::string& chord);
    // Types UTF-8 text character by character; characters the keyboard lacks go through a spare key mapped for
    // the moment.
    bool Type(const std::string& text);
    void MoveTo(int x, int y);
    void Button(int button, bool down);
    // Two clicks sent in one batch, so the server stamps them together: flushed one by one, a busy machine can
    // part them by more than the double-click time.
    void DoubleClick(int x, int y, int button);

    // The window's _NET_WM_NAME (UTF-8), or its WM_NAME; empty when it has neither.
    std::string Title(uint64_t window);
    // Where the window system has the window now (its inside, in screen points); false when it has gone.
    bool Place(uint64_t window, int* left, int* top, int* width, int* height);

private:
    void ReleaseAll();
    bool Sym(unsigned long sym, bool down);
    void Flush();

    void* m_display { nullptr };
};

} // namespace driver
