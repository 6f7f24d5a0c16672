/*
 * Each chooser collects its rows, works out which row stands for the current value, runs the menu
 * and turns the picked row back into a value. Where a row number is not enough to tell the value,
 * a second vector runs parallel to the texts, and both must grow together. All menus pass through
 * RunPickerMenu, which decides between the box itself and an installed runner. The caller's value
 * is written only after the picked row has passed a range check, so a cancelled menu leaves it as
 * it was.
 */
#include "InstrMgr/MidiPickers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "InstrMgr/CCtrlMenu.h"
#include "InstrMgr/CGMPopup.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/CNameMgr.h"
#include "midi/CMidi.h"
#include "midi/EngineLinks.h"
#include "midi/PatchNames.h"
#include "score/CDevices.h"
#include "score/PortRecord.h"

namespace {

PickerMenuRunner& Runner()
{
    // A local static is built on first use, so the runner exists however early it is asked for.
    static PickerMenuRunner runner;
    return runner;
}

BOOL Run(CMenuBox& box, int x, int y, int16_t& item)
{
    return RunPickerMenu(box, x, y, item);
}

BOOL Fill(CMenuBox& box, const std::vector<std::string>& texts)
{
    // An empty list is refused here, so a chooser with nothing to offer ends before a menu is run.
    if (texts.empty() || !box.AllocItems(static_cast<int>(texts.size())))
        return FALSE;
    for (size_t i = 0; i < texts.size(); ++i)
        box.SetItemText(static_cast<int>(i), texts[i].c_str());
    return TRUE;
}

// A number pop-up of min..max; value in and out.
BOOL ChooseNumber(int x, int y, int min, int max, int16_t& value)
{
    std::vector<std::string> texts;
    for (int v = min; v <= max; ++v)
        texts.push_back(std::to_string(v));
    CMenuBox box;
    if (!Fill(box, texts))
        return FALSE;
    // Row 0 stands for min: in the range -64 to 63 a value of 0 preselects row 64. A value outside
    // the range preselects nothing.
    int16_t item = static_cast<int16_t>(value >= min && value <= max ? value - min : -1);
    if (!Run(box, x, y, item) || item < 0 || item > max - min)
        return FALSE;
    value = static_cast<int16_t>(min + item);
    return TRUE;
}

} // namespace

BOOL RunPickerMenu(CMenuBox& box, int x, int y, int16_t& item)
{
    if (box.GetCount() <= 0)
        return FALSE;
    if (Runner())
        return Runner()(box, x, y, item);
    return box.DoMenu(x, y, item);
}

PickerMenuRunner SetPickerMenuRunner(PickerMenuRunner runner)
{
    // Handing back the old runner lets a caller put it back afterwards.
    return std::exchange(Runner(), std::move(runner));
}

BOOL ChoosePort(const CDevices& table, int x, int y, int16_t& port, int16_t& channel, BOOL withChannels)
{
    std::vector<std::string> texts;
    std::vector<std::pair<int16_t, int16_t>> choices;
    int16_t item = -1;
    for (int i = 0; i < table.GetCount(); ++i) {
        const int16_t id = table.GetPortId(i);
        // The extra room is for the channel suffix that follows a port's name.
        char name[PortRecord::kNameSize + 16];
        if (!withChannels) {
            table.GetPortName(id, name, sizeof name);
            // The size before push_back is the row about to be added, so this test has to come
            // first.
            if (id == port)
                item = static_cast<int16_t>(texts.size());
            texts.push_back(name);
            // The caller's channel travels with the entry, so a choice without channels writes the
            // same channel back.
            choices.emplace_back(id, channel);
            continue;
        }
        bool any = false;
        for (int16_t c = 0; c < 16; ++c) {
            if (!table.IsChannelEnabled(id, c))
                continue;
            any = true;
            table.GetPortChannelName(id, c, name, sizeof name);
            if (id == port && c == channel)
                item = static_cast<int16_t>(texts.size());
            texts.push_back(name);
            choices.emplace_back(id, c);
        }
        // The port alone decides the preselection here, since the single row stands for the port
        // whatever channel was set.
        if (!any) {
            table.GetPortName(id, name, sizeof name);
            if (id == port)
                item = static_cast<int16_t>(texts.size());
            texts.push_back(name);
            choices.emplace_back(id, int16_t { 0 });
        }
    }
    CMenuBox box;
    if (!Fill(box, texts) || !Run(box, x, y, item) || item < 0 || item >= static_cast<int>(choices.size()))
        return FALSE;
    port = choices[static_cast<size_t>(item)].first;
    channel = choices[static_cast<size_t>(item)].second;
    return TRUE;
}

