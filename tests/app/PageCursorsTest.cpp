// The page's cursors come from the program's cursor table with their pictures and hot spots: the cross-hairs
// point where their lines meet, the I-beam at its middle.
#include "tests/platform/WinTestSupport.h"

#include "app/CPageDispatch.h"
#include "foundation/AppCursor.h"
#include "platform/gdi/GdiObjects.h"

using namespace wintest;

namespace {

class PageCursors : public WinTest {
protected:
    void TearDown() override
    {
        SetCursor(nullptr);
        WinTest::TearDown();
    }
};

TEST_F(PageCursors, EachHasItsPictureAndHotSpot)
{
    const struct {
        int id;
        DWORD hotX, hotY;
    } rows[] = {
        { kCursorCrossHair, 7, 7 },   { kCursorEraser, 7, 7 },     { kCursorScale, 7, 7 },
        { kCursorBelowStaff, 7, 11 }, { kCursorAboveStaff, 7, 4 }, { kCursorText, 2, 8 },
    };
    for (const auto& row : rows) {
        SetAppCursor(row.id);
        ASSERT_EQ(CursorResourceId(GetCursor()), row.id);
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(GetCursor(), &info)) << "cursor " << row.id;
        EXPECT_EQ(info.xHotspot, row.hotX) << row.id;
        EXPECT_EQ(info.yHotspot, row.hotY) << row.id;
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
}

} // namespace
