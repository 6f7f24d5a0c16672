#include "app/ShellLinks.h"

#include <cstdint>

#include "InstrMgr/BankNamingLink.h"
#include "InstrMgr/ChordSymbolArtLink.h"
#include "InstrMgr/ConnectInstrumentLinks.h"
#include "InstrMgr/DrumPlacementLink.h"
#include "InstrMgr/InstrumentManagerLinks.h"
#include "InstrMgr/InstrumentOutputLink.h"
#include "app/CDesktop.h"
#include "app/CMainToolBar.h"
#include "app/CPagePane.h"
#include "app/CStyleBar.h"
#include "app/CVesApp.h"
#include "app/TransportBarLinks.h"
#include "app/VoicePickersLink.h"
#include "draw/TextMeasure.h"
#include "edit/CProgressDlg.h"
#include "edit/CTextEdit.h"
#include "edit/CTextTask.h"
#include "edit/ConnectEditing.h"
#include "items/CText.h"
#include "midi/MidiSendLink.h"
#include "midi/OutputPortsLink.h"
#include "midi/PatchNamingLink.h"
#include "midi/PlaybackControlLink.h"
#include "score/BusyProgress.h"
#include "score/CPreferences.h"
#include "score/StaffNameWidth.h"

namespace {

// What the shell does for the floors below: staff names measured in their text style's font, a text's edit opened
// in place on its page pane with its kind on the text tool's button, the text-style bar following the text being
// edited, and the long passes over a score stepping the open progress dialog.
void ConnectShell()
{
    // 12 points of the default face while the style holds no font yet; nothing is measured before the font table
    // is made.
    SetStaffNameMeasure([](const char* name, bool shortName) {
        return MeasureTextTwips(GetPreferences().GetStaffNameFont(shortName), name).width;
    });
    // The bar is shown only in a running program's main frame; elsewhere it just follows the editor.
    CTextTask::s_setStyleBarEditor = [](CTextEdit* edit) {
        CStyleBar& bar = TheStyleBar();
        bar.SetEditor(edit);
        if (CVesApp* app = GetVesApp(); app && app->GetDesktop() && bar.m_hWnd)
            app->GetDesktop()->ShowControlBar(&bar, edit != nullptr, FALSE);
    };
    CText::s_beginTextEdit = &CPagePane::EditTextInPlace;
    CText::s_setToolButtonImage = [](int tool, int image) {
        TheMainToolBar().SetToolButtonImage(static_cast<uint16_t>(tool), image);
    };
    SetProgressHandler(&CProgressDlg::StepOpenDialog);
}

} // namespace

void ConnectShellFloors()
{
    ConnectEditing();
    ConnectMidiSend();
    ConnectOutputPorts();
    ConnectPatchNaming();
    ConnectPlaybackControl();
    ConnectBankNaming();
    ConnectDrumPlacement();
    ConnectChordSymbolArt();
    ConnectVoicePickers();
    ConnectInstrumentManager();
    ConnectInstrumentOutput();
    ConnectTransportBar();
    ConnectInstrumentLinks();
    ConnectShell();
}
