// The bitmap check button: presses, moves and releases in push and check styles with the codes they post, the
// cancel of a press, auto-repeat on the virtual clock, the button messages, blinking, the faces it paints and its
// command update by the frame's handlers.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "app/CChkBit.h"
#include "foundation/SysColorBitmap.h"
#include "platform/app/CFrameWnd.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/DialogWindow.h"
#include "platform/win/Painting.h"

using namespace apptest;
using wintest::Hooks;
using wintest::Log;

namespace {

// The parent sees this id in the low word of each WM_COMMAND. The update-handler test maps only
// this id, which is why kId + 1 there stands for a button nobody handles.
constexpr UINT kId = 120;
constexpr UINT kBitmapId = 9401;
// 24 x 24 pixels, so (12, 12) is inside near the middle and x = 80 is well outside. The picture
// offsets in the face test also follow from this size.
constexpr RECT kButtonRect { 10, 10, 34, 34 };
// These four colours are read once, during static initialisation and before any fixture runs, so a
// test that changed the system colours would still compare with the old ones.
const COLORREF kFace = GetSysColor(COLOR_BTNFACE);
const COLORREF kHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
const COLORREF kText = GetSysColor(COLOR_BTNTEXT);

// A size x size picture: a border of `border` one pixel wide round a block of `inside`.
HBITMAP MakePicture(int size, COLORREF border, COLORREF inside)
{
    // The caller owns the returned bitmap and must delete it.
    HBITMAP bitmap = CreateImageBitmap(size, size);
    const BitmapPixels px = GetBitmapPixels(bitmap);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            const COLORREF c = edge ? border : inside;
            // The pixel is stored as 0xAARRGGBB while a COLORREF holds red in its lowest byte, so
            // the channels are taken apart and reassembled. RGB(255, 0, 0), which is 0x000000FF,
            // becomes 0xFFFF0000.
            px.bits[y * px.stride + x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return bitmap;
}

// Each test gets a parent window whose messages are logged and a button object that has no window
// yet. The test calls CreateButton itself, because the style under test has to be given at
// creation.
class ChkBitTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the window and the bitmap made below rely on
        // the window system it prepares.
        AppTest::SetUp();
        parentWnd = MakeTop(100, 100, 200, 120);
        parent = CWnd::FromHandle(parentWnd);
        // An 8 x 8 black block on light grey: black becomes the text colour, light grey the background.
        HBITMAP picture = MakePicture(8, RGB(192, 192, 192), RGB(0, 0, 0));
        ASSERT_TRUE(RegisterBitmapResource(kBitmapId, picture));
        DeleteObject(picture);
    }

    // The notification codes the parent received from the button, in order.
    std::vector<int> Codes() const
    {
        // Filters the parent's log for WM_COMMAND and takes the code from the high word. Every
        // entry is also checked against the fixture's own button, so a test that makes a local
        // button has to read the log itself.
        std::vector<int> codes;
        for (const wintest::Seen& s : wintest::MessagesOf(parentWnd, WM_COMMAND)) {
            EXPECT_EQ(LOWORD(static_cast<DWORD>(s.wParam)), kId);
            EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), button.m_hWnd);
            codes.push_back(HIWORD(static_cast<DWORD>(s.wParam)));
        }
        return codes;
    }
    COLORREF Pixel(int x, int y) const { return GetWindowImagePixel(button.m_hWnd, x, y); }
    void Repaint()
    {
        // RDW_UPDATENOW paints before the call returns, so Pixel can read the new face straight
        // after. The pump then clears whatever is still queued.
        button.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        wintest::PumpPending();
    }

    HWND parentWnd { nullptr };
    CWnd* parent { nullptr };
    CChkBit button { 0 };
};

} // namespace

TEST_F(ChkBitTest, TheBorderStyleIsKeptByTheButtonAndLeftOutOfTheWindow)
{
    ASSERT_TRUE(button.CreateButton("", WS_CHILD | WS_VISIBLE | WS_BORDER, kButtonRect, parent, kId, kBitmapId));
    EXPECT_TRUE(button.HasBorder());
    // The window itself has no border, so its client area fills the whole rectangle and the edge
    // is part of what the button paints.
    EXPECT_FALSE(button.GetStyle() & WS_BORDER);
    EXPECT_EQ(button.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(GetStockObject(ANSI_VAR_FONT)));
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_BUTTON | DLGC_RADIOBUTTON));
}

