#pragma once
// The program-wide values the drawing layer reads: the drawing metrics of the system being drawn, the default
// font specs set at start-up, and the flags that the view and the drag tasks set while they print or draw
// feedback. One instance of each lives for the program's life.

#include <cstdint>

#include "draw/FontSpec.h"

// Set per system before its items draw; widths in twentieths of a point unless said otherwise.
struct DrawMetrics {
    int16_t barlineWidth { 12 };
    int16_t stemThickness { 12 };
    int16_t staffLineThickness { 10 };
    int16_t trillLineWidth { 10 };
    int16_t stemWidth { 1 }; // drawing units
    int16_t headWidth { 0 }; // drawing units
};

struct DefaultFonts {
    FontSpec label { -1, 9, 0, 0 };
    FontSpec text { -1, 12, 0, 0 };
    FontSpec smallLabel { -1, 8, 0, 0 };
    FontSpec music { -1, 24, 0, 0 };
    // The music font a new music-font map starts from: a copy of the music entry made at start-up.
    FontSpec defaultMusic { -1, 24, 0, 0 };
};

struct DrawFlags {
    bool printing { false };     // the page is drawn for the printer
    bool printPreview { false }; // the printer pages are drawn for a preview
    bool dragFeedback { false }; // a drag task draws inverted feedback
    bool dragRedraw { false };   // a drag task redraws what its feedback covered
};

DrawMetrics& GetDrawMetrics();
DefaultFonts& GetDefaultFonts();
DrawFlags& GetDrawFlags();

// Start-up defaults: the metrics' defaults, and the default font specs looked up by face name in the program's
// font table ("MS Sans Serif" 9 and 8, "Times New Roman" 12, "Merlune" 24), with a copy of the music entry as
// the default music font. Call after the font table has been collected.
void InitDrawDefaults();
