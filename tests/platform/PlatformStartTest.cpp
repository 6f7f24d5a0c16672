#include <gtest/gtest.h>

#include "platform/app/PlatformInfo.h"

// The GUI side starts headless and the MIDI backend library is linked and answers.
TEST(PlatformStart, StartsHeadlessAndReportsBackends)
{
    int argc = 1;
    char name[] = "platform_tests";
    char* argv[] = { name, nullptr };
    ASSERT_TRUE(StartPlatformGui(argc, argv));
    EXPECT_EQ(PlatformGuiName(), "offscreen");
    EXPECT_FALSE(MidiBackendVersion().empty());
    StopPlatformGui();
    EXPECT_TRUE(PlatformGuiName().empty());
}
