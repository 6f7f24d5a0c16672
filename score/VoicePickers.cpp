/*
 * Passes each pick to the matching callback of one installed set. Each callback is tested on its
 * own, so a set may be partly filled: a pick whose callback is empty answers FALSE and leaves the
 * caller's values as they were.
 */
#include "score/VoicePickers.h"

#include <utility>

namespace {
VoicePickersHook g_voicePickersHook;
} // namespace

void SetVoicePickersHook(VoicePickersHook hook)
{
    // Replaces the whole set without merging: a member left empty in the new hook drops the
    // callback installed before.
    g_voicePickersHook = std::move(hook);
}

BOOL PickVoicePort(const CDevices& table, int x, int y, int16_t& port, int16_t& channel, BOOL withChannels)
{
    return g_voicePickersHook.port ? g_voicePickersHook.port(table, x, y, port, channel, withChannels) : FALSE;
}

std::string VoicePortText(const CDevices& table, int index, int channel)
{
    return g_voicePickersHook.numberedPortText ? g_voicePickersHook.numberedPortText(table, index, channel)
                                               : std::string();
}

BOOL PickVoiceBank(const CDevices& table, int x, int y, int16_t port, int16_t channel, int32_t& bank)
{
    return g_voicePickersHook.bank ? g_voicePickersHook.bank(table, x, y, port, channel, bank) : FALSE;
}

BOOL PickVoicePatch(int x, int y, int16_t port, int16_t channel, int32_t& patch, BOOL withNone)
{
    return g_voicePickersHook.patch ? g_voicePickersHook.patch(x, y, port, channel, patch, withNone) : FALSE;
}

BOOL PickVoiceChannel(int x, int y, int16_t& channel)
{
    return g_voicePickersHook.channel ? g_voicePickersHook.channel(x, y, channel) : FALSE;
}

BOOL PickSignedValue(int x, int y, int16_t& value)
{
    // The value passes both ways as it is; keeping it within -64 to 63 rests with the callback.
    return g_voicePickersHook.signedValue ? g_voicePickersHook.signedValue(x, y, value) : FALSE;
}

BOOL PickValue(int x, int y, int16_t& value)
{
    return g_voicePickersHook.value ? g_voicePickersHook.value(x, y, value) : FALSE;
}
