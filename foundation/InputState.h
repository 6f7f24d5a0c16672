#pragma once
// The keyboard, mouse buttons and pointer as the editor's code asks about them: held keys now (asynchronous
// state), the modifier flags as the last press found them, and the pointer in the coordinates of the window
// that is being drawn on.

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"

// Whether the key is held now.
BOOL IsKeyDown(int virtualKey);
BOOL IsShiftDown();
BOOL IsCtrlDown();
BOOL IsAltDown();
// Nonzero while the left or the right mouse button is held. Nothing is dispatched.
BOOL IsMouseButtonDown();
// Whether the press being handled is still held: a button is down and no release waits in the queue. On a busy
// machine the press's release and the next press may both have come by the time a press-and-hold is decided; the
// button's state then tells of the later press.
BOOL IsPressHeld();
// Whether the input being handled came with a mouse button down (the press it is handling), whatever the hand
// did since: on a busy machine a quick click's release has often come by the time its press is handled, and what
// the press decides must not hang on that.
BOOL IsPressBeingHandled();

// Follows a held press through the mouse messages in the order they came, each at its own point: on a busy machine
// the moves, the release and even the next press may all wait in the queue by the time a drag loop looks, and the
// button's state or the pointer's position then tell of a later moment (the drag ends where it began, a quick
// click is lost, or the next press keeps it going). Made while the press's message is handled; the window holds
// the capture meanwhile, so moves and the release over other windows come to it.
class CHeldPress {
public:
    // leaveRelease: the release stays in the queue for the window it comes to (a field that takes the press after
    // all, when it was no drag).
    explicit CHeldPress(HWND window, bool leaveRelease = false);
    ~CHeldPress();
    CHeldPress(const CHeldPress&) = delete;
    CHeldPress& operator=(const CHeldPress&) = delete;

    // The next point of the press, in screen coordinates: the next move's, or the last one again when nothing new
    // came (a loop may repeat or scroll meanwhile). A release away from the last point gives its point as a move
    // first. FALSE once the press has ended: the point is then where it ended.
    BOOL Next(POINT* point);
    // Whether a mouse message waits already (a loop that sums moves takes them before it acts).
    BOOL MoveWaiting() const;
    BOOL IsReleased() const { return m_released ? TRUE : FALSE; }
    // The press's own point (screen coordinates).
    POINT Start() const { return m_start; }

private:
    HWND m_window;
    HWND m_held;
    POINT m_start {};
    POINT m_last {};
    bool m_leaveRelease;
    bool m_released { false };
};

// Stores Shift, Ctrl and Alt (held) and Caps Lock (toggled) in the program's modifier flags
// (foundation/ModifierKeys.h). With a mouse message's flags, Shift and Ctrl are taken from them.
void ReadModifierKeys(UINT mouseFlags = 0);
// A key let go: when it is Shift, Ctrl or Alt and no key of that kind is held now, its flag no longer says it is
// held. The flags keep what the last press found otherwise, so a command chosen after the key was let go (from a
// menu or by a key) does not act as though it were still held.
void ForgetReleasedModifierKey(int virtualKey);

// The height of a one-line menu bar.
int GetMenuBarHeight();
// TRUE when the display shows 256 colours or more.
BOOL Has256Colors();
