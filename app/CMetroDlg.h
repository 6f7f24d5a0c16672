#pragma once
// The Metronome dialog: the accented and the unaccented click (channel, output port, note, velocity, duration),
// stored into the preferences block at every change, tried with Test, and notes and velocities learned from the
// keyboard into the focused note list or velocity field.

#include <cstdint>

#include "edit/CStdDlg.h"

class CMetroDlg : public CStdDlg {
public:
    // Control ids of one click's set: accented first, unaccented second.
    struct ClickControls {
        int channel, device, note, velocity, duration;
    };
    static constexpr ClickControls kControls[2] = { { 3, 4, 6, 7, 8 }, { 9, 10, 12, 13, 14 } };
    static constexpr int kTest = 15;
    static constexpr int kMinVelocity = 1, kMaxVelocity = 127;
    static constexpr int kMinDuration = 5, kMaxDuration = 250;
    static constexpr int kTestGapTicks = 16; // sixtieths of a second between test clicks

    CMetroDlg();

    void InitItems() override;
    void OnItemHit(int id) override;
    void OnTimerTick() override;

    // Plays the four test clicks (accented, then three unaccented) through the MIDI engine.
    static void PlayTestClicks();

private:
    void FillDevices(int which);
    void FillNotes(int which);
    void StoreAll();
};

// The Metronome Sound command: runs the dialog modally; Cancel puts the whole preferences block back as it was.
BOOL DoMetronomeSound();
