#pragma once
// Message boxes and beeps. A box shows text with an icon and a set of buttons and answers the button the
// user pressed. Tests install a responder that sees each request and answers it; without one a box is
// shown only where a real window system runs, and headless runs answer the default button at once.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

// Button sets (the low four bits of the type).
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;

// Icons (also the sounds of MessageBeep).
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;

// Which button is the default one.
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

// Modality; every box here is modal to the program.
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// The simple beep of MessageBeep.
constexpr UINT MB_SIMPLEBEEP = 0xFFFFFFFFu;

// Button results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box and answers the pressed button's id. A null text or caption counts as empty; an empty caption
// shows the program's name. Safe to call from any thread.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Plays the sound for an icon type (or MB_SIMPLEBEEP); always TRUE.
BOOL MessageBeep(UINT type);

// The button ids of a type's button set in the order shown (an unknown set shows OK alone).
std::vector<int> MessageBoxButtonIds(UINT type);
// The id of the default button: the one MB_DEFBUTTONn names when the set has it, else the first.
int MessageBoxDefaultResult(UINT type);

// What a responder sees of one box.
struct MessageBoxRequest {
    HWND owner { nullptr };
    std::string text;
    std::string caption;
    UINT type { 0 };
};

// Test support. A responder answers every box in place of the user; the recorder hears every beep.
// Each setter installs its function (empty to remove) and answers the one it replaces.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
using MessageBeepRecorder = std::function<void(UINT type)>;
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);
MessageBeepRecorder SetMessageBeepRecorder(MessageBeepRecorder recorder);
