#pragma once
// The Upper Root pop-up of the chord library dialog: the twelve pitch classes, C to B, in two rows of six, each
// named as chord roots are (spelled in C, the preferences' naming).

#include "edit/CPopup.h"

class CNotePop : public CPopup {
public:
    static constexpr int kCells = 12;
    static constexpr int kColumns = 6;
    static constexpr int kCellWidth = 24;
    static constexpr int kCellHeight = 16;

    // Shows the grid at the screen point with the pitch class preselected, following the mouse until its button is
    // up; TRUE with the chosen pitch class written.
    BOOL Choose(int x, int y, int16_t& pitchClass);
    void GetCellLabel(int cell, char* buffer, size_t size) override;
};
