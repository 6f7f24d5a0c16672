#include "midi/PatchNames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/ResString.h"
#include "items/PitchSpelling.h"
#include "midi/PatchRecord.h"
#include "platform/core/LittleEndian.h"

namespace {

void CopyText(const char* from, char* text, size_t size)
{
    if (text != nullptr && size > 0)
        std::snprintf(text, size, "%s", from);
}

} // namespace

int BuildPatchInfo(int16_t port, int16_t channel, int32_t patch, BYTE* record)
{
    std::memset(record, 0, PatchRecord::kSize);
    StoreI16(record + PatchRecord::kPatch, static_cast<int16_t>(patch));
    LookupPatchName(port, channel, patch, reinterpret_cast<char*>(record + PatchRecord::kName), PatchRecord::kNameSize);
    StoreI16(record + PatchRecord::kPort, port);
    StoreU8(record + PatchRecord::kChannel, static_cast<BYTE>(channel));
    std::memset(record + PatchRecord::kCode, 0xFF, 4);
    if (patch == -1)
        return 0;
    if (patch >= 0 && patch < 128) {
        StoreU16(record + PatchRecord::kKind, PatchRecord::kFourByteCode);
        record[PatchRecord::kCode + 3] = static_cast<BYTE>(patch);
        return 0;
    }
    if (patch >= 0 && patch < 256)
        return 0xFFFF;
    StoreU16(record + PatchRecord::kKind, PatchRecord::kFourByteCode);
    StoreU32(record + PatchRecord::kCode, static_cast<uint32_t>(patch));
    return 0;
}

int32_t FindPatchNumber(int16_t, int16_t, const char*)
{
    return -1;
}

BOOL LookupPatchName(int16_t, int16_t, int32_t, char* text, size_t size)
{
    // The instrument definitions give patch names; none are loaded yet.
    CopyText("", text, size);
    return FALSE;
}

BOOL FormatPatchName(int16_t port, int16_t channel, int32_t patch, char* name, size_t nameSize, char* number,
                     size_t numberSize)
{
    if (number != nullptr && numberSize > 0)
        std::snprintf(number, numberSize, "%d", (patch & 0xFF) + 1);
    if (LookupPatchName(port, channel, patch, name, nameSize))
        return TRUE;
    if (patch >= 0 && patch < 128)
        return GetGMPatchName(patch, name, nameSize);
    CopyText("", name, nameSize);
    return FALSE;
}

BOOL GetGMPatchName(int program, char* text, size_t size)
{
    if (program < 0 || program > 127) {
        CopyText("", text, size);
        return FALSE;
    }
    char buffer[kResStringSize];
    LoadResString(static_cast<UINT>(kGMNameStrings + program), buffer, sizeof buffer);
    CopyText(buffer, text, size);
    return TRUE;
}

void GetNoteName(int16_t, int16_t, int32_t, int note, char* text, size_t size)
{
    std::string name;
    FormatPitchWithOctave(note, 0, 0, name);
    CopyText(name.c_str(), text, size);
}

void GetControllerName(int16_t, int16_t, int controller, char* text, size_t size)
{
    if (controller < 0 || controller > 127) {
        CopyText("", text, size);
        return;
    }
    char buffer[kResStringSize];
    LoadResString(static_cast<UINT>(kControllerNameStrings + controller), buffer, sizeof buffer);
    CopyText(buffer, text, size);
}
