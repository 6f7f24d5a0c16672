/*
 * Queues mouse, keyboard and wait steps and plays them back as raw input through ScreenSendInput.
 * The builder methods only record steps and return the object, so calls can be chained; nothing
 * happens until RunStep takes a step from the front. Run alternates between emptying the message
 * queue and playing one step, so the program reacts to each step before the next. One shared
 * instance serves ScriptedInput and RunScriptedStep.
 */
#include "platform/win/ScriptedInput.h"

#include "platform/kernel/Kernel.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace {
// The key and Shift state that type a character on the standard US layout; vk 0 when no key types it.
void KeyForChar(BYTE c, int& vk, bool& shift)
{
    static const char* shiftedDigits = ")!@#$%^&*(";
    static const struct {
        char plain, shifted;
        int vk;
    } symbols[] = { { ';', ':', VK_OEM_1 },     { '=', '+', VK_OEM_PLUS },   { ',', '<', VK_OEM_COMMA },
                    { '-', '_', VK_OEM_MINUS }, { '.', '>', VK_OEM_PERIOD }, { '/', '?', VK_OEM_2 },
                    { '`', '~', VK_OEM_3 },     { '[', '{', VK_OEM_4 },      { '\\', '|', VK_OEM_5 },
                    { ']', '}', VK_OEM_6 },     { '\'', '"', VK_OEM_7 } };
    // Stays 0 for a character that no branch below matches; Type then sends the character without
    // a key.
    vk = 0;
    shift = false;
    if (c >= 'a' && c <= 'z') {
        // Letter keys use the capital's code: 'a' is 97 and gives 65, 'A'.
        vk = c - 32;
    } else if (c >= 'A' && c <= 'Z') {
        vk = c;
        shift = true;
    } else if (c >= '0' && c <= '9') {
        vk = c;
    } else if (c == ' ') {
        vk = VK_SPACE;
    } else if (c == '\r' || c == '\n') {
        vk = VK_RETURN;
    } else if (c == '\t') {
        vk = VK_TAB;
    } else if (c == 8) {
        vk = VK_BACK;
    } else {
        // The position in the string is the digit whose key carries the sign: '@' is at index 2,
        // so it becomes Shift and '2'.
        for (int d = 0; d < 10; ++d) {
            if (shiftedDigits[d] == static_cast<char>(c)) {
                vk = '0' + d;
                shift = true;
                return;
            }
        }
        for (const auto& s : symbols) {
            if (s.plain == static_cast<char>(c)) {
                vk = s.vk;
                return;
            }
            if (s.shifted == static_cast<char>(c)) {
                vk = s.vk;
                shift = true;
                return;
            }
        }
    }
}
} // namespace

CScriptedInput& ScriptedInput()
{
    static CScriptedInput source;
    return source;
}

namespace winimpl {
bool RunScriptedStep()
{
    return ScriptedInput().RunStep();
}
} // namespace winimpl

CScriptedInput& CScriptedInput::MoveTo(int screenX, int screenY)
{
    Step s;
    s.kind = Step::Kind::Move;
    s.pt = POINT { screenX, screenY };
    Add(s);
    return *this;
}

// Client coordinates are stored with the window and converted only when the step runs, so the
// point follows a window that moves in the meantime.
CScriptedInput& CScriptedInput::MoveTo(HWND hwnd, int x, int y)
{
    Step s;
    s.kind = Step::Kind::Move;
    s.hwnd = hwnd;
    s.pt = POINT { x, y };
    Add(s);
    return *this;
}

CScriptedInput& CScriptedInput::Press(int button)
{
    Step s;
    s.kind = Step::Kind::Press;
    s.button = button;
    Add(s);
    return *this;
}

CScriptedInput& CScriptedInput::Release(int button)
{
    Step s;
    s.kind = Step::Kind::Release;
    s.button = button;
    Add(s);
    return *this;
}

// Carries its own point, so the button can go up somewhere other than the current cursor position
// without a Move step before it.
CScriptedInput& CScriptedInput::ReleaseAt(HWND hwnd, int x, int y, int button)
{
    Step s;
    s.kind = Step::Kind::Release;
    s.hwnd = hwnd;
    s.pt = POINT { x, y };
    s.button = button;
    Add(s);
    return *this;
}

CScriptedInput& CScriptedInput::Click(HWND hwnd, int x, int y, int button)
{
    return MoveTo(hwnd, x, y).Press(button).Release(button);
}

// No Wait step separates the two clicks and the second adds no move, so the script itself puts
// neither time nor distance between the presses.
CScriptedInput& CScriptedInput::DoubleClick(HWND hwnd, int x, int y, int button)
{
    return Click(hwnd, x, y, button).Press(button).Release(button);
}

