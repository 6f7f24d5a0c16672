// The Font Symbol dialog: its grid's arithmetic, choosing a character by click and by double click under a
// responder, the font-only form; the music-font map dialog redirecting a code through it; and a screenshot of it
// under a real X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include "InstrMgr/CFontLibDlg.h"
#include "draw/CFontMap.h"
#include "draw/DrawSettings.h"
#include "edit/CSymbolDlg.h"
#include "foundation/ClickCount.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/XServerRun.h"

namespace {

// Fixture for both dialogs. The responder, the scripted input, the click count and the font map
// dialog's place outlive a single test, so they are reset around each one.
class SymbolDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGuiForTests();
        SetUpFontsOnce();
        CFontLibDlg::ResetPlace();
        // A dialog is created from its registered template, so a failed registration ends the test
        // here, before its body runs.
        ASSERT_TRUE(CSymbolDlg::RegisterTemplate());
        ASSERT_TRUE(CFontLibDlg::RegisterTemplate());
    }
    void TearDown() override
    {
        SetDialogResponder({});
        ScriptedInput().Clear();
        CFontLibDlg::ResetPlace();
        // The tests below send presses straight to the panes: none may read as the second of a double click.
        g_clickCount = 0;
    }
    // Clicks (or double-clicks and releases) the grid cell of a code.
    static void ClickCode(HWND dialog, CSymbolDlg& dlg, int code, bool twice)
    {
        // The grid runs row by row from the first code. With 32 as the first code, 10 columns and
        // cells of 48, code 65 has index 33: row 3, column 3, clicked at x = 3 * 48 + 24 = 168.
        const int index = code - CSymbolDlg::kFirstCode;
        const int row = index / dlg.GetColumns();
        if (row < dlg.GetFirstRow() || row >= dlg.GetFirstRow() + dlg.GetVisibleRows()) {
            // Scrolled by whole rows to bring it into view.
            dlg.SetScrollPos(CSymbolDlg::kScroll, static_cast<int16_t>(row));
            // Scrolling stops at the last full page: with 23 rows and 5 visible, asking for row 22
            // gives first row 18. A failure here leaves only this helper, before a click is sent.
            ASSERT_EQ(dlg.GetFirstRow(), std::min(row, dlg.GetRows() - dlg.GetVisibleRows()));
        }
        const int x = (index % dlg.GetColumns()) * dlg.GetCell() + dlg.GetCell() / 2;
        // The first row is read again because the scroll may have changed it, and perhaps not to
        // the row asked for. Row 22 under first row 18 is the fifth one shown, so y = 4 * 48 + 24
        // = 216.
        const int y = (index / dlg.GetColumns() - dlg.GetFirstRow()) * dlg.GetCell() + dlg.GetCell() / 2;
        const HWND grid = ::GetDlgItem(dialog, CSymbolDlg::kGrid);
        ::SendMessage(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::SendMessage(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        // The double-click message is sent outright after a complete first click, so no timing
        // between presses decides whether it counts as one.
        if (twice) {
            ::SendMessage(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
            ::SendMessage(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }
    }
};

TEST_F(SymbolDialog, GridCellsColumnsAndRows)
{
    struct Case {
        int widest, gridWidth;
        int cell, columns, rows;
    };
    // Between the two limits the cell is 8 wider than the widest character: 60 gives 68, 480 / 68
    // leaves 7 whole columns, and 224 / 7 is exactly 32 rows.
    const Case cases[] = {
        { 20, 480, 48, 10, 23 },  // narrow characters get the smallest cell; 224 / 10 rounded up
        { 200, 480, 128, 3, 75 }, // wide ones the largest
        { 60, 480, 68, 7, 32 },   { 20, 30, 48, 1, 224 }, // a grid narrower than a cell still has one column
        { 20, 0, 48, 1, 224 },
    };
    // Each result feeds the next call, so a wrong cell size also shows up in the columns and rows.
    for (const Case& c : cases) {
        const int cell = CSymbolDlg::CellSize(c.widest);
        EXPECT_EQ(cell, c.cell) << c.widest;
        const int columns = CSymbolDlg::Columns(c.gridWidth, cell);
        EXPECT_EQ(columns, c.columns) << c.gridWidth;
        EXPECT_EQ(CSymbolDlg::Rows(columns), c.rows) << columns;
    }
    // The selected row is centred, within the rows there are.
    EXPECT_EQ(CSymbolDlg::FirstRowFor(0, 5, 23), 0);
    // Half of 5 visible rows, rounded down, goes above the selected one: 10 - 2 = 8.
    EXPECT_EQ(CSymbolDlg::FirstRowFor(10, 5, 23), 8);
    // Centring would give 22 - 2 = 20, past the last full page, so the result is held at 23 - 5 =
    // 18.
    EXPECT_EQ(CSymbolDlg::FirstRowFor(22, 5, 23), 18);
    EXPECT_EQ(CSymbolDlg::FirstRowFor(3, 1, 23), 3);
}

TEST_F(SymbolDialog, AClickChoosesAndADoubleClickActsAsOk)
{
    for (bool twice : { false, true }) {
        FontSpec font { GetDefaultFonts().text.face, 0, 0, 0 };
        int character = 200;
        // The dialog keeps references to `font` and `character` and writes the choice back through
        // them, so both must outlive it.
        CSymbolDlg dialog(font, character, false);
        int turns = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            ++turns;
            // A second turn means the dialog is still open after the click. Cancelling then makes
            // the test fail on the result instead of waiting forever.
            if (t.turn > 0) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            EXPECT_EQ(dialog.GetSelected(), 200);
            const int selectedRow = (200 - 32) / dialog.GetColumns();
            EXPECT_GE(selectedRow, dialog.GetFirstRow());
            EXPECT_LT(selectedRow, dialog.GetFirstRow() + dialog.GetVisibleRows());
            EXPECT_EQ(dialog.GetWorkingFont().size, 12) << "a font without a size reads as 12 points";
            ClickCode(t.hwnd, dialog, 65, twice);
            EXPECT_EQ(dialog.GetSelected(), 65);
            // Only the single click needs OK pressed; after a double click the dialog must already
            // be closing.
            if (!twice) {
                PressDialogButton(t.hwnd, IDOK);
            }
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << twice;
        EXPECT_EQ(turns, 1) << "the double click closed the dialog itself";
        EXPECT_EQ(character, 65);
        // The 12 points shown for a missing size are also what the caller gets back in place of
        // its 0.
        EXPECT_EQ(font.size, 12);
    }
}

TEST_F(SymbolDialog, TheFontOnlyFormHidesSizeAndStyleAndKeepsThem)
{
    FontSpec font { GetDefaultFonts().text.face, 36, FontSpec::kItalic, 0 };
    int character = 'A';
    // The last argument selects the font-only form; the other tests here pass false.
    CSymbolDlg dialog(font, character, true);
    SetDialogResponder([&](const DialogTurn& t) {
        for (int id : { CSymbolDlg::kSize, CSymbolDlg::kStyle, CSymbolDlg::kSizeLabel, CSymbolDlg::kStyleLabel }) {
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(t.hwnd, id))) << id;
        }
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(t.hwnd, CSymbolDlg::kFontName)));
        PressDialogButton(t.hwnd, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(font.size, 36);
    EXPECT_EQ(font.style, FontSpec::kItalic);
}

TEST_F(SymbolDialog, TheFontMapRedirectsACodeThroughItAndTheSpaceRemovesIt)
{
    CFontMap map;
    const int code = 40; // strip cell 8
    // Sends one double-click message to a point 10 into cell `k` of the strip and 20 down.
    auto doubleClickCell = [](HWND dialog, int k) {
        ::SendMessage(::GetDlgItem(dialog, CFontLibDlg::kStrip), WM_LBUTTONDBLCLK, MK_LBUTTON,
                      MAKELPARAM(k * CFontLibDlg::kCellWidth + 10, 20));
    };
    // The order matters: both passes edit the same map, so the space has the redirection to 'Q' to
    // remove.
    for (int chosen : { 'Q', ' ' }) {
        std::vector<unsigned> opened;
        // One responder serves both dialogs and tells them apart by template. The chooser opens
        // while the double click is still being sent, so this is entered again for it before the
        // map dialog's OK is pressed.
        SetDialogResponder([&](const DialogTurn& t) {
            opened.push_back(t.templateId);
            if (t.templateId == CSymbolDlg::kTemplateId) {
                auto* chooser = dynamic_cast<CSymbolDlg*>(CWnd::FromHandlePermanent(t.hwnd));
                ASSERT_NE(chooser, nullptr);
                EXPECT_EQ(chooser->GetWorkingFont().size, 36);
                ClickCode(t.hwnd, *chooser, chosen, false);
                PressDialogButton(t.hwnd, IDOK);
                return;
            }
            for (int id : { CFontLibDlg::kLoad, CFontLibDlg::kSave, CFontLibDlg::kSaveAs }) {
                EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(t.hwnd, id))) << "no map library yet: " << id;
            }
            doubleClickCell(t.hwnd, code - CFontLibDlg::kFirstCode);
            PressDialogButton(t.hwnd, IDOK);
        });
        ASSERT_TRUE(CFontLibDlg::EditMap(&map));
        EXPECT_EQ(opened, (std::vector<unsigned> { CFontLibDlg::kTemplateId, CSymbolDlg::kTemplateId }));
        const FontMapEntry entry = map.GetEntry(code);
        // Choosing the space clears the entry, mapped 0 and code 0, rather than redirecting the
        // code to character 32.
        EXPECT_EQ(entry.mapped, chosen == ' ' ? 0 : 1) << chosen;
        EXPECT_EQ(entry.code, chosen == ' ' ? 0 : chosen) << chosen;
    }
    // Cancel keeps the map as it was.
    const FontMapEntry before = map.GetEntry(code);
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.templateId == CSymbolDlg::kTemplateId) {
            auto* chooser = dynamic_cast<CSymbolDlg*>(CWnd::FromHandlePermanent(t.hwnd));
            ClickCode(t.hwnd, *chooser, 'Z', false);
            PressDialogButton(t.hwnd, IDOK);
            return;
        }
        doubleClickCell(t.hwnd, code - CFontLibDlg::kFirstCode);
        // The chooser was closed with OK, so 'Z' was accepted there; cancelling the outer dialog
        // must still drop it.
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(CFontLibDlg::EditMap(&map));
    EXPECT_EQ(map.GetEntry(code).code, before.code);
}

