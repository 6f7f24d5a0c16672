#pragma once
// A popup menu shown as a widget on the screen. Kept apart from the menus themselves because the widget library is
// loaded for windowed runs only.

#include "platform/core/CRect.h"
#include "platform/win/WinDefs.h"

// Shows the menu at `at` (screen coordinates) and answers the command chosen, 0 for none or without a screen.
UINT ShowPopupMenuWidget(HMENU menu, POINT at);
