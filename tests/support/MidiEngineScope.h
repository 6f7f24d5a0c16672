#pragma once
// MIDI engine fixtures: a scripted score player that records the ticks it is asked to play and runs a test's action
// at chosen ticks, and a scope that opens the engine on a fresh virtual device (the kernel on its virtual clock)
// with named outputs and inputs chosen as ports, and closes everything again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "midi/IScorePlayer.h"
#include "platform/midi/VirtualMidi.h"

namespace fixture {

class ScriptedPlayer : public IScorePlayer {
public:
    BOOL PlayTick() override;
    void RenderAhead(int32_t time) override;
    void Rewind() override { ++rewinds; }
    void GetPlayPosition(int16_t* measure, int32_t* time) override;

    // Run when the engine plays that tick (its current tick).
    std::map<int32_t, std::function<void()>> actions;
    // PlayTick answers FALSE once at this tick.
    int32_t failAt { -1 };

    std::vector<int32_t> played; // the engine ticks PlayTick was called at
    std::vector<int32_t> rendered;
    std::atomic<int> rewinds { 0 };
};

class MidiEngineScope {
public:
    MidiEngineScope(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);
    ~MidiEngineScope();
    MidiEngineScope(const MidiEngineScope&) = delete;
    MidiEngineScope& operator=(const MidiEngineScope&) = delete;

    // The port id of a device by its name.
    int16_t Port(const char* name) const;
    // The log of sends, as (output index, tick or -1 for at once, bytes).
    struct Sent {
        int output;
        int64_t tick;
        std::vector<BYTE> bytes;
        bool operator==(const Sent&) const = default;
    };
    static std::vector<Sent> Sends();
    // Moves virtual time on and waits until the engine's timer and the input polls it calls for have run.
    static void Advance(DWORD ms);

    ScriptedPlayer player;

private:
    std::vector<BYTE> m_savedPrefs;
    int m_threadsBefore { 0 };
};

std::ostream& operator<<(std::ostream& out, const MidiEngineScope::Sent& sent);

} // namespace fixture
