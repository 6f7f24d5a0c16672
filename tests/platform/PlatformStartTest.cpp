#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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

// A print searches only the plug-in folder beside the program, and only while the plug-in is really there: a
// folder without it, or with a link that leads nowhere, would leave the print without a platform.
TEST(PlatformStart, PrintPluginFolderOnlyWhenItsPluginIsThere)
{
#ifndef BREVANO_OFFSCREEN_PLUGIN
    GTEST_SKIP() << "the build found no offscreen plug-in to link";
#else
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("brevano-plugins-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string plugin = BREVANO_OFFSCREEN_PLUGIN;
    const auto make = [&](const char* name, const char* content, const char* linkTarget) {
        const fs::path folder = root / name;
        fs::create_directories(folder / "print-plugins" / "platforms");
        const fs::path file = folder / "print-plugins" / "platforms" / plugin;
        if (content)
            std::ofstream(file) << content;
        if (linkTarget)
            fs::create_symlink(linkTarget, file);
        return folder.string();
    };
    std::ofstream(root / "real.so") << "plug-in";
    struct Case {
        std::string folder;
        bool used;
    };
    const Case cases[] = {
        { make("file", "plug-in", nullptr), true },
        { make("link", nullptr, (root / "real.so").c_str()), true },
        { make("dangling", nullptr, (root / "gone.so").c_str()), false },
        { make("empty", nullptr, nullptr), false },
        { (root / "absent").string(), false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffscreenPluginFolder(c.folder), c.used ? c.folder + "/print-plugins" : "") << c.folder;
    fs::remove_all(root);
#endif
}
