// The music-font map dialog driven by a responder: selecting a code in the strip, typing and dragging its offsets,
// choosing its character (the space taking the redirection off), Backspace, Clear All, scrolling to code 255,
// OK with and without a selection, and what the strip and preview draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "InstrMgr/CFontLibDlg.h"
#include "draw/CFontMap.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/draw/ArtistTestSupport.h"

namespace {

// Chooses what a test says in place of the program's character chooser.
class ScriptedFontLibDlg : public CFontLibDlg {
public:
    using CFontLibDlg::CFontLibDlg;
    // Takes the dialog's font and character by reference, so a test can change both. Left empty,
    // it counts as cancelling.
    std::function<bool(FontSpec&, int&)> chooser;
    // What the dialog passed in, copied before the chooser can change it.
    FontSpec offeredFont;
    // Stays -1 when the dialog never asks for a character.
    int offeredCharacter { -1 };

protected:
    bool ChooseCharacter(FontSpec& font, int& character) override
    {
        offeredFont = font;
        offeredCharacter = character;
        // Calling an empty std::function would throw, so a test that sets no chooser answers false
        // here.
        return chooser ? chooser(font, character) : false;
    }
};

// The strip's first shown cell and the selection are static in the dialog and outlive it, so they
// are reset before and after each test. The map is new each time, because the framework builds a
// new fixture for every test.
class FontLibDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGuiForTests();
        SetUpFontsOnce();
        CFontLibDlg::ResetPlace();
        ASSERT_TRUE(CFontLibDlg::RegisterTemplate());
    }
    void TearDown() override
    {
        // The installed responder refers to variables of a finished Run, so it is replaced before
        // anything else can open a dialog.
        SetDialogResponder({});
        CFontLibDlg::ResetPlace();
    }

    // Runs the dialog; the steps answer its turns in order and the last one's turn presses `end`.
    INT_PTR Run(CFontLibDlg& dlg, std::vector<std::function<void(HWND)>> steps, int end = IDOK)
    {
        // The steps are copied, but `end` is held by reference; that works because DoModal runs
        // inside this call, while the parameter is still alive.
        SetDialogResponder([&, steps](const DialogTurn& t) {
            if (t.turn < static_cast<int>(steps.size())) {
                steps[static_cast<size_t>(t.turn)](t.hwnd);
            }
            // The button is pressed in the same turn as the last step: with one step, turn 0 runs
            // it and then presses. An empty list presses on turn 0 as well, and >= keeps pressing
            // if the dialog stays open for more turns.
            if (t.turn + 1 >= static_cast<int>(steps.size())) {
                PressDialogButton(t.hwnd, end);
            }
        });
        return dlg.DoModal();
    }
    // Sent rather than posted, so the control has handled the message when this returns and the
    // next line can read its effect. The point is in the control's own client coordinates.
    static void Click(HWND dialog, int id, UINT message, int x, int y, WPARAM keys = MK_LBUTTON)
    {
        ::SendMessage(::GetDlgItem(dialog, id), message, keys, MAKELPARAM(x, y));
    }
    // A click on strip cell k (counted from the first shown).
    static void ClickCell(HWND dialog, int k, UINT message = WM_LBUTTONDOWN)
    {
        // Ten pixels in from the cell's left edge. As k counts cells on screen, it stands for code
        // 32 + k only while the strip is not scrolled.
        Click(dialog, CFontLibDlg::kStrip, message, k * CFontLibDlg::kCellWidth + 10, 20);
    }
    // A scroll bar reports to its parent with its own handle in lParam, so the message goes to the
    // dialog in that form.
    static void Scroll(HWND dialog, UINT code)
    {
        ::SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(code, 0),
                      reinterpret_cast<LPARAM>(::GetDlgItem(dialog, CFontLibDlg::kScroll)));
    }
    // The offsets are left at the entry's defaults, which the dialog shows as 0.
    static FontMapEntry Redirected(int code, int face)
    {
        FontMapEntry e;
        e.mapped = 1;
        e.code = static_cast<uint16_t>(code);
        e.face = static_cast<int16_t>(face);
        return e;
    }

    CFontMap m_map;
};

