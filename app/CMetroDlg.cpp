/*
 * The preferences block is the dialog's working copy: the controls are filled from it, and a
 * change writes both clicks back before any dependent list is built again. Notes played on the
 * keyboard arrive through the timer and take the same way. The test reads the block and not the
 * controls, so StoreAll has to run before it. DoMetronomeSound holds the copy that undoes all
 * this.
 */
#include "app/CMetroDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "InstrMgr/MidiPickers.h"
#include "app/MidiDialogResources.h"
#include "foundation/Ticks.h"
#include "midi/CMidi.h"
#include "midi/CQueue.h"
#include "midi/EngineLinks.h"
#include "midi/PatchNames.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/win/Window.h"
#include "score/CDevices.h"
#include "score/CPreferences.h"
#include "score/PortRecord.h"

CMetroDlg::CMetroDlg() : CStdDlg(kMetronomeDialog)
{
    RegisterMidiDialogTemplates();
}

void CMetroDlg::InitItems()
{
    // A chord played before the dialog opened is no answer to it: nothing drains the queue while not recording.
    if (CQueue* queue = GetActiveRecordQueue())
        queue->Flush();
    for (int which = 0; which < 2; ++which) {
        const ClickControls& c = kControls[which];
        CPreferences::Click click = GetPreferences().GetClick(which);
        ClearCombo(c.channel);
        for (int16_t channel = 1; channel <= 16; ++channel) {
            char text[8];
            std::snprintf(text, sizeof text, "%hd", channel);
            AddComboString(c.channel, text);
        }
        // The list shows 1 to 16 while the block holds 0 to 15, so an entry's index is the stored
        // channel: "10" is channel 9.
        SetComboSel(c.channel, std::clamp<int>(click.channel, 0, 15));
        FillDevices(which);
        FillNotes(which);
        SetItemValue(c.velocity, 0, static_cast<int16_t>(std::clamp<int>(click.velocity, kMinVelocity, kMaxVelocity)),
                     kMinVelocity, kMaxVelocity, FALSE);
        SetItemValue(c.duration, 0, static_cast<int16_t>(std::clamp<int>(click.duration, kMinDuration, kMaxDuration)),
                     kMinDuration, kMaxDuration, FALSE);
    }
}

void CMetroDlg::FillDevices(int which)
{
    const ClickControls& c = kControls[which];
    const CPreferences::Click click = GetPreferences().GetClick(which);
    const CDevices& ports = MidiOutPorts();
    ClearCombo(c.device);
    // Stays -1 when the stored port is not among the present ones. Nothing is then selected, and
    // StoreAll keeps the stored port because it skips a negative index.
    int selected = -1;
    for (int i = 0; i < ports.GetCount(); ++i) {
        // The instrument assigned to the port and click channel names the entry.
        AddComboString(c.device, NumberedPortText(ports, i, click.channel).c_str());
        if (ports.GetPortId(i) == click.port)
            selected = i;
    }
    SetComboSel(c.device, selected);
}

// Entry index and note number are the same, so all 128 notes must be added in order. The names
// depend on the click's port and channel, which is why a change of either fills the list again.
void CMetroDlg::FillNotes(int which)
{
    const ClickControls& c = kControls[which];
    const CPreferences::Click click = GetPreferences().GetClick(which);
    ClearCombo(c.note);
    for (int note = 0; note < 128; ++note) {
        char text[32];
        GetNoteName(click.port, click.channel, -1, note, text, sizeof text);
        AddComboString(c.note, text);
    }
    SetComboSel(c.note, std::clamp<int>(click.note, 0, 127));
}

