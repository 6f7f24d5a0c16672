/*
 * Edits the notes a cruise visits, either setting or clearing their kRhythmHidden flag or giving
 * their stems a length. DoDialog puts the height in a setting shared by all runs, and ProcessItem
 * reads it back for each note. Beams touched on the way are only marked there; EndVoice
 * recalculates them once per voice.
 */
#include "edit/CStemTask.h"

#include "edit/NoteDialogs.h"
#include "items/BeamRecord.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "score/CTrkBar.h"
#include "score/ItemRecord.h"

int16_t& StemHeightSetting()
{
    static int16_t height = CStemTask::kDefaultHeight;
    return height;
}

BOOL CStemTask::DoDialog()
{
    const uint32_t id = GetCommandID();
    if (id == kSetHeightCommand || id == kResetHeightCommand) {
        SetDeselectItems(false);
    }
    if (id != kSetHeightCommand) {
        return TRUE;
    }
    if (!RegisterNoteDialogs()) {
        return FALSE;
    }
    // The dialog holds a reference to the setting, so OK writes it directly and Cancel leaves the
    // last height in place.
    CStemDlg dialog(StemHeightSetting());
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}

void CStemTask::Execute()
{
    CCruise::Execute();
    KeepOnlyIfChanged();
}

void CStemTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || !item->IsNote() || m_trkBarRec == nullptr) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    // Taken before any edit: comparing these bytes afterwards decides whether the note counts as
    // changed.
    const std::vector<BYTE> before = RecordBytes(note);
    bool changed = false;
    note->Invalidate();
    CBarItem* beam = note->IsBeamed() ? m_trkBarRec->FindBeam(note) : nullptr;
    BYTE* flags = note->Rec() + NoteRecord::kNoteFlags;
    switch (GetCommandID()) {
    case kHideCommand:
        // Deleting the beam is a change even if the note's own bytes stay the same.
        if (beam != nullptr && DeleteBeamOf(note)) {
            m_beamChanged = true;
            changed = true;
        }
        StoreU8(flags, LoadU8(flags) | NoteRecord::kRhythmHidden);
        break;
    case kShowCommand:
        StoreU8(flags, LoadU8(flags) & ~NoteRecord::kRhythmHidden);
        break;
    default: {
        const int16_t height = StemHeightSetting();
        // The note stores an offset from the default height, so 0 means default and two quarter
        // spaces more gives 2.
        note->SetStemLength(static_cast<int16_t>(height == kDefaultHeight ? 0 : height - kDefaultHeight));
        note->Layout();
        // The beam follows a stem that took another length; one already of this length leaves it as it lies.
        if (beam != nullptr && RecordBytes(note) != before) {
            beam->SetFlags(beam->GetFlags() | BarItemRecord::kSelected);
            beam->SetKindByte(static_cast<BYTE>(beam->GetKindByte() | BeamRecord::kRegroup));
            m_beamChanged = true;
        }
        break;
    }
    }
    note->Invalidate();
    if (changed || RecordBytes(note) != before) {
        SetChanged(true);
    }
}

void CStemTask::EndVoice()
{
    if (m_beamChanged && m_trkBarRec != nullptr) {
        m_trkBarRec->RecalcTimes();
        m_trkBarRec->UpdateMarkedItems();
    }
    m_beamChanged = false;
}

CStemDlg::CStemDlg(int16_t& quarterSpaces) : CStdDlg(kTemplate), m_quarterSpaces(quarterSpaces) {}

void CStemDlg::InitItems()
{
    // Quarter spaces become hundredths: 14 shows as 350, and the limit of 1200 equals 48.
    SetItemValue(kHeight, kHundredthsField, static_cast<int16_t>(m_quarterSpaces * 100 / 4), 0, 1200, FALSE);
    FocusItemSelectAll(kHeight);
}

void CStemDlg::OnItemHit(int id)
{
    if (id == IDOK) {
        // Hundredths of a space to quarter spaces, rounded.
        const int hundredths = GetItemValue(kHeight);
        // Adding 50 rounds to the nearest quarter: 330 gives 1370 / 100 = 13, shown next time as
        // 325.
        m_quarterSpaces = static_cast<int16_t>((hundredths * 4 + 50) / 100);
    }
    CStdDlg::OnItemHit(id);
}
