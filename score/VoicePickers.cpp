#include "score/VoicePickers.h"

#include <utility>

namespace {
VoicePickersHook g_hook;
} // namespace

void SetVoicePickersHook(VoicePickersHook hook)
{
    g_hook = std::move(hook);
}

BOOL PickVoicePort(const CDevices& table, int x, int y, int16_t& port, int16_t& channel, BOOL withChannels)
{
    return g_hook.port ? g_hook.port(table, x, y, port, channel, withChannels) : FALSE;
}

std::string VoicePortText(const CDevices& table, int index, int channel)
{
    return g_hook.numberedPortText ? g_hook.numberedPortText(table, index, channel) : std::string();
}

BOOL PickVoiceBank(const CDevices& table, int x, int y, int16_t port, int16_t channel, int32_t& bank)
{
    return g_hook.bank ? g_hook.bank(table, x, y, port, channel, bank) : FALSE;
}

BOOL PickVoicePatch(int x, int y, int16_t port, int16_t channel, int32_t& patch, BOOL withNone)
{
    return g_hook.patch ? g_hook.patch(x, y, port, channel, patch, withNone) : FALSE;
}

BOOL PickVoiceChannel(int x, int y, int16_t& channel)
{
    return g_hook.channel ? g_hook.channel(x, y, channel) : FALSE;
}

BOOL PickSignedValue(int x, int y, int16_t& value)
{
    return g_hook.signedValue ? g_hook.signedValue(x, y, value) : FALSE;
}

BOOL PickValue(int x, int y, int16_t& value)
{
    return g_hook.value ? g_hook.value(x, y, value) : FALSE;
}