void CMetroDlg::StoreAll()
{
    for (int which = 0; which < 2; ++which) {
        const ClickControls& c = kControls[which];
        // Starts from the stored click, so a list without a selection leaves its old value in
        // place.
        CPreferences::Click click = GetPreferences().GetClick(which);
        const int channel = GetComboSel(c.channel);
        if (channel >= 0)
            click.channel = static_cast<int16_t>(std::clamp(channel, 0, 15));
        const int device = GetComboSel(c.device);
        if (device >= 0 && device < MidiOutPorts().GetCount())
            click.port = MidiOutPorts().GetPortId(device);
        const int note = GetComboSel(c.note);
        if (note >= 0)
            click.note = static_cast<int16_t>(std::min(note, 127));
        click.velocity = static_cast<int16_t>(std::clamp<int>(GetItemValue(c.velocity), kMinVelocity, kMaxVelocity));
        click.duration = static_cast<int16_t>(std::clamp<int>(GetItemValue(c.duration), kMinDuration, kMaxDuration));
        GetPreferences().SetClick(which, click);
    }
}

void CMetroDlg::OnItemHit(int id)
{
    if (id == kTest) {
        StoreAll();
        PlayTestClicks();
    } else if (id != IDCANCEL && id != IDOK && id != kHelpButton) {
        // Must come before the lists are filled, as FillDevices and FillNotes read the block and
        // would otherwise bring back the previous channel, port and note.
        StoreAll();
        for (int which = 0; which < 2; ++which) {
            // The channel affects the names in both lists, the port only those of the notes.
            if (id == kControls[which].channel) {
                FillDevices(which);
                FillNotes(which);
            } else if (id == kControls[which].device) {
                FillNotes(which);
            }
        }
    }
    CStdDlg::OnItemHit(id);
}

// Only the first message of a captured chord counts: its second byte is the note, its third the
// velocity. They are used only if the matching control of either click has the focus; otherwise
// the chord is dropped.
void CMetroDlg::OnTimerTick()
{
    BYTE chord[16][4] {};
    if (CaptureActiveChord(chord) <= 0)
        return;
    const HWND focus = ::GetFocus();
    for (int which = 0; which < 2; ++which) {
        const ClickControls& c = kControls[which];
        // The null test matters: without it, no focus and a control that is not found would
        // compare as equal.
        if (focus != nullptr && focus == ::GetDlgItem(m_hWnd, c.note)) {
            SetComboSel(c.note, chord[0][1] & 0x7F);
            StoreAll();
        } else if (focus != nullptr && focus == ::GetDlgItem(m_hWnd, c.velocity)) {
            SetItemValue(c.velocity, 0, static_cast<int16_t>(std::clamp<int>(chord[0][2], kMinVelocity, kMaxVelocity)),
                         kMinVelocity, kMaxVelocity, FALSE);
            StoreAll();
        }
    }
}

void CMetroDlg::PlayTestClicks()
{
    for (int i = 0; i < 4; ++i) {
        const CPreferences::Click click = GetPreferences().GetClick(i == 0 ? 0 : 1);
        // A note-on status with the channel in the low four bits: channel 9 gives 0x99.
        const uint8_t status = static_cast<uint8_t>(0x90 | (std::clamp<int>(click.channel, 0, 15)));
        const uint8_t note = static_cast<uint8_t>(std::clamp<int>(click.note, 0, 127));
        // The velocity is at least 1, as a note-on with velocity 0 means note-off, which is how
        // the click is ended below.
        SendMidiShortMessage(click.port, status, note,
                             static_cast<uint8_t>(std::clamp<int>(click.velocity, kMinVelocity, kMaxVelocity)));
        // The duration counts as milliseconds here, on the 60-per-second clock.
        WaitTicks(std::max(1, click.duration * 60 / 1000));
        SendMidiShortMessage(click.port, status, note, 0);
        WaitTicks(kTestGapTicks);
    }
}

BOOL DoMetronomeSound()
{
    std::vector<BYTE> saved(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
    CMetroDlg dlg;
    // After OK there is nothing to copy, as the changes are already in the block.
    if (dlg.RunModal(kMetronomeDialog))
        return TRUE;
    std::memcpy(GetPreferences().GetBlock(), saved.data(), saved.size());
    return FALSE;
}
