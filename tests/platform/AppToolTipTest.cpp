// Tool tips and fly-by prompts of a tool bar: a tip after the mouse rests on a button, following at once along
// the bar, texts from the command's string or the bar's own answer (an empty answer shows none), and the tip
// and the prompt going when the mouse leaves the bar. On the virtual clock with scripted input.
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <string>

#include "platform/app/CFrameWnd.h"
#include "platform/app/CStatusBar.h"
#include "platform/app/CToolBar.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"

using namespace wintest;

namespace {
constexpr UINT kNoteCommand = 10, kRestCommand = 11, kTieCommand = 12, kSlurCommand = 13;

// A bar that answers the tips of two of its buttons itself, one of them with no text.
class CTipBar : public CToolBar {
public:
    void OnToolTipText(NMHDR* header, LRESULT* result)
    {
        auto* tt = reinterpret_cast<TOOLTIPTEXT*>(header);
        if (header->idFrom == kTieCommand)
            std::strcpy(tt->szText, "Tie from the bar");
        *result = 0;
    }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        static const CCommandMap map(CToolBar::GetCommandMap(),
                                     { MapNotify(TTN_NEEDTEXT, kTieCommand, kSlurCommand, &CTipBar::OnToolTipText) });
        return &map;
    }
};

class AppToolTip : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        const char strings[] = "10\tInsert a note\\nNote\n11\tRest\n12\tTie prompt\\nTie\n13\tSlur prompt\\nSlur\n";
        SetStringTableText(strings, sizeof strings - 1);
        strip = CreateImageBitmap(64, 15);
        ASSERT_TRUE(RegisterToolBarResource(
            201, { kNoteCommand, kRestCommand, ID_SEPARATOR, kTieCommand, kSlurCommand }, CSize(16, 15), strip));
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Tips", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        MakeChild(frame->m_hWnd, AFX_IDW_PANE_FIRST, 0, 0, 10, 10);
        ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        ASSERT_TRUE(bar.LoadToolBar(201));
        ASSERT_TRUE(status.Create(frame));
        const UINT indicators[] = { ID_SEPARATOR };
        ASSERT_TRUE(status.SetIndicators(indicators, 1));
        frame->RecalcLayout();
    }
    void TearDown() override
    {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        DeleteObject(strip);
        WinTest::TearDown();
    }
    // Rests the mouse on a button (or a point of the frame for -1) for ms milliseconds.
    void RestOn(int index, DWORD ms)
    {
        if (index >= 0) {
            RECT r;
            bar.GetItemRect(index, &r);
            ScriptedInput().MoveTo(bar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        } else {
            ScriptedInput().MoveTo(frame->m_hWnd, 200, 150);
        }
        for (DWORD t = 0; t < ms; t += 50)
            ScriptedInput().Wait(50);
        ScriptedInput().Run();
    }
    std::string Tip() const
    {
        HWND tip = bar.GetToolTipWindow();
        if (!tip)
            return "";
        char text[128] {};
        GetWindowText(tip, text, sizeof text);
        return text;
    }

    HBITMAP strip { nullptr };
    CFrameWnd* frame { nullptr };
    CTipBar bar;
    CStatusBar status;
};
} // namespace

TEST_F(AppToolTip, TipsFollowTheMouseAlongTheBar)
{
    struct Step {
        const char* name;
        int button;
        DWORD ms;
        const char* tip; // empty: none shown
        const char* prompt;
    };
    const Step steps[] = {
        { "resting briefly", 0, 300, "", "Insert a note" },
        { "resting on", 0, 300, "Note", "Insert a note" },
        { "next button at once, string without a line break", 1, 0, "Rest", "Rest" },
        { "the bar's own answer", 3, 0, "Tie from the bar", "Tie prompt" },
        { "the bar answers no text", 4, 0, "", "Slur prompt" },
        { "back to a button", 0, 600, "Note", "Insert a note" },
        { "left the bar", -1, 200, "", "" },
        { "back after leaving: a pause again", 1, 100, "", "Rest" },
    };
    for (const Step& s : steps) {
        RestOn(s.button, s.ms);
        EXPECT_EQ(Tip(), s.tip) << s.name;
        EXPECT_STREQ(status.GetPaneText(0), s.prompt) << s.name;
    }
    // A press hides the tip.
    RestOn(1, 600);
    ASSERT_EQ(Tip(), "Rest");
    ScriptedInput().Press().Release().Run();
    EXPECT_EQ(Tip(), "");
}
