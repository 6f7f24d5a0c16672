// Patch names and the patch record: General MIDI and controller names, number texts, and the selection code the
// record carries for each kind of patch value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "midi/PatchNames.h"
#include "platform/core/LittleEndian.h"
#include "score/PatchRecord.h"

// Checks the texts shown for patches, controllers and notes, then the bytes of the record built
// for a patch. Text buffers start with content or are reused, so an empty result proves that the
// call cleared them. The number text is one above the patch's low byte: 16908293 ends in 5 and
// reads "6".
TEST(PatchNames, GeneralMidiNamesAndNumberTexts)
{
    struct Case {
        int32_t patch;
        BOOL named;
        const char* name;
        const char* number;
    };
    const Case cases[] = {
        { 0, TRUE, "Acoustic grand piano", "1" },
        { 127, TRUE, "Gunshot", "128" },
        { 200, FALSE, "", "201" },
        { 16908293, FALSE, "", "6" },
    };
    for (const Case& c : cases) {
        char name[64] = "x", number[8] = "";
        EXPECT_EQ(FormatPatchName(0, 0, c.patch, name, sizeof name, number, sizeof number), c.named) << c.patch;
        EXPECT_STREQ(name, c.name) << c.patch;
        EXPECT_STREQ(number, c.number) << c.patch;
    }
    char text[64] = "x";
    EXPECT_FALSE(GetGMPatchName(128, text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(GetGMPatchName(-1, text, sizeof text));
}

TEST(PatchNames, ControllersAndNotesFallBackToStandardNames)
{
    char text[64];
    GetControllerName(0, 0, 7, text, sizeof text);
    EXPECT_STREQ(text, "Volume");
    GetControllerName(0, 0, 64, text, sizeof text);
    EXPECT_STREQ(text, "Sustain Pedal");
    GetControllerName(0, 0, 127, text, sizeof text);
    EXPECT_STREQ(text, "Poly On");
    GetControllerName(0, 0, 128, text, sizeof text);
    EXPECT_STREQ(text, "");
    // Only the digit 4 is required for key 60, so the spelling of the rest stays free.
    GetNoteName(0, 9, -1, 60, text, sizeof text);
    EXPECT_NE(std::string(text).find('4'), std::string::npos) << text;
}

TEST(PatchNames, ThePatchRecordCarriesTheSelectionCode)
{
    struct Case {
        int32_t patch;
        int result;
        uint16_t kind;
        BYTE code[4];
    };
    // A refused patch such as 200 returns 0xFFFF, which is 65535 in the int result and not -1, and
    // its record still holds kind 0 and a code of 0xFF bytes.
    const Case cases[] = {
        { -1, 0, 0, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { 5, 0, 4, { 0xFF, 0xFF, 0xFF, 5 } },
        { 200, 0xFFFF, 0, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { 0x01020005, 0, 4, { 0x05, 0x00, 0x02, 0x01 } }, // the value's bytes, little-endian
    };
    for (const Case& c : cases) {
        BYTE record[PatchRecord::kSize];
        // The 0xAB fill makes a field that BuildPatchInfo leaves unwritten differ from the
        // expected value.
        std::memset(record, 0xAB, sizeof record);
        EXPECT_EQ(BuildPatchInfo(3, 9, c.patch, record), c.result) << c.patch;
        EXPECT_EQ(LoadU16(record + PatchRecord::kKind), c.kind) << c.patch;
        EXPECT_EQ(std::memcmp(record + PatchRecord::kCode, c.code, 4), 0) << c.patch;
        // Port and channel are expected for every case, the refused one included.
        EXPECT_EQ(LoadI16(record + PatchRecord::kPort), 3);
        EXPECT_EQ(LoadU8(record + PatchRecord::kChannel), 9);
        EXPECT_EQ(record[PatchRecord::kName], 0) << "no instrument definitions name it";
    }
}