TEST_F(SymbolDialog, APersonsDoubleClicksRedirectACodeThroughTheStripAndTheGrid)
{
    // Through the input queue and the dialogs' own press handling, as the running program gets them: the strip's
    // double click opens the chooser, the grid's chooses its character and closes it. The clock stands still, so
    // the sanitizers' slowness cannot pull a double click's presses apart.
    UseVirtualClock(100000);
    CFontMap map;
    const int code = 40; // strip cell 8
    std::vector<unsigned> opened;
    // The code of the character to be double-clicked, not a window. It stays -1 if the chooser
    // never opens, which fails the checks at the end.
    int grid = -1;
    SetDialogResponder([&](const DialogTurn& t) {
        opened.push_back(t.templateId);
        if (t.templateId == CSymbolDlg::kTemplateId) {
            auto* chooser = dynamic_cast<CSymbolDlg*>(CWnd::FromHandlePermanent(t.hwnd));
            ASSERT_NE(chooser, nullptr);
            // The first character of the last row shown.
            const int row = chooser->GetVisibleRows() - 1;
            // With first row 0, 4 visible rows and 10 columns, `row` is 3 and the code is 3 * 10 +
            // 32 = 62.
            grid = (chooser->GetFirstRow() + row) * chooser->GetColumns() + CSymbolDlg::kFirstCode;
            if (t.turn == 0) {
                const int cell = chooser->GetCell();
                ScriptedInput().DoubleClick(::GetDlgItem(t.hwnd, CSymbolDlg::kGrid), cell / 2,
                                            row * cell + cell / 2);
            } else {
                PressDialogButton(t.hwnd, IDCANCEL);
            }
            return;
        }
        // The double click is only queued here and is handled after the responder returns. The map
        // dialog therefore gets another turn once the chooser has closed, and that turn presses
        // OK.
        if (t.turn == 0) {
            ScriptedInput().DoubleClick(::GetDlgItem(t.hwnd, CFontLibDlg::kStrip),
                                        (code - CFontLibDlg::kFirstCode) * CFontLibDlg::kCellWidth + 10, 20);
        } else {
            PressDialogButton(t.hwnd, IDOK);
        }
    });
    const bool ok = CFontLibDlg::EditMap(&map);
    // Put back before the first ASSERT, which would leave the test with the clock still standing.
    UseRealClock();
    ASSERT_TRUE(ok);
    EXPECT_EQ(opened, (std::vector<unsigned> { CFontLibDlg::kTemplateId, CSymbolDlg::kTemplateId,
                                               CFontLibDlg::kTemplateId }))
        << "the grid's double click closed the chooser itself";
    const FontMapEntry entry = map.GetEntry(code);
    EXPECT_EQ(entry.mapped, 1);
    EXPECT_EQ(entry.code, grid) << "the code goes to the character double-clicked";
    EXPECT_GT(grid, CSymbolDlg::kFirstCode) << "a character, not the space";
}

