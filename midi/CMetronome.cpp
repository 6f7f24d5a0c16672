/*
 * Plays the click by counting ticks. SetMeter places the count within a bar, and Tick then strikes
 * a click at the start of a beat or bar or counts down the sounding one. The port, channel and
 * note of the last strike are kept, so its note-off matches even after the preferences change.
 */
#include "midi/CMetronome.h"

#include <algorithm>

#include "midi/CMidi.h"
#include "score/CPreferences.h"

namespace {

constexpr int kAccented = 0;
constexpr int kUnaccented = 1;

int16_t MetronomeClamp16(int value, int low, int high)
{
    return static_cast<int16_t>(std::clamp(value, low, high));
}

void Send(int16_t port, int status, int note, int velocity)
{
    if (CMidi* midi = GetMidi())
        midi->SendShort(port, static_cast<BYTE>(status), static_cast<BYTE>(note), static_cast<BYTE>(velocity));
}

} // namespace

void CMetronome::SetMeter(int barLength, int beatLength, int startTime)
{
    Silence();
    m_barLength = MetronomeClamp16(barLength, 0, INT16_MAX);
    m_beatLength = MetronomeClamp16(beatLength, 0, INT16_MAX);
    if (m_barLength < 1 || m_beatLength < 1) {
        m_beatTick = 0;
        m_barTick = 0;
        return;
    }
    const int start = std::max(startTime, 0);
    m_beatTick = static_cast<int16_t>(start % m_beatLength);
    // A start past the bar's end counts within the bar, so the first beat of the next bar is still accented.
    m_barTick = static_cast<int16_t>(start % m_barLength);
}

void CMetronome::Tick()
{
    if (m_barLength < 1 || m_beatLength < 1)
        return;
    if (m_beatTick == 0 || m_barTick == 0) {
        Silence();
        const CPreferences::Click click = GetPreferences().GetClick(m_barTick == 0 ? kAccented : kUnaccented);
        // The stored settings are checked: a channel of 16 or more would make another message of the status.
        m_port = click.port;
        m_note = MetronomeClamp16(click.note, 0, 127);
        m_channel = MetronomeClamp16(click.channel, 0, 15);
        // At least one tick, as 0 would mark the click as not sounding and its note-off would not
        // be sent.
        m_ticksLeft = std::max<int16_t>(click.duration, 1);
        // MIDI reads a note-on with velocity 0 as a note-off, hence at least 1.
        Send(m_port, 0x90 | m_channel, m_note, MetronomeClamp16(click.velocity, 1, 127));
    } else if (m_ticksLeft > 0 && --m_ticksLeft == 0) {
        Send(m_port, 0x80 | m_channel, m_note, 0);
    }
    // The bar's end restarts the beat too: a 1200-tick bar with 480-tick beats clicks at 0, 480
    // and 960, then at 1200 for the next bar.
    if (++m_barTick >= m_barLength) {
        m_barTick = 0;
        m_beatTick = 0;
    } else if (++m_beatTick >= m_beatLength) {
        m_beatTick = 0;
    }
}

void CMetronome::Silence()
{
    if (m_ticksLeft > 0)
        Send(m_port, 0x80 | m_channel, m_note, 0);
    m_ticksLeft = 0;
}

CMetronome& GetMetronome()
{
    static CMetronome metronome;
    return metronome;
}
