/*
 * Turns a set of ottava choices into a new ottava or into changed flags on an existing one.
 * DoDialog fills the choices, from defaults or from the selected ottava, and opens the dialog for
 * the insert and edit commands alone; the dialog writes each hit straight into the task's choices.
 * Execute then takes one of two paths: editing rewrites the flags of the chain's pieces from the
 * cursor's measure on, while adding works out a span from the selection or the cursor and hands it
 * to the score.
 */
#include "edit/CAddOttavaTask.h"

#include <algorithm>

#include "foundation/ErrorCode.h"
#include "foundation/ProgramResources.h"
#include "items/OttavaRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"

namespace {

constexpr int16_t kOttavaHeight = 600;
// The ottava reaches this many pixels past the last selected note.
constexpr int kEndPixels = 8;

BYTE FlagsOf(const OttavaChoices& c)
{
    // The kind takes the top bits, so reading it back in DoDialog needs a shift but no mask; the
    // cap at 2 (15ma) applies both ways.
    return static_cast<BYTE>((std::min<int>(c.kind, 2) << OttavaRecord::kKindShift) |
                             (c.dashed != 0 ? OttavaRecord::kDashed : 0) | (c.text != 0 ? OttavaRecord::kLongText : 0) |
                             (c.brackets != 0 ? OttavaRecord::kLine : 0) |
                             (c.courtesies != 0 ? OttavaRecord::kRepeatText : 0));
}

} // namespace

BOOL CAddOttavaTask::DoDialog()
{
    const int32_t option = GetParameter();
    if (option == static_cast<int32_t>(kEditCommand)) {
        // Only a live, selected ottava of the cursor's measure is edited.
        CBarItem* ottava = FindSelectedAtCursor(kOttavaItem);
        if (ottava == nullptr) {
            return FALSE;
        }
        const BYTE flags = LoadU8(ottava->Rec() + OttavaRecord::kFlags);
        m_choices.kind = static_cast<uint16_t>(std::min(flags >> OttavaRecord::kKindShift, 2));
        m_choices.dashed = (flags & OttavaRecord::kDashed) != 0 ? 1 : 0;
        m_choices.text = (flags & OttavaRecord::kLongText) != 0 ? 1 : 0;
        m_choices.brackets = (flags & OttavaRecord::kLine) != 0 ? 1 : 0;
        m_choices.courtesies = (flags & OttavaRecord::kRepeatText) != 0 ? 1 : 0;
    } else {
        m_choices = OttavaChoices {};
        m_choices.kind = option == static_cast<int32_t>(kAddUpCommand) ? 0 : 1;
    }
    if (option == static_cast<int32_t>(kInsertCommand) || option == static_cast<int32_t>(kEditCommand)) {
        CAddOttavaDlg dialog(&m_choices);
        return dialog.Run() ? TRUE : FALSE;
    }
    return TRUE;
}

void CAddOttavaTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (GetParameter() == static_cast<int32_t>(kEditCommand)) {
        CBarItem* ottava = FindSelectedAtCursor(kOttavaItem);
        if (ottava == nullptr) {
            return;
        }
        CTrkBar* trkBar = m_score->GetTrackBar(cursor.track, cursor.bar);
        int16_t first = cursor.bar;
        int16_t last = cursor.bar;
        ottava->GetBarRange(&first, &last, trkBar);
        if (!BackupTrackBars(cursor.track, first, cursor.track, std::min<int>(last, m_score->GetBarCount() - 1))) {
            ThrowMemoryError();
        }
        // Looked up again so that the edit does not rest on a pointer taken before the backup.
        ottava = FindSelectedAtCursor(kOttavaItem);
        const BYTE keep = static_cast<BYTE>(OttavaRecord::kStarts | OttavaRecord::kEnds);
        CBarItem* piece = ottava;
        for (int b = cursor.bar; b < m_score->GetBarCount() && piece != nullptr; ++b) {
            CTrkBar* bar = m_score->GetTrackBar(cursor.track, b);
            // The piece of this measure in the same chain as the edited one (the edited one itself in its own).
            piece = b == cursor.bar ? ottava : bar->FindOttavaPartner(ottava);
            if (piece == nullptr) {
                break;
            }
            if (b != cursor.bar && !BackupTrackBar(cursor.track, b)) {
                ThrowMemoryError();
            }
            BYTE* flags = piece->Rec() + OttavaRecord::kFlags;
            // Whether a piece starts or ends the ottava belongs to that piece and survives; the
            // kind and look are replaced as a whole. The end bit then stops the walk, so a later
            // ottava is not touched.
            StoreU8(flags, static_cast<BYTE>((LoadU8(flags) & keep) | FlagsOf(m_choices)));
            if ((LoadU8(flags) & OttavaRecord::kEnds) != 0) {
                break;
            }
        }
        SetChanged(true);
        SetRedrawAll(true);
        return;
    }
    CSelect* selection = m_doc->GetSelection();
    CSelect::Range range = selection->GetRange();
    int track = cursor.track;
    int firstBar = cursor.bar;
    int lastBar = cursor.bar;
    uint16_t startPos = 0;
    uint16_t endPos = 1023;
    // With no note or rest selected, the span stays at the whole cursor measure, positions 0 to
    // 1023. A selection across several tracks gets its ottava on the first of them.
    if (selection->GetNoteRestCount() > 0 && range.firstBar <= range.lastBar) {
        track = range.firstTrack;
        firstBar = range.firstBar;
        lastBar = range.lastBar;
        startPos = static_cast<uint16_t>(std::clamp<int>(range.firstPos, 0, 1023));
        const CBar* bar = m_score->GetBar(std::clamp<int>(lastBar, 0, m_score->GetBarCount() - 1));
        // The pixels are converted by the last measure, where the end lies. If 8 pixels came to 20
        // units there, a last note at 1010 would give 1030, cut to 1023 so that the end stays
        // within the measure.
        endPos = static_cast<uint16_t>(std::clamp<int>(range.lastPos + bar->WidthToPos(kEndPixels), 0, 1023));
        Run();
    }
    firstBar = std::clamp(firstBar, 0, m_score->GetBarCount() - 1);
    // The lower bound is the firstBar just clamped, so the span cannot run backwards.
    lastBar = std::clamp(lastBar, firstBar, m_score->GetBarCount() - 1);
    track = std::clamp(track, 0, m_score->GetTrackCount() - 1);
    if (!BackupTrackBars(track, firstBar, track, lastBar)) {
        ThrowMemoryError();
    }
    CScore::OttavaSpec spec;
    spec.kind = m_choices.kind;
    // 8vb goes to the opposite side of the staff from 8va and 15ma.
    spec.yOffset = m_choices.kind == 1 ? kOttavaHeight : static_cast<int16_t>(-kOttavaHeight);
    spec.longText = m_choices.text != 0;
    spec.line = m_choices.brackets != 0;
    spec.dashed = m_choices.dashed != 0;
    spec.repeatText = m_choices.courtesies != 0;
    if (m_score->AddOttava(firstBar, startPos, lastBar, endPos, track, spec) != 0) {
        SetChanged(true);
    }
    SetRedrawAll(true);
}

/// The dialog

CAddOttavaDlg::CAddOttavaDlg(OttavaChoices* choices, CWnd* parent) : CStdDlg(kTemplate, parent), m_choices(choices) {}

bool CAddOttavaDlg::Run()
{
    // A template that cannot be registered counts as a cancelled dialog.
    if (!RegisterDialogFile("insert-dialogs.txt", { kTemplate })) {
        return false;
    }
    return DoModal() == IDOK;
}

void CAddOttavaDlg::InitItems()
{
    // The radio ids follow the kinds: 3 + 0 is 8va, 3 + 1 is 8vb and 3 + 2 is 15ma; OnItemHit
    // subtracts k8va to get the kind back.
    CheckRadioButton(k8va, k15ma, k8va + std::min<int>(m_choices->kind, 2));
    CheckItem(kCourtesies, m_choices->courtesies != 0);
    CheckItem(kText, m_choices->text != 0);
    CheckItem(kBrackets, m_choices->brackets != 0);
    CheckRadioButton(kDashed, kDotted, m_choices->dashed != 0 ? kDashed : kDotted);
    EnableItem(kDashed, m_choices->brackets != 0);
    EnableItem(kDotted, m_choices->brackets != 0);
}

void CAddOttavaDlg::OnItemHit(int id)
{
    CStdDlg::OnItemHit(id);
    if (id >= k8va && id <= k15ma) {
        m_choices->kind = static_cast<uint16_t>(id - k8va);
    } else if (id == kCourtesies) {
        m_choices->courtesies = IsItemChecked(kCourtesies) ? 1 : 0;
    } else if (id == kText) {
        m_choices->text = IsItemChecked(kText) ? 1 : 0;
    } else if (id == kBrackets) {
        // The dashed or dotted choice is kept while its buttons are disabled, so switching the
        // line on again brings it back.
        m_choices->brackets = IsItemChecked(kBrackets) ? 1 : 0;
        EnableItem(kDashed, m_choices->brackets != 0);
        EnableItem(kDotted, m_choices->brackets != 0);
    } else if (id == kDashed || id == kDotted) {
        m_choices->dashed = id == kDashed ? 1 : 0;
    }
}
