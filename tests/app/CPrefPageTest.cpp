// The Preferences sheet over the global block: Cancel after changes on several pages (a font dialog among them)
// leaves the block byte for byte as it was; OK stores each page's fields, dynamics held to 1..127 and a damaged
// remapping channel shown and kept as the nearest one.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "app/CPrefPage.h"
#include "app/CPreferences.h"
#include "draw/AppFontTable.h"
#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

class PrefSheet : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        m_saved = GetPreferences();
        for (int q = 0; q < 4; ++q)
            m_choices[q] = GetChordLib().GetStyleChoice(q);
    }
    void TearDown() override
    {
        SetDialogResponder({});
        SetFontDialogResponder({});
        GetPreferences() = m_saved;
        for (int q = 0; q < 4; ++q)
            GetChordLib().SetStyleChoice(q, m_choices[q]);
        apptest::AppTest::TearDown();
    }

    // Shows page `index` of the running sheet and answers its window.
    static HWND ShowPage(const DialogTurn& t, int index)
    {
        auto* sheet = dynamic_cast<CPropertySheet*>(t.dialog);
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return nullptr;
        sheet->SetActivePage(index);
        return sheet->GetActivePage()->m_hWnd;
    }
    static std::vector<BYTE> Block()
    {
        const BYTE* b = GetPreferences().GetBlock();
        return std::vector<BYTE>(b, b + CPreferences::kBlockSize);
    }
    static std::string ComboText(HWND page, int id, int index)
    {
        char text[64] = "";
        SendMessage(GetDlgItem(page, id), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static int ComboSel(HWND page, int id)
    {
        return static_cast<int>(SendMessage(GetDlgItem(page, id), CB_GETCURSEL, 0, 0));
    }

    CPreferences m_saved;
    int m_choices[4] {};
};

TEST_F(PrefSheet, CancelAfterChangesOnSeveralPagesLeavesTheBlockAsItWas)
{
    MidiEngineScope engine { { "Synth", "Drums" }, {} };
    GetPreferences().SetTextStyleFont(6, FontSpec { 0, 12, 0, 0 });
    const std::vector<BYTE> before = Block();
    char face[LF_FACESIZE + 1];
    GetAppFontName(1, face, sizeof face);
    int fontDialogs = 0;
    SetFontDialogResponder([&](const FontDialogRequest&) {
        ++fontDialogs;
        return std::optional<FontChoice>(FontChoice { face, 200, true });
    });
    FontSpec chosenMeanwhile {};
    FontSpec abbrMeanwhile {};
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0)
            return;
        HWND fonts = ShowPage(t, CPrefPage::kFontsPage);
        PressDialogButton(fonts, 104); // track names
        chosenMeanwhile = GetPreferences().GetTextStyleFont(6);
        abbrMeanwhile = GetPreferences().GetTextStyleFont(7);
        HWND general = ShowPage(t, CPrefPage::kGeneralPage);
        PressDialogButton(general, 3);
        PressDialogButton(general, 12);
        HWND playback = ShowPage(t, CPrefPage::kPlaybackPage);
        PressDialogButton(playback, 4);
        HWND dynamics = ShowPage(t, CPrefPage::kDynamicsPage);
        SetDlgItemText(dynamics, 3, "77");
        ShowPage(t, CPrefPage::kChordPage);
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(DoPreferencesSheet());
    EXPECT_EQ(fontDialogs, 1);
    EXPECT_EQ(chosenMeanwhile.size, 20);
    EXPECT_EQ(chosenMeanwhile.face, 1);
    EXPECT_EQ(abbrMeanwhile, chosenMeanwhile) << "the abbreviations follow the track names";
    EXPECT_TRUE(Block() == before);
    EXPECT_EQ(GetLastPreferencesPage(), CPrefPage::kChordPage);
}

TEST_F(PrefSheet, OkStoresEachPageHoldingDynamicsAndTheRemapChannelInRange)
{
    MidiEngineScope engine { { "Synth", "Drums" }, {} };
    CPreferences& prefs = GetPreferences();
    prefs.SetRemapTarget(engine.Port("Drums"), 20);
    prefs.SetRemapUnknown(true);
    prefs.SetLibraryName(1, "Chord Library (Arial 12pt)");
    struct Seen {
        int channelSel = -1, portSel = -1, chordFontSel = -1;
        std::string firstPort, diminished, augmented;
        BOOL portEnabled = FALSE, portEnabledAfterUncheck = TRUE;
    } seen;
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0)
            return;
        HWND general = ShowPage(t, CPrefPage::kGeneralPage);
        seen.channelSel = ComboSel(general, 6);
        seen.portSel = ComboSel(general, 5);
        seen.firstPort = ComboText(general, 5, 0);
        seen.portEnabled = IsWindowEnabled(GetDlgItem(general, 5));
        PressDialogButton(general, 4);
        seen.portEnabledAfterUncheck = IsWindowEnabled(GetDlgItem(general, 5));
        PressDialogButton(general, 4);
        PressDialogButton(general, 10); // middle C is C3
        HWND chord = ShowPage(t, CPrefPage::kChordPage);
        seen.chordFontSel = ComboSel(chord, 40);
        seen.diminished = ComboText(chord, 43, 2);
        seen.augmented = ComboText(chord, 44, 2);
        ChooseComboEntry(GetDlgItem(chord, 40), 3);
        ChooseComboEntry(GetDlgItem(chord, 43), 2);
        ChooseComboEntry(GetDlgItem(chord, 44), 1);
        HWND dynamics = ShowPage(t, CPrefPage::kDynamicsPage);
        const char* typed[] = { "0", "-5", "200", "64" };
        for (int i = 0; i < 4; ++i)
            SetDlgItemText(dynamics, 3 + 2 * i, typed[i]);
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_TRUE(DoPreferencesSheet());
    EXPECT_EQ(seen.channelSel, 15);
    EXPECT_EQ(seen.portSel, 1);
    EXPECT_EQ(seen.firstPort, "1 - Synth");
    EXPECT_TRUE(seen.portEnabled);
    EXPECT_FALSE(seen.portEnabledAfterUncheck);
    EXPECT_EQ(seen.chordFontSel, 2);
    EXPECT_EQ(seen.diminished, "o");
    EXPECT_EQ(seen.augmented, "+");

    EXPECT_EQ(prefs.GetRemapChannel(), 15);
    EXPECT_EQ(prefs.GetRemapPort(), engine.Port("Drums"));
    EXPECT_EQ(prefs.GetOctaveOffset(), 0);
    const int16_t stored[] = { 1, 1, 127, 64 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(prefs.GetDynamicVelocity(i), stored[i]) << "entry " << i;
    EXPECT_EQ(prefs.GetLibraryName(1), "Chord Library (Arial 14pt)");
    // The third box is the diminished spelling, the fourth the augmented one.
    EXPECT_EQ(GetChordLib().GetStyleChoice(2), 2);
    EXPECT_EQ(GetChordLib().GetStyleChoice(3), 1);
}

} // namespace
