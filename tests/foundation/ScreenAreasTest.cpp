// The work area and the area below a caption, from the display's metrics.
#include "tests/platform/WinTestSupport.h"

#include "foundation/ScreenAreas.h"
#include "platform/shell/SystemMetrics.h"

using namespace wintest;

namespace {
class ScreenAreas : public WinTest {};
} // namespace

TEST_F(ScreenAreas, FollowTheDisplayMetrics)
{
    RECT work {};
    GetWorkArea(&work);
    EXPECT_GT(work.right - work.left, 0);
    EXPECT_GT(work.bottom - work.top, 0);
    RECT area {};
    GetCaptionScreenMetrics(&area);
    EXPECT_EQ(area.top, GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(area.right - area.left, GetSystemMetrics(SM_CXFULLSCREEN));
    EXPECT_EQ(area.bottom - area.top, GetSystemMetrics(SM_CYFULLSCREEN));
}
