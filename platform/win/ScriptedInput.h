#pragma once
// Test support: a scripted user. Steps are queued here and taken one at a time when the program waits for
// the user: when GetMessage or WaitMessage finds nothing to hand out, or when a drag loop polls a mouse
// button. Each step goes through the window system's event path and the same event filter as real input.
// Consecutive presses at one place count as a double click unless time passes in between (Wait), as with a
// real user. Points given with a window are in its client coordinates, taken when the step runs.

#include <deque>

#include "platform/core/CRect.h"
#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"

class CScriptedInput {
public:
    // Mouse.
    CScriptedInput& MoveTo(int screenX, int screenY);
    CScriptedInput& MoveTo(HWND hwnd, int x, int y);
    CScriptedInput& Press(int button = VK_LBUTTON);
    CScriptedInput& Release(int button = VK_LBUTTON);
    // A release that carries its own point, as when a quick hand's last move arrives with the release.
    CScriptedInput& ReleaseAt(HWND hwnd, int x, int y, int button = VK_LBUTTON);
    CScriptedInput& Click(HWND hwnd, int x, int y, int button = VK_LBUTTON);
    CScriptedInput& DoubleClick(HWND hwnd, int x, int y, int button = VK_LBUTTON);
    // Press at from, move in `steps` even steps to `to`, release there.
    CScriptedInput& Drag(HWND hwnd, POINT from, POINT to, int steps = 4, int button = VK_LBUTTON);
    CScriptedInput& Wheel(int delta);
    // Keyboard. keypad picks the numeric keypad's key where a key is there twice (Enter, arrows, Home ...).
    CScriptedInput& KeyDown(int virtualKey, bool keypad = false);
    CScriptedInput& KeyUp(int virtualKey, bool keypad = false);
    CScriptedInput& Key(int virtualKey, bool keypad = false);
    // A held key: one press and `repeats` auto-repeated presses, then the release.
    CScriptedInput& HoldKey(int virtualKey, int repeats);
    // Windows-1252 text typed key by key, with Shift held for capitals and shifted symbols.
    CScriptedInput& Type(const char* text);
    // Moves the virtual clock on (nothing when the real clock runs).
    CScriptedInput& Wait(DWORD milliseconds);

    bool IsDone() const { return m_steps.empty(); }
    int PendingSteps() const { return static_cast<int>(m_steps.size()); }
    void Clear() { m_steps.clear(); }
    // Runs the next step; false when there is none.
    bool RunStep();
    // Pumps the calling thread's messages (dispatching them) until every step ran and nothing is left to
    // hand out. Stops early at WM_QUIT, which stays posted.
    void Run();

private:
    struct Step {
        enum class Kind { Move, Press, Release, Wheel, KeyDown, KeyUp, Char, Wait } kind { Kind::Move };
        HWND hwnd { nullptr };
        POINT pt;
        int button { 0 };
        int vk { 0 };
        bool keypad { false };
        bool repeat { false };
        BYTE ch { 0 };
        int delta { 0 };
        DWORD ms { 0 };
    };
    void Add(const Step& step) { m_steps.push_back(step); }

    std::deque<Step> m_steps;
};

// The one scripted source of the GUI thread.
CScriptedInput& ScriptedInput();