CScriptedInput& CScriptedInput::Drag(HWND hwnd, POINT from, POINT to, int steps, int button)
{
    MoveTo(hwnd, from.x, from.y).Press(button);
    // At least one step, which avoids dividing by zero and makes sure the end point is reached.
    steps = steps < 1 ? 1 : steps;
    // Multiplies before dividing, so rounding does not build up and the last move lands exactly on
    // the end point. From x = 0 to 10 in 4 steps gives 2, 5, 7 and 10.
    for (int i = 1; i <= steps; ++i)
        MoveTo(hwnd, from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    return Release(button);
}

CScriptedInput& CScriptedInput::Wheel(int delta)
{
    Step s;
    s.kind = Step::Kind::Wheel;
    s.delta = delta;
    Add(s);
    return *this;
}

CScriptedInput& CScriptedInput::KeyDown(int virtualKey, bool keypad)
{
    Step s;
    s.kind = Step::Kind::KeyDown;
    s.vk = virtualKey;
    s.keypad = keypad;
    Add(s);
    return *this;
}

CScriptedInput& CScriptedInput::KeyUp(int virtualKey, bool keypad)
{
    Step s;
    s.kind = Step::Kind::KeyUp;
    s.vk = virtualKey;
    s.keypad = keypad;
    Add(s);
    return *this;
}

CScriptedInput& CScriptedInput::Key(int virtualKey, bool keypad)
{
    return KeyDown(virtualKey, keypad).KeyUp(virtualKey, keypad);
}

// The repeats come on top of the first press: 3 repeats make four key-down steps, the last three
// marked as repeats, and one key-up. Zero or fewer repeats give a plain key stroke.
CScriptedInput& CScriptedInput::HoldKey(int virtualKey, int repeats)
{
    KeyDown(virtualKey);
    for (int i = 0; i < repeats; ++i) {
        Step s;
        s.kind = Step::Kind::KeyDown;
        s.vk = virtualKey;
        s.repeat = true;
        Add(s);
    }
    return KeyUp(virtualKey);
}

// Each shifted character gets its own Shift press and release, so "aB" queues A down and up, then
// Shift down, B down and up, Shift up. A null text adds nothing.
CScriptedInput& CScriptedInput::Type(const char* text)
{
    for (const char* p = text; p && *p; ++p) {
        BYTE c = static_cast<BYTE>(*p);
        int vk = 0;
        bool shift = false;
        KeyForChar(c, vk, shift);
        if (!vk) {
            Step s;
            s.kind = Step::Kind::Char;
            s.ch = c;
            Add(s);
            continue;
        }
        if (shift)
            KeyDown(VK_SHIFT);
        Step down;
        down.kind = Step::Kind::KeyDown;
        down.vk = vk;
        // The character goes with the key-down, so the exact byte is kept where several share a
        // key, such as '\r' and '\n' on VK_RETURN.
        down.ch = c;
        Add(down);
        KeyUp(vk);
        if (shift)
            KeyUp(VK_SHIFT);
    }
    return *this;
}

CScriptedInput& CScriptedInput::Wait(DWORD milliseconds)
{
    Step s;
    s.kind = Step::Kind::Wait;
    s.ms = milliseconds;
    Add(s);
    return *this;
}

// Plays one step and answers false only when none was left.
bool CScriptedInput::RunStep()
{
    if (m_steps.empty())
        return false;
    // Copied and removed before the input is sent, so whatever the input sets off finds the queue
    // already moved on.
    Step s = m_steps.front();
    m_steps.pop_front();
    winimpl::RawInput in;
    // Steps without a point of their own, such as Press and Wheel, act at the current cursor
    // position; Move and ReleaseAt overwrite it.
    GetCursorPos(&in.pt);
    BYTE text = 0;
    switch (s.kind) {
    case Step::Kind::Move:
        in.kind = winimpl::RawInput::Kind::MouseMove;
        in.pt = s.pt;
        if (s.hwnd)
            ClientToScreen(s.hwnd, &in.pt);
        break;
    case Step::Kind::Press:
        in.kind = winimpl::RawInput::Kind::ButtonDown;
        in.button = s.button;
        break;
    case Step::Kind::Release:
        in.kind = winimpl::RawInput::Kind::ButtonUp;
        in.button = s.button;
        if (s.hwnd) {
            in.pt = s.pt;
            ClientToScreen(s.hwnd, &in.pt);
        }
        break;
    case Step::Kind::Wheel:
        in.kind = winimpl::RawInput::Kind::Wheel;
        in.wheel = s.delta;
        break;
    case Step::Kind::KeyDown:
    case Step::Kind::KeyUp:
        in.kind = s.kind == Step::Kind::KeyDown ? winimpl::RawInput::Kind::KeyDown : winimpl::RawInput::Kind::KeyUp;
        in.vk = static_cast<UINT>(s.vk);
        in.extended = s.keypad; // the screen side reads it as the keypad flag
        in.repeat = s.repeat;
        text = s.ch;
        break;
    case Step::Kind::Char:
        in.kind = winimpl::RawInput::Kind::Char;
        in.ch = s.ch;
        break;
    // Sends no input. The virtual clock is moved forward so that timers can fall due; on a real
    // clock the step passes without a delay.
    case Step::Kind::Wait:
        if (IsVirtualClock())
            AdvanceVirtualClock(s.ms);
        return true;
    }
    winimpl::ScreenSendInput(in, text);
    return true;
}

void CScriptedInput::Run()
{
    for (;;) {
        MSG msg;
        // Messages go first: a step runs only when the queue has nothing to hand out, and whatever
        // it causes is dispatched before the next one.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Taking WM_QUIT consumed it, so it is posted again with the same exit code for an
                // outer message loop. Steps not yet played stay queued.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        if (!RunStep())
            return;
    }
}
