// The standard dialog base on a test dialog: which changes are item hits, how OK and Cancel end it, keys as
// OnKey sees them, clicks on user items with their click counts, scroll bars, numeric fields (text, reading
// back, measures) and dragging a numeric field.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "draw/DrawContext.h"
#include "edit/CEditBox.h"
#include "edit/CNumeric.h"
#include "edit/CStdDlg.h"
#include "foundation/ClickCount.h"
#include "foundation/NumberText.h"
#include "foundation/Scaling.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/DialogTemplate.h"
#include "score/CPreferences.h"

using namespace apptest;

namespace {

// Must equal the number after "dialog" in the text below, as the template is registered under that
// number and then looked up by it.
constexpr UINT kStdDlgTemplate = 61500;
// These ids repeat the ones in the template text. Changing one side only would leave the tests
// asking for controls that do not exist.
constexpr int kValue = 10;
constexpr int kPlain = 11;
constexpr int kUserItem = 20;
constexpr int kStdDlgBar = 30;

constexpr char kStdDlgText[] = R"(
dialog 61500 "Standard Dialog Test" 0 0 200 120
    font 8 "MS Sans Serif"
    style popup caption sysmenu modalframe
    edit         10  10  10  50  12 ""
    edit         11  10  28  50  12 ""
    ownerstatic  20  80  10  60  30 ""
    scrollbar    30 150  10  10  60 "" vert
    defbutton     1  10  96  50  14 "OK"
    button        2  70  96  50  14 "Cancel"
end
)";

// Records what the base class reports through its virtual methods. The switches refuseOk,
// handleKeys and wantsKeys let a test choose the answers while the dialog is open.
class TestDlg : public CStdDlg {
public:
    TestDlg() : CStdDlg(kStdDlgTemplate) {}

    std::vector<int> hits;
    std::vector<int> clickCounts;
    std::vector<bool> drawingContext;
    std::vector<UINT> keys;
    std::vector<int> scrolledTo;
    bool refuseOk { false };
    bool handleKeys { false };
    bool wantsKeys { true };
    std::vector<bool> ticks; // whether each tick had a drawing context

    void InitItems() override
    {
        // Kind 0 is an integer field. It starts at 5 in the range 0 to 100, which is the "5" the
        // typing and dragging tests expect.
        SetItemValue(kValue, 0, 5, 0, 100, FALSE);
        SetItemText(kPlain, "abc");
        AddUserItem(kUserItem, TRUE);
        SetScrollRange(kStdDlgBar, 0, 10);
    }
    void OnItemHit(int id) override
    {
        // The base goes first, because it may set the result code; the zero written further down
        // must come last to count.
        CStdDlg::OnItemHit(id);
        hits.push_back(id);
        clickCounts.push_back(g_clickCount);
        drawingContext.push_back(GetDrawDC() != nullptr);
        // A zero result code keeps the dialog open after OK. The hit has been recorded by then, so
        // a refused press is still seen by the test.
        if (id == IDOK && refuseOk)
            m_resultCode = 0;
    }
    BOOL OnKey(UINT key, UINT) override
    {
        keys.push_back(key);
        // TRUE means the key is used up and goes no further, so the focused field does not get it.
        return handleKeys ? TRUE : FALSE;
    }
    BOOL WantsKeys() override { return wantsKeys ? TRUE : FALSE; }
    void OnTimerTick() override { ticks.push_back(GetDrawDC() != nullptr); }
    void SetScrollPos(int id, int16_t pos) override
    {
        // Recorded before the base call, so the list shows each position the dialog decides to
        // set, in order.
        scrolledTo.push_back(pos);
        CStdDlg::SetScrollPos(id, pos);
    }
};

class StdDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Preferences and the metric switch are global. Both are put in a known state here so that
        // results do not depend on which test ran before.
        GetPreferences().SetDefaults();
        SetMetricUnits(FALSE);
        std::string error;
        // The template has to be registered before a dialog is created from it. Any parse error is
        // printed with the failure.
        ASSERT_TRUE(RegisterDialogResources(kStdDlgText, &error)) << error;
    }
    void TearDown() override
    {
        // Only tests that call Open create this window; those that run a modal dialog use objects
        // of their own.
        if (m_dlg.m_hWnd != nullptr)
            m_dlg.DestroyWindow();
        // A responder may refer to locals of the test that set it, so it is dropped here even if
        // the test ended early.
        SetDialogResponder({});
        SetMetricUnits(FALSE);
        AppTest::TearDown();
    }
    void Open()
    {
        ASSERT_TRUE(m_dlg.Create(kStdDlgTemplate));
        m_dlg.ShowWindow(SW_SHOW);
        Pump();
    }
    HWND Item(int id) const { return ::GetDlgItem(m_dlg.m_hWnd, id); }
    std::string Text(int id) const
    {
        char text[64] = {};
        ::GetWindowText(Item(id), text, sizeof text);
        return text;
    }
    // The middle of the item in the dialog's client coordinates, ready to be sent as a click to
    // the dialog window, since the tests aim at the dialog and not at a control.
    POINT UserItemPoint() const
    {
        RECT rect {};
        m_dlg.GetItemRect(kUserItem, &rect);
        return POINT { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
    }

    TestDlg m_dlg;
};

