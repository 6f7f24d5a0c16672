// The track list's voice settings: the texts of a voice's port and patch, sending a voice's controllers and patch,
// and the pop-up choosers that set them.

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <mutex>
#include <utility>

#include "foundation/CommandIds.h"
#include "platform/app/CWinApp.h"
#include "platform/app/CWnd.h"
#include "score/CDevices.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/MidiSend.h"
#include "score/PatchCode.h"
#include "score/PatchNaming.h"
#include "score/TransportState.h"
#include "score/VoicePickers.h"

namespace {

constexpr BYTE kControlChange = 0xB0;
constexpr BYTE kVolumeController = 7;
constexpr BYTE kPanController = 10;
// The application's notice that a voice's port, channel, bank or patch changed.
constexpr UINT kPortsChanged = Cmd::kPortsChanged;
constexpr int kTrackVoiceSettingsVoices = TrackRecord::kVoiceCountMax;

void RunAppCommand(UINT id)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, id, 0);
}

// The voices a setter or sender for `voice` reaches.
std::pair<int, int> VoiceSpan(int voice)
{
    return voice < 0 ? std::pair { 0, kTrackVoiceSettingsVoices } : std::pair { voice, voice + 1 };
}

} // namespace

BOOL CTrack::GetVoiceDeviceText(const CScore& score, int voice, char* buffer, size_t size) const
{
    const int v = voice < 0 ? 0 : voice;
    const int16_t port = GetVoiceDevice(v);
    score.GetDeviceName(port, GetVoiceChannel(v), buffer, size);
    return MidiOutPorts().HasPort(port);
}

BOOL CTrack::GetVoicePortInstrumentText(int voice, char* buffer, size_t size) const
{
    const int v = voice < 0 ? 0 : voice;
    const CDevices& ports = MidiOutPorts();
    if (!ports.HasPort(GetVoiceDevice(v)))
        return FALSE;
    const int index = ports.FindPortIndex(GetVoiceDevice(v));
    std::snprintf(buffer, size, "%s", VoicePortText(ports, index, GetVoiceChannel(v)).c_str());
    return TRUE;
}

BOOL CTrack::GetVoicePatchName(int voice, char* buffer, size_t size) const
{
    const int v = voice < 0 ? 0 : voice;
    const int32_t patch = GetVoicePatch(v);
    if (patch == -1) {
        std::snprintf(buffer, size, "None");
        return FALSE;
    }
    char number[16] {};
    const BOOL named =
        FormatVoicePatchName(GetVoiceDevice(v), GetVoiceChannel(v), patch, buffer, size, number, sizeof number);
    if (!named || buffer[0] == 0) {
        std::snprintf(buffer, size, "%s", number);
        return FALSE;
    }
    return TRUE;
}

namespace {

// Calls send(port, channel, voice) once for each port and channel the voices reach.
template <class Send> void ForVoicePorts(const CTrack& track, int voice, Send send)
{
    std::set<std::pair<int16_t, int16_t>> sent;
    const auto [first, last] = VoiceSpan(voice);
    for (int v = first; v < last; ++v) {
        const std::pair key { track.GetVoiceDevice(v), track.GetVoiceChannel(v) };
        if (sent.insert(key).second)
            send(key.first, key.second, v);
    }
}

void SendController(const CTrack& track, int voice, BYTE controller, int16_t (CTrack::*get)(int) const, int offset)
{
    ForVoicePorts(track, voice, [&](int16_t port, int16_t channel, int v) {
        const int value = (track.*get)(v);
        if (value == -1)
            return;
        MidiSendShort(port, static_cast<BYTE>(kControlChange | (channel & 0x0F)), controller,
                      static_cast<BYTE>(std::clamp(value + offset, 0, 127)));
    });
}

} // namespace

void CTrack::SendVoiceVolume(int voice) const
{
    SendController(*this, voice, kVolumeController, &CTrack::GetVoiceVolume, 0);
}

