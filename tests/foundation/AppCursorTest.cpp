// The program's cursors set by id, hiding and showing whatever the show count was, and the busy cursor kept
// alive by steps more than 8 ticks apart, on the virtual clock.
#include "tests/platform/WinTestSupport.h"

#include "foundation/AppCursor.h"
#include "platform/gdi/GdiObjects.h"

using namespace wintest;

namespace {
class AppCursor : public WinTest {
protected:
    void TearDown() override
    {
        BeginBusyCursor(FALSE);
        SetCursor(nullptr);
        WinTest::TearDown();
    }
};
} // namespace

TEST_F(AppCursor, ProgramCursorsShowTheirPictures)
{
    for (int id : { 200, 201, 202, 502, 511, 513 }) {
        SetAppCursor(id);
        ASSERT_EQ(CursorResourceId(GetCursor()), id);
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(GetCursor(), &info)) << "cursor " << id << " has a picture";
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
    EXPECT_NE(LoadCursor(nullptr, "INM_DRAGCOPY"), nullptr);
    SetArrowCursor();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(AppCursor, HideAndShowCrossZeroWhateverCameBefore)
{
    for (int start : { -3, 0, 2 }) {
        while (ShowCursor(FALSE) > start) {
        }
        while (ShowCursor(TRUE) < start) {
        }
        HideMouseCursor();
        EXPECT_LT(ShowCursor(TRUE) - 1, 0) << "from " << start << ": hidden";
        ShowCursor(FALSE);
        ShowMouseCursor();
        EXPECT_GE(ShowCursor(FALSE) + 1, 0) << "from " << start << ": shown";
        ShowCursor(TRUE);
    }
    // Back to the count the other tests start from.
    int count = ShowCursor(TRUE);
    while (count > 0)
        count = ShowCursor(FALSE);
}

TEST_F(AppCursor, BusyCursorStepsOnlyWhileArmedAndAfterEightTicks)
{
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    struct Step {
        const char* name;
        BOOL arm; // -1: leave as it is
        DWORD ms;
        bool shown;
    };
    const Step steps[] = {
        { "disarmed, long after", -1, 1000, false }, { "armed, 8 ticks on", TRUE, 134, false },
        { "armed, 9 ticks on", -1, 17, true },       { "just stepped", -1, 100, false },
        { "disarmed", FALSE, 1000, false },
    };
    for (const Step& s : steps) {
        if (s.arm != -1)
            BeginBusyCursor(s.arm);
        SetCursor(arrow);
        AdvanceVirtualClock(s.ms);
        UpdateBusyCursor();
        EXPECT_EQ(GetCursor(), s.shown ? wait : arrow) << s.name;
    }
}
