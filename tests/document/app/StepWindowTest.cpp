// The Step Input window and the plain note-size palette as windows: keys typed in the window enter steps (Space a
// rest), the picture buttons' grids (value, duration value, mode), the rule menus of the two palettes, a typed step
// length, the controls chord-symbol mode drops, and screenshots of the window in note and chord-symbol modes under
// a real X server.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CNSBtn.h"
#include "app/CNoteSize.h"
#include "app/CStepWnd.h"
#include "document/CScoreWindowDoc.h"
#include "edit/PaletteResources.h"
#include "foundation/ResString.h"
#include "midi/CTapeDeck.h"
#include "midi/EngineLinks.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Menu.h"
#include "platform/win/Painting.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/TransportState.h"
#include "tests/app/AppTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/PlayedScores.h"
#include "tests/support/ScoreBuilders.h"
#include "tests/support/XServerRun.h"

namespace {

// Resolves the running executable through /proc/self/exe and puts the name beside it, so the
// screenshots land next to the test binary whatever the current directory is.
std::filesystem::path StepWindowShotPath(const char* name)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

// Each test gets its own structured score and a step window attached to it. The transport state
// and the message box and pop-up menu responders reach beyond one test, so SetUp sets what it
// needs and TearDown puts the state back and clears both responders.
class StepWindow : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        // A message box would wait for a person; every one raised during a test is answered with
        // OK at once.
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        ASSERT_TRUE(EnsurePaletteResources());
        // Kept before the state is forced to stopped, so that TearDown can restore what the test
        // found.
        m_state = GetTransportState();
        SetTransportState(kTransportStopped);
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
        ASSERT_TRUE(m_wnd.Create(nullptr));
        m_wnd.Attach(m_doc.get());
    }
    void TearDown() override
    {
        // The window is hidden and destroyed here while m_doc, which it is attached to, is still
        // alive.
        m_wnd.Hide();
        m_wnd.DestroyWindow();
        SetTransportState(m_state);
        SetMessageBoxResponder({});
        SetPopupMenuResponder({});
        apptest::AppTest::TearDown();
    }
    HWND Item(int id) { return GetDlgItem(m_wnd.m_hWnd, id); }
    bool Visible(int id) { return IsWindowVisible(Item(id)) != FALSE; }
    std::string Text(int id)
    {
        char text[64] = {};
        GetDlgItemText(m_wnd.m_hWnd, id, text, sizeof text);
        return text;
    }
    // What a user does on a picture button: presses it, moves into a cell of the grid it opens and lets go there.
    static void PickCell(CNSBtn& button, int cell, int columns, int cellSize)
    {
        // The cell number counts row by row from the top left, and the pointer aims at the middle
        // of the cell. With 5 columns, cell 7 is column 2 of row 1, so x is two and a half cells
        // and y one and a half.
        CNSPopup& grid = button.GetPopup();
        // The grid's window made in advance, so that the moves can name its cells.
        if (grid.m_hWnd == nullptr) {
            // A fatal assertion in a helper leaves only the helper: the test that called it goes
            // on, without the pick.
            ASSERT_TRUE(grid.Create(CPopup::kTemplate, nullptr));
        }
        const int x = cell % columns * cellSize + cellSize / 2;
        const int y = cell / columns * cellSize + cellSize / 2;
        ScriptedInput().MoveTo(button.m_hWnd, 4, 4).Press();
        // The second move goes one pixel down and stays inside the same cell, so the release lands
        // on the cell that was aimed at.
        ScriptedInput().MoveTo(grid.m_hWnd, x, y).MoveTo(grid.m_hWnd, x, y + 1).Release();
        ScriptedInput().Run();
    }
    void PickMode(int mode) { PickCell(m_wnd.GetModeButton(), mode, 5, CStepWnd::kModeCell); }
    static void PickValue(CNoteSize& palette, int index)
    {
        PickCell(palette.GetValueButton(), index, CNoteSize::kChooserColumns, CNoteSize::kChooserCell);
    }
    // Answers every pop-up menu with the entry of the given text (none when absent), keeping the texts offered.
    void AnswerMenusWith(const std::string& text)
    {
        // The text is captured by value because the responder outlives this call: it answers menus
        // until another one is set or TearDown clears it.
        SetPopupMenuResponder([this, text](HMENU menu, POINT) -> UINT {
            // Cleared for each menu, so m_offered holds the entries of the latest one only, in
            // menu order.
            m_offered.clear();
            UINT chosen = 0;
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                char entry[64] = {};
                GetMenuString(menu, static_cast<UINT>(i), entry, sizeof entry, MF_BYPOSITION);
                m_offered.emplace_back(entry);
                // Without a match the answer stays 0, which chooses nothing. If two entries had
                // the same text, the later one would win.
                chosen = m_offered.back() == text ? GetMenuItemID(menu, i) : chosen;
            }
            return chosen;
        });
    }
    // Looks only at track 0 in bar 0, which is where the first steps typed into a fresh score go.
    int CountType(BYTE type)
    {
        int count = 0;
        for (CBarItem* item : m_doc->GetScore()->GetTrackBar(0, 0)->LiveItems()) {
            count += item->GetType() == type ? 1 : 0;
        }
        return count;
    }

    // Declared before m_wnd, so it is destroyed after it: members go in reverse order, and the
    // window never outlives the document it is attached to.
    std::unique_ptr<CVesDoc> m_doc;
    CStepWnd m_wnd;
    int16_t m_state { 0 };
    std::vector<std::string> m_offered;
};

