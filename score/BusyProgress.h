#pragma once
// The progress dialog that long passes over a score step. The application shell shows it; until it does every
// step goes on. A handler can answer the steps, so that a user's cancel can be played through. The busy cursor
// those passes keep alive is in foundation/AppCursor.h.

#include <functional>

#include "platform/core/WinTypes.h"

#include "foundation/AppCursor.h"

// One step of the progress dialog: FALSE when the user cancelled, else TRUE (also when no dialog is open).
BOOL StepProgress();

// Answers every progress step while set (null: no dialog, every step goes on).
void SetProgressHandler(std::function<BOOL()> handler);
