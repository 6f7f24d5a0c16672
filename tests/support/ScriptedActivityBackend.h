/*
 * Answers the driver interface with fixed values, except for TakeActivity, whose result comes from
 * a queue. Script fills that queue, while Reads and Left tell a test how far the reading has got.
 */
#pragma once
// A MIDI driver backend without devices whose activity word follows a script: each read takes the next state,
// 0 once the script is used up.

#include <deque>
#include <memory>
#include <mutex>

#include "platform/midi/MidiBackend.h"

namespace fixture {

class ScriptedActivityBackend : public MidiBackend {
public:
    // Adds to the end of what is still queued, so a script can be extended while it is being read.
    void Script(std::initializer_list<DWORD> states);
    int Reads() const;
    int Left() const;

    // These answers hold no state: counts, opens and positions give 0, descriptions and input
    // reads give false, and the int calls give -1.
    DWORD OutputCount() override { return 0; }
    DWORD InputCount() override { return 0; }
    bool OutputDescription(DWORD, char*) override { return false; }
    bool InputDescription(DWORD, char*) override { return false; }
    DWORD OpenOutput(DWORD, DWORD) override { return 0; }
    DWORD OpenInput(DWORD, DWORD) override { return 0; }
    int StartInput(DWORD) override { return -1; }
    int StopInput(DWORD) override { return -1; }
    int CloseInput(DWORD) override { return -1; }
    bool ReadInput(DWORD, MIDIEVENT*) override { return false; }
    int Put(DWORD, int32_t, const BYTE*, DWORD) override { return -1; }
    int ResetOutput(DWORD) override { return -1; }
    int CloseOutput(DWORD) override { return -1; }
    DWORD OpenSync() override { return 0; }
    int SetResolution(DWORD, DWORD) override { return -1; }
    int SetTempo(DWORD, DWORD) override { return -1; }
    int StartSync(DWORD) override { return -1; }
    int StopSync(DWORD) override { return -1; }
    int CloseSync(DWORD) override { return -1; }
    DWORD Position(DWORD) override { return 0; }
    DWORD TakeActivity() override;
    int UpdateThru(DWORD, DWORD, DWORD, int, int) override { return -1; }

private:
    // Guards both members below; mutable so that the const Reads and Left can lock it.
    mutable std::mutex m_lock;
    std::deque<DWORD> m_states;
    int m_reads { 0 };
};

} // namespace fixture
