// The MIDI pickers through a scripted menu runner: the entries each picker offers, the entry it preselects, and
// the value a pick (or a cancel) leaves.
#include "tests/app/AppTestSupport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "InstrMgr/CCtrlMenu.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/MidiPickers.h"
#include "midi/EngineLinks.h"
#include "score/CDevices.h"
#include "score/PortRecord.h"

namespace {

// Replaces the menu that a picker would show with a scripted one. The runner copies the rows on
// offer and the preselected row into the fixture, then returns the row in pick or cancels. Each
// test sets pick, calls a picker and compares both the copies and the value it was given. Wrappers
// turn the different picker signatures into one form on a 64-bit value, so that a single table can
// cover them.
class MidiPickers : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        // The item carries the preselected row in and the chosen row out, so it is copied before
        // it is overwritten.
        m_previous = SetPickerMenuRunner([this](CMenuBox& box, int, int, int16_t& item) {
            entries.clear();
            for (int i = 0; i < box.GetCount(); ++i) {
                char text[CMenuBox::kTextSize];
                box.GetItemText(i, text, sizeof text);
                entries.push_back(text);
            }
            preselected = item;
            columns = -1;
            // Only a controller menu is laid out, because the column count is known after
            // CalcLayout. For other boxes columns stays at -1.
            if (dynamic_cast<CCtrlMenu*>(&box) != nullptr) {
                box.CalcLayout();
                columns = box.GetColumns();
            }
            // A cancel leaves the item as it was and returns FALSE.
            if (pick < 0)
                return FALSE;
            item = static_cast<int16_t>(pick);
            return TRUE;
        });
    }
    void TearDown() override
    {
        // The scripted runner holds a pointer to this fixture, so the earlier one is put back
        // before the fixture goes away.
        SetPickerMenuRunner(m_previous);
        apptest::AppTest::TearDown();
    }

    int pick { -1 }; // the row the scripted user releases on; -1 cancels
    std::vector<std::string> entries;
    // -1 is a real outcome, meaning that no row is preselected, so the starting value is -2.
    int preselected { -2 };
    int columns { -1 };

private:
    PickerMenuRunner m_previous;
};

struct Case {
    const char* what;
    std::function<BOOL(int64_t& value)> run; // runs the picker on the value
    int64_t value;
    int pick;
    std::vector<std::pair<int, std::string>> entries; // (row, text) the box must offer
    int count;                                        // its number of rows
    int preselected;
    BOOL result;
    int64_t expected;
};

CDevices& TwoPorts()
{
    static CDevices table;
    // The table is static and shared by the cases, so the ports are added only on the first call.
    if (table.GetCount() == 0) {
        // Each set bit of the mask offers one channel, bit 0 being channel 1 and bit 15 channel
        // 16. A mask of 0, as for "Pads", gives a single row without a channel number.
        table.AddPort(4, PortRecord::kOutput, 0x8001, "Keys"); // channels 1 and 16
        table.AddPort(7, PortRecord::kOutput, 0x0000, "Pads");
    }
    return table;
}

// The port and channel packed as port * 100 + channel.
std::function<BOOL(int64_t&)> PortWithChannels()
{
    // 415 stands for port 4 and channel 15, which is the row "Keys-16". Choosing "Pads" gives port
    // 7 and channel 0, packed as 700.
    return [](int64_t& v) {
        int16_t port = static_cast<int16_t>(v / 100), channel = static_cast<int16_t>(v % 100);
        const BOOL ok = ChoosePort(TwoPorts(), 10, 10, port, channel, TRUE);
        v = port * 100 + channel;
        return ok;
    };
}

std::function<BOOL(int64_t&)> Patch(BOOL withNone)
{
    return [withNone](int64_t& v) {
        int32_t patch = static_cast<int32_t>(v);
        const BOOL ok = ChoosePatch(10, 10, 0, 0, patch, withNone);
        v = patch;
        return ok;
    };
}