TEST_F(StepWindow, KeysTypedInTheWindowEnterSteps)
{
    m_wnd.ShowStepInput();
    EXPECT_TRUE(m_wnd.GetQueue().IsOpen());
    EXPECT_TRUE(m_wnd.OnKey(' ', 0)) << "Space is a rest here";
    EXPECT_EQ(CountType(kRestItem), 1);
    EXPECT_TRUE(m_wnd.OnKey('e', 0));
    // Enter (13) puts in the pitch that the letter chose; the note is counted only after it.
    EXPECT_TRUE(m_wnd.OnKey(13, 0));
    EXPECT_EQ(CountType(kNoteItem), 1);
    EXPECT_TRUE(m_wnd.OnKey(0x1C, 0)) << "the dialog's left arrow steps back";
    // The rest and the note take a quarter each, 480 ticks, which brings the cursor to 960; one
    // step back leaves it at 480, shown as measure 1, beat 2, tick 0.
    EXPECT_EQ(m_doc->GetCursor().time, 480);
    EXPECT_EQ(Text(CStepWnd::kMeasureShown), "1");
    EXPECT_EQ(Text(CStepWnd::kBeatShown), "2");
    EXPECT_EQ(Text(CStepWnd::kTickShown), "0");
    EXPECT_FALSE(Text(CStepWnd::kPitchShown).empty());
    m_wnd.Hide();
    EXPECT_FALSE(m_wnd.GetQueue().IsOpen()) << "hiding gives the record queue back";
}

// Checks the bitmaps behind the picture buttons: a strip must be exactly one square cell high and
// as many cells wide as there are choices, and no cell may be blank.
TEST_F(StepWindow, PictureStripsHaveACellWithInkForEveryChoice)
{
    struct Case {
        UINT id;
        int cell;
        int count;
    };
    // The modes count from 0 with kChordSymbols as the last, hence the + 1 for the number of
    // cells.
    for (const Case c : { Case { CStepWnd::kModeBitmap, CStepWnd::kModeCell, CStepWnd::kChordSymbols + 1 },
                          Case { CNoteSize::kValueBitmap, CNoteSize::kValuePicture, CNoteSize::kValueCount } }) {
        HBITMAP strip = LoadBitmapResource(c.id);
        ASSERT_NE(strip, nullptr) << c.id;
        const BitmapPixels px = GetBitmapPixels(strip);
        EXPECT_EQ(px.width, c.cell * c.count) << c.id;
        EXPECT_EQ(px.height, c.cell) << c.id;
        // The bound comes from the real width and not from c.count, because a failed width check
        // above does not stop the test and the loop must not read past the bitmap.
        for (int i = 0; i < px.width / c.cell; ++i) {
            int ink = 0;
            for (int y = 0; y < px.height; ++y) {
                for (int x = i * c.cell; x < (i + 1) * c.cell; ++x) {
                    // Ink is a pure black pixel. The mask drops the top byte, so only the three
                    // colour bytes decide.
                    ink += (px.bits[y * px.stride + x] & 0xFFFFFFu) == 0 ? 1 : 0;
                }
            }
            EXPECT_GT(ink, 4) << "strip " << c.id << " cell " << i;
        }
        DeleteObject(strip);
    }
}

