#pragma once
// The chosen port lists in the user's settings: the input and output port tables saved by name in table order,
// and loaded again by opening the device of each saved name.

// A damaged count reads no further than this many names.
constexpr int kMaxSavedPorts = 256;

// Section "MIDI Input Devices": "MaxInPort" the count, "0", "1", ... the names.
void SaveInPorts();
// Section "MIDI Output Devices": "MaxOutPort" the count, "0", "1", ... the names.
void SaveOutPorts();
// Empties the input port table (closing its devices), opens the saved inputs by name and restarts the inputs.
void LoadInPorts();
// Empties the output port table (closing its devices) and opens the saved outputs by name.
void LoadOutPorts();
// Fills the master device table with every driver device's name under the ids the engine gives them when it
// opens its devices, opening nothing (a print reads which ports a score names and plays nothing); the number of
// devices named.
int NameMidiDevices();
// The saved outputs, entered in the output port table under the ids of the devices named (NameMidiDevices) without
// opening a device; with no output saved the devices are not named.
void LoadOutPortNames();