TEST_F(StdDlgTest, FillingIsNoHitAndEachTypedChangeIsOne)
{
    Open();
    EXPECT_TRUE(m_dlg.hits.empty()) << "InitItems filled the fields";
    EXPECT_EQ(Text(kValue), "5");
    ::SetFocus(Item(kPlain));
    // Two characters give two separate hits on the same field, in contrast to the filling by
    // InitItems, which gives none.
    ScriptedInput().Type("xy");
    Pump();
    EXPECT_EQ(m_dlg.hits, (std::vector<int> { kPlain, kPlain }));
    EXPECT_EQ(m_dlg.drawingContext, (std::vector<bool> { true, true })) << "hooks run with the dialog's context";
    EXPECT_EQ(Text(kPlain), "abcxy");
}

TEST_F(StdDlgTest, OnlyTheResultCodeDecidesWhetherOkEnds)
{
    std::vector<bool> openAfter;
    TestDlg dlg;
    dlg.refuseOk = true;
    SetDialogResponder([&](const DialogTurn& t) {
        // The responder may be called for further turns, and both presses belong to the first. The
        // refused OK must leave the window visible before refuseOk is cleared and the second OK
        // may end the dialog.
        if (t.turn == 0) {
            PressDialogButton(t.hwnd, IDOK);
            openAfter.push_back(::IsWindowVisible(t.hwnd) != FALSE);
            dlg.refuseOk = false;
            PressDialogButton(t.hwnd, IDOK);
        }
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(openAfter, (std::vector<bool> { true }));
    // A refused OK is still an item hit, so two presses give two entries.
    EXPECT_EQ(dlg.hits, (std::vector<int> { IDOK, IDOK }));

    TestDlg cancelled;
    SetDialogResponder([](const DialogTurn& t) { PressDialogButton(t.hwnd, IDCANCEL); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.hits, (std::vector<int> { IDCANCEL }));

    // Run by its template id, the dialog answers TRUE for OK and leaves the drawing state as it was.
    const int depth = GetDrawDCDepth();
    for (int button : { IDOK, IDCANCEL }) {
        // A fresh dialog for each button, so that neither hits nor a result code carry over from
        // the run before.
        TestDlg run;
        SetDialogResponder([button](const DialogTurn& t) { PressDialogButton(t.hwnd, button); });
        EXPECT_EQ(run.RunModal(kStdDlgTemplate), button == IDOK ? TRUE : FALSE);
        // The depth must return to its earlier value for either button, or contexts would pile up
        // from one dialog to the next.
        EXPECT_EQ(GetDrawDCDepth(), depth);
    }
}

TEST_F(StdDlgTest, ReturnKeysReachOnKeyAsCharacters)
{
    Open();
    m_dlg.handleKeys = true;
    ::SetFocus(Item(kPlain));
    // The flag on the first Return marks the key as extended, which is how Windows tells the
    // keypad's Enter apart; it arrives as 3 and the main one as 13. The letter arrives in lower
    // case because Shift is not held.
    ScriptedInput().Key(VK_RETURN, true).Key(VK_RETURN).Key('A');
    Pump();
    EXPECT_EQ(m_dlg.keys, (std::vector<UINT> { 3, 13, 'a' }));
    // OK is the default button, so a Return that OnKey had not used up could have ended the
    // dialog.
    EXPECT_NE(m_dlg.m_hWnd, nullptr);
    EXPECT_EQ(Text(kPlain), "abc") << "handled keys do not reach the field";
}

TEST_F(StdDlgTest, ArrowsAreOfferedOnlyWithoutAnEditBoxToADialogThatWantsKeys)
{
    Open();
    m_dlg.handleKeys = true;
    ::SetFocus(Item(kPlain));
    // Six keys go in and five codes come out, because Home is not among the offered ones. Delete
    // arrives here as 0x7F, unlike in the tool windows, which make it 8.
    ScriptedInput().Key(VK_LEFT).Key(VK_UP).Key(VK_RIGHT).Key(VK_DOWN).Key(VK_DELETE).Key(VK_HOME);
    Pump();
    EXPECT_EQ(m_dlg.keys, (std::vector<UINT> { 0x1C, 0x1E, 0x1D, 0x1F, 0x7F }));

    m_dlg.keys.clear();
    m_dlg.wantsKeys = false;
    ScriptedInput().Key(VK_LEFT);
    Pump();
    EXPECT_TRUE(m_dlg.keys.empty());

    m_dlg.wantsKeys = true;
    auto* box = new CEditBox;
    ASSERT_TRUE(box->CreateBox(&m_dlg, RECT { 5, 60, 60, 75 }, RECT { 0, 0, 300, 300 }));
    // With an edit box set, the arrows are for the box, so OnKey must not see them even though
    // wantsKeys is true again.
    m_dlg.m_editBox = box;
    ScriptedInput().Key(VK_LEFT);
    Pump();
    EXPECT_TRUE(m_dlg.keys.empty());
    // Cleared before the box closes, so that the dialog does not keep a pointer to a closed box.
    m_dlg.m_editBox = nullptr;
    box->Close();
}

TEST_F(StdDlgTest, UserItemsHitOnEveryPressWithItsClickCount)
{
    Open();
    const POINT p = UserItemPoint();
    // A right button press counts as a hit too. The wait afterwards lets the double click below
    // start again at a count of 1.
    ScriptedInput().Click(m_dlg.m_hWnd, p.x, p.y, VK_RBUTTON).Wait(1000);
    Pump();
    EXPECT_EQ(m_dlg.hits, (std::vector<int> { kUserItem }));
    EXPECT_EQ(m_dlg.clickCounts, (std::vector<int> { 1 }));

    m_dlg.hits.clear();
    m_dlg.clickCounts.clear();
    ScriptedInput().DoubleClick(m_dlg.m_hWnd, p.x, p.y);
    Pump();
    EXPECT_EQ(m_dlg.hits, (std::vector<int> { kUserItem, kUserItem }));
    // A double click is two presses and so two hits; the count is what tells the second from the
    // first.
    EXPECT_EQ(m_dlg.clickCounts, (std::vector<int> { 1, 2 }));
}

TEST_F(StdDlgTest, ScrollBarsStayInRangeAndReportOnlyChanges)
{
    Open();
    // Builds the message as a scroll bar sends it: code in the low word, position in the high word
    // and the bar's handle as the other parameter. The position matters only for the thumb codes.
    const auto scroll = [&](UINT code, int pos = 0) {
        ::SendMessage(m_dlg.m_hWnd, WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(Item(kStdDlgBar)));
    };
    scroll(SB_THUMBPOSITION, 10);
    scroll(SB_LINEDOWN);
    scroll(SB_PAGEDOWN);
    scroll(SB_LINEUP);
    scroll(SB_BOTTOM);
    scroll(SB_THUMBTRACK, 0);
    scroll(SB_LINEUP);
    // The range is 0 to 10. The thumb goes to 10, line down and page down cannot pass it, and line
    // up gives 9. SB_BOTTOM brings no report, the thumb then goes to 0, and the last line up stays
    // there. Three changes remain.
    EXPECT_EQ(m_dlg.scrolledTo, (std::vector<int> { 10, 9, 0 }));
    // The bar's id ends up as the result code, just as another item's would after a hit.
    EXPECT_EQ(m_dlg.m_resultCode, kStdDlgBar);
}

TEST_F(StdDlgTest, NumericFieldsShowAndReadBack)
{
    Open();
    // The kinds used here are 0 for integers, 1 for pitches, 2 for doubling values, 3 for tenths
    // and 4 for hundredths. The last two hold scaled integers: 12.3 typed into a tenths field
    // reads as 123, and -5 hundredths shows as -0.05.
    const struct {
        const char* name;
        int16_t kind, value, min, max;
        bool blank;
        const char* typed; // null: read what SetItemValue wrote
        const char* shown;
        int16_t read;
    } cases[] = {
        { "tenths typed", 3, 0, -1000, 1000, false, "12.3", "12.3", 123 },
        { "a lone point", 4, 0, 0, 1000, false, ".", "0.", 0 },
        { "negative tenths", 3, -15, -1000, 1000, false, nullptr, "-1.5", -15 },
        { "negative hundredths", 4, -5, -1000, 1000, false, nullptr, "-0.05", -5 },
        { "negative tenths typed", 3, 0, -1000, 1000, false, "-1.5", "-1.5", -15 },
        { "blank at minimum", 0, 3, 3, 50, true, nullptr, "", 3 },
        { "integer held to its range", 0, 0, 0, 100, false, "250", "250", 100 },
        { "pitch", 1, 60, 0, 127, false, nullptr, "C4", 60 },
        { "doubling field is an integer", 2, 16, 1, 64, false, nullptr, "16", 16 },
    };
    // All cases share one field, so each SetItemValue must replace the kind, range and blank flag
    // of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dlg.SetItemValue(kValue, c.kind, c.value, c.min, c.max, c.blank);
        if (c.typed != nullptr)
            m_dlg.SetItemText(kValue, c.typed);
        EXPECT_EQ(m_dlg.GetItemValue(kValue), c.read);
        // The range is applied when reading and does not rewrite the text: 250 typed into a field
        // that ends at 100 reads as 100 but still shows 250. A blank field reads as its minimum.
        EXPECT_EQ(Text(kValue), c.shown);
    }
    EXPECT_EQ(m_dlg.FindItemValue(kPlain), -1);
    m_dlg.SetItemText(kPlain, "-7000");
    EXPECT_EQ(m_dlg.GetItemValue(kPlain), -7000) << "an unregistered field reads its plain integer";
    m_dlg.SetItemValue(kValue, 0, 50, 0, 100, FALSE);
    // Both ends belong to the range: 50 is inside 0 to 50 and outside 51 to 60.
    EXPECT_FALSE(m_dlg.IsItemValueOutside(kValue, 0, 50));
    EXPECT_TRUE(m_dlg.IsItemValueOutside(kValue, 51, 60));
}

TEST_F(StdDlgTest, MeasuresRoundTripInInchesAndCentimetres)
{
    Open();
    // An inch is 1440 twips, a centimetre about 567. The third decimal is cut off, not rounded:
    // 100 twips are 0.176 cm and show as 0.17.
    const struct {
        bool metric;
        int32_t twips;
        const char* shown;
    } cases[] = {
        { false, 1440, "1.00" }, { false, 720, "0.50" }, { false, 0, "0.00" },   { false, 1000, "0.69" },
        { false, 4327, "3.00" }, { true, 567, "1.00" },  { true, 1440, "2.54" }, { true, 100, "0.17" },
    };
    for (const auto& c : cases) {
        SetMetricUnits(c.metric ? TRUE : FALSE);
        m_dlg.SetItemMeasure(kValue, c.twips, 0, 14400);
        EXPECT_EQ(Text(kValue), c.shown) << c.twips;
        const int32_t back = m_dlg.GetItemMeasure(kValue);
        // The shown measures are compared and not the twips, since two decimals cannot hold every
        // value. 4327 shows as 3.00, which is also the text for 4320, so the text cannot give the
        // 7 twips back.
        EXPECT_EQ(TwipsToMeasure(back), TwipsToMeasure(c.twips)) << c.twips << " came back as " << back;
    }
    SetMetricUnits(FALSE);
    // Exactly two inches, so nothing is lost in the text and the same number must come back.
    m_dlg.SetItemMeasure(kValue, 2880, 0, 14400);
    EXPECT_EQ(m_dlg.GetItemMeasure(kValue), 2880);
}

TEST_F(StdDlgTest, ANumericFieldDragsOnlyWhenItFirstMovesUpOrDown)
{
    Open();
    // Sideways first: the field keeps its value and no hit comes.
    ScriptedInput().MoveTo(Item(kValue), 20, 6).Press().MoveTo(Item(kValue), 22, 6).MoveTo(Item(kValue), 22, 2);
    // The first movement was sideways, from x 20 to 22, and that settles the whole press: the
    // later rise from y 6 to 2 changes nothing. The wait keeps the next press from counting as a
    // double click.
    ScriptedInput().Release().Wait(1000);
    Pump();
    EXPECT_EQ(Text(kValue), "5");
    EXPECT_TRUE(m_dlg.hits.empty());

    ScriptedInput().MoveTo(Item(kValue), 20, 6).Press().MoveTo(Item(kValue), 20, 5);
    // The pointer rises two pixels, from y 6 to 4, and the value goes from 5 to 7. Arriving at 4 a
    // second time adds nothing.
    ScriptedInput().MoveTo(Item(kValue), 20, 4).MoveTo(Item(kValue), 20, 4).Release().Wait(1000);
    {
        ClockTender tender;
        Pump();
    }
    EXPECT_EQ(Text(kValue), "7");
    EXPECT_EQ(m_dlg.GetItemValue(kValue), 7);
    EXPECT_EQ(m_dlg.hits, (std::vector<int> { kValue })) << "one hit when the drag ends";
    // No field may be left as the active one once the button is up, or later keys could still be
    // sent to it.
    EXPECT_EQ(g_activeNumeric, nullptr);
}

TEST_F(StdDlgTest, TheTimerTicksEveryTenthOfASecond)
{
    Open();
    // Ticks that may have come while the dialog opened are dropped, so that the count starts here.
    m_dlg.ticks.clear();
    for (int i = 0; i < 3; ++i) {
        AdvanceVirtualClock(100);
        // The messages are pumped after each step because timer messages do not pile up in the
        // queue; a single jump of 300 ms could arrive as one tick.
        Pump();
    }
    // Half an interval more must not bring a fourth tick.
    AdvanceVirtualClock(50);
    Pump();
    EXPECT_EQ(m_dlg.ticks, (std::vector<bool> { true, true, true }));
}

} // namespace