TEST_F(StepWindow, ValueGridSetsTheValueAndTheButtonShowsIt)
{
    m_wnd.ShowStepInput();
    // The second row's triplet quarter: 3 in the time of 2, two thirds of a quarter.
    PickValue(m_wnd, 16);
    EXPECT_TRUE(m_wnd.IsTupletOn());
    EXPECT_EQ(m_wnd.GetTupletNumerator(), 3);
    EXPECT_EQ(m_wnd.GetTupletDenominator(), 2);
    // A quarter is 480 ticks, and 480 * 2 / 3 = 320.
    EXPECT_EQ(m_wnd.GetStepLength(), 320);
    EXPECT_EQ(m_wnd.GetValueButton().GetValue(), 16);
    EXPECT_TRUE(m_wnd.IsItemChecked(CNoteSize::kTupletBox));
    EXPECT_EQ(Text(CNoteSize::kStepField), "320");
    // A dotted eighth of the first row turns the tuplet off.
    PickValue(m_wnd, 10);
    EXPECT_FALSE(m_wnd.IsTupletOn());
    // An eighth is 240 ticks, and the dot adds half of it: 240 + 120 = 360.
    EXPECT_EQ(m_wnd.GetStepLength(), 360);
    EXPECT_EQ(m_wnd.GetValueButton().GetValue(), 10);
    // The blank cells after the triplet forms choose nothing.
    PickValue(m_wnd, 24);
    EXPECT_EQ(m_wnd.GetStepLength(), 360);

    // A length typed in the step field: the tuplet goes off, the nearest value is shown with the difference.
    PickValue(m_wnd, 16);
    // Setting the text does not move the focus, so the EN_KILLFOCUS that an edit control sends its
    // parent on losing it is sent by hand. The tuplet was switched on again just before, so that
    // its going off can be seen.
    SetDlgItemText(m_wnd.m_hWnd, CNoteSize::kStepField, "700");
    SendMessage(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(CNoteSize::kStepField, EN_KILLFOCUS),
                reinterpret_cast<LPARAM>(Item(CNoteSize::kStepField)));
    EXPECT_FALSE(m_wnd.IsTupletOn());
    EXPECT_FALSE(m_wnd.IsItemChecked(CNoteSize::kTupletBox));
    EXPECT_EQ(m_wnd.GetStepLength(), 700);
    EXPECT_EQ(m_wnd.GetValueButton().GetValue(), 9) << "the dotted quarter, 720";
    // The difference is the typed length less the value shown: 700 - 720 = -20.
    EXPECT_EQ(m_wnd.GetValueButton().GetDifference(), -20);
}

