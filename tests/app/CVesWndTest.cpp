// A score window placed from a saved rectangle: shrunk to fit the main frame's client area, never moved, a
// negative corner raised to 0, and a corner past the area kept inside it with a positive size.
#include <gtest/gtest.h>

#include "app/CVesWnd.h"

TEST(ScoreWindowPlacement, ASavedRectangleIsKeptInsideTheClientArea)
{
    const SIZE client { 800, 600 };
    const SIZE border { 4, 4 };
    struct Case {
        const char* name;
        RECT saved;
        RECT expected;
    };
    const Case cases[] = {
        { "inside", { 10, 20, 310, 220 }, { 10, 20, 310, 220 } },
        { "past the right and bottom edges: shrunk, not moved", { 600, 500, 1000, 900 }, { 600, 500, 796, 596 } },
        { "a negative corner is raised to 0, the far edge stays", { -50, -30, 200, 100 }, { 0, 0, 200, 100 } },
        { "a corner past the area keeps a positive size", { 900, 700, 1200, 900 }, { 795, 595, 796, 596 } },
        { "an empty area", { 10, 10, 100, 100 }, { 0, 0, 1, 1 } },
    };
    for (const Case& c : cases) {
        const SIZE area = std::string(c.name) == "an empty area" ? SIZE { 0, 0 } : client;
        const RECT r = CVesWnd::FitPlacement(c.saved, area, border);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
        EXPECT_GT(r.right, r.left) << c.name;
        EXPECT_GT(r.bottom, r.top) << c.name;
    }
}
