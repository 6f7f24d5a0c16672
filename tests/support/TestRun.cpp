/*
 * Settles the environment before GoogleTest starts and runs the tests; both variables are filled
 * in only when unset, so a caller's value wins.
 */
#include "tests/support/TestRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int RunTestsHeadless(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (std::getenv("XDG_CONFIG_HOME") == nullptr) {
        const std::filesystem::path config = std::filesystem::temp_directory_path() / "brevano-test-config";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
