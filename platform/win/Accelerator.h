#pragma once
// Keyboard accelerators: tables of key + modifiers -> command, the program's tables registered by resource id,
// and the translation of key messages into WM_COMMAND (not for commands greyed in the window's menu).

#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt { 0 };
    WORD key { 0 };
    WORD cmd { 0 };
};

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// Copies up to count entries; with a null buffer answers the number of entries.
int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count);
bool RegisterAcceleratorResource(UINT id, const ACCEL* entries, int count);
// A new table from the program's resource (the caller destroys it), or null.
HACCEL LoadAccelerators(LPVOID instance, LPCSTR name);
// Sends WM_COMMAND (high word 1) to hwnd when msg is a key of the table; answers nonzero when it translated.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
