// Test entry point shared by every test program: tests run headless with no sound device, and never with the
// settings of the person running them (ctest names a folder in the build; a test program started by hand gets
// one in the temporary folder).
#include <gtest/gtest.h>
#include "document/FloorLinks.h"

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    ConnectFloors();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (std::getenv("XDG_CONFIG_HOME") == nullptr) {
        const std::filesystem::path config = std::filesystem::temp_directory_path() / "brevano-test-config";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
