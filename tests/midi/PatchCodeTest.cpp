// Patch values turned into the codes the engine sends.
#include <gtest/gtest.h>

#include <vector>

#include "score/PatchCode.h"

namespace {

// Checks how a patch value splits into a four-byte code and which values are refused with -1. The
// program sits in the low byte and the two bank bytes in the top half: 16908293 is 0x01020005,
// giving 1, 2 and 5.
TEST(PatchCode, PatchValuesGiveTheseCodes)
{
    struct Case {
        const char* name;
        int32_t patch;
        BOOL forceBank;
        int result;
        std::vector<BYTE> code;
    };
    // 0xFF marks a byte that is not sent. In 0x80FE0005 both bank bytes, 0x80 and 0xFE, are above
    // 127, so only program 5 remains.
    const std::vector<Case> cases = {
        { "program 5", 5, FALSE, 0, { 0xFF, 0xFF, 0xFF, 5 } },
        { "program 5 with bank select", 5, TRUE, 0, { 0xFF, 0, 0, 5 } },
        { "bank 1/2 program 5", 16908293, FALSE, 0, { 0xFF, 1, 2, 5 } },
        { "bits 8 to 15 are ignored", 16908293 + 0x3400, FALSE, 0, { 0xFF, 1, 2, 5 } },
        { "a bank byte of 128 or more is not sent",
          static_cast<int32_t>(0x80FE0005u),
          FALSE,
          0,
          { 0xFF, 0xFF, 0xFF, 5 } },
        { "program 127", 127, FALSE, 0, { 0xFF, 0xFF, 0xFF, 127 } },
        { "none", -1, TRUE, -1, {} },
        { "200 is no program", 200, FALSE, -1, {} },
        { "-2 is no program", -2, TRUE, -1, {} },
        { "a bank with program 128", 0x01020080, FALSE, -1, {} },
    };
    for (const Case& c : cases) {
        // The nonzero start values expose a byte that a successful call leaves unwritten.
        BYTE code[4] { 1, 2, 3, 4 };
        EXPECT_EQ(BuildPatchCode(0, 0, c.patch, code, c.forceBank), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(std::vector<BYTE>(code, code + 4), c.code) << c.name;
        }
    }
    const BYTE code[4] { 0xFF, 1, 2, 5 };
    // The first code byte becomes the most significant one.
    EXPECT_EQ(PackPatchCode(code), 0xFF010205u);
}

// Programs outside 0 to 127 become patch -1, and a banked patch gives back its program alone.
TEST(PatchCode, ProgramsAndPatches)
{
    EXPECT_EQ(PatchFromProgram(0, 0, 127), 127);
    EXPECT_EQ(PatchFromProgram(0, 0, 128), -1);
    EXPECT_EQ(PatchFromProgram(0, 0, -3), -1);
    EXPECT_EQ(ProgramFromPatch(0, 0, -1), -1);
    EXPECT_EQ(ProgramFromPatch(0, 0, 16908293), 5);
    EXPECT_EQ(GetProgramCount(0, 0), 128);
    EXPECT_EQ(GetDefaultPatch(0, 0), -1);
}

} // namespace
