#include "midi/PatchNames.h"

#include <cstring>

#include "midi/PatchRecord.h"
#include "platform/core/LittleEndian.h"

int BuildPatchInfo(int16_t port, int16_t channel, int32_t patch, BYTE* record)
{
    std::memset(record, 0, PatchRecord::kSize);
    StoreI16(record + PatchRecord::kPatch, static_cast<int16_t>(patch));
    LookupPatchName(port, channel, patch, reinterpret_cast<char*>(record + PatchRecord::kName), PatchRecord::kNameSize);
    StoreI16(record + PatchRecord::kPort, port);
    StoreU8(record + PatchRecord::kChannel, static_cast<BYTE>(channel));
    return 0;
}

int32_t FindPatchNumber(int16_t, int16_t, const char*)
{
    return -1;
}

BOOL LookupPatchName(int16_t, int16_t, int32_t, char* text, size_t size)
{
    // The instrument definitions give patch names; none are loaded yet.
    if (text != nullptr && size > 0) {
        text[0] = '\0';
    }
    return FALSE;
}