std::function<BOOL(int64_t&)> GMPatch(BOOL withNone)
{
    return [withNone](int64_t& v) {
        int16_t program = static_cast<int16_t>(v);
        const BOOL ok = ChooseGMPatch(10, 10, program, withNone);
        v = program;
        return ok;
    };
}

// The picker is a template argument, so the lambda needs no capture and one wrapper serves the
// three number pickers.
template <BOOL (*Choose)(int, int, int16_t&)> std::function<BOOL(int64_t&)> Number()
{
    return [](int64_t& v) {
        int16_t value = static_cast<int16_t>(v);
        const BOOL ok = Choose(10, 10, value);
        v = value;
        return ok;
    };
}

} // namespace

TEST_F(MidiPickers, EntriesPreselectionAndResults)
{
    const std::function<BOOL(int64_t&)> controller = [](int64_t& v) {
        int16_t c = static_cast<int16_t>(v);
        const BOOL ok = ChooseController(10, 10, 0, 0, c);
        v = c;
        return ok;
    };
    const std::function<BOOL(int64_t&)> portOnly = [](int64_t& v) {
        // ChoosePort needs a channel even when only ports are offered; this one is a filler and is
        // not checked.
        int16_t port = static_cast<int16_t>(v), channel = 3;
        const BOOL ok = ChoosePort(TwoPorts(), 10, 10, port, channel, FALSE);
        v = port;
        return ok;
    };
    const std::function<BOOL(int64_t&)> portNumbered = [](int64_t& v) {
        int16_t port = static_cast<int16_t>(v);
        const BOOL ok = ChoosePortChannel(TwoPorts(), 10, 10, port, 2);
        v = port;
        return ok;
    };
    // A None row moves the others down by one, so program 5 is preselected at row 6 and picking
    // row 4 gives program 3. 16908293 is 0x01020005: a pick replaces the low byte and keeps the
    // bytes above it, so row 9 gives 0x01020009. None on such a value sets the low byte to 255,
    // while on a plain program it gives -1. Signed values start at -64, so row 127 is 63. The
    // value 200 has no row, hence the preselection of -1.
    const Case cases[] = {
        { "port and channels",
          PortWithChannels(),
          415,
          2,
          { { 0, "Keys-1" }, { 1, "Keys-16" }, { 2, "Pads" } },
          3,
          1,
          TRUE,
          700 },
        { "port and channels, cancelled", PortWithChannels(), 415, -1, {}, 3, 1, FALSE, 415 },
        { "ports only", portOnly, 7, 0, { { 0, "Keys" }, { 1, "Pads" } }, 2, 1, TRUE, 4 },
        { "numbered ports", portNumbered, 4, 1, { { 0, "1 - Keys" }, { 1, "2 - Pads" } }, 2, 0, TRUE, 7 },
        { "bank value keeps its banks", Patch(FALSE), 16908293, 9, {}, 128, 5, TRUE, 16908297 },
        { "None on a program", Patch(TRUE), 5, 0, { { 0, "None" } }, 129, 6, TRUE, -1 },
        { "a program on none", Patch(TRUE), -1, 4, {}, 129, 0, TRUE, 3 },
        { "None on a bank value", Patch(TRUE), 16908293, 0, {}, 129, 6, TRUE, 16908543 },
        { "GM with None", GMPatch(TRUE), 4, 1, { { 0, "None" }, { 1, "  1. Acoustic grand piano" } }, 129, 5, TRUE, 0 },
        { "GM with None, None picked", GMPatch(TRUE), 4, 0, {}, 129, 5, TRUE, -1 },
        { "GM without None", GMPatch(FALSE), 4, 1, { { 127, "128. Gunshot" } }, 128, 4, TRUE, 1 },
        { "controller", controller, 7, 64, { { 7, "  7. Volume" }, { 64, " 64. Sustain Pedal" } }, 128, 7, TRUE, 64 },
        { "channel", Number<ChooseChannel>(), 9, 0, { { 0, "1" }, { 15, "16" } }, 16, 9, TRUE, 0 },
        { "signed value", Number<ChooseSignedValue>(), -64, 127, { { 0, "-64" }, { 127, "63" } }, 128, 0, TRUE, 63 },
        { "value", Number<ChooseValue>(), 200, 100, { { 0, "0" } }, 128, -1, TRUE, 100 },
    };
    for (const Case& c : cases) {
        // The runner reads pick while the picker is running, so it is set before the call.
        pick = c.pick;
        int64_t value = c.value;
        EXPECT_EQ(c.run(value), c.result) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
        EXPECT_EQ(static_cast<int>(entries.size()), c.count) << c.what;
        EXPECT_EQ(preselected, c.preselected) << c.what;
        for (const auto& [row, text] : c.entries) {
            // A short list ends the test here instead of being read past its end.
            ASSERT_LT(row, static_cast<int>(entries.size())) << c.what;
            EXPECT_EQ(entries[static_cast<size_t>(row)], text) << c.what << " row " << row;
        }
    }
}

