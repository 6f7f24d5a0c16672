// Sounding a track's notes while they are entered or dragged.

#include <algorithm>

#include "score/CTrack.h"
#include "score/MidiSend.h"

// Turns a pitch into a MIDI note-on or note-off on the voice's own port and channel, sending
// nothing for an out-of-range voice or key.
void CTrack::PlayNote(int pitch, int velocity, int voice, bool noteOff)
{
    if (voice < 0 || voice >= 8) {
        return;
    }
    const int key = pitch + GetPlayTransposition() + GetVoiceTranspose(voice);
    // Tested after both transpositions: pitch 120 raised by 12 gives 132, beyond MIDI's 127.
    if (key < 0 || key > 127) {
        return;
    }
    const int16_t port = GetVoiceDevice(voice);
    const BYTE channel = static_cast<BYTE>(GetVoiceChannel(voice) & 0x0F);
    // A caller that left noteOff false ends the note by calling again with velocity 0.
    if (velocity <= 0) {
        MidiSendShort(port, static_cast<BYTE>(0x80 | channel), static_cast<BYTE>(key), 0);
        return;
    }
    MidiSendShort(port, static_cast<BYTE>(0x90 | channel), static_cast<BYTE>(key),
                  static_cast<BYTE>(std::min(velocity, 127)));
    if (noteOff) {
        MidiSendShort(port, static_cast<BYTE>(0x80 | channel), static_cast<BYTE>(key), 0);
    }
}
