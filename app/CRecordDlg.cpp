/*
 * Edits a working copy of the record options. InitItems loads the copy from the preferences block,
 * later hits on the items change the copy and the controls together, and an IDOK hit stores it
 * before the base class handles the item. Timer ticks look for a chord played on the keyboard and
 * take the split point from its first entry, so typing and playing feed the same field.
 */
#include "app/CRecordDlg.h"

#include "app/MidiDialogResources.h"
#include "midi/CMidi.h"
#include "midi/CQueue.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CPreferences.h"

CRecordDlg::CRecordDlg() : CStdDlg(kRecordOptionsDialog)
{
    RegisterMidiDialogTemplates();
}

void CRecordDlg::InitItems()
{
    m_options = GetRecordOptions(GetPreferences());
    // The split field accepts 1 to 127, so a stored 0 is raised before it is shown.
    if (m_options.splitPoint < 1)
        m_options.splitPoint = 1;
    // A chord played before the dialog opened is no answer to it: nothing drains the queue while not recording.
    if (CQueue* queue = GetActiveRecordQueue())
        queue->Flush();
    CheckItem(kOneVoice, m_options.oneVoicePerStaff);
    EnableItem(kOneVoice, m_options.autoTranscribe);
    CheckItem(kSplitCheck, m_options.splitOn);
    EnableItem(kSplitPoint, m_options.splitOn);
    SetItemValue(kSplitPoint, kPitchField, m_options.splitPoint, 1, 127, FALSE);
    CheckItem(kAutoTranscribe, m_options.autoTranscribe);
    FocusItemSelectAll(kSplitPoint);
}

void CRecordDlg::OnItemHit(int id)
{
    switch (id) {
    case IDOK:
        SetRecordOptions(GetPreferences(), m_options);
        break;
    case kSplitCheck:
        m_options.splitOn = !m_options.splitOn;
        CheckItem(kSplitCheck, m_options.splitOn);
        EnableItem(kSplitPoint, m_options.splitOn);
        if (m_options.splitOn)
            SetItemFocus(kSplitPoint);
        break;
    case kSplitPoint:
        m_options.splitPoint = GetItemValue(kSplitPoint);
        break;
    case kAutoTranscribe:
        m_options.autoTranscribe = !m_options.autoTranscribe;
        CheckItem(kAutoTranscribe, m_options.autoTranscribe);
        EnableItem(kOneVoice, m_options.autoTranscribe);
        break;
    case kOneVoice:
        m_options.oneVoicePerStaff = !m_options.oneVoicePerStaff;
        CheckItem(kOneVoice, m_options.oneVoicePerStaff);
        // One voice per staff depends on automatic transcription, so toggling it also switches
        // transcription on and keeps its own item enabled.
        m_options.autoTranscribe = true;
        CheckItem(kAutoTranscribe, TRUE);
        EnableItem(kOneVoice, TRUE);
        break;
    default:
        break;
    }
    CStdDlg::OnItemHit(id);
}

void CRecordDlg::OnTimerTick()
{
    BYTE chord[16][4] {};
    if (CaptureActiveChord(chord) <= 0)
        return;
    // Byte 1 of the first entry is the pitch: 60 gives split point 60, while 0 becomes 1 to stay
    // in the field's range.
    m_options.splitPoint = chord[0][1] < 1 ? 1 : chord[0][1];
    SetItemValue(kSplitPoint, kPitchField, m_options.splitPoint, 1, 127, FALSE);
    FocusItemSelectAll(kSplitPoint);
}

BOOL DoRecordOptions()
{
    CRecordDlg dlg;
    return dlg.RunModal(kRecordOptionsDialog);
}