TEST_F(StepWindow, RuleMenusOfTheTwoPalettes)
{
    m_wnd.ShowStepInput();
    AnswerMenusWith("Constant");
    m_wnd.HitItem(CNoteSize::kDurationRule);
    // The order counts as well as the texts, since the vectors are compared element by element.
    EXPECT_EQ(m_offered, (std::vector<std::string> { "Constant", "Constant Gap", "Percent" }));
    EXPECT_EQ(m_wnd.GetDurationRule(), CNoteSize::kConstant);
    EXPECT_EQ(Text(CNoteSize::kDurationRule), "Constant");
    // Constant: the duration value button and the ticks field, no percent.
    EXPECT_TRUE(Visible(CNoteSize::kDurationButton));
    EXPECT_TRUE(Visible(CNoteSize::kConstantField));
    EXPECT_FALSE(Visible(CNoteSize::kPercentField));
    EXPECT_FALSE(Visible(CNoteSize::kPercentResult));
    // Its value from the grid: a half note.
    PickCell(m_wnd.GetDurationButton(), 1, CNoteSize::kChooserColumns, CNoteSize::kChooserCell);
    // A half note is 2 * 480 = 960 ticks. This grid sets the played duration and leaves the step
    // length at a quarter, which the percent below is taken from.
    EXPECT_EQ(m_wnd.GetPlayedDuration(), 960);
    EXPECT_EQ(Text(CNoteSize::kConstantField), "960");
    EXPECT_EQ(m_wnd.GetDurationButton().GetValue(), 1);

    // Percent: the percent, its sign and the result take the place of the value button and the ticks field.
    AnswerMenusWith("Percent");
    m_wnd.HitItem(CNoteSize::kDurationRule);
    SetDlgItemText(m_wnd.m_hWnd, CNoteSize::kPercentField, "50");
    SendMessage(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(CNoteSize::kPercentField, EN_KILLFOCUS),
                reinterpret_cast<LPARAM>(Item(CNoteSize::kPercentField)));
    // 50 percent of the 480-tick step is 240.
    EXPECT_EQ(m_wnd.GetPlayedDuration(), 240);
    EXPECT_EQ(Text(CNoteSize::kPercentResult), "of size = 240");
    for (const int id : { CNoteSize::kPercentField, CNoteSize::kPercentSign, CNoteSize::kPercentResult }) {
        EXPECT_TRUE(Visible(id)) << id;
    }
    EXPECT_FALSE(Visible(CNoteSize::kDurationButton));
    EXPECT_FALSE(Visible(CNoteSize::kConstantField));

    // The velocity field goes with "Constant".
    AnswerMenusWith("As Played");
    m_wnd.HitItem(CNoteSize::kVelocityRule);
    EXPECT_EQ(m_offered, (std::vector<std::string> { "Constant", "As Played" }));
    EXPECT_EQ(m_wnd.GetVelocityRule(), CNoteSize::kAsPlayed);
    EXPECT_FALSE(Visible(CNoteSize::kVelocityField));

    // A palette of its own, never attached to a document. The menu responder serves it too, so
    // m_offered now tells what this palette offers.
    CNoteSize plain;
    ASSERT_TRUE(plain.Create(nullptr));
    plain.Show();
    AnswerMenusWith("Constant Gap");
    plain.HitItem(CNoteSize::kDurationRule);
    EXPECT_EQ(m_offered, (std::vector<std::string> { "Constant Gap", "Percent" })) << "no \"Constant\" here";
    EXPECT_EQ(plain.GetDurationRule(), CNoteSize::kConstantGap);
    // Its value grid is the same as the window's.
    PickValue(plain, 17);
    // The triplet eighth: 240 * 2 / 3 = 160.
    EXPECT_EQ(plain.GetStepLength(), 160);
    plain.DestroyWindow();
}