TEST_F(ChkBitTest, PressesMovesAndReleasesPostTheirCodes)
{
    // One mouse gesture with the codes and check state expected from it. In the code lists 2 is
    // sent on the press and 0 is the click.
    struct Case {
        const char* name;
        DWORD style;
        BOOL checkedBefore;
        std::vector<POINT> moves; // in the button's client coordinates, after the press at (12, 12)
        POINT release;
        std::vector<int> codes;
        BOOL checkedAfter;
    };
    const POINT inside { 12, 12 }, outside { 80, 12 };
    // A push button sends 2 when pressed and 0 when released inside, and its check stays FALSE. A
    // check button that is already checked sends no 2: released inside it sends only 0 and becomes
    // unchecked, released outside it sends nothing and stays checked.
    const Case cases[] = {
        { "push, released inside", BS_PUSHBUTTON, FALSE, {}, inside, { 2, 0 }, FALSE },
        { "check, released inside", BS_CHECKBOX, FALSE, {}, inside, { 2, 0 }, TRUE },
        { "checked check, released inside", BS_CHECKBOX, TRUE, {}, inside, { 0 }, FALSE },
        { "push, left and released outside", BS_PUSHBUTTON, FALSE, { outside }, outside, { 2 }, FALSE },
        { "check, left and released outside", BS_CHECKBOX, FALSE, { outside }, outside, { 2 }, FALSE },
        { "checked check, released outside", BS_CHECKBOX, TRUE, { outside }, outside, {}, TRUE },
        { "check, out and back in", BS_CHECKBOX, FALSE, { outside, inside }, inside, { 2, 0 }, TRUE },
    };
    for (const Case& c : cases) {
        // Each row has a fresh button in the same place. It is destroyed at the end of the row so
        // that the next row's mouse input cannot reach it.
        CChkBit chk(0);
        ASSERT_TRUE(chk.CreateButton("", WS_CHILD | WS_VISIBLE | c.style, kButtonRect, parent, kId, kBitmapId));
        chk.SetCheck(c.checkedBefore);
        // Cleared after creation and SetCheck, so that only messages caused by the mouse are
        // counted.
        Log().clear();
        // The second of waiting keeps this press apart from the one in the row before, beyond the
        // usual 500 ms double-click time.
        ScriptedInput().Wait(1000).MoveTo(chk.m_hWnd, inside.x, inside.y).Press();
        for (POINT p : c.moves)
            ScriptedInput().MoveTo(chk.m_hWnd, p.x, p.y);
        ScriptedInput().MoveTo(chk.m_hWnd, c.release.x, c.release.y).Release();
        Pump();
        std::vector<int> codes;
        for (const wintest::Seen& s : wintest::MessagesOf(parentWnd, WM_COMMAND)) {
            EXPECT_EQ(reinterpret_cast<HWND>(s.lParam), chk.m_hWnd) << c.name;
            codes.push_back(HIWORD(static_cast<DWORD>(s.wParam)));
        }
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(chk.GetCheck(), c.checkedAfter) << c.name;
        EXPECT_EQ(chk.IsPressed(), c.checkedAfter) << c.name << ": the look follows the state";
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        chk.DestroyWindow();
    }
}