// The position of ": " in the first entry is the measure for the others, so the names end in one
// column. The numbers after it are not padded, as ": 1" and ": 128" show.
TEST_F(MidiPickers, PatchNamesAreRightAlignedBeforeTheirNumbers)
{
    pick = -1;
    int32_t patch = 0;
    EXPECT_FALSE(ChoosePatch(10, 10, 0, 0, patch, FALSE));
    ASSERT_EQ(entries.size(), 128u);
    const size_t colon = entries[0].find(": ");
    ASSERT_NE(colon, std::string::npos);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].find(": "), colon) << entries[i];
    EXPECT_EQ(entries[0].substr(entries[0].size() - 3), ": 1");
    EXPECT_EQ(entries[127].substr(entries[127].size() - 5), ": 128");
    EXPECT_NE(entries[127].find("Gunshot"), std::string::npos);
    EXPECT_EQ(patch, 0) << "cancelled";
}

TEST_F(MidiPickers, ControllersShowInThreeColumnsAndAnEmptyTableOffersNothing)
{
    pick = -1;
    int16_t controller = 0;
    ChooseController(10, 10, 0, 0, controller);
    EXPECT_EQ(columns, CCtrlMenu::kColumns);
    CDevices empty;
    int16_t port = 0, channel = 0;
    // The runner clears this list whenever a menu is shown, so finding the marker afterwards
    // proves that the picker returned without one.
    entries = { "untouched" };
    EXPECT_FALSE(ChoosePort(empty, 10, 10, port, channel, TRUE));
    EXPECT_EQ(entries, std::vector<std::string> { "untouched" }) << "no box is shown";
    int32_t instrument = 5;
    EXPECT_FALSE(ChooseInstrument(TwoPorts(), 10, 10, 4, 0, instrument)) << "no instruments are defined";
    EXPECT_EQ(instrument, 5);
}

TEST_F(MidiPickers, TheThruButtonsChooseThroughThePickers)
{
    // The choosers are shared by the program, so the earlier ones are kept and put back at the
    // end.
    const ThruChoosers previous = GetThruChoosers();
    InstallMidiThruChoosers();
    // Calling an empty std::function throws, so the test stops here if no patch chooser was
    // installed.
    ASSERT_TRUE(GetThruChoosers().patch);
    // Row 0 is None only if the chooser asks for that row; without it the same pick would give
    // program 0 instead of -1.
    pick = 0;
    int32_t patch = 5;
    EXPECT_TRUE(GetThruChoosers().patch(1, 1, 0, 0, patch));
    EXPECT_EQ(patch, -1) << "the thru patch offers None";
    EXPECT_TRUE(GetThruChoosers().portChannel);
    EXPECT_TRUE(GetThruChoosers().apply);
    SetThruChoosers(previous);
}