TEST_F(StepWindow, ModePaletteAndChordSymbolMode)
{
    m_wnd.ShowStepInput();
    // The size with every group of controls in place, which the two later measurements are
    // compared with.
    RECT full {};
    m_wnd.GetWindowRect(&full);
    PickMode(CStepWnd::kRests);
    EXPECT_EQ(m_wnd.GetMode(), CStepWnd::kRests);
    EXPECT_EQ(m_wnd.GetModeButton().GetValue(), CStepWnd::kRests);

    // Rests mode keeps these controls, so their absence below is the work of chord-symbol mode and
    // not of any change of mode.
    EXPECT_TRUE(Visible(CStepWnd::kOptionsButton));
    EXPECT_TRUE(Visible(CNoteSize::kPercentField));
    PickMode(CStepWnd::kChordSymbols);
    EXPECT_EQ(m_wnd.GetMode(), CStepWnd::kChordSymbols);
    EXPECT_EQ(m_wnd.GetModeButton().GetValue(), CStepWnd::kChordSymbols);
    // The ids come from the enumerations of two classes, and a braced list in a range-for needs
    // one common type, hence the casts to int.
    for (const int id : { static_cast<int>(CStepWnd::kOptionsButton), static_cast<int>(CNoteSize::kPercentField),
                          static_cast<int>(CNoteSize::kDurationRule), static_cast<int>(CNoteSize::kVelocityRule),
                          static_cast<int>(CNoteSize::kVelocityField) }) {
        EXPECT_FALSE(Visible(id)) << id;
    }
    RECT small {};
    m_wnd.GetWindowRect(&small);
    EXPECT_LT(small.bottom - small.top, full.bottom - full.top) << "the window shrinks in chord-symbol mode";
    // A value chosen meanwhile leaves the dropped groups dropped.
    PickValue(m_wnd, 3);
    EXPECT_FALSE(Visible(CNoteSize::kPercentField));

    PickMode(CStepWnd::kNotes);
    RECT back {};
    m_wnd.GetWindowRect(&back);
    // Going back to notes must restore the exact height, not just a larger one; otherwise the
    // window would drift with each change of mode.
    EXPECT_EQ(back.bottom - back.top, full.bottom - full.top);
    EXPECT_TRUE(Visible(CStepWnd::kOptionsButton));
    EXPECT_TRUE(Visible(CNoteSize::kVelocityRule));
    EXPECT_TRUE(Visible(CNoteSize::kPercentField));
}

// While the transport plays a score, the Options commands that edit it are greyed in the menu and refused, chosen
// from the menu, given as commands or typed: the score plays on as it would have without the attempt.
TEST_F(StepWindow, OptionsThatEditTheScoreAreDisabledWhileItPlays)
{
    // The engine is process-wide and is put back at the end of the test, after both performances.
    const TransportEngine saved = GetTransportEngine();
    // The responder gathers the greyed ids in this order, so the two lists can be compared
    // directly.
    const std::vector<UINT> editing { CStepWnd::kTiePreviousTwo, CStepWnd::kDuplicatePrevious,
                                      CStepWnd::kDuplicateToEnd };
    // Four measures of whole notes, each its own key, played from the second; the attempt comes as it sounds.
    auto play = [&](bool attempt) {
        // Each call builds its own engine, tape deck and document, so the two performances start
        // alike and differ only in the attempt.
        fixture::MidiEngineScope engine { { "Synth A" }, {} };
        InstallTapeDeck();
        CScoreWindowDoc doc;
        CScore* score = doc.GetScore();
        fixture::ScoreBuilder builder(*score);
        builder.AddTrack("Keys", engine.Port("Synth A"), 0);
        builder.AddPage();
        builder.AddLine(0, 4);
        builder.Finish();
        for (int b = 0; b < 4; ++b) {
            score->GetBar(b)->SetMeter(4, 4);
            score->GetBar(b)->SetTempo(120);
            // The keys are 60, 62, 64 and 66, so a measure that was tied or overwritten by a copy
            // would show up in the messages sent.
            fixture::AddTrackItems(*score, 0, b, { fixture::play::MakeNote({ .key = static_cast<BYTE>(60 + 2 * b) }) });
        }
        doc.SetCursorBar(1, FALSE);
        m_wnd.Attach(&doc);
        GetTapeDeck().SetDocument(&doc);
        EXPECT_TRUE(doc.DoCommand(CTapeDeck::kPlay));
        EXPECT_EQ(GetTransportState(), kTransportPlaying);
        for (int step = 0; step < 8; ++step) {
            fixture::MidiEngineScope::Advance(500);
            // The attempt comes after the second of eight equal advances, with playing still ahead
            // that a changed score would alter.
            if (attempt && step == 1) {
                std::vector<UINT> greyed;
                SetPopupMenuResponder([&](HMENU menu, POINT) -> UINT {
                    for (const UINT id : editing) {
                        if ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0) {
                            greyed.push_back(id);
                        }
                    }
                    // Forcing stems does not edit the score, so it must stay available: the menu
                    // is not simply greyed as a whole.
                    EXPECT_EQ(GetMenuState(menu, CStepWnd::kForceStemsUp, MF_BYCOMMAND) & MF_GRAYED, 0u);
                    // Chooses a command although it is greyed, so the window itself has to refuse
                    // it.
                    return CStepWnd::kDuplicateToEnd;
                });
                m_wnd.OnItemHit(CStepWnd::kOptionsButton);
                // The responder holds a reference to the local list, so it is removed before that
                // list goes out of scope.
                SetPopupMenuResponder({});
                // This also fails if no menu opened at all, since the list would then be empty.
                EXPECT_EQ(greyed, editing);
                for (const UINT id : editing) {
                    EXPECT_FALSE(m_wnd.IsOptionEnabled(id)) << id;
                    EXPECT_FALSE(m_wnd.OnOptionCommand(id)) << id;
                }
                EXPECT_FALSE(m_wnd.OnKey(';', 0));
                EXPECT_TRUE(m_wnd.IsOptionEnabled(CStepWnd::kForceSharps));
            }
        }
        EXPECT_TRUE(doc.DoCommand(CTapeDeck::kStop));
        // The ban ends with the playing: the same commands are open again once the transport has
        // stopped.
        for (const UINT id : editing) {
            EXPECT_TRUE(m_wnd.IsOptionEnabled(id)) << "stopped: " << id;
        }
        // The window and the deck still point to the local document, so both are detached from it
        // before it is destroyed on return.
        m_wnd.Attach(m_doc.get());
        GetTapeDeck().SetDocument(nullptr);
        // The messages are copied into the result before the engine scope ends.
        return fixture::MidiEngineScope::Sends();
    };
    const std::vector<fixture::MidiEngineScope::Sent> untouched = play(false);
    // Two silent performances would be equal too, so the comparison below means something only if
    // the first one sent messages.
    EXPECT_FALSE(untouched.empty());
    EXPECT_EQ(play(true), untouched);
    SetTransportEngine(saved);
}

