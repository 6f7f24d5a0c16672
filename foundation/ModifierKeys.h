#pragma once
// The modifier keys as the last mouse event found them. Item code reads them: Alt keeps an accidental, Ctrl
// moves frets and whole items, Shift keeps proportions.

struct ModifierKeys {
    bool shift { false };
    bool ctrl { false };
    bool alt { false };
    bool capsLock { false };
};

// The program's one sample, refreshed by the page pane at each mouse event.
ModifierKeys& GetModifierKeys();