void CTrack::SendVoicePan(int voice) const
{
    // Pan is kept as -64..63 around the centre; the controller carries 0..127.
    SendController(*this, voice, kPanController, &CTrack::GetVoicePan, 64);
}

void CTrack::SendVoicePatch(int voice) const
{
    ForVoicePorts(*this, voice, [&](int16_t port, int16_t channel, int v) {
        MidiSelectPatch(port, channel, GetVoicePatch(v), FALSE);
    });
}

BOOL CTrack::ChooseVoiceVolume(int x, int y, int voice)
{
    int16_t value = GetVoiceVolume(voice < 0 ? 0 : voice);
    if (value < 0)
        value = 0;
    if (!PickValue(x, y, value))
        return FALSE;
    {
        // The player reads the voices while it plays.
        const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
        SetVoiceVolume(voice, value);
        SendVoiceVolume(voice);
    }
    return TRUE;
}

BOOL CTrack::ChooseVoicePan(int x, int y, int voice)
{
    const int16_t old = GetVoicePan(voice < 0 ? 0 : voice);
    int16_t value = old == -1 ? 0 : old;
    if (!PickSignedValue(x, y, value) || value == old)
        return FALSE;
    {
        // The player reads the voices while it plays.
        const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
        SetVoicePan(voice, value);
        SendVoicePan(voice);
    }
    return TRUE;
}

BOOL CTrack::ChooseVoiceChannel(int x, int y, int voice)
{
    const int16_t old = GetVoiceChannel(voice < 0 ? 0 : voice);
    int16_t channel = old;
    if (!PickVoiceChannel(x, y, channel) || channel == old)
        return FALSE;
    {
        // The player reads the voices while it plays.
        const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
        SetVoiceChannel(voice, channel);
    }
    RunAppCommand(kPortsChanged);
    return TRUE;
}

BOOL CTrack::ChooseVoiceBank(int x, int y, int voice)
{
    const int v = voice < 0 ? 0 : voice;
    const int16_t old = GetVoiceBank(v);
    int32_t bank = old;
    if (!PickVoiceBank(MidiOutPorts(), x, y, GetVoiceDevice(v), GetVoiceChannel(v), bank) || bank == old)
        return FALSE;
    {
        // The player reads the voices while it plays.
        const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
        SetVoiceBank(voice, static_cast<int16_t>(bank));
        SendVoicePatch(voice);
    }
    RunAppCommand(kPortsChanged);
    return TRUE;
}

BOOL CTrack::ChooseVoicePatch(int x, int y, int voice)
{
    const int v = voice < 0 ? 0 : voice;
    const int32_t old = GetVoicePatch(v);
    int32_t patch = old;
    if (!PickVoicePatch(x, y, GetVoiceDevice(v), GetVoiceChannel(v), patch, TRUE) || patch == old)
        return FALSE;
    {
        // The player reads the voices while it plays.
        const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
        SetVoicePatch(voice, patch);
        const int program = ProgramFromPatch(GetVoiceDevice(v), GetVoiceChannel(v), patch);
        SetVoiceProgram(voice, static_cast<int16_t>(program));
        SendVoicePatch(voice);
    }
    RunAppCommand(kPortsChanged);
    return TRUE;
}

BOOL CTrack::ChooseVoiceDevice(int x, int y, int voice)
{
    const int v = voice < 0 ? 0 : voice;
    int16_t port = GetVoiceDevice(v);
    int16_t channel = GetVoiceChannel(v);
    if (!PickVoicePort(MidiOutPorts(), x, y, port, channel, TRUE))
        return FALSE;
    // A track that is not expanded keeps one setting for all its voices.
    const int last = IsExpanded() ? v + 1 : kTrackVoiceSettingsVoices;
    {
        // The player reads the voices while it plays.
        const std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
        for (int w = v; w < last; ++w) {
            SetVoiceDevice(w, port);
            SetVoiceChannel(w, channel);
        }
    }
    RunAppCommand(kPortsChanged);
    return TRUE;
}
