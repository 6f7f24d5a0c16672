#include "app/MidiOptions.h"

#include "InstrMgr/MidiPickers.h"
#include "app/ActivityMonitor.h"
#include "app/CMetroDlg.h"
#include "app/CMidiPortsDlg.h"
#include "app/CRecordDlg.h"
#include "app/CSplashWnd.h"
#include "app/MidiDialogResources.h"
#include "midi/CMidi.h"
#include "midi/CMidiInPorts.h"
#include "midi/PortLists.h"
#include "platform/core/LittleEndian.h"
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

} // namespace

void InstallMidiInterface()
{
    InstallMidiThruChoosers();
    SetPortsDialogRunner(RunMidiPortsDialog);
}

BOOL StartMidiInterface()
{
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
