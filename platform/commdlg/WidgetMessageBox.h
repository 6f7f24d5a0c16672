#pragma once
// A message box shown as a widget, and the beep, for a run that shows windows. Kept apart from the message box's
// logic because the widget library is loaded for windowed runs only.

#include "platform/commdlg/MessageBox.h"

// Shows the box and answers the button chosen (the default one when the box is closed otherwise). On the GUI thread.
int ShowWidgetMessageBox(const MessageBoxRequest& request);

void BeepWithWidgets();
