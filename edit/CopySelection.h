#pragma once
// Copy of the selection to the program's clipboard (the layout is edit/ClipboardRecord.h).

#include "platform/core/WinTypes.h"

class CVesDoc;

// Puts the selection's measures and the selected items of its track measures on the program's clipboard. FALSE
// when the range holds nothing or memory runs out; the old contents are gone either way.
BOOL CopySelectionToClipboard(CVesDoc* doc);