std::string NumberedPortText(const CDevices& table, int index, int channel)
{
    const int16_t id = table.GetPortId(index);
    std::string name;
    if (!NameMgr().GetAssignedInstrumentName(CNameMgr::OutputPortIndex(id), channel, &name)) {
        char portName[PortRecord::kNameSize + 1];
        table.GetPortName(id, portName, sizeof portName);
        name = portName;
    }
    char text[CMenuBox::kTextSize];
    // Index 0 is shown as 1. A name too long for a menu text is cut by snprintf.
    std::snprintf(text, sizeof text, "%hu - %s", static_cast<unsigned short>(index + 1), name.c_str());
    return text;
}

BOOL ChoosePortChannel(const CDevices& table, int x, int y, int16_t& port, int16_t channel)
{
    std::vector<std::string> texts;
    int16_t item = -1;
    for (int i = 0; i < table.GetCount(); ++i) {
        // Rows and table indexes are the same here, so the picked row leads straight to the port.
        if (table.GetPortId(i) == port)
            item = static_cast<int16_t>(i);
        texts.push_back(NumberedPortText(table, i, channel));
    }
    CMenuBox box;
    if (!Fill(box, texts) || !Run(box, x, y, item) || item < 0 || item >= table.GetCount())
        return FALSE;
    port = table.GetPortId(item);
    return TRUE;
}

BOOL ChooseInstrument(const CDevices&, int x, int y, int16_t port, int16_t channel, int32_t& value)
{
    // The banks of the instrument on the port and channel, each by the name of its patch list; the list for any
    // bank is the "None" entry (no bank select), first.
    const CDict<int32_t, CNameList*>& banks = NameMgr().GetPatchNameMap(CNameMgr::OutputPortIndex(port), channel);
    std::vector<std::string> texts;
    std::vector<int32_t> values;
    for (int i = 0; i < banks.GetCount(); ++i) {
        int32_t key = 0;
        CNameList* list = nullptr;
        banks.GetAssocAt(i, &key, &list);
        const int bank = CInstrument::KeyBank(key);
        if (bank == -1) {
            // The map may hold this key at any position. Inserting at the front of both vectors
            // puts "None" in row 0 and keeps texts and values paired.
            texts.insert(texts.begin(), "None");
            values.insert(values.begin(), -1);
        } else {
            texts.push_back(list->GetListName());
            values.push_back(bank);
        }
    }
    // This search waits until the list is complete, because a later insertion at the front would
    // shift a row found earlier.
    int16_t item = -1;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            item = static_cast<int16_t>(i);
    }
    CMenuBox box;
    if (!Fill(box, texts) || !Run(box, x, y, item) || item < 0 || item >= static_cast<int>(values.size()))
        return FALSE;
    value = values[static_cast<size_t>(item)];
    return TRUE;
}

