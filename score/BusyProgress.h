#pragma once
// The progress dialog that long passes over a score step. The editing floor answers the steps with the open dialog
// once the floors are connected; with no dialog open every step goes on. A handler can answer the steps, so that a user's cancel can be played through. The busy cursor
// those passes keep alive is in foundation/AppCursor.h.

#include <functional>

#include "platform/core/WinTypes.h"

#include "foundation/AppCursor.h"

// One step of the progress dialog: FALSE when the user cancelled, else TRUE (also when no dialog is open).
BOOL StepProgress();

// Answers every progress step while set (null: every step goes on); answers the handler it replaces, so that a
// caller can put it back.
std::function<BOOL()> SetProgressHandler(std::function<BOOL()> handler);
