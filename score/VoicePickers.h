#pragma once
// The pop-up pickers the track list's voice settings run at a screen point: a port with its channel, a channel, the
// bank of the assigned instrument, a patch and the controller values. The shell installs them; until it does every
// pick is cancelled and ports have no numbered text.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/WinTypes.h"

class CDevices;

struct VoicePickersHook {
    std::function<BOOL(const CDevices& table, int x, int y, int16_t& port, int16_t& channel, BOOL withChannels)> port;
    std::function<std::string(const CDevices& table, int index, int channel)> numberedPortText;
    std::function<BOOL(const CDevices& table, int x, int y, int16_t port, int16_t channel, int32_t& bank)> bank;
    std::function<BOOL(int x, int y, int16_t port, int16_t channel, int32_t& patch, BOOL withNone)> patch;
    std::function<BOOL(int x, int y, int16_t& channel)> channel;
    std::function<BOOL(int x, int y, int16_t& value)> signedValue; // -64 to 63
    std::function<BOOL(int x, int y, int16_t& value)> value;       // 0 to 127
};
void SetVoicePickersHook(VoicePickersHook hook);

// Each answers TRUE with the choice written back, FALSE when cancelled.
BOOL PickVoicePort(const CDevices& table, int x, int y, int16_t& port, int16_t& channel, BOOL withChannels);
// The port's text in port lists ("1 - " and its instrument's or its own name); empty without the shell.
std::string VoicePortText(const CDevices& table, int index, int channel);
BOOL PickVoiceBank(const CDevices& table, int x, int y, int16_t port, int16_t channel, int32_t& bank);
BOOL PickVoicePatch(int x, int y, int16_t port, int16_t channel, int32_t& patch, BOOL withNone);
BOOL PickVoiceChannel(int x, int y, int16_t& channel);
BOOL PickSignedValue(int x, int y, int16_t& value);
BOOL PickValue(int x, int y, int16_t& value);
