// The chord palette: its keys (letters, Shift for the bass, S and W, brackets and arrows), German B and H, what a
// click in the grid or a letter pane chooses and stores for the chord tool, the window snapping to whole columns,
// and a library reloaded with fewer chords. (The hints the document's commands send stand with the editor's
// document's tests.)
#include "tests/views/ChordPaletteFixture.h"

namespace chordpalette {

TEST_F(ChordPalette, KeysChooseLettersAndAccidentalsForRootAndBass)
{
    struct Case {
        const char* keys;
        bool german;
        int rootPane, bassPane, rootAccidentalPane, bassAccidentalPane;
        int rootStep, rootAccidental, bassStep, bassAccidental;
        bool hasBass;
    };
    const Case cases[] = {
        { "e", false, 2, -1, -1, -1, 2, 0, 0, 0, false },
        { "b", false, 6, -1, -1, -1, 6, 0, 0, 0, false },
        { "cc", false, 0, -1, -1, -1, 0, 0, 0, 0, false }, // the root stays chosen
        { "G", false, 0, 4, -1, -1, 0, 0, 4, 0, true },
        { "GG", false, 0, -1, -1, -1, 0, 0, 0, 0, false }, // the bass chosen again is removed
        { "as", false, 5, -1, 0, -1, 5, 1, 0, 0, false },
        { "ass", false, 5, -1, -1, -1, 5, 0, 0, 0, false },
        { "dwFW", false, 1, 3, 1, 1, 1, 2, 3, 2, true },
        { "ES", false, 0, 2, -1, 0, 0, 0, 2, 1, true },
        // Without German names H is no letter.
        { "h", false, 0, -1, -1, -1, 0, 0, 0, 0, false },
        // German: H is B natural, B is B flat with the accidental pane cleared, an H flat loses its flat.
        { "h", true, 7, -1, -1, -1, 6, 0, 0, 0, false },
        { "b", true, 6, -1, -1, -1, 6, 2, 0, 0, false },
        { "sb", true, 6, -1, -1, -1, 6, 2, 0, 0, false },
        { "wh", true, 7, -1, -1, -1, 6, 0, 0, 0, false },
        { "H", true, 0, 7, -1, -1, 0, 0, 6, 0, true },
        { "B", true, 0, 6, -1, -1, 0, 0, 6, 2, true },
    };
    for (const Case& c : cases) {
        GetPreferences().SetNameStyle(c.german ? CPreferences::kGermanNames : CPreferences::kLetterNames);
        wnd->GetPane(CTonePane::kRootStep).SetSelection(0, FALSE);
        for (UINT id : { CTonePane::kBassStep, CTonePane::kRootAccidental, CTonePane::kBassAccidental })
            wnd->GetPane(id).ClearSelection(FALSE);
        wnd->StoreSelection();
        CurrentTool().tool = kToolSelect;
        Type(c.keys);
        SCOPED_TRACE(std::string(c.keys) + (c.german ? " (German)" : ""));
        EXPECT_EQ(wnd->GetPane(CTonePane::kRootStep).GetSelection(), c.rootPane);
        EXPECT_EQ(wnd->GetPane(CTonePane::kBassStep).GetSelection(), c.bassPane);
        EXPECT_EQ(wnd->GetPane(CTonePane::kRootAccidental).GetSelection(), c.rootAccidentalPane);
        EXPECT_EQ(wnd->GetPane(CTonePane::kBassAccidental).GetSelection(), c.bassAccidentalPane);
        const ChordChoice& choice = CurrentChordChoice();
        EXPECT_EQ(choice.rootStep, c.rootStep);
        EXPECT_EQ(choice.rootAccidental, c.rootAccidental);
        EXPECT_EQ(choice.hasBass, c.hasBass);
        if (c.hasBass) {
            EXPECT_EQ(choice.bassStep, c.bassStep);
            EXPECT_EQ(choice.bassAccidental, c.bassAccidental);
        }
        // A letter or accidental chosen makes the chord tool current.
        EXPECT_EQ(CurrentTool().tool, std::string(c.keys) == "h" && !c.german ? kToolSelect : kToolChords);
    }
}

TEST_F(ChordPalette, BracketsWrapAndArrowsStopAtTheGridsEdges)
{
    SizeGridTo(400);
    ASSERT_EQ(view->GetColumns(), 4);
    ASSERT_EQ(view->GetChordCount(), 10);
    struct Case {
        int from;
        int key; // a character, or a virtual key for the arrows
        bool arrow;
        int to;
    };
    // From no selection "]" takes the first chord and "[" the last.
    ASSERT_EQ(view->GetSelection(), -1);
    Type("]");
    EXPECT_EQ(view->GetSelection(), 0);
    Select(5);
    for (int chords : { 0, 9 }) {
        UseLibrary(MakeLibrary(chords));
        wnd->Refresh(CChordWnd::kHintRebuild);
    }
    ASSERT_EQ(view->GetSelection(), -1);
    Type("[");
    EXPECT_EQ(view->GetSelection(), 9);
    // "]" walks on from any selection to the next case's start.
    const Case cases[] = {
        { 9, ']', false, 0 },     { 0, '[', false, 9 },     { 3, '}', false, 4 },
        { 4, '{', false, 3 },  { 0, VK_LEFT, true, 0 },  { 4, VK_LEFT, true, 4 },  { 5, VK_LEFT, true, 4 },
        { 3, VK_RIGHT, true, 3 }, { 9, VK_RIGHT, true, 9 }, { 8, VK_RIGHT, true, 9 }, { 2, VK_UP, true, 2 },
        { 6, VK_UP, true, 2 },   { 6, VK_DOWN, true, 6 },  { 5, VK_DOWN, true, 9 },  { 2, VK_DOWN, true, 6 },
    };
    for (const Case& c : cases) {
        Select(c.from);
        if (c.arrow)
            Key(c.key);
        else
            Type(std::string(1, static_cast<char>(c.key)).c_str());
        EXPECT_EQ(view->GetSelection(), c.to) << "from " << c.from << " by " << c.key;
        EXPECT_EQ(CurrentChordChoice().entry, static_cast<int16_t>(CodeOfListed(c.to))) << c.from << " " << c.key;
    }
}

TEST_F(ChordPalette, KeysAreIgnoredWhilePlayingOrHidden)
{
    Type("e]");
    ASSERT_EQ(wnd->GetPane(CTonePane::kRootStep).GetSelection(), 2);
    SetTransportState(kTransportPlaying);
    wnd->OnWndChar('g', 0);
    wnd->OnWndChar(']', 0);
    SetTransportState(kTransportStopped);
    wnd->HideWnd();
    Pump();
    wnd->OnWndChar('f', 0);
    EXPECT_EQ(wnd->GetPane(CTonePane::kRootStep).GetSelection(), 2);
    EXPECT_EQ(view->GetSelection(), 0);
}

TEST_F(ChordPalette, AGridClickChoosesTheChordAndMakesTheChordToolCurrent)
{
    SizeGridTo(400);
    CurrentTool().tool = kToolSelect;
    // The fourth listed chord: the library's fifth entry, past the root-offset entry the grid leaves out.
    ClickCell(3);
    EXPECT_EQ(view->GetSelection(), 3);
    EXPECT_EQ(view->GetEntryIndex(3), 4);
    EXPECT_EQ(CurrentTool().tool, kToolChords);
    EXPECT_EQ(CurrentTool().paletteCell, 4);
    EXPECT_EQ(CurrentChordChoice().entry, static_cast<int16_t>(library->GetEntry(4)->GetCode()));
    // Past the last chord nothing is chosen, yet the tool is current.
    CurrentTool().tool = kToolSelect;
    ClickCell(11);
    EXPECT_EQ(view->GetSelection(), 3);
    EXPECT_EQ(CurrentTool().tool, kToolChords);

    // Letter and accidental cells by the mouse; the H cell only with German names.
    ClickPane(CTonePane::kRootStep, 4);
    ClickPane(CTonePane::kRootAccidental, 1);
    ClickPane(CTonePane::kBassStep, 3);
    ClickPane(CTonePane::kRootStep, 7);
    ChordChoice choice = CurrentChordChoice();
    EXPECT_EQ(choice.rootStep, 4);
    EXPECT_EQ(choice.rootAccidental, 2);
    EXPECT_TRUE(choice.hasBass);
    EXPECT_EQ(choice.bassStep, 3);
    GetPreferences().SetNameStyle(CPreferences::kGermanNames);
    ClickPane(CTonePane::kRootStep, 7);
    EXPECT_EQ(wnd->GetPane(CTonePane::kRootStep).GetSelection(), 7);
    choice = CurrentChordChoice();
    EXPECT_EQ(choice.rootStep, 6);
    EXPECT_EQ(choice.rootAccidental, 0) << "an H's flat is cleared";
    EXPECT_EQ(wnd->GetPane(CTonePane::kRootAccidental).GetSelection(), -1);
}

TEST_F(ChordPalette, TheWindowSnapsToWholeColumns)
{
    UseLibrary(MakeLibrary(0));
    wnd->Refresh(CChordWnd::kHintRebuild);
    struct Case {
        int asked, snapped;
    };
    // The window keeps room for four columns at least, so the rounding shows from five columns on.
    for (const Case c : { Case { 549, 500 }, Case { 551, 600 }, Case { 650, 600 }, Case { 651, 700 } }) {
        SizeGridTo(c.asked);
        EXPECT_EQ(GridWidth(), c.snapped) << c.asked;
        EXPECT_EQ(view->GetColumns(), c.snapped / CChordView::kCellWidth) << c.asked;
    }
}

TEST_F(ChordPalette, ALibraryReloadedWithFewerChordsClearsASelectionPastItsEnd)
{
    Select(4);
    ASSERT_EQ(CurrentChordChoice().entry, static_cast<int16_t>(CodeOfListed(4)));
    UseLibrary(MakeLibrary(1));
    CVesDoc::NotifyToolWindow(CVesDoc::kChordWindow, CChordWnd::kHintRebuild);
    EXPECT_EQ(view->GetChordCount(), 2);
    EXPECT_EQ(view->GetSelection(), -1);
    EXPECT_EQ(view->GetSelectedChordCode(), 0);
    EXPECT_EQ(CurrentChordChoice().entry, 0);
    // A selection the smaller grid still holds stays.
    Select(1);
    UseLibrary(MakeLibrary(3));
    CVesDoc::NotifyToolWindow(CVesDoc::kChordWindow, CChordWnd::kHintRebuild);
    EXPECT_EQ(view->GetSelection(), 1);
}

} // namespace chordpalette
