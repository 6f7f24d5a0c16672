#pragma once
// Runs one command through the document's handler, as a menu or palette would, and checks it against the native
// file: the command must be handled, change the file and go onto the history as one step, Undo must give back the
// bytes from before and Redo those from after. Dialogs are answered by whatever responders the test installed.

#include <string>

#include "platform/core/WinTypes.h"
#include "tests/support/ScoreBuilders.h"

class CVesDoc;

namespace fixture {

// "" when the command behaved, else what went wrong. The document is left as after Redo.
std::string RunCommandRoundTrip(CVesDoc& doc, UINT id);

// For an edit already made on the history: "" when the file differs from `before`, Undo gives `before` back and
// Redo the file as it was after the edit; else what went wrong. The document is left as after Redo.
std::string UndoRedoRoundTrip(CVesDoc& doc, const Bytes& before);

} // namespace fixture
