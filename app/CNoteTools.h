#pragma once
// The notes palette: note values, rests, accidentals, dots, tuplet and grace; the dot, tuplet and grace buttons
// add to the chosen value instead of replacing it. It also answers the note keys typed in a score.

#include "app/CToolBox.h"

class CNoteTools : public CToolBox {
public:
    // Buttons with a meaning of their own.
    static constexpr int kTuplet = 9;
    static constexpr int kSingleDot = 10;
    static constexpr int kGrace = 20;
    static constexpr int kDoubleDots = 21;
    static constexpr int kSharp = 22;
    static constexpr int kFlat = 23;
    static constexpr int kNatural = 24;
    static constexpr int kTripleDots = 32;
    static constexpr int kQuarter = 3;
    static constexpr int kRestOffset = 11;

    CNoteTools();

    void SelectButton(int index) override;
    void ActivateTool() override;
    // A note key (upper-cased first); TRUE when handled.
    BOOL OnKey(UINT character);

    int GetLastSelected() const { return m_lastSelected; }

private:
    // The note-entry mode (and caution flag) a value, rest or accidental button gives.
    static void SetEntryMode(int index);
    void CheckDots();

    int16_t m_lastSelected { kQuarter };
};