TEST_F(ChkBitTest, CancelModeRestoresTheStateAndLookOfBeforeThePress)
{
    ASSERT_TRUE(
        button.CreateButton("", WS_CHILD | WS_VISIBLE | BS_CHECKBOX | WS_BORDER, kButtonRect, parent, kId, kBitmapId));
    Repaint();
    // (0, 10) lies on the left edge, which is only drawn raised or sunken because the button was
    // made with WS_BORDER.
    const COLORREF restingEdge = Pixel(0, 10);
    ScriptedInput().MoveTo(button.m_hWnd, 12, 12).Press();
    // The script ends with the button still held, so the pump returns in the middle of the press
    // and the pressed state can be examined.
    Pump();
    ASSERT_EQ(GetCapture(), button.m_hWnd);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_NE(Pixel(0, 10), restingEdge) << "pressed, the edge is sunken";
    button.SendMessage(WM_CANCELMODE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_FALSE(button.GetCheck());
    // Lets any pending repaint happen before the edge pixel is read again.
    wintest::PumpPending();
    EXPECT_EQ(Pixel(0, 10), restingEdge) << "the raised edge is back";
    ScriptedInput().Release();
    Pump();
    EXPECT_EQ(Codes(), std::vector<int>({ 2 })) << "the release after the cancel is no click";
}

TEST_F(ChkBitTest, HeldInAutoRepeatItClicksAtOnceThenAfterHalfASecondThenEveryFiftyMilliseconds)
{
    ASSERT_TRUE(button.CreateButton("", WS_CHILD | WS_VISIBLE, kButtonRect, parent, kId, kBitmapId));
    button.SetAutoRepeat(TRUE);
    std::vector<DWORD> clicks;
    std::vector<int> codes;
    const DWORD start = GetTickCount();
    // The hook notes the virtual time at which each click reaches the parent, which the message
    // log is not asked for here.
    Hooks()[parentWnd] = [&](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_COMMAND) {
            codes.push_back(HIWORD(static_cast<DWORD>(wParam)));
            if (HIWORD(static_cast<DWORD>(wParam)) == CChkBit::kClicked)
                clicks.push_back(GetTickCount() - start);
        }
        return false;
    };
    ScriptedInput().MoveTo(button.m_hWnd, 12, 12).Press();
    // 68 steps of 10 ms hold the button for 680 ms, past the repeat at 650 and short of the one
    // due at 700. The pump runs a step only when the queue is empty, so each timer message is
    // handled at its own time; a single long wait would make several repeats due at once.
    for (int i = 0; i < 68; ++i)
        ScriptedInput().Wait(10);
    ScriptedInput().Release();
    Pump();
    EXPECT_EQ(clicks, std::vector<DWORD>({ 0, 500, 550, 600, 650 }));
    // Five clicks give five pairs, and the list ends with the 2 that follows the click at 650, so
    // the release adds no click of its own.
    EXPECT_EQ(codes, std::vector<int>({ 0, 2, 0, 2, 0, 2, 0, 2, 0, 2 })) << "each click followed by a press";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(button.IsPressed());

    // Leaving the button ends the repeating.
    clicks.clear();
    // The pointer leaves 300 ms after the press, before the first repeat at 500. The 400 ms that
    // follow run past that moment, so a repeat that was still active would add a second click.
    ScriptedInput().Wait(1000).MoveTo(button.m_hWnd, 12, 12).Press().Wait(300).MoveTo(button.m_hWnd, 80, 12);
    for (int i = 0; i < 40; ++i)
        ScriptedInput().Wait(10);
    ScriptedInput().Release();
    // Scripted steps run only inside Pump, so this is the time before the one-second wait and the
    // press falls at again + 1000. The hook still counts from start, hence the subtraction in the
    // check.
    const DWORD again = GetTickCount();
    Pump();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], again + 1000 - start);
}

TEST_F(ChkBitTest, ButtonMessagesSetAndReadTheCheck)
{
    ASSERT_TRUE(button.CreateButton("", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, kButtonRect, parent, kId, kBitmapId));
    struct Case {
        UINT message;
        WPARAM wParam;
        BOOL before;
        BOOL after;
    };
    // BM_SETSTATE changes the check here, not just the highlight. A value of 2 leaves the check as
    // it was, shown from both starting states, while 5 sets it just as 1 does.
    const Case cases[] = {
        { BM_SETCHECK, 1, FALSE, TRUE }, { BM_SETCHECK, 0, TRUE, FALSE },  { BM_SETSTATE, 1, FALSE, TRUE },
        { BM_SETSTATE, 0, TRUE, FALSE }, { BM_SETSTATE, 2, FALSE, FALSE }, { BM_SETSTATE, 2, TRUE, TRUE },
        { BM_SETSTATE, 5, FALSE, TRUE },
    };
    for (const Case& c : cases) {
        button.SetCheck(c.before);
        button.SendMessage(c.message, c.wParam);
        EXPECT_EQ(button.GetCheck(), c.after) << c.message << " " << c.wParam;
        // Both reading messages must return the bare check value, with no further state bits mixed
        // in.
        EXPECT_EQ(button.SendMessage(BM_GETCHECK), c.after);
        EXPECT_EQ(button.SendMessage(BM_GETSTATE), c.after);
    }
}

TEST_F(ChkBitTest, AFontWithoutTheRedrawFlagPaintsNothing)
{
    ASSERT_TRUE(button.CreateButton("Go", WS_CHILD | WS_VISIBLE, kButtonRect, parent, kId, 0));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "MS Sans Serif"));
    // Paints what creation left invalid. Without this the update region would not be empty and the
    // check after WM_SETFONT would prove nothing.
    button.UpdateWindow();
    RECT update {};
    ASSERT_FALSE(button.GetUpdateRect(&update));
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(font)), FALSE);
    EXPECT_FALSE(button.GetUpdateRect(&update));
    EXPECT_EQ(button.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(static_cast<HFONT>(font)));
    // Besides testing the redraw flag, this takes the button off the local font before that font
    // is destroyed at the end of the scope.
    button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), TRUE);
    EXPECT_TRUE(button.GetUpdateRect(&update));
    button.DestroyWindow();
}