TEST_F(StepWindow, ScreenshotInNoteMode)
{
    // The test runs in two roles. Outside an X server it starts itself again by name under one and
    // returns; inside, it goes on to draw and save the picture. The string therefore has to follow
    // any renaming of the test.
    if (!InsideXServerRun()) {
        RunUnderXServer("StepWindow.ScreenshotInNoteMode", StepWindowShotPath("step-input-notes.png"));
        return;
    }
    // Any other platform backend would not draw on the X server, so the picture would not show the
    // real window.
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    m_wnd.ShowStepInput();
    // Enters one note, so that the picture shows the window in use with its position and pitch
    // fields filled.
    m_wnd.OnKey('e', 0);
    m_wnd.OnKey(13, 0);
    ASSERT_TRUE(WaitUntilShownOnScreen(m_wnd.m_hWnd, 200));
    // A few more rounds of messages let late painting reach the screen. The results of these waits
    // are ignored, as the window has already been seen on screen.
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(m_wnd.m_hWnd, 20);
    }
    EXPECT_TRUE(SaveScreenshot(m_wnd.m_hWnd, StepWindowShotPath("step-input-notes.png").c_str()));
}

TEST_F(StepWindow, ScreenshotInChordSymbolMode)
{
    // The same two roles as in the note-mode test, with its own test name and picture file.
    if (!InsideXServerRun()) {
        RunUnderXServer("StepWindow.ScreenshotInChordSymbolMode", StepWindowShotPath("step-input-chords.png"));
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    m_wnd.ShowStepInput();
    // Chosen through the grid before the wait, so the window already has its smaller size when the
    // picture is taken.
    PickMode(CStepWnd::kChordSymbols);
    ASSERT_TRUE(WaitUntilShownOnScreen(m_wnd.m_hWnd, 200));
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(m_wnd.m_hWnd, 20);
    }
    EXPECT_TRUE(SaveScreenshot(m_wnd.m_hWnd, StepWindowShotPath("step-input-chords.png").c_str()));
}

} // namespace
