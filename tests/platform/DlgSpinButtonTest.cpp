// Spin buttons with buddies: placement, steps offered to the parent and reported as scroll messages, ranges
// that clamp or wrap, the buddy's text.
#include "tests/platform/DlgTestSupport.h"

#include "platform/dlg/CSpinButtonCtrl.h"

using namespace dlgtest;

namespace {

const char kSpinButtonTemplate[] = R"(
dialog 60330 "Spins" 0 0 200 120
    edit 330 10 10 60 12 ""
    spin 331 0 0 10 12 "" autobuddy setbuddyint alignright
    edit 332 10 40 60 12 ""
    spin 333 0 0 10 12 "" autobuddy setbuddyint alignright wrap nothousands
end
)";

class DlgSpinButton : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        Open(kSpinButtonTemplate, 60330);
        spin.Attach(Item(331));
        wrapping.Attach(Item(333));
    }
    void TearDown() override
    {
        spin.Detach();
        wrapping.Detach();
        DlgControlTest::TearDown();
    }
    CSpinButtonCtrl spin;
    CSpinButtonCtrl wrapping;
};

TEST_F(DlgSpinButton, SitsAtTheRightOfItsBuddy)
{
    EXPECT_EQ(spin.GetBuddy()->m_hWnd, Item(330));
    RECT edit, arrows;
    ::GetWindowRect(Item(330), &edit);
    ::GetWindowRect(Item(331), &arrows);
    EXPECT_EQ(arrows.left, edit.right);
    EXPECT_EQ(arrows.top, edit.top);
    EXPECT_EQ(arrows.bottom, edit.bottom);
}

TEST_F(DlgSpinButton, StepsAreOfferedThenReportedAndShownInTheBuddy)
{
    spin.SetRange32(0, 1000);
    spin.SetPos32(998);
    EXPECT_EQ(TextOf(330), "998");
    dlg.notes.clear();
    for (int i = 0; i < 3; ++i)
        ClickSpinArrow(Item(331), TRUE);
    // The third step meets the end of the range and stays there.
    EXPECT_EQ(spin.GetPos32(), 1000);
    EXPECT_EQ(TextOf(330), "1,000");
    // The buddy field tells of its new text as well; here only the spin button's notes count.
    dlg.notes.erase(std::remove_if(dlg.notes.begin(), dlg.notes.end(), [](const Note& n) { return n.id != 331; }),
                    dlg.notes.end());
    ASSERT_EQ(dlg.notes.size(), 9u);
    EXPECT_EQ(dlg.notes[0], Notify(331, static_cast<int>(UDN_DELTAPOS)));
    EXPECT_EQ(dlg.notes[1], Scroll(WM_VSCROLL, 331, static_cast<int>(SB_THUMBPOSITION), 999));
    EXPECT_EQ(dlg.notes[2], Scroll(WM_VSCROLL, 331, static_cast<int>(SB_ENDSCROLL), 999));
    EXPECT_EQ(dlg.notes[4], Scroll(WM_VSCROLL, 331, static_cast<int>(SB_THUMBPOSITION), 1000));

    // The parent may refuse a step.
    int offered = 0;
    dlg.onNotify = [&](NMHDR* header) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(header);
        offered = nm->iPos * 10 + nm->iDelta;
        return static_cast<LRESULT>(TRUE);
    };
    ClickSpinArrow(Item(331), FALSE);
    EXPECT_EQ(offered, 10000 - 1);
    EXPECT_EQ(spin.GetPos32(), 1000);
    dlg.onNotify = nullptr;

    // A position typed into the buddy is where the next step starts; text that is no position is a fault.
    ::SetWindowText(Item(330), "42");
    EXPECT_EQ(spin.GetPos32(), 42);
    ClickSpinArrow(Item(331), FALSE);
    EXPECT_EQ(TextOf(330), "41");
    ::SetWindowText(Item(330), "lots");
    BOOL error = FALSE;
    EXPECT_EQ(spin.GetPos32(&error), 41);
    EXPECT_TRUE(error);
    EXPECT_EQ(HIWORD(static_cast<DWORD>(spin.GetPos())), 1);
}

TEST_F(DlgSpinButton, WrappingRangesGoRoundAndReversedRangesStepDown)
{
    wrapping.SetRange32(1, 3);
    wrapping.SetPos32(3);
    ClickSpinArrow(Item(333), TRUE);
    EXPECT_EQ(wrapping.GetPos32(), 1);
    ClickSpinArrow(Item(333), FALSE);
    EXPECT_EQ(wrapping.GetPos32(), 3);
    // Up moves towards the upper end, even when it is the smaller number.
    wrapping.SetRange(2000, 1000);
    wrapping.SetPos(1500);
    ClickSpinArrow(Item(333), TRUE);
    EXPECT_EQ(TextOf(332), "1499");
    int lo = 0, hi = 0;
    wrapping.GetRange(lo, hi);
    EXPECT_EQ(lo, 2000);
    EXPECT_EQ(hi, 1000);
}

TEST_F(DlgSpinButton, AClickOnTheUpperArrowSteps)
{
    spin.SetRange32(0, 10);
    spin.SetPos32(5);
    dlg.notes.clear();
    RECT r;
    ::GetClientRect(Item(331), &r);
    Click(331, r.right / 2, r.bottom / 4);
    EXPECT_EQ(spin.GetPos32(), 6);
    EXPECT_EQ(dlg.notes.back(), Scroll(WM_VSCROLL, 331, static_cast<int>(SB_ENDSCROLL), 6));
}

} // namespace
