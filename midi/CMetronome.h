#pragma once
// The metronome: a click on every beat while the engine's click flag is on, the accented click on the first beat of
// a bar and the unaccented one on the others (both from the preferences), stepped once per engine tick.

#include <cstdint>

class CMetronome {
public:
    // Silences a sounding click and counts on from `startTime` ticks into a bar of these lengths. A beat or bar
    // shorter than one tick gives no click.
    void SetMeter(int barLength, int beatLength, int startTime);
    // One engine tick.
    void Tick();
    // Ends a sounding click.
    void Silence();

    bool IsSounding() const { return m_ticksLeft > 0; }

private:
    int16_t m_beatTick { 0 };
    int16_t m_barTick { 0 };
    int16_t m_beatLength { 480 };
    int16_t m_barLength { 1920 };
    int16_t m_ticksLeft { 0 };
    int16_t m_port { 0 };
    int16_t m_note { 0 };
    int16_t m_channel { 0 };
};

// The one metronome.
CMetronome& GetMetronome();
