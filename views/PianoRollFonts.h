#pragma once
// The fonts and metrics every pane of the piano-roll window shares, made once per run: the label font (normal
// weight), its bold and italic forms, and from the bold one the character width and the line height (at least 8)
// that the panes' sizes are counted in.

#include "platform/gdi/GdiTypes.h"

// Makes the fonts and metrics; nothing after the first call.
void InitPianoRollFonts();
HFONT PianoRollFont();
HFONT PianoRollBoldFont();
HFONT PianoRollItalicFont();
// 0 before InitPianoRollFonts.
int PianoRollCharWidth();
int PianoRollLineHeight();
