#pragma once
// Pop-up pickers over the MIDI port tables: a port (with its channels), a port for a channel, an instrument, a
// patch, a General MIDI program, a controller and small number ranges. Each shows a menu box at a screen point
// and answers TRUE with the choice written back, FALSE when cancelled or when there is nothing to offer.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/WinTypes.h"

class CDevices;
class CMenuBox;

// Runs a filled menu box at a screen point with `item` preselected (-1 none); TRUE with the chosen item written.
// The default runs the box itself; a test installs one that reads the entries and answers a scripted pick.
using PickerMenuRunner = std::function<BOOL(CMenuBox& box, int x, int y, int16_t& item)>;
// Installs a runner (empty for the default) and answers the one it replaces.
PickerMenuRunner SetPickerMenuRunner(PickerMenuRunner runner);
// Runs a filled box through the installed runner (the box itself by default); FALSE for an empty box.
BOOL RunPickerMenu(CMenuBox& box, int x, int y, int16_t& item);

// One entry per port, or with channels one per enabled channel of each port ("name-3"); a port without channels
// offers its bare name for channel 0.
BOOL ChoosePort(const CDevices& table, int x, int y, int16_t& port, int16_t& channel, BOOL withChannels);
// The text of the port at `index` in port lists: "1 - " and the name of the instrument assigned to the port and
// channel, or the port's own name while "<default>" has it.
std::string NumberedPortText(const CDevices& table, int index, int channel);
// One numbered entry per port (NumberedPortText on the channel); the chosen port is written back.
BOOL ChoosePortChannel(const CDevices& table, int x, int y, int16_t& port, int16_t channel);
// The banks of the instrument assigned to the output port and channel, by their patch lists' names, "None" (-1,
// no bank select) first when the instrument has a list for any bank; the value is the bank. FALSE with no banks.
BOOL ChooseInstrument(const CDevices& table, int x, int y, int16_t port, int16_t channel, int32_t& value);
// 128 programs (a leading "None" when asked): a bank value keeps its bank bytes, a plain program is the program
// itself, "None" on a plain program is -1 and on a bank value a program byte of 0xFF.
BOOL ChoosePatch(int x, int y, int16_t port, int16_t channel, int32_t& patch, BOOL withNone);
// The General MIDI programs; with "None" first the rows shift by one and "None" gives -1.
BOOL ChooseGMPatch(int x, int y, int16_t& program, BOOL withNone);
BOOL ChooseController(int x, int y, int16_t port, int16_t channel, int16_t& controller);
// Channels 1 to 16 (the value 0 to 15).
BOOL ChooseChannel(int x, int y, int16_t& channel);
BOOL ChooseSignedValue(int x, int y, int16_t& value); // -64 to 63
BOOL ChooseValue(int x, int y, int16_t& value);       // 0 to 127

// Installs the thru buttons' choosers (the output ports with channels; patches with "None") and the thru apply;
// the application calls it once the MIDI engine is open.
void InstallMidiThruChoosers();