std::filesystem::path SymbolDialogShotPath()
{
    // Placed beside the running executable, so the working directory does not matter.
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "font-symbol-dialog.png";
}

TEST_F(SymbolDialog, Screenshot)
{
    // Outside an X server run the test only starts itself again under one, by its full name, and
    // the rest is done there. The name in the string must follow any renaming of the test.
    if (!InsideXServerRun()) {
        RunUnderXServer("SymbolDialog.Screenshot", SymbolDialogShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    FontSpec font = GetDefaultFonts().music;
    int character = 176;
    CSymbolDlg dialog(font, character, false);
    // Created modeless, so no modal loop runs and the test pumps the messages itself.
    ASSERT_TRUE(dialog.Create(CSymbolDlg::kTemplateId));
    dialog.CenterWindow();
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dialog.m_hWnd, 200));
    // A few rounds of pumping and waiting let pending paints reach the screen before the picture
    // is taken.
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(dialog.m_hWnd, 20);
    }
    // An EXPECT, so that a failed screenshot still lets the window be destroyed and the clock be
    // set back.
    EXPECT_TRUE(SaveScreenshot(dialog.m_hWnd, SymbolDialogShotPath().c_str()));
    dialog.DestroyWindow();
    wintest::PumpPending();
    UseVirtualClock(0);
}

} // namespace
