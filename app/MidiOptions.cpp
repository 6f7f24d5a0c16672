#include "app/MidiOptions.h"

#include <cstring>

#include "InstrMgr/MidiPickers.h"
#include "app/ActivityMonitor.h"
#include "app/CMetroDlg.h"
#include "app/CMidiPortsDlg.h"
#include "app/CRecordDlg.h"
#include "app/CSplashWnd.h"
#include "app/MidiDialogResources.h"
#include "foundation/Messages.h"
#include "midi/CMidi.h"
#include "midi/CMidiInPorts.h"
#include "midi/PortLists.h"
#include "platform/core/LittleEndian.h"
#include "platform/midi/MidiDriver.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/PortRecord.h"
#include "score/TransportState.h"

namespace {

// Whether the driver offers a device of the kind (the master device table holds every driver device).
bool HasDevices(uint16_t kind)
{
    const CDevices& master = MidiDevices();
    for (int i = 0; i < master.GetCount(); ++i) {
        const BYTE* record = master.FindPort(master.GetPortId(i));
        if (record != nullptr && LoadU16(record + PortRecord::kKind) == kind)
            return true;
    }
    return false;
}

// A warning when the driver has devices of the kind but none is chosen; TRUE when the user chose to pick ports.
bool AskWhenNoneChosen(uint16_t kind, const CDevices& table, unsigned templateId)
{
    if (!HasDevices(kind) || table.GetCount() > 0)
        return false;
    // The warning is not to open beneath the start-up picture.
    HideSplash(TRUE);
    if (RunNoPortsDialog(templateId))
        return false;
    if (CMidi* midi = GetMidi())
        midi->ResetDevices(TRUE);
    return true;
}

// Whether the driver's output device of this name reaches something that sounds.
bool OutputNamedSounds(const char* name)
{
    char description[MIDI_DESCRIPTION_SIZE] = {};
    for (DWORD index = 0; index < _GetNumOutDevices(); ++index) {
        if (_GetMidiOutDescription(index, description) && std::strcmp(description, name) == 0)
            return _MidiOutSounds(index) != FALSE;
    }
    return false;
}

bool g_toldNothingSounds = false;

} // namespace

bool NothingWillSound(bool anyDevice)
{
    if (_GetMidiSystemState() != MIDI_SYSTEM_PRESENT)
        return false;
    if (anyDevice) {
        for (DWORD index = 0; index < _GetNumOutDevices(); ++index) {
            if (_MidiOutSounds(index))
                return false;
        }
        return true;
    }
    const CDevices& outputs = MidiOutPorts();
    char name[PortRecord::kNameSize + 1];
    for (int i = 0; i < outputs.GetCount(); ++i) {
        outputs.GetPortName(outputs.GetPortId(i), name, sizeof name);
        if (OutputNamedSounds(name))
            return false;
    }
    return true;
}

void WarnWhenNothingWillSound()
{
    // Once a run: a person who plays to watch the score follow is not stopped at every start.
    if (g_toldNothingSounds || !NothingWillSound())
        return;
    g_toldNothingSounds = true;
    ShowMessageRes(kMessageExclamation, kNothingSoundsText);
}

void InstallMidiInterface()
{
    InstallMidiThruChoosers();
    SetPortsDialogRunner(RunMidiPortsDialog);
}

BOOL StartMidiInterface()
{
    // One message says that nothing can sound and what to install; a run without MIDI chosen on purpose is quiet.
    if (_GetMidiSystemState() == MIDI_SYSTEM_MISSING) {
        HideSplash(TRUE);
        ShowMessageRes(kMessageExclamation, kNoSequencerText);
    }
    LoadInPorts();
    LoadOutPorts();
    bool ran = AskWhenNoneChosen(PortRecord::kInput, MidiInPorts(), kNoMidiInputsDialog);
    ran = AskWhenNoneChosen(PortRecord::kOutput, MidiOutPorts(), kNoMidiOutputsDialog) || ran;
    if (CMidi* midi = GetMidi()) {
        midi->ApplyMidiThruSettings();
        if (ran)
            midi->AssignInstruments();
    }
    StartActivityMonitorIf(GetPreferences().GetBlock()[kActivityMonitorPref] != 0 ? TRUE : FALSE);
    return ran ? TRUE : FALSE;
}

void CloseMidiInterface()
{
    CloseActivityMonitor();
}

BOOL DoMidiOptionCommand(UINT id)
{
    CMidi* midi = GetMidi();
    switch (id) {
    case kCmdKeyboardThru:
        if (midi != nullptr)
            midi->ApplyMidiThruSettings();
        return TRUE;
    case kCmdMetronomeSound:
        DoMetronomeSound();
        return TRUE;
    case kCmdRecordOptions:
        DoRecordOptions();
        return TRUE;
    case kCmdMidiDevices:
        // No port the dialog offers would sound: the person learns how to connect a synthesizer first.
        if (NothingWillSound(true))
            ShowMessageRes(kMessageExclamation, kNothingSoundsText);
        if (midi != nullptr)
            midi->ResetDevices(TRUE);
        return TRUE;
    case kCmdInstruments:
        if (midi != nullptr)
            midi->AssignInstruments();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL IsMidiOptionEnabled(UINT id)
{
    switch (id) {
    case kCmdKeyboardThru:
        return TRUE;
    case kCmdMetronomeSound:
    case kCmdRecordOptions:
    case kCmdMidiDevices:
    case kCmdInstruments:
        return GetTransportState() == kTransportStopped ? TRUE : FALSE;
    default:
        return FALSE;
    }
}
