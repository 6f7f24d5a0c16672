// Shell services: one running copy of the program at a time, with a later copy handing its command line on.
#include "tests/platform/WinTestSupport.h"

#include <unistd.h>

#include "platform/shell/SingleInstance.h"

using namespace wintest;

namespace {
class AppShell : public WinTest {};
} // namespace

TEST_F(AppShell, SecondCopyHandsItsCommandLineToTheFirst)
{
    std::string key = "brevano-test-" + std::to_string(getpid());
    CSharedInstanceData first(key.c_str());
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.IncrementCounter(), 0) << "the first copy";
    HWND main = MakeTop(0, 0, 100, 100);
    HWND other = MakeTop(200, 0, 100, 100);
    std::vector<std::string> received;
    first.SetRequestHandler([&](const std::vector<std::string>& args) { received = args; });

    CSharedInstanceData second(key.c_str());
    EXPECT_FALSE(second.BringFirstToFront({ "x.brv" })) << "no main window yet";
    first.SetMainWindow(main);
    EXPECT_EQ(second.IncrementCounter(), 1) << "another copy runs";
    EXPECT_TRUE(second.HasMainWindow());
    SetActiveWindow(other);
    ASSERT_TRUE(second.BringFirstToFront({ "score.brv", "/p" }));
    EXPECT_EQ(first.PollRequests(), 1);
    EXPECT_EQ(received, (std::vector<std::string> { "score.brv", "/p" }));
    EXPECT_EQ(GetActiveWindow(), main) << "the first copy came to the front";
    EXPECT_EQ(first.PollRequests(), 0) << "a request is taken once";
    // The second copy ends: the counter goes back; the first copy's handle stays.
    EXPECT_EQ(second.DecrementCounter(), 0);
    EXPECT_TRUE(first.HasMainWindow());
    EXPECT_EQ(first.DecrementCounter(), -1);
    first.SetMainWindow(nullptr);
    EXPECT_FALSE(second.HasMainWindow());
}
