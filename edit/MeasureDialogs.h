#pragma once
// The templates of the measure, page, meter, tempo and measure-number dialogs, registered from the program's
// resources once, and the inverted frames their pictures are highlighted and dragged with.

#include "platform/core/CRect.h"

// False when the resource is missing or faulty.
bool RegisterMeasureDialogs();
// Inverts the one-pixel frame of a rectangle on the current artist; a second call takes it away.
void InvertFrame(const RECT& rect);
