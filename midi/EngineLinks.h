#pragma once
// Where the palettes and bars meet the MIDI engine and the transport engine: one call each. Short messages go to
// the MIDI engine (a test may install its own sender); the transport engine and the thru choosers are installed
// by the pieces that own them, and until then the transport reads as stopped and the thru buttons only show
// their settings.

#include <cstdint>
#include <functional>

// The punch record handed to the transport engine: 0, in measure, in beat, 63, out measure, out beat.
struct PunchRecord {
    int16_t field0 { 0 };
    int16_t inMeasure { 0 };
    int16_t inBeat { 0 };
    int16_t field3 { 63 };
    int16_t outMeasure { 32767 };
    int16_t outBeat { 32767 };
};

// One channel message to a MIDI output port: through the installed sender, else the MIDI engine.
using ShortMessageSender = std::function<void(int16_t port, uint8_t status, uint8_t data1, uint8_t data2)>;
// Installs the sender (empty to remove it) and answers the one it replaces.
ShortMessageSender SetShortMessageSender(ShortMessageSender sender);
void SendMidiShortMessage(int16_t port, uint8_t status, uint8_t data1, uint8_t data2);

// The transport engine as the transport bar uses it.
struct TransportEngine {
    std::function<int()> state;                          // 0 stopped, 1 playing, other values recording
    std::function<void(const PunchRecord&, bool)> punch; // the punch record and whether punch recording is on
    std::function<void(unsigned)> command;               // 2500-2504
    std::function<void(int16_t port, int16_t channel, int32_t patch)> sendPatch;
};
TransportEngine SetTransportEngine(TransportEngine engine);
const TransportEngine& GetTransportEngine();

// The transport bar as the tape deck tells it where a punch take stands (2510-2512), installed by the bar's owner;
// without it nothing shows the change.
using TransportDisplay = std::function<void(unsigned code)>;
// Installs the display (empty to remove it) and answers the one it replaces.
TransportDisplay SetTransportDisplay(TransportDisplay display);
void RefreshTransportDisplay(unsigned code);

// The choosers of the thru buttons (port and channel; patch), installed with the MIDI engine; without them the
// buttons only show their settings.
struct ThruChoosers {
    std::function<bool(int x, int y, int16_t& port, int16_t& channel)> portChannel;
    std::function<bool(int x, int y, int16_t port, int16_t channel, int32_t& patch)> patch;
    std::function<void()> apply; // hands the thru settings to the driver
};
ThruChoosers SetThruChoosers(ThruChoosers choosers);
const ThruChoosers& GetThruChoosers();

// The MIDI thru settings the thru buttons show and set: port, channel and patch (-1 none), kept in the
// preferences block with the rest of the thru settings.
struct MidiThruSettings {
    int16_t port { -1 };
    int16_t channel { 0 };
    int32_t patch { -1 };
};
MidiThruSettings MidiThru();
void SetMidiThru(const MidiThruSettings& settings);
