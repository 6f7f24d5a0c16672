// The Preferences sheet over the global block: Cancel after changes on several pages (a font dialog among them)
// leaves the block byte for byte as it was; OK stores each page's fields, dynamics held to 1..127 and a damaged
// remapping channel shown and kept as the nearest one. The Libraries page lists each kind's files by their magic
// and stores the name chosen.
#include "tests/app/AppTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "InstrMgr/CLibrary.h"
#include "app/CPrefPage.h"
#include "draw/AppFontTable.h"
#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

// Saves the global preferences and the chord library's four style choices around each test,
// because OK in the sheet writes to both. The page and combo helpers act on the running sheet and
// belong inside a dialog responder, while its windows exist.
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
        // The responders go first: the ones the tests set capture local variables by reference,
        // and those are gone by now.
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
        // An ASSERT cannot be used in a function that returns a value, so the failure is noted and
        // null is returned.
        EXPECT_NE(sheet, nullptr);
        if (!sheet)
            return nullptr;
        sheet->SetActivePage(index);
        return sheet->GetActivePage()->m_hWnd;
    }
    static std::vector<BYTE> Block()
    {
        // A copy, not a pointer into the global, so a block taken earlier stays as it was while
        // the sheet changes the preferences.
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
    // The face is taken from entry 1 of the font table, so the choice maps back to face 1 whatever
    // name stands there.
    GetAppFontName(1, face, sizeof face);
    int fontDialogs = 0;
    SetFontDialogResponder([&](const FontDialogRequest&) {
        ++fontDialogs;
        // The dialog's size is in tenths of a point: 200 is stored as 20.
        return std::optional<FontChoice>(FontChoice { face, 200, true });
    });
    FontSpec chosenMeanwhile {};
    FontSpec abbrMeanwhile {};
    SetDialogResponder([&](const DialogTurn& t) {
        // The whole script runs in turn 0. Later turns return at once, or the buttons would be
        // pressed again.
        if (t.turn != 0)
            return;
        HWND fonts = ShowPage(t, CPrefPage::kFontsPage);
        PressDialogButton(fonts, 104); // track names
        // Read while the sheet is still open: the choice is already in the global preferences
        // before OK. Cancel therefore has to put the old block back; not storing the pages would
        // not be enough.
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
    // The page shown last is remembered even when the sheet is cancelled.
    EXPECT_EQ(GetLastPreferencesPage(), CPrefPage::kChordPage);
}

TEST_F(PrefSheet, OkStoresEachPageHoldingDynamicsAndTheRemapChannelInRange)
{
    MidiEngineScope engine { { "Synth", "Drums" }, {} };
    CPreferences& prefs = GetPreferences();
    // Channels run from 0 to 15, so 20 is out of range. The General page shows it as entry 15, and
    // OK stores 15. Drums is the second port, hence selection 1 below.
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
        // Pressed twice: off, to see the port box disabled with it, and on again, so that the
        // setting is back as it was when OK stores the page.
        PressDialogButton(general, 4);
        seen.portEnabledAfterUncheck = IsWindowEnabled(GetDlgItem(general, 5));
        PressDialogButton(general, 4);
        PressDialogButton(general, 10); // middle C is C3
        HWND chord = ShowPage(t, CPrefPage::kChordPage);
        seen.chordFontSel = ComboSel(chord, 40);
        seen.diminished = ComboText(chord, 43, 2);
        seen.augmented = ComboText(chord, 44, 2);
        // The font box shows entry 2 for the stored 12pt name; entry 3 turns it into the 14pt name
        // checked after OK.
        ChooseComboEntry(GetDlgItem(chord, 40), 3);
        ChooseComboEntry(GetDlgItem(chord, 43), 2);
        ChooseComboEntry(GetDlgItem(chord, 44), 1);
        HWND dynamics = ShowPage(t, CPrefPage::kDynamicsPage);
        // Held to 1..127 when stored: 0 and -5 become 1, 200 becomes 127 and 64 stays. The four
        // edit boxes have the odd ids 3, 5, 7 and 9, from 3 + 2 * i.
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

/// The Libraries page

namespace fs = std::filesystem;

// Library folders of the test's own: a file's first bytes are its magic, the rest does not matter to the page.
class LibrariesPage : public PrefSheet {
protected:
    void SetUp() override
    {
        PrefSheet::SetUp();
        // The process id keeps test runs side by side out of each other's folders; what an earlier
        // run with the same id left is removed before the folders are made.
        m_dir = fs::temp_directory_path() / ("brevano-libraries-page-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "user");
        fs::create_directories(m_dir / "shipped");
        SetLibraryFolders((m_dir / "user").string(), (m_dir / "shipped").string());
    }
    void TearDown() override
    {
        // The folder settings are cleared before the files go, so they are not left pointing into
        // a deleted folder.
        SetLibraryFolders({}, {});
        fs::remove_all(m_dir);
        PrefSheet::TearDown();
    }
    void Write(const std::string& folder, const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_dir / folder / name, std::ios::binary) << bytes;
    }
    static std::vector<std::string> Entries(HWND page, int id)
    {
        std::vector<std::string> entries;
        const int count = static_cast<int>(SendMessage(GetDlgItem(page, id), CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            entries.push_back(ComboText(page, id, i));
        return entries;
    }
    // The boxes have consecutive ids in the order of the kinds, the same numbers SetLibraryName
    // takes; kind 1 is the chord library.
    static int Box(int kind) { return CPrefPage::kFirstLibraryCombo + kind; }

    fs::path m_dir;
};

TEST_F(LibrariesPage, EachBoxListsTheFilesOfItsMagicUsersFirstAndOkStoresTheNameChosen)
{
    Write("user", "Zeta.lib", "VATL\x10\x00");
    Write("user", "Mine.lib", "VATL\x10\x00");
    Write("user", "Spacing.lib", "VEEL\x10\x00"); // named like an allotment, an expression library by its magic
    Write("user", "Jazz.lib", "VCSL\x10\x00");
    // Too short to hold a four-byte magic, so it is listed nowhere. Notes.txt has the right magic
    // but not the extension, and is left out too.
    Write("user", "Short.lib", "VA");
    Write("user", "Notes.txt", "VATL\x10\x00");
    Write("shipped", "Medium Allotments.lib", "VATL\x10\x00");
    Write("shipped", "Alpha.lib", "VATL\x10\x00");
    Write("shipped", "Mine.lib", "VEEL\x10\x00"); // the name reads the user's file, an allotment library
    Write("shipped", "Drums.lib", "VDML\x10\x00");
    CPreferences& prefs = GetPreferences();
    prefs.SetLibraryName(0, "Medium Allotments");
    // No file has this name, so its box shows nothing; OK must still not wipe the name.
    prefs.SetLibraryName(4, "Orchestra");
    prefs.SetAutoSaveLibraries(true);
    std::vector<std::string> listed[CPrefPage::kLibraryBoxes];
    int shown[CPrefPage::kLibraryBoxes] {};
    bool autoSaveShown = false;
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0)
            return;
        HWND page = ShowPage(t, CPrefPage::kLibrariesPage);
        for (int kind = 0; kind < CPrefPage::kLibraryBoxes; ++kind) {
            listed[kind] = Entries(page, Box(kind));
            shown[kind] = ComboSel(page, Box(kind));
        }
        autoSaveShown = IsDlgButtonChecked(page, CPrefPage::kAutoSaveCheck) != 0;
        ChooseComboEntry(GetDlgItem(page, Box(0)), 1);
        PressDialogButton(page, CPrefPage::kAutoSaveCheck);
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_TRUE(DoPreferencesSheet());
    // Each folder's files are sorted by name and the user's come first: Mine, Zeta, then Alpha,
    // Medium Allotments, although Zeta was written before Mine. Mine appears once, since the
    // user's file hides the shipped one, and Medium Allotments is entry 3.
    const std::vector<std::string> expected[CPrefPage::kLibraryBoxes] = {
        { "Mine", "Zeta", "Alpha", "Medium Allotments" }, { "Jazz" }, { "Drums" }, { "Spacing" }, {},
    };
    for (int kind = 0; kind < CPrefPage::kLibraryBoxes; ++kind)
        EXPECT_EQ(listed[kind], expected[kind]) << "kind " << kind;
    EXPECT_EQ(shown[0], 3) << "the stored name is shown";
    EXPECT_EQ(shown[4], -1) << "a name without a file shows no entry";
    EXPECT_TRUE(autoSaveShown);
    EXPECT_EQ(prefs.GetLibraryName(0), "Zeta");
    EXPECT_EQ(prefs.GetLibraryName(4), "Orchestra") << "a box left alone keeps its stored name";
    EXPECT_FALSE(prefs.GetAutoSaveLibraries());
    EXPECT_EQ(prefs.GetBlock()[PrefField::kAutoSaveLibraries], 0);
}

TEST_F(LibrariesPage, ThePagesThatNameTheChordLibraryStoreItOnlyWhenTheirBoxWasChanged)
{
    Write("user", "Jazz.lib", "VCSL\x10\x00");
    Write("user", "Jazz (Arial 12pt).lib", "VCSL\x10\x00");
    // Two pages can write the same stored name: the Chord page as a font, the Libraries page as a
    // file. Both are shown in every case, so a page that stored its box without a change could
    // overwrite the other's choice.
    struct Case {
        const char* what;
        const char* stored;
        int chordFont;   // entry chosen on the Chord page, -1 to only look at it
        int libraryFile; // entry chosen in the Libraries page's chord box, -1 to only look at it
        const char* expected;
    };
    // In the last case the name ends like a font name but is a file of its own. A Chord page that
    // stored a font unasked would turn it into a name starting with Chord Library.
    const Case cases[] = {
        { "a font chosen, the Libraries page looked at", "Jazz", 3, -1, "Chord Library (Arial 14pt)" },
        { "a file chosen, the Chord page looked at", "Chord Library (Arial 12pt)", -1, 0, "Jazz" },
        { "both looked at", "Jazz (Arial 12pt)", -1, -1, "Jazz (Arial 12pt)" },
    };
    for (const Case& c : cases) {
        GetPreferences().SetLibraryName(1, c.stored);
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn != 0)
                return;
            HWND chord = ShowPage(t, CPrefPage::kChordPage);
            if (c.chordFont >= 0)
                ChooseComboEntry(GetDlgItem(chord, 40), c.chordFont);
            HWND libraries = ShowPage(t, CPrefPage::kLibrariesPage);
            // Entry 0 is Jazz: the two chord files are listed by name, and the shorter one comes
            // first.
            if (c.libraryFile >= 0)
                ChooseComboEntry(GetDlgItem(libraries, Box(1)), c.libraryFile);
            PressDialogButton(t.hwnd, IDOK);
        });
        EXPECT_TRUE(DoPreferencesSheet()) << c.what;
        EXPECT_EQ(GetPreferences().GetLibraryName(1), c.expected) << c.what;
    }
}

} // namespace