TEST_F(FontLibDlgTest, TypedOffsetsGoToTheSelectedCodeWithinTheirRange)
{
    // Cell 3 of the unscrolled strip is code 32 + 3 = 35, the code that the click below selects.
    m_map.SetEntry(35, Redirected(65, 0));
    const CFontMap before = m_map;
    CFontLibDlg dlg(m_map);
    char shownX[16] = {};
    const INT_PTR result = Run(dlg, { [&](HWND h) {
                                   // The click has to come first: typed offsets go to the selected
                                   // code, and the field shows that code's offset only after the
                                   // selection.
                                   ClickCell(h, 3);
                                   ::GetDlgItemText(h, CFontLibDlg::kXOffset, shownX, sizeof shownX);
                                   ::SetDlgItemText(h, CFontLibDlg::kXOffset, "12");
                                   ::SetDlgItemText(h, CFontLibDlg::kYOffset, "-300");
                               } });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(CFontLibDlg::GetSelectedIndex(), 3);
    EXPECT_STREQ(shownX, "0");
    const FontMapEntry e = m_map.GetEntry(35);
    EXPECT_EQ(e.dx, 12);
    EXPECT_EQ(e.dy, -288) << "offsets stop at 288 either way";
    EXPECT_EQ(e.code, 65);
    // Nothing else changed.
    CFontMap expected = before;
    // Putting the changed entry into the old map and comparing all the bytes shows that the other
    // entries and the map's own settings are as they were.
    expected.SetEntry(35, e);
    EXPECT_EQ(std::memcmp(m_map.Bytes(), expected.Bytes(), CFontMap::kSize), 0);
}

TEST_F(FontLibDlgTest, WithoutASelectionOkAndTheFieldsChangeNothing)
{
    // A redirection that typed offsets could spoil if they reached a code nobody selected.
    m_map.SetEntry(40, Redirected(66, 1));
    const CFontMap before = m_map;
    CFontLibDlg dlg(m_map);
    EXPECT_EQ(Run(dlg, { [](HWND h) {
                      ::SetDlgItemText(h, CFontLibDlg::kXOffset, "40");
                      ::SetDlgItemText(h, CFontLibDlg::kYOffset, "7");
                  } }),
              IDOK);
    EXPECT_EQ(std::memcmp(m_map.Bytes(), before.Bytes(), CFontMap::kSize), 0);
}

TEST_F(FontLibDlgTest, ChoosingACharacterRedirectsTheCodeAndTheSpaceTakesItOff)
{
    const int text = GetDefaultFonts().text.face;
    const int music = GetDefaultFonts().music.face;
    struct Case {
        const char* name;
        int cell;
        bool chosen;
        int character;
        BYTE mapped;
        uint16_t code;
    };
    // The last two columns are the entry's expected state, starting from a redirection to 70. The
    // space clears both the flag and the code, while cancelling or choosing a character below 32
    // leaves 70 in place.
    const Case cases[] = {
        { "a letter", 5, true, 'Q', 1, 'Q' },          { "the space", 5, true, 32, 0, 0 },
        { "cancelled", 5, false, 'Q', 1, 70 },         { "a control character", 5, true, 10, 1, 70 },
        { "on the first cell", 0, true, 'R', 1, 'R' },
    };
    for (const Case& c : cases) {
        // The place and the map would otherwise carry over from the case before, and the cell
        // would no longer stand for the code worked out below.
        CFontLibDlg::ResetPlace();
        m_map.Reset();
        const int code = c.cell + CFontLibDlg::kFirstCode;
        m_map.SetEntry(code, Redirected(70, music));
        ScriptedFontLibDlg dlg(m_map);
        // The font and character are changed even when the answer is false, so the cancelled case
        // also shows that the dialog drops what a cancelled chooser wrote.
        dlg.chooser = [&](FontSpec& font, int& character) {
            font.face = text;
            character = c.character;
            return c.chosen;
        };
        // The double-click is sent without a button-down before it, so it must select the cell and
        // open the chooser by itself.
        EXPECT_EQ(Run(dlg, { [&](HWND h) { ClickCell(h, c.cell, WM_LBUTTONDBLCLK); } }), IDOK) << c.name;
        EXPECT_EQ(dlg.offeredCharacter, 70) << c.name << ": the chooser starts from the redirection";
        EXPECT_EQ(dlg.offeredFont.size, 36) << c.name;
        const FontMapEntry e = m_map.GetEntry(code);
        EXPECT_EQ(e.mapped, c.mapped) << c.name;
        EXPECT_EQ(e.code, c.code) << c.name;
        // The space counts as taken: 32 is above 31, so its font is stored although the
        // redirection itself goes away.
        const bool taken = c.chosen && c.character > 31;
        EXPECT_EQ(e.face, taken ? text : music) << c.name;
        EXPECT_EQ(m_map.GetFont() == text, taken) << c.name << ": the chosen font becomes the map's";
        // A font chosen on the first cell goes to every code.
        EXPECT_EQ(m_map.GetEntry(255).face, c.cell == 0 && taken ? text : 0) << c.name;
    }
}

