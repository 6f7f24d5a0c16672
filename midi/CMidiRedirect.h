#pragma once
// The engine that writes instead of sending: put in the engine's place while a MIDI file is written, it takes
// every message the score player and the items send and writes it into the track being gathered, at the writer's
// current time. Patch and bank selects reach it through the inherited senders as byte messages; clock, song
// position, real-time and channel resets have no place in a file, and tempo belongs to the tempo track.

#include <cstdint>

#include "midi/CMidi.h"

class CMidiFileWriter;

class CMidiRedirect : public CMidi {
public:
    explicit CMidiRedirect(CMidiFileWriter* file) : m_file(file) {}

    BOOL SendShort(int16_t port, BYTE status, BYTE data1, BYTE data2) override;
    BOOL SendEvent(int16_t port, const MIDIEVENT& event) override;
    BOOL ResetChannel(int16_t, int) override { return TRUE; }
    BOOL SendClock(int16_t) override { return TRUE; }
    BOOL SendSongPosition(int16_t, int) override { return TRUE; }
    BOOL SendRealTime(int16_t, BYTE) override { return TRUE; }
    // FF 59 02 sf 00 for a key code (1-7 flats, 8-14 sharps).
    BOOL SendKeySignature(int16_t port, int key) override;
    BOOL SetTempo(int) override { return TRUE; }
    BOOL SendSysEx(int16_t port, const BYTE* record) override;

    // Plays the score for this track alone, without a clock, into one track chunk: its name, its output's name,
    // the initial patches, its key, then every event at its tick. The progress window steps once per measure; its
    // Cancel ends the track early and marks the write cancelled.
    void WriteTrack(int16_t track);

private:
    CMidiFileWriter* m_file;
};
