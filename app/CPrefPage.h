#pragma once
// The Preferences sheet: six pages (Fonts, General, Chord, Playback, Dynamics, Libraries) that edit the global
// preferences block in place. The sheet keeps a copy of the block and puts it back unless the user ends with OK, so
// changes made by the pages (font dialogs included) never outlive a Cancel.

#include <cstdint>

#include "platform/dlg/CPropertySheet.h"

class CPrefPage : public CPropertyPage {
public:
    // Page indexes and their templates, in the sheet's order.
    enum Page : int {
        kFontsPage = 0,
        kGeneralPage,
        kChordPage,
        kPlaybackPage,
        kDynamicsPage,
        kLibrariesPage,
        kPageCount
    };
    static constexpr UINT kTemplates[kPageCount] = { 285, 286, 296, 232, 271, 231 };
    // Libraries page: the name box of each default library (allotment, chord symbol, drum map, expressions,
    // instruments) and the auto-save check box.
    static constexpr int kFirstLibraryCombo = 3;
    static constexpr int kLibraryBoxes = 5;
    static constexpr int kAutoSaveCheck = 8;
    static constexpr UINT kSheetTitleString = 6412;

    explicit CPrefPage(int index);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetActive() override;

    int GetIndex() const { return m_index; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void InitGeneral();
    void InitChord();
    void InitPlayback();
    void InitDynamics();
    void InitLibraries();
    void OkGeneral();
    void OkChord();
    // Marks the chord library changed by new spellings and, with "Auto&Save Changed Libraries" on, saves it (a
    // library read from no file under the name the next start reads).
    void KeepChordSpellings();
    void OkPlayback();
    void OkDynamics();
    void OkLibraries();
    // Lists the output ports by number and name for the channel chosen, selecting the port of the id.
    void FillPorts(int16_t selectedPort);
    void EnableRemap();
    void ChooseStyleFont(int record);
    void DrawDynamics(int control, HDC dc, const RECT& rect);

    int m_index;
    // The entries shown when the page opened: a name is stored only when its box was changed, so a page that was
    // merely looked at keeps a name the other page (Chord and Libraries both name the chord library) chose.
    int m_chordFontShown { -1 };
    int m_libraryShown[kLibraryBoxes] { -1, -1, -1, -1, -1 };
};

// The Preferences command: TRUE when the user ended the sheet with OK; otherwise the block is as it was.
BOOL DoPreferencesSheet();
// The page the sheet opens at (the last one shown while the program runs).
int GetLastPreferencesPage();
// The preference templates (resources/preference-dialogs.txt), registered the first time they are needed; TRUE
// when they are registered.
bool RegisterPreferenceTemplates();
