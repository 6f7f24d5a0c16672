#pragma once
// The program's message boxes: a text with the information, stop or exclamation icon, no owner and no
// caption, answering the button pressed; and the warning beep.

#include "platform/core/WinTypes.h"

// Message kinds and the icon each shows; any other kind leaves the icon to the button bits.
constexpr int kMessageInformation = 0;
constexpr int kMessageStop = 1;
constexpr int kMessageExclamation = 2;

// Shows text with the kind's icon and the given button and style bits (MB_OK, MB_OKCANCEL, ...);
// answers the button pressed (IDOK, IDCANCEL, ...).
int ShowMessage(int kind, const char* text, UINT buttons = 0);
// The same with the text of string id (empty text when the string is missing) and extra style bits.
int ShowMessageRes(int kind, UINT id, UINT extra = 0);

// The warning (exclamation) beep.
void BeepWarning();