TEST_F(ChkBitTest, FacesShowTheBitmapInTheSystemColoursOrAGivenBitmapWithItsCornerColourClear)
{
    HBITMAP own = MakePicture(10, RGB(255, 255, 255), RGB(255, 0, 0));
    struct Case {
        const char* name;
        bool disabled;
        BOOL checked;
        bool ownBitmap;
        COLORREF centre;      // (12, 12): the picture's middle
        COLORREF background;  // (3, 3): outside the picture
        COLORREF pictureEdge; // the picture's corner pixel
    };
    // The resource picture is recoloured: its black middle becomes the text colour, or the shadow
    // colour when disabled, and its grey border takes the background, or white when disabled. The
    // given bitmap keeps its red, and its white border, the colour of its corner, lets the face
    // show through.
    const Case cases[] = {
        { "resource, enabled", false, FALSE, false, kText, kFace, kFace },
        { "resource, disabled", true, FALSE, false, kShadow, kFace, RGB(255, 255, 255) },
        { "resource, checked", false, TRUE, false, kText, kHighlight, kHighlight },
        { "own bitmap", false, FALSE, true, RGB(255, 0, 0), kFace, kFace },
    };
    for (const Case& c : cases) {
        CChkBit chk(0);
        ASSERT_TRUE(
            chk.CreateButton("", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, RECT { 10, 10, 34, 34 }, parent, kId, kBitmapId));
        if (c.ownBitmap)
            chk.SetBitmap(own);
        chk.SetCheck(c.checked);
        chk.EnableWindow(!c.disabled);
        chk.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const int shift = c.checked ? 1 : 0;
        // The picture is centred: (24 - 10) / 2 = 7 for the given bitmap and (24 - 8) / 2 = 8 for
        // the resource. A checked button moves it one pixel right and down, so its corner is then
        // at (9, 9).
        const int pictureLeft = (c.ownBitmap ? 7 : 8) + shift;
        EXPECT_EQ(GetWindowImagePixel(chk.m_hWnd, 12, 12), c.centre) << c.name;
        EXPECT_EQ(GetWindowImagePixel(chk.m_hWnd, 3, 3), c.background) << c.name;
        EXPECT_EQ(GetWindowImagePixel(chk.m_hWnd, pictureLeft, pictureLeft), c.pictureEdge) << c.name;
        chk.DestroyWindow();
    }
    // Deleted only after the last button that used it has been destroyed.
    DeleteObject(own);
}

TEST_F(ChkBitTest, ATextButtonAlignsItsTextByItsStyleAndShiftsItWhenPressed)
{
    struct Case {
        const char* name;
        DWORD align;
        BOOL checked;
    };
    const Case cases[] = { { "left", BS_LEFT, FALSE },
                           { "no alignment", 0, FALSE },
                           { "centre", BS_CENTER, FALSE },
                           { "right", BS_RIGHT, FALSE },
                           { "left, pressed", BS_LEFT, TRUE } };
    constexpr int width = 120, height = 24;
    for (const Case& c : cases) {
        CChkBit chk(CChkBit::kTextKind);
        ASSERT_TRUE(chk.CreateButton("Zoom", WS_CHILD | WS_VISIBLE | BS_CHECKBOX | c.align,
                                     RECT { 0, 0, width, height }, parent, kId, 0));
        chk.SetCheck(c.checked);
        chk.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // Bounds of the pixels that have exactly the text colour, with right and bottom exclusive.
        // They start inside out, so if no text is found left stays 120 and right 0, and the
        // assertion below fails.
        int left = width, right = 0, top = height, bottom = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GetWindowImagePixel(chk.m_hWnd, x, y) == kText) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        ASSERT_LT(left, right) << c.name << ": the text is drawn";
        const int shift = c.checked ? 1 : 0;
        // BS_CENTER is made of the BS_LEFT and BS_RIGHT bits together, so the styles are compared
        // whole. For centred text left + right equals the width of 120; right-aligned text must
        // end at 114 or later; the others start near 4, or near 5 when pressed.
        if (c.align == BS_CENTER)
            EXPECT_LE(std::abs(left + right - width), 3) << c.name;
        else if (c.align == BS_RIGHT)
            EXPECT_GE(right, width - 4 - 2) << c.name;
        else
            EXPECT_LE(std::abs(left - (4 + shift)), 1) << c.name;
        // The sum is twice the middle of the text, so a tolerance of 4 allows it to be 2 pixels
        // off centre.
        EXPECT_LE(std::abs(top + bottom - height), 4) << c.name << ": centred on one line";
        chk.DestroyWindow();
    }
}

