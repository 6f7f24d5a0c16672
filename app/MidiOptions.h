#pragma once
// The MIDI side of the application's start-up, Options commands and exit, as plain calls for the application
// shell: the chosen port lists loaded (asking when none is chosen), the thru settings applied, the activity
// monitor started; the Metronome Sound, Record Options, MIDI Devices and Instruments commands.

#include "foundation/CommandIds.h"
#include "platform/core/WinTypes.h"

// Options commands.
constexpr UINT kCmdKeyboardThru = Cmd::kKeyboardThru; // the shell toggles the thru byte first
constexpr UINT kCmdMetronomeSound = Cmd::kMetronomeSound;
constexpr UINT kCmdRecordOptions = Cmd::kRecordOptions;
constexpr UINT kCmdMidiDevices = Cmd::kMidiDevices;
constexpr UINT kCmdInstruments = Cmd::kInstruments;

// Installs what the engine and the bars reach the interface through: the thru buttons' choosers and the ports
// dialog that the engine's ResetDevices (TRUE) runs.
void InstallMidiInterface();
// Start-up, after the engine's OpenDevices: without a MIDI sequencer (and not run without MIDI by choice) message
// 10043 once; loads both saved port lists; when the driver has inputs (outputs)
// but none is chosen, the "No MIDI Inputs" ("No MIDI Outputs") warning, whose "Choose MIDI Ports Now..." runs
// the ports dialog; applies the thru settings; assigns instruments when a ports dialog ran; starts the activity
// monitor when its preference is set. TRUE when a ports dialog ran.
BOOL StartMidiInterface();
// The two texts about sound: no MIDI sequencer at all (what to install), and a sequencer whose chosen outputs
// reach no synthesizer (how to connect one).
constexpr UINT kNoSequencerText = 10043;
constexpr UINT kNothingSoundsText = 10044;
// Whether a MIDI system runs but none of the chosen output ports (`anyDevice`: none of the driver's output
// devices) leads to anything that sounds. FALSE without a MIDI system: the start-up said so already.
bool NothingWillSound(bool anyDevice = false);
// Play's warning: once a run, when nothing will sound, message 10044.
void WarnWhenNothingWillSound();
// Exit, before the engine closes: stops the activity monitor.
void CloseMidiInterface();
// Runs one of the commands above; FALSE for any other id.
BOOL DoMidiOptionCommand(UINT id);
// Metronome Sound, Record Options, MIDI Devices and Instruments only while the transport is idle; Keyboard Thru
// always.
BOOL IsMidiOptionEnabled(UINT id);
