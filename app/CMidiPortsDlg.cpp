#include "app/CMidiPortsDlg.h"

#include "app/MidiDialogResources.h"
#include "foundation/CommandIds.h"
#include "foundation/ResString.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOutPorts.h"
#include "midi/PortLists.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CListBox.h"
#include "platform/midi/MidiDriver.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/CVesDoc.h"
#include "score/PortRecord.h"

namespace {

// Applies the thru settings to the voices of the current track (handled by the document).
constexpr UINT kPasteThruSettings = Cmd::kPasteThruSettings;
// The track list's hint to build its rows again and redraw them all.
constexpr int kTrackListRebuild = Cmd::kRefreshAll;

std::string MidiPortsDlgListText(HWND list, int index)
{
    const LRESULT length = ::SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void AddEntry(HWND list, const char* name, bool selected)
{
    const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (at >= 0 && selected)
        ::SendMessage(list, LB_SETSEL, TRUE, at);
}

bool Listed(HWND list, const char* name)
{
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (MidiPortsDlgListText(list, i) == name)
            return true;
    }
    return false;
}

void Reopen(CMidiPorts& table, const std::vector<std::string>& names)
{
    table.RemoveAll();
    for (const std::string& name : names) {
        if (table.FindPortByName(name.c_str()) == -1)
            table.OpenByName(name.c_str());
    }
}

// The names of a table's ports, in its order.
std::vector<std::string> TableNames(const CDevices& table)
{
    std::vector<std::string> names;
    char name[PortRecord::kNameSize + 1];
    for (int i = 0; i < table.GetCount(); ++i) {
        table.GetPortName(table.GetPortId(i), name, sizeof name);
        names.emplace_back(name);
    }
    return names;
}

} // namespace

CMidiPortsDlg::CMidiPortsDlg() : CStdDlg(kMidiPortsDialog)
{
    RegisterMidiDialogTemplates();
}

void CMidiPortsDlg::InitItems()
{
    const HWND inputs = ::GetDlgItem(m_hWnd, kInputs);
    const HWND outputs = ::GetDlgItem(m_hWnd, kOutputs);
    ::SendMessage(inputs, LB_RESETCONTENT, 0, 0);
    ::SendMessage(outputs, LB_RESETCONTENT, 0, 0);
    char name[PortRecord::kNameSize + 1];
    for (int i = 0; i < MidiInPorts().GetCount(); ++i) {
        MidiInPorts().GetPortName(MidiInPorts().GetPortId(i), name, sizeof name);
        AddEntry(inputs, name, true);
    }
    for (int i = 0; i < MidiOutPorts().GetCount(); ++i) {
        MidiOutPorts().GetPortName(MidiOutPorts().GetPortId(i), name, sizeof name);
        AddEntry(outputs, name, true);
    }
    const CDevices& master = MidiDevices();
    for (int i = 0; i < master.GetCount(); ++i) {
        const BYTE* record = master.FindPort(master.GetPortId(i));
        if (record == nullptr)
            continue;
        CopyPortName(record, name, sizeof name);
        const HWND list = LoadU16(record + PortRecord::kKind) == PortRecord::kInput ? inputs : outputs;
        if (!Listed(list, name))
            AddEntry(list, name, false);
    }
    // Two empty lists would not say why: without any port the dialog says how to get one.
    const bool none = ::SendMessage(inputs, LB_GETCOUNT, 0, 0) <= 0 && ::SendMessage(outputs, LB_GETCOUNT, 0, 0) <= 0;
    m_noPorts = none;
    for (int id : { kInputs, kOutputs, kInputsLabel, kOutputsLabel, kMoveToTop }) {
        if (none)
            HideItem(id);
        else
            ShowItem(id);
    }
    if (none) {
        char text[512] = {};
        // A MIDI system without a single port (only possible without the program's own) needs a synthesizer.
        LoadResString(_GetMidiSystemState() == MIDI_SYSTEM_PRESENT ? kNothingSoundsText : kNoPortsText, text,
                      sizeof text);
        SetItemText(kNoPorts, text);
        ShowItem(kNoPorts);
    } else {
        HideItem(kNoPorts);
    }
}

std::vector<std::string> CMidiPortsDlg::SelectedNames(int id) const
{
    const HWND list = ::GetDlgItem(m_hWnd, id);
    std::vector<std::string> names;
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            names.push_back(MidiPortsDlgListText(list, i));
    }
    return names;
}

void CMidiPortsDlg::MoveSelectedToTop(int id)
{
    const HWND list = ::GetDlgItem(m_hWnd, id);
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    int top = 0;
    for (int i = 0; i < count; ++i) {
        if (::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        if (i != top) {
            const std::string text = MidiPortsDlgListText(list, i);
            ::SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
            ::SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(text.c_str()));
            ::SendMessage(list, LB_SETSEL, TRUE, top);
        }
        ++top;
    }
}

BOOL CMidiPortsDlg::ApplyPorts()
{
    m_changed = false;
    // Nothing to choose from: the two questions about empty lists would only repeat what the dialog says.
    if (m_noPorts)
        return TRUE;
    const std::vector<std::string> inputs = SelectedNames(kInputs);
    const std::vector<std::string> outputs = SelectedNames(kOutputs);
    m_changed = inputs != TableNames(MidiInPorts()) || outputs != TableNames(MidiOutPorts());
    // Asked before anything changes, so that going back to the lists leaves the open devices as they were.
    if (inputs.empty() && !RunNoPortsDialog(kNoMidiInputsDialog))
        return FALSE;
    if (outputs.empty() && !RunNoPortsDialog(kNoMidiOutputsDialog))
        return FALSE;
    Reopen(MidiInPorts(), inputs);
    Reopen(MidiOutPortTable(), outputs);
    SaveInPorts();
    SaveOutPorts();
    const int16_t first = MidiOutPorts().GetCount() > 0 ? MidiOutPorts().GetPortId(0) : 0;
    GetPreferences().SetRemapTarget(first, 0);
    return TRUE;
}

void CMidiPortsDlg::OnItemHit(int id)
{
    if (id == kMoveToTop)
        MoveSelectedToTop(kOutputs);
    if (id == IDOK && !ApplyPorts()) {
        m_resultCode = 0; // stays open
        return;
    }
    CStdDlg::OnItemHit(id);
}

BOOL RunNoPortsDialog(unsigned templateId)
{
    RegisterMidiDialogTemplates();
    CStdDlg dlg(templateId);
    return dlg.RunModal(templateId);
}

BOOL RunMidiPortsDialog()
{
    CMidiPortsDlg dlg;
    if (!dlg.RunModal(kMidiPortsDialog))
        return TRUE;
    // The track list shows the ports it names as present or missing: it is drawn again from the new tables. The
    // same ports chosen again change no voice of the score.
    CVesDoc::NotifyToolWindow(CVesDoc::kTrackWindow, kTrackListRebuild);
    if (dlg.PortsChanged() && GetPreferences().GetThru().follow) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kPasteThruSettings, 0);
    }
    return FALSE;
}