TEST_F(ChkBitTest, ABlinkingCheckedButtonShowsAnEmptyFaceOnEveryFourthTick)
{
    ASSERT_TRUE(button.CreateButton("", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, kButtonRect, parent, kId, kBitmapId));
    button.SetBlink(TRUE);
    button.SetCheck(TRUE);
    Repaint();
    // Phase 1 is reached before any tick, so the first empty face comes on tick 3 and the next on
    // tick 7, four ticks apart.
    EXPECT_EQ(button.GetBlinkPhase(), 1);
    EXPECT_EQ(Pixel(12, 12), kText);
    std::string faces;
    for (int tick = 1; tick <= 8; ++tick) {
        // One period per step, followed by a pump, so that each tick is handled and its face
        // painted before the next falls due.
        AdvanceVirtualClock(CChkBit::kBlinkPeriod);
        wintest::PumpPending();
        // The empty face is the checked background (the highlight) where the picture was.
        faces += Pixel(12, 12) == kText ? 'B' : Pixel(12, 12) == kHighlight ? '-' : '?';
    }
    EXPECT_EQ(faces, "BB-BBB-B");
    // Unchecked, the timer stops.
    button.SetCheck(FALSE);
    const int phase = button.GetBlinkPhase();
    AdvanceVirtualClock(4 * CChkBit::kBlinkPeriod);
    wintest::PumpPending();
    EXPECT_EQ(button.GetBlinkPhase(), phase);
}

namespace {
// A frame whose update handler enables, checks and retexts button kId.
class UpdatingFrame : public CFrameWnd {
public:
    // The test switches this between two rounds of updates; the handler reads it anew each time.
    BOOL enable { FALSE };
    void OnUpdateButton(CCmdUI* ui)
    {
        ui->Enable(enable);
        ui->SetCheck(1);
        ui->SetText("Zoom");
    }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        // Built once and static, so the returned pointer stays valid. It is chained to the base
        // map, which keeps the frame's own commands working.
        static const CCommandMap map(CFrameWnd::GetCommandMap(), { MapUpdate(kId, &UpdatingFrame::OnUpdateButton) });
        return &map;
    }
};
} // namespace

TEST_F(ChkBitTest, TheFramesUpdateHandlerEnablesChecksAndRetextsTheButton)
{
    // Made with new because a CFrameWnd deletes itself once its window is destroyed; it must be
    // neither a local object nor deleted here.
    auto* frame = new UpdatingFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120)));
    // One button directly in the frame, one inside a child of it, one with no handler.
    CWnd holder;
    ASSERT_TRUE(holder.CreateEx(0, CWnd::RegisterFrameworkClass(0), "", WS_CHILD | WS_VISIBLE, CRect(50, 0, 150, 50),
                                frame, 1));
    CChkBit direct(0), nested(0), unhandled(0);
    ASSERT_TRUE(direct.CreateButton("", WS_CHILD | WS_VISIBLE, kButtonRect, frame, kId, kBitmapId));
    ASSERT_TRUE(nested.CreateButton("", WS_CHILD | WS_VISIBLE, kButtonRect, &holder, kId, kBitmapId));
    ASSERT_TRUE(unhandled.CreateButton("", WS_CHILD | WS_VISIBLE, kButtonRect, frame, kId + 1, kBitmapId));
    // The buttons start enabled, so the FALSE round shows the handler disabling them and the TRUE
    // round shows it enabling them again.
    for (BOOL enable : { FALSE, TRUE }) {
        frame->enable = enable;
        // Sent directly, so no idle loop is needed. In MFC a wParam of TRUE asks for controls
        // without a handler to be disabled, yet this button is expected to stay enabled.
        for (CChkBit* b : { &direct, &nested, &unhandled })
            b->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        for (CChkBit* b : { &direct, &nested }) {
            EXPECT_EQ(b->IsWindowEnabled(), enable);
            EXPECT_TRUE(b->GetCheck());
            CString text;
            b->GetWindowText(text);
            EXPECT_STREQ(text, "Zoom");
        }
        EXPECT_TRUE(unhandled.IsWindowEnabled()) << "without a handler the button stays enabled";
        EXPECT_FALSE(unhandled.GetCheck());
    }
    // Also destroys the holder and button windows inside the frame, while their local C++ objects
    // still exist.
    frame->DestroyWindow();
}
