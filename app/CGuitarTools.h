#pragma once
// The guitar palette: fingers, strokes, strings, bends, tremolo, vibrato, barre. Holding the vibrato button opens
// the vibrato kinds.

#include "app/CToolBox.h"

class CGuitarTools : public CToolBox {
public:
    static constexpr int kVibrato = 23;
    // Ticks the vibrato button must be held before its kinds open.
    static constexpr int kHoldTicks = 6;

    CGuitarTools();
    void OnBoxClick(int x, int y, UINT flags) override;
    // Opens the vibrato kinds at a screen point; TRUE when one was chosen.
    BOOL ChooseVibrato(POINT screen);
};
