#pragma once
// The busy cursor and the progress dialog that long passes over a score step. The application shell shows them;
// until it does the steps are only counted. A handler can answer the progress steps, so that a user's cancel can
// be played through.

#include <functional>

#include "platform/core/WinTypes.h"

void BeginBusyCursor(BOOL arm);
void EndBusyCursor();
void UpdateBusyCursor();
// One step of the progress dialog: FALSE when the user cancelled, else TRUE (also when no dialog is open).
BOOL StepProgress();

// Answers every progress step while set (null: no dialog, every step goes on).
void SetProgressHandler(std::function<BOOL()> handler);