// The map is edited in place: Cancel ends the dialog here, and the cleared entries stay cleared.
TEST_F(FontLibDlgTest, BackspaceAndClearAllTakeRedirectionsOff)
{
    m_map.SetEntry(33, Redirected(65, 1));
    m_map.SetEntry(34, Redirected(66, 1));
    m_map.SetEntry(200, Redirected(67, 1));
    FontMapEntry afterKey;
    FontMapEntry other;
    CFontLibDlg dlg(m_map);
    Run(dlg,
        { [](HWND h) {
             // Cell 1 is code 33. The key is posted after the click, so it is handled once this
             // step has returned and its effect is read in the next turn.
             ClickCell(h, 1);
             ::PostMessage(::GetDlgItem(h, CFontLibDlg::kStrip), WM_KEYDOWN, VK_BACK, 0);
         },
          [&](HWND h) {
              // Both entries are copied before Clear All is pressed, since that wipes them too.
              afterKey = m_map.GetEntry(33);
              other = m_map.GetEntry(34);
              PressDialogButton(h, CFontLibDlg::kClearAll);
          } },
        IDCANCEL);
    EXPECT_EQ(afterKey.mapped, 0);
    EXPECT_EQ(afterKey.code, 0);
    EXPECT_EQ(other.code, 66) << "only the selected code";
    // Clearing leaves whole entries of zeros, the face included, and not just the mapped flags.
    const std::vector<BYTE> zeros(CFontMap::kEntryCount * CFontMap::kEntrySize, 0);
    EXPECT_EQ(std::memcmp(m_map.Bytes() + CFontMap::kEntries, zeros.data(), zeros.size()), 0);
}

TEST_F(FontLibDlgTest, TheStripScrollsToEndOnCode255AndTheDialogKeepsItsPlace)
{
    CFontLibDlg dlg(m_map);
    std::vector<int> firsts;
    Run(dlg, { [&](HWND h) {
            // A failed ASSERT leaves only this lambda; the list of positions then stays empty and
            // the comparison after the run fails as well.
            ASSERT_GT(dlg.GetCellCount(), 4);
            Scroll(h, SB_RIGHT);
            firsts.push_back(CFontLibDlg::GetFirstIndex());
            Scroll(h, SB_PAGERIGHT);
            firsts.push_back(CFontLibDlg::GetFirstIndex());
            // From the left end a line step gives 1 and a page adds the cells shown less one, so
            // one cell stays in view: with 10 cells, 1 + 9 = 10.
            Scroll(h, SB_LEFT);
            Scroll(h, SB_LINERIGHT);
            Scroll(h, SB_PAGERIGHT);
            firsts.push_back(CFontLibDlg::GetFirstIndex());
        } });
    const int cells = dlg.GetCellCount();
    // The furthest first cell that still fills the strip. A page step from there must not move it.
    const int last = CFontLibDlg::kCodeCount - cells;
    EXPECT_EQ(firsts, (std::vector<int> { last, last, 1 + cells - 1 }));
    EXPECT_EQ(last + cells - 1 + CFontLibDlg::kFirstCode, 255);
    // Open again: the strip starts where it was left.
    CFontLibDlg again(m_map);
    int first = -1;
    Run(again, { [&](HWND) { first = CFontLibDlg::GetFirstIndex(); } });
    // The first dialog ended at 1 + cells - 1, which is the number of cells.
    EXPECT_EQ(first, cells);
}

