/*
 * Shows or hides the staves of a run of systems, starting at the cursor's, and lays the score out
 * again. DoDialog collects the settings and saves what Undo needs; Execute relies on both. It sets
 * the staves system by system, either from the ticks or through AutoHide, which looks for music in
 * the system's own bars. After that come the steps for the whole score: page reflow, signatures
 * and layout.
 */
#include "edit/COptimizeTask.h"

#include <algorithm>
#include <vector>

#include "edit/COptimizeDlg.h"
#include "edit/MeasureDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/StaffRecord.h"

namespace {

constexpr BYTE kBraceKind = 1;

} // namespace

BOOL COptimizeTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetLineCount() <= 0 || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    SetRedrawAll(true);
    COptimizeDlg dialog(m_doc, &m_count, &m_autoHide, &m_visible);
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    // The staves' new places move the signatures and items the systems draw, which the track measures keep: all
    // of them are saved, so Undo gives each back.
    if (!BackupLayout() || !BackupTracks(0, m_score->GetTrackCount() - 1)) {
        // Without a full backup the change could not be undone, so it stops here, before any staff
        // is touched.
        AfxThrowMemoryException();
    }
    BackupPageSetup();
    return TRUE;
}

void COptimizeTask::AutoHide(CScore& score, CLine& line)
{
    const int staves = line.GetStaffCount();
    std::vector<bool> music(static_cast<size_t>(std::max(staves, 0)), false);
    const int first = std::max<int>(line.GetFirstBar(), 0);
    // One past the last bar, held to the score's bar count.
    const int end = std::min<int>(first + std::max<int>(line.GetBarCount(), 0), score.GetBarCount());
    for (int t = 0; t < staves && t < score.GetTrackCount(); ++t) {
        for (int b = first; b < end && !music[static_cast<size_t>(t)]; ++b) {
            for (CBarItem* rec : score.GetTrackBar(t, b)->LiveItems()) {
                if (!rec->IsData()) {
                    music[static_cast<size_t>(t)] = true;
                    break;
                }
            }
        }
    }
    // Kept apart from music, so that a staff shown only through its brace does not pull in
    // another: with braces over staves 0-1 and 1-2 and music in 0 alone, 2 stays hidden.
    std::vector<bool> shown = music;
    // A braced pair is shown together.
    for (int s = 0; s < staves; ++s) {
        const CStaff* staff = line.GetStaff(s);
        for (int slot = 0; slot < StaffRecord::kBracketCount; ++slot) {
            if (staff->GetBracketKind(slot) != kBraceKind) {
                continue;
            }
            // The span counts the staves after the first: a span of 1 at staff 3 covers 3 and 4,
            // cut off at the last staff.
            const int last = std::min(s + staff->GetBracketSpan(slot), staves - 1);
            bool any = false;
            for (int k = s; k <= last; ++k) {
                any = any || music[static_cast<size_t>(k)];
            }
            for (int k = s; k <= last && any; ++k) {
                shown[static_cast<size_t>(k)] = true;
            }
        }
    }
    if (staves > 0 && std::none_of(shown.begin(), shown.end(), [](bool on) { return on; })) {
        // A system without any music still shows its first staff.
        shown[0] = true;
    }
    for (int s = 0; s < staves; ++s) {
        line.GetStaff(s)->SetVisible(shown[static_cast<size_t>(s)]);
    }
}

void COptimizeTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetLineCount() <= 0) {
        return;
    }
    const int bar = std::clamp<int>(m_doc->GetCursor().bar, 0, std::max(m_score->GetBarCount() - 1, 0));
    const int firstLine = std::clamp<int>(m_score->GetBar(bar)->GetLineIndex(), 0, m_score->GetLineCount() - 1);
    // Exclusive and cut at the last system: from index 2 with a count of 10 in a score of 5
    // systems, 2, 3 and 4 are handled.
    const int end = std::min<int>(firstLine + std::max<int>(m_count, 1), m_score->GetLineCount());
    m_layoutChanged = true;
    for (int s = firstLine; s < end; ++s) {
        CLine* line = m_score->GetLine(s);
        if (m_autoHide != 0) {
            // The score's first system keeps its staves: it shows the whole ensemble.
            if (s == 0) {
                continue;
            }
            AutoHide(*m_score, *line);
        } else {
            const int staves = line->GetStaffCount();
            bool any = false;
            for (int t = 0; t < staves; ++t) {
                // A staff beyond the 64 flags counts as hidden.
                const bool on = t < static_cast<int>(m_visible.size()) && m_visible[static_cast<size_t>(t)] != 0;
                line->GetStaff(t)->SetVisible(on);
                any = any || on;
            }
            if (!any && staves > 0) {
                line->GetStaff(0)->SetVisible(true);
            }
            line->CalcStaffPositions();
        }
        const int page = std::clamp<int>(line->GetPageIndex(), 0, m_score->GetPageCount() - 1);
        m_score->GetPage(page)->CalcStaffGaps(false);
    }
    // The pages are reflowed once, after the last system has its staves; a failure leaves by
    // exception before the document is marked as modified.
    if (!m_score->ReflowPages()) {
        AfxThrowMemoryException();
    }
    if (!GetPreferences().GetPageOverflowMoves()) {
        m_score->FitPageHeight(false);
    }
    m_score->UpdateSignatures(0, TRUE);
    m_doc->LayoutAllPages(TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
