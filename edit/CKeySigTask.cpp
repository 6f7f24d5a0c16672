#include "edit/CKeySigTask.h"

#include <algorithm>

#include "edit/CKeySigDlg.h"
#include "foundation/ResString.h"
#include "items/CKeySig.h"
#include "items/PitchSpelling.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {
constexpr UINT kMajorString = 3014;
constexpr UINT kMinorString = 3015;
} // namespace

KeySigChoices& CKeySigTask::Choices()
{
    static KeySigChoices choices;
    return choices;
}

int CKeySigTask::KeyForScrollPos(int pos)
{
    pos = std::clamp(pos, 0, kScrollMax);
    if (pos == 0)
        return 14;
    if (pos <= 6)
        return 14 - pos;
    return pos - 7;
}

int CKeySigTask::ScrollPosForKey(int key)
{
    if (!IsValidKey(key))
        return 7;
    if (key == 14)
        return 0;
    if (IsSharpKey(key))
        return 14 - key;
    return key + 7;
}

std::string CKeySigTask::FormatKeyNames(int key, int style)
{
    std::string major;
    std::string minor;
    const int tonic = GetKeyTonic(key);
    FormatPitchName(tonic, key, style, major);
    FormatPitchName(tonic - 3, key, style, minor);
    return major + " " + LoadCachedString(kMajorString) + "/" + minor + " " + LoadCachedString(kMinorString);
}

int CKeySigTask::KeyForTrack(int chosenKey, int transposition)
{
    return transposition == 0 ? chosenKey : TransposeKey(chosenKey, -transposition);
}

int CKeySigTask::GetDirection(const KeySigChoices& choices)
{
    if (!choices.transpose)
        return 0;
    return choices.up ? 1 : -1;
}

int CKeySigTask::FindStartKey() const
{
    if (m_score == nullptr || m_doc == nullptr)
        return 0;
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.track < 0 || cursor.track >= m_score->GetTrackCount() || cursor.bar < 0 ||
        cursor.bar >= m_score->GetBarCount())
        return 0;
    CTrkBar* bar = m_score->GetTrackBar(cursor.track, cursor.bar);
    for (CBarItem* rec : bar->LiveItems())
        if (rec->GetType() == kKeySigItem && IsValidKey(static_cast<CKeySig*>(rec)->GetKey()))
            return static_cast<CKeySig*>(rec)->GetKey();
    int16_t key = 0;
    bar->GetClefAndKeyInForce(cursor.position, nullptr, &key);
    return key;
}

BOOL CKeySigTask::DoDialog()
{
    // Nothing to ask about when the cursor is outside the score.
    if (m_score == nullptr || m_doc == nullptr)
        return FALSE;
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.track < 0 || cursor.track >= m_score->GetTrackCount() || cursor.bar < 0 ||
        cursor.bar >= m_score->GetBarCount())
        return FALSE;
    if (!CKeySigDlg::RegisterTemplate())
        return FALSE;
    CKeySigDlg dialog(Choices());
    dialog.SetKey(FindStartKey());
    return dialog.DoModal() == IDOK;
}

BOOL CKeySigTask::Apply()
{
    if (m_score == nullptr || m_doc == nullptr)
        return FALSE;
    const CScoreCursor& cursor = m_doc->GetCursor();
    const int trackCount = m_score->GetTrackCount();
    const int barCount = m_score->GetBarCount();
    const int bar = cursor.bar;
    if (cursor.track < 0 || cursor.track >= trackCount || bar < 0 || bar >= barCount)
        return FALSE;
    const KeySigChoices& choices = Choices();
    const int first = choices.allStaves ? 0 : cursor.track;
    const int last = choices.allStaves ? trackCount - 1 : cursor.track;
    // The notes up to the next key change may be re-spelt in any later measure: all of them are saved.
    if (!BackupRegion(first, bar, last, barCount - 1))
        return FALSE;
    const int direction = GetDirection(choices);
    for (int t = first; t <= last; ++t) {
        CTrack* track = m_score->GetTrack(t);
        // The chosen key is the one shown; a track shown transposed sounds it moved back.
        const int sounding =
            track->IsShownTransposed() ? KeyForTrack(choices.key, track->GetTransposition()) : choices.key;
        CTrkBar* trkBar = m_score->GetTrackBar(t, bar);
        trkBar->SetContext();
        if (trkBar->SetKeySignature(sounding, direction, choices.beforeBarline, choices.cancellation,
                                    choices.warning) == nullptr) {
            // Out of memory: the tracks already changed get their saved measures back.
            Undo();
            return FALSE;
        }
    }
    // The measure before keeps room for courtesy changes of this one.
    m_score->UpdateSignatures(std::max(bar - 1, 0), TRUE);
    // The systems of the change take its room at once: the measure's key area, the courtesy room of the measure
    // before it, and the start of the system a first measure's key stands in.
    for (const int b : { std::max(bar - 1, 0), bar }) {
        CLine* line = m_score->GetBar(b)->GetLine();
        if (line != nullptr && line->GetPage() != nullptr)
            line->LayoutBars();
    }
    SetChanged(true);
    SetRedrawAll(true);
    m_doc->SetModified();
    return TRUE;
}

void CKeySigTask::Execute()
{
    // The dialog found what it works on: a refusal now means a copy or a grown record could not be made.
    if (!Apply()) {
        SetBackupFailed();
    }
}
