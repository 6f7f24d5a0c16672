#pragma once
// Button pictures in the colours of the moment: a 16-colour bitmap resource whose chosen colours are replaced
// (the picture's black, greys and white by the text, shadow, face and highlight colours of the button).

#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

// One replacement: every pixel of colour `from` in the resource is drawn in `to`.
struct SysColorPair {
    COLORREF from { 0 };
    COLORREF to { 0 };
};

// The program's bitmap resources by id. The picture is copied; at most 16 distinct colours are accepted
// (FALSE otherwise, and for a null picture). A later picture replaces an earlier one of that id.
BOOL RegisterBitmapResource(UINT id, HBITMAP picture);

// A new bitmap (the caller deletes it) of resource `bitmapId` with the pairs' colours replaced; null when there
// is no such resource or memory runs out. In the monochrome mode (mode non-zero, used for disabled buttons)
// the pixels of the first pair's colour take its replacement and every other pixel is white.
HBITMAP LoadSysColorBitmap(void* instance, UINT bitmapId, int mode, const SysColorPair* pairs, int pairCount);
