// The engraving settings a document starts with, and the preference fields the score reads.
#include <gtest/gtest.h>

#include "score/CEngraverSettings.h"
#include "score/CPreferences.h"

namespace {

TEST(EngraverSettings, StartFromThePreferencesDefaultRecord)
{
    // Built without being handed any preferences, so the values below are the ones a new object
    // brings itself.
    const CEngraverSettings settings;
    struct Case {
        int offset;
        int16_t value;
    };
    const Case cases[] = {
        { EngravingRecord::kBarsPerSystem, 3 },       { EngravingRecord::kSystemsPerPage, 4 },
        { EngravingRecord::kStaffSpacing, 720 },      { EngravingRecord::kSystemSpacing, 1080 },
        { EngravingRecord::kGroupSpacing, 840 },      { EngravingRecord::kBarlineThickness, 15 },
        { EngravingRecord::kStaffLineThickness, 10 }, { EngravingRecord::kAccidentalGap, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings.Get(c.offset), c.value) << c.offset;
    }
    EXPECT_EQ(settings.GetStartGap(), 120);
    EXPECT_EQ(settings.GetKeyGap(false), 180);
    EXPECT_EQ(settings.GetKeyGap(true), 300);
    EXPECT_EQ(settings.GetMeterGap(), 240);
}

TEST(PreferencesDevices, DefaultsAndTheFourPortSettings)
{
    CPreferences prefs;
    EXPECT_FALSE(prefs.GetRemapUnknown());
    EXPECT_EQ(prefs.GetRemapPort(), 0);
    // The same three distances as kStaffSpacing, kSystemSpacing and kGroupSpacing in the test
    // above; a change of default has to reach both.
    EXPECT_EQ(prefs.GetStaffDistance(), 720);
    EXPECT_EQ(prefs.GetSystemDistance(), 1080);
    EXPECT_EQ(prefs.GetGroupDistance(), 840);
    // Each port gets its own number, 10 to 13, so every later check shows which of the four it has
    // read.
    for (int i = 0; i < CPreferences::kDefaultDeviceCount; ++i) {
        prefs.SetDefaultDevice(i, static_cast<int16_t>(10 + i));
    }
    EXPECT_EQ(prefs.GetDefaultDevice(3), 13);
    EXPECT_EQ(prefs.GetRemapPort(), 13) << "the remapping port is one of the four";
    // The block is read directly because the four settings do not lie side by side: ports 0 to 2
    // are 16-bit values at bytes 66, 108 and 146.
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 66), 10) << "the first click's port";
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 108), 11) << "the second click's port";
    EXPECT_EQ(LoadI16(prefs.GetBlock() + 146), 12) << "the selected output port";
    // One past the last index answers -1 and reads nothing from the block.
    EXPECT_EQ(prefs.GetDefaultDevice(4), -1);
}

} // namespace
