#pragma once
// Patch values and the byte codes the engine sends for them. A patch value is -1 for none, 0-127 a program, and 256
// or more a program with bank select bytes (bank MSB in bits 24-31, bank LSB in bits 16-23, program in bits 0-7).
// A patch code is {0xFF, bank MSB, bank LSB, program}; 0xFF in a place means that message is not sent.

#include <cstdint>

#include "platform/core/WinTypes.h"

constexpr BYTE kPatchCodeNone = 0xFF;

// The code of a patch value; 0 on success, -1 when there is nothing to send (none, or no valid program). With bank
// bits, or `forceBank`, the bank bytes go in as well; a bank byte of 128 or more is left out (0xFF), since a data
// byte cannot carry it.
int BuildPatchCode(int16_t port, int16_t channel, int32_t patch, BYTE code[4], BOOL forceBank);
// The four code bytes as one value, byte 0 highest.
uint32_t PackPatchCode(const BYTE code[4]);
// The value when it is a program (below 128), else -1.
int32_t PatchFromProgram(int16_t port, int16_t channel, int32_t value);
// The program byte of a patch as a signed byte (-1 for none).
int ProgramFromPatch(int16_t port, int16_t channel, int32_t patch);
int GetProgramCount(int16_t port, int16_t channel);
int32_t GetDefaultPatch(int16_t port, int16_t channel);
int32_t MapChannel(int16_t port, int16_t channel, int32_t value);
