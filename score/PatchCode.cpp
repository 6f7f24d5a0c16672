/*
 * Splits patch values into code bytes, packs those into one word and extracts program numbers; the
 * port and channel arguments affect no result.
 */
#include "score/PatchCode.h"

namespace {
constexpr int kProgramCount = 128;

// For patch 0x01020005, shift 24 gives 1 and shift 16 gives 2.
BYTE BankByte(int32_t patch, int shift)
{
    const BYTE value = static_cast<BYTE>((static_cast<uint32_t>(patch) >> shift) & 0xFF);
    return value < 0x80 ? value : kPatchCodeNone;
}
} // namespace

int BuildPatchCode(int16_t, int16_t, int32_t patch, BYTE code[4], BOOL forceBank)
{
    // Both failing returns come before the first write, so the caller's code array is then
    // untouched.
    if (patch == -1)
        return -1;
    const BYTE program = static_cast<BYTE>(patch & 0xFF);
    // A program byte of 128 or more (patch 128-255, or a negative value other than -1) is no program at all.
    if (program >= 0x80)
        return -1;
    code[0] = kPatchCodeNone;
    // Patch 5 gives {FF, FF, FF, 05}, but {FF, 00, 00, 05} when forced, which selects bank 0
    // explicitly.
    if ((static_cast<uint32_t>(patch) & 0xFFFFFF00u) != 0 || forceBank) {
        code[1] = BankByte(patch, 24);
        code[2] = BankByte(patch, 16);
    } else {
        code[1] = kPatchCodeNone;
        code[2] = kPatchCodeNone;
    }
    code[3] = program;
    return 0;
}

uint32_t PackPatchCode(const BYTE code[4])
{
    return (uint32_t { code[0] } << 24) | (uint32_t { code[1] } << 16) | (uint32_t { code[2] } << 8) | code[3];
}

int32_t PatchFromProgram(int16_t, int16_t, int32_t value)
{
    return value >= 0 && value < kProgramCount ? value : -1;
}

int ProgramFromPatch(int16_t, int16_t, int32_t patch)
{
    // The signed cast turns the low byte 0xFF of patch -1 back into -1.
    return static_cast<int8_t>(patch & 0xFF);
}

int GetProgramCount(int16_t, int16_t)
{
    return kProgramCount;
}

int32_t GetDefaultPatch(int16_t, int16_t)
{
    return -1;
}

int32_t MapChannel(int16_t, int16_t, int32_t value)
{
    return value;
}