// Each move counts one unit per axis by its direction from the previous point, whatever the
// distance. X runs 1, 2, 1, 0, -1 and Y runs 0, 1, 0, 0, 1.
TEST_F(FontLibDlgTest, DraggingInThePreviewStepsTheOffsetsOneUnitAMove)
{
    m_map.SetEntry(32 + 2, Redirected(65, 1));
    CFontLibDlg dlg(m_map);
    char x[16] = {};
    char y[16] = {};
    Run(dlg, { [&](HWND h) {
            ClickCell(h, 2);
            // Sets the point that the first move is measured from.
            Click(h, CFontLibDlg::kPreview, WM_LBUTTONDOWN, 50, 50);
            Click(h, CFontLibDlg::kPreview, WM_MOUSEMOVE, 60, 50); // right: X up
            Click(h, CFontLibDlg::kPreview, WM_MOUSEMOVE, 61, 40); // right and up: both up
            Click(h, CFontLibDlg::kPreview, WM_MOUSEMOVE, 55, 45); // left and down: both down
            Click(h, CFontLibDlg::kPreview, WM_MOUSEMOVE, 50, 45); // left: X down
            Click(h, CFontLibDlg::kPreview, WM_MOUSEMOVE, 40, 30); // left and up
            Click(h, CFontLibDlg::kPreview, WM_LBUTTONUP, 40, 30, 0);
            Click(h, CFontLibDlg::kPreview, WM_MOUSEMOVE, 90, 90, 0); // the button is up: nothing
            ::GetDlgItemText(h, CFontLibDlg::kXOffset, x, sizeof x);
            ::GetDlgItemText(h, CFontLibDlg::kYOffset, y, sizeof y);
        } });
    EXPECT_STREQ(x, "-1");
    EXPECT_STREQ(y, "1");
    EXPECT_EQ(m_map.GetEntry(34).dx, -1);
    EXPECT_EQ(m_map.GetEntry(34).dy, 1);
}

TEST_F(FontLibDlgTest, TheStripMarksTheSelectedCellAndThePreviewShowsTheCode)
{
    m_map.SetEntry(32 + 1, Redirected('A', GetDefaultFonts().text.face));
    CFontLibDlg dlg(m_map);
    const COLORREF fill = CArtist().GetColorValue(10);
    const COLORREF preview = CArtist().GetColorValue(6);
    int filledCells = -1;
    int filledIn = -1;
    // The preview's guides and the selected code's character share the preview colour: count its pixels.
    auto previewPixels = [&] {
        // A new image for each count, so pixels of an earlier drawing are not counted again.
        TestImage image(200, 200);
        dlg.DrawPreview(image.DC(), RECT { 0, 0, 200, 200 });
        int n = 0;
        for (int yy = 0; yy < 200; ++yy)
            for (int xx = 0; xx < 200; ++xx)
                n += image.Pixel(xx, yy) == preview;
        return n;
    };
    int guides = 0;
    int withCode = 0;
    Run(dlg, { [&](HWND h) {
            const int cells = dlg.GetCellCount();
            // Counted before the click, while nothing is selected, to give the base for the count
            // with a character.
            guides = previewPixels();
            ClickCell(h, 1);
            TestImage strip(cells * CFontLibDlg::kCellWidth, 120);
            dlg.DrawStrip(strip.DC(), RECT { 0, 0, cells * CFontLibDlg::kCellWidth, 120 });
            // Starts from 0 only here, so a step that never ran leaves -1 and fails the test.
            filledCells = 0;
            for (int k = 0; k < cells; ++k) {
                // One pixel for each cell, 4 from its left edge and 10 above the bottom, tells
                // whether the cell is filled.
                if (strip.Pixel(k * CFontLibDlg::kCellWidth + 4, 110) == fill) {
                    ++filledCells;
                    filledIn = k;
                }
            }
            withCode = previewPixels();
        } });
    // One line of 200 pixels each way, with the crossing pixel counted once: 399.
    EXPECT_EQ(guides, 200 + 200 - 1) << "two guides across the preview, crossing, while nothing is selected";
    EXPECT_EQ(filledCells, 1);
    EXPECT_EQ(filledIn, 1);
    EXPECT_GT(withCode, guides + 50) << "the selected code drawn large";
}

} // namespace
