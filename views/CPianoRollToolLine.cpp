/*
 * Gives the line tool the draw tool's cursor.
 */
#include "views/CPianoRollToolLine.h"

#include "foundation/AppCursor.h"

CPianoRollToolLine::CPianoRollToolLine() : CPianoRollTool(LoadAppCursor(CPianoRollToolDraw::kCursor)) {}
