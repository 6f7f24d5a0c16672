#pragma once
// Naming patches, notes and controllers: the text of a patch value on a port and channel, and the patch record
// the score keeps for a patch. Names come from the instrument definitions; until those are loaded plain programs
// take their General MIDI names, notes their pitch text and controllers their standard names.

#include <cstddef>
#include <cstdint>

#include "platform/core/WinTypes.h"

// Fills a 140-byte patch record with the patch number, its name, its selection code, the port and the channel;
// 0 on success, 0xFFFF for a value of 128 to 255 (no patch).
int BuildPatchInfo(int16_t port, int16_t channel, int32_t patch, BYTE* record);
// The patch whose name is `name` on the port and channel (a program of the instrument's any-bank list, else of a
// bank's list with that bank selected), -1 when none or while no definitions are loaded.
int32_t FindPatchNumber(int16_t port, int16_t channel, const char* name);
// The patch's name in the instrument definitions (its number when the list names none; empty for no patch, -1 or
// 128-255, or while no definitions are loaded); TRUE when the definitions answered.
BOOL LookupPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size);
// The patch's display name and, when `number` is given, its number text (low byte + 1); TRUE when it has a name.
BOOL FormatPatchName(int16_t port, int16_t channel, int32_t patch, char* name, size_t nameSize, char* number,
                     size_t numberSize);
// The General MIDI name of a program 0-127; empty text and FALSE otherwise.
BOOL GetGMPatchName(int program, char* text, size_t size);
// A note's name on a port and channel with a patch: the instrument definitions', else pitch text with octave.
void GetNoteName(int16_t port, int16_t channel, int32_t patch, int note, char* text, size_t size);
// A controller's name on a port and channel: the instrument definitions', else (a number there) its standard name.
void GetControllerName(int16_t port, int16_t channel, int controller, char* text, size_t size);

constexpr int kGMNameStrings = 5000;
constexpr int kControllerNameStrings = 5400;
