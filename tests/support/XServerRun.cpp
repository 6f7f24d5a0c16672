/*
 * The outer run starts its own executable again through a shell command, and the environment
 * variable set in that command is how the inner run knows itself.
 */
#include "tests/support/XServerRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

bool InsideXServerRun()
{
    return std::getenv("BREVANO_SMOKE_X") != nullptr;
}

void RunUnderXServer(const std::string& filter, const std::filesystem::path& shot, const std::string& screen)
{
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    // A picture left by an earlier run would satisfy the checks below even if this run drew
    // nothing.
    std::filesystem::remove(shot);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string command = "xvfb-run -a -s '-screen 0 " + screen +
                                "' env BREVANO_SMOKE_X=1 QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 '" + self +
                                "' --gtest_filter=" + filter + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the run under the X server failed";
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}