BOOL ChoosePatch(int x, int y, int16_t port, int16_t channel, int32_t& patch, BOOL withNone)
{
    // The row of program 0. With "None" in the menu program 5 sits in row 6, and row 0 turns back
    // into -1.
    const int first = withNone ? 1 : 0;
    std::vector<std::string> names(128), numbers(128);
    std::vector<bool> named(128);
    // The rows pad each name on the left to this width so that the numbers line up, which is why
    // all names are fetched before the first row is formatted.
    size_t longest = 0;
    for (int program = 0; program < 128; ++program) {
        char name[CMenuBox::kTextSize], number[8];
        named[program] = FormatPatchName(port, channel, program, name, sizeof name, number, sizeof number) != FALSE;
        names[program] = name;
        numbers[program] = number;
        if (named[program])
            longest = std::max(longest, names[program].size());
    }
    std::vector<std::string> texts;
    if (withNone)
        texts.push_back("None");
    for (int program = 0; program < 128; ++program) {
        char text[CMenuBox::kTextSize];
        if (named[program]) {
            std::snprintf(text, sizeof text, "%*s: %s", static_cast<int>(longest), names[program].c_str(),
                          numbers[program].c_str());
        } else {
            // An unnamed program has nothing to align, so its row is made from an empty text and
            // the number program + 1.
            text[0] = '\0';
            PrefixItemNumber(text, sizeof text, program + 1, CMenuBox::kTextSize);
        }
        texts.push_back(text);
    }
    // From 256 up the value carries bank bytes above the program byte; only the lowest byte picks
    // the row.
    const bool hasBank = patch >= 256;
    const int current = patch == -1 ? -1 : (patch & 0xFF);
    int16_t item = -1;
    // A bank value with a program byte of 0xFF fails this test as well and so shows "None" when
    // the menu has it.
    if (current >= 0 && current < 128)
        item = static_cast<int16_t>(current + first);
    else if (withNone)
        item = 0;
    CMenuBox box;
    if (!Fill(box, texts) || !Run(box, x, y, item) || item < 0 || item >= static_cast<int>(texts.size()))
        return FALSE;
    const int program = item - first; // -1 for "None"
    // The upper three bytes are kept: 0x010205 becomes 0x010207 when program 7 is picked and
    // 0x0102FF for "None".
    if (hasBank)
        patch = static_cast<int32_t>((static_cast<uint32_t>(patch) & 0xFFFFFF00u) | (program < 0 ? 0xFFu : program));
    else
        patch = program;
    return TRUE;
}

BOOL ChooseGMPatch(int x, int y, int16_t& program, BOOL withNone)
{
    const int first = withNone ? 1 : 0;
    CGMPopup box;
    if (!box.Fill(withNone))
        return FALSE;
    int16_t item = -1;
    if (program >= 0 && program < 128)
        item = static_cast<int16_t>(program + first);
    else if (withNone)
        item = 0;
    // With "None" there are 129 rows, so row 128 is valid and gives program 127.
    if (!Run(box, x, y, item) || item < 0 || item >= 128 + first)
        return FALSE;
    program = static_cast<int16_t>(item - first);
    return TRUE;
}

BOOL ChooseController(int x, int y, int16_t port, int16_t channel, int16_t& controller)
{
    CCtrlMenu box;
    if (!box.Fill(port, channel))
        return FALSE;
    // Rows are the controller numbers themselves; an unknown value preselects nothing.
    int16_t item = static_cast<int16_t>(controller >= 0 && controller < 128 ? controller : -1);
    if (!Run(box, x, y, item) || item < 0 || item >= 128)
        return FALSE;
    controller = item;
    return TRUE;
}

BOOL ChooseChannel(int x, int y, int16_t& channel)
{
    // The menu counts from 1, so channel 9 is preselected as 10. The copy keeps the caller's
    // channel unchanged if the menu is cancelled.
    int16_t shown = static_cast<int16_t>(channel + 1);
    if (!ChooseNumber(x, y, 1, 16, shown))
        return FALSE;
    channel = static_cast<int16_t>(shown - 1);
    return TRUE;
}

BOOL ChooseSignedValue(int x, int y, int16_t& value)
{
    return ChooseNumber(x, y, -64, 63, value);
}

BOOL ChooseValue(int x, int y, int16_t& value)
{
    return ChooseNumber(x, y, 0, 127, value);
}

void InstallMidiThruChoosers()
{
    ThruChoosers choosers;
    choosers.portChannel = [](int x, int y, int16_t& port, int16_t& channel) {
        return ChoosePort(MidiOutPorts(), x, y, port, channel, TRUE) != FALSE;
    };
    choosers.patch = [](int x, int y, int16_t port, int16_t channel, int32_t& patch) {
        return ChoosePatch(x, y, port, channel, patch, TRUE) != FALSE;
    };
    choosers.apply = [] {
        // The engine is looked up at each call; while there is none, applying does nothing.
        if (CMidi* midi = GetMidi())
            midi->ApplyMidiThruSettings();
    };
    SetThruChoosers(std::move(choosers));
}
