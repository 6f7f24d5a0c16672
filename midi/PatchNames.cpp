/*
 * Turns patch, note and controller numbers into names, asking the installed instrument manager
 * first and only while its definitions are loaded. LookupPatchName is the common path for patches:
 * BuildPatchInfo fills a record's name through it, and FormatPatchName adds the General MIDI names
 * as a fallback. Names are gathered in a local string or buffer and then copied out, cut to the
 * caller's size.
 */
#include "midi/PatchNames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/ResString.h"
#include "items/PitchSpelling.h"
#include "midi/InstrumentManager.h"
#include "platform/core/LittleEndian.h"
#include "score/PatchRecord.h"

namespace {

void PatchNamesCopyText(const char* from, char* text, size_t size)
{
    // A null or zero-sized buffer is skipped, so callers may leave out a text; a longer name is
    // cut and still terminated.
    if (text != nullptr && size > 0)
        std::snprintf(text, size, "%s", from);
}

// The name manager's form of a patch value: a plain program (below 256) selects no bank, which it writes as bits
// 8-31 all ones.
int32_t PackedPatch(int32_t patch)
{
    // For example, 5 becomes 0xFFFFFF05, while 300 and -1 pass unchanged.
    return patch >= 0 && patch < 256 ? static_cast<int32_t>(0xFFFFFF00u | static_cast<uint32_t>(patch)) : patch;
}

// Whether the instrument definitions can answer: they are loaded with the MIDI engine.
bool DefinitionsLoaded()
{
    const InstrumentManager& manager = GetInstrumentManager();
    return manager.definitionsLoaded && manager.definitionsLoaded();
}

} // namespace

int BuildPatchInfo(int16_t port, int16_t channel, int32_t patch, BYTE* record)
{
    std::memset(record, 0, PatchRecord::kSize);
    StoreI16(record + PatchRecord::kPatch, static_cast<int16_t>(patch));
    LookupPatchName(port, channel, patch, reinterpret_cast<char*>(record + PatchRecord::kName), PatchRecord::kNameSize);
    StoreI16(record + PatchRecord::kPort, port);
    StoreU8(record + PatchRecord::kChannel, static_cast<BYTE>(channel));
    // All ones is the code for no patch; a plain program then replaces only the last byte, so 5
    // gives FF FF FF 05.
    std::memset(record + PatchRecord::kCode, 0xFF, 4);
    if (patch == -1)
        return 0;
    if (patch >= 0 && patch < 128) {
        StoreU16(record + PatchRecord::kKind, PatchRecord::kFourByteCode);
        record[PatchRecord::kCode + 3] = static_cast<BYTE>(patch);
        return 0;
    }
    // 128-255 is refused, with the kind still zero and the code all ones, though the port, channel
    // and number are already stored.
    if (patch >= 0 && patch < 256)
        return 0xFFFF;
    StoreU16(record + PatchRecord::kKind, PatchRecord::kFourByteCode);
    StoreU32(record + PatchRecord::kCode, static_cast<uint32_t>(patch));
    return 0;
}

int32_t FindPatchNumber(int16_t port, int16_t channel, const char* name)
{
    // -1 is also the value for no patch, so a failed search can be passed on as one.
    if (!DefinitionsLoaded() || name == nullptr || name[0] == '\0')
        return -1;
    const InstrumentManager& manager = GetInstrumentManager();
    return manager.findPatch ? manager.findPatch(port, channel, name) : -1;
}

BOOL LookupPatchName(int16_t port, int16_t channel, int32_t patch, char* text, size_t size)
{
    // -1 and 128-255 are no patch.
    std::string name;
    const bool isPatch = patch != -1 && (patch < 128 || patch > 255);
    const InstrumentManager& manager = GetInstrumentManager();
    const BOOL found = DefinitionsLoaded() && isPatch && manager.patchName
                           ? manager.patchName(port, channel, PackedPatch(patch), &name)
                           : FALSE;
    // Copied on failure too, so the caller's buffer never keeps an earlier name.
    PatchNamesCopyText(name.c_str(), text, size);
    return found;
}

BOOL FormatPatchName(int16_t port, int16_t channel, int32_t patch, char* name, size_t nameSize, char* number,
                     size_t numberSize)
{
    // Written before the lookup, so the number is there even when no name is found. It counts the
    // low byte from 1: patch 300 is 0x12C, its low byte 44, shown as 45.
    if (number != nullptr && numberSize > 0)
        std::snprintf(number, numberSize, "%d", (patch & 0xFF) + 1);
    if (LookupPatchName(port, channel, patch, name, nameSize))
        return TRUE;
    // Only a plain program has a General MIDI name; a value with bank bits ends with an empty name
    // and FALSE.
    if (patch >= 0 && patch < 128)
        return GetGMPatchName(patch, name, nameSize);
    PatchNamesCopyText("", name, nameSize);
    return FALSE;
}

BOOL GetGMPatchName(int program, char* text, size_t size)
{
    if (program < 0 || program > 127) {
        PatchNamesCopyText("", text, size);
        return FALSE;
    }
    char buffer[kResStringSize];
    // The name strings have consecutive ids in program order, which the range check above relies
    // on.
    LoadResString(static_cast<UINT>(kGMNameStrings + program), buffer, sizeof buffer);
    PatchNamesCopyText(buffer, text, size);
    return TRUE;
}

void GetNoteName(int16_t port, int16_t channel, int32_t patch, int note, char* text, size_t size)
{
    std::string name;
    const InstrumentManager& manager = GetInstrumentManager();
    // Without definitions the note gets its pitch name; with them loaded but no noteName entry,
    // the text comes out empty.
    if (!DefinitionsLoaded())
        FormatPitchWithOctave(note, 0, 0, name);
    else if (manager.noteName)
        manager.noteName(port, channel, PackedPatch(patch), note, &name);
    PatchNamesCopyText(name.c_str(), text, size);
}

void GetControllerName(int16_t port, int16_t channel, int controller, char* text, size_t size)
{
    if (controller < 0 || controller > 127) {
        PatchNamesCopyText("", text, size);
        return;
    }
    // The instrument's list names the controller; one it leaves as a number takes its standard name.
    std::string name;
    if (const InstrumentManager& manager = GetInstrumentManager(); DefinitionsLoaded() && manager.controllerName)
        manager.controllerName(port, channel, controller, &name);
    // A name that is just the number, such as "7" for controller 7, counts as none.
    if (!name.empty() && name != std::to_string(controller)) {
        PatchNamesCopyText(name.c_str(), text, size);
        return;
    }
    char buffer[kResStringSize];
    LoadResString(static_cast<UINT>(kControllerNameStrings + controller), buffer, sizeof buffer);
    PatchNamesCopyText(buffer, text, size);
}
