/*
 * Turns the chosen counts into two lists, measures per system and systems per page, and reshapes
 * the score's records to match. DoDialog stores the choices; Execute leaves early when they
 * already hold, and otherwise takes its copies before it changes the records. It then writes the
 * page settings, has PlanSystems and PlanPages work out the lists without touching the score, and
 * gives both to ApplyPlan. Rewrapping and layout come last, as they work on the finished records.
 */
#include "edit/CPageLayoutTask.h"

#include <algorithm>

#include "edit/CPageLayoutDlg.h"
#include "edit/MeasureDialogs.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/CException.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CEngraverSettings.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CVesDoc.h"
#include "score/PageRecord.h"

BOOL CPageLayoutTask::DoDialog()
{
    if (m_doc == nullptr || m_score == nullptr || !RegisterMeasureDialogs()) {
        return FALSE;
    }
    CPageLayoutDlg dialog(m_doc);
    if (dialog.DoModal() != IDOK) {
        return FALSE;
    }
    const CPageLayoutDlg::Settings& s = CPageLayoutDlg::Current();
    SetChoices(s.systemsOn ? s.systems : 0, s.barsOn ? s.bars : 0, s.allRemaining);
    return TRUE;
}

// Walks the measures from the start of the score until none is left, so the entries add up to
// exactly the measure count. Systems from firstLine up to, but not including, endLine take the
// chosen number, other existing ones keep the visible measures they have, and those past the
// existing ones take the document's setting.
std::vector<int> CPageLayoutTask::PlanSystems(int firstLine, int endLine) const
{
    // Counts are kept in full: a multi-measure rest of hundreds of measures makes a system of as many records.
    std::vector<int> plan;
    const int barCount = m_score->GetBarCount();
    for (int bar = 0, line = 0; bar < barCount; ++line) {
        if (static_cast<int>(plan.size()) >= kMaxSystems) {
            AfxThrowMemoryException();
        }
        int count;
        if (line >= m_score->GetLineCount()) {
            count = m_doc->GetPageSetting(0);
        } else if (m_bars > 0 && line >= firstLine && line < endLine) {
            count = m_bars;
        } else {
            count = m_score->GetLine(line)->CountVisibleBars(false);
        }
        // With a count of 0, bar would not advance.
        count = std::max(count, 1);
        // The measures hidden inside a rest the system covers come with it.
        const int visible = count;
        // Example: with 4 visible measures from measure 4 and a rest of span 8 at measure 5, the
        // walk visits 4, 5, 13 and 14, and count grows from 4 to 11, covering measures 4 to 14.
        for (int m = bar, seen = 0; m < barCount && seen < visible; ++seen) {
            const int span = std::max<int>(m_score->GetBar(m)->GetMultiSpan(), 1);
            count += span - 1;
            m += span;
        }
        count = std::min(count, barCount - bar);
        plan.push_back(count);
        bar += count;
    }
    return plan;
}

// Hands the systems out page by page until they are used up. Pages the choice does not reach keep
// the count they have.
std::vector<int> CPageLayoutTask::PlanPages(int systemCount) const
{
    std::vector<int> plan;
    const int cursorPage = m_doc->GetCursor().page;
    const int pageCount = m_score->GetPageCount();
    int followDefault = m_doc->GetPageSetting(1);
    int total = 0;
    for (int p = 0; total < systemCount; ++p) {
        if (static_cast<int>(plan.size()) >= kMaxPages) {
            AfxThrowMemoryException();
        }
        int count;
        if (p >= pageCount) {
            count = followDefault;
        } else if (m_systems > 0 && (p == cursorPage || (m_allRemaining && p > cursorPage))) {
            count = m_systems;
        } else {
            count = m_score->GetPage(p)->GetLineCount();
        }
        // Pages beyond the existing ones follow the chosen number or, without one, the count read
        // for the last existing page.
        if (p == pageCount - 1) {
            followDefault = m_systems > 0 ? m_systems : count;
        }
        count = std::max(count, 1);
        plan.push_back(count);
        total += count;
    }
    // The last page may take the total too far, so the surplus comes off it: 10 systems at 4 a
    // page give 4, 4, 4 and then 4, 4, 2.
    plan.back() -= total - systemCount;
    return plan;
}

// Missing records are appended before the counts are written, so every index in the lists exists.
// Surplus ones are removed afterwards from the end, so the indexes of those kept do not move.
void CPageLayoutTask::ApplyPlan(const std::vector<int>& systems, const std::vector<int>& pages)
{
    const int firstPage = std::clamp<int>(m_doc->GetCursor().page, 0, m_score->GetPageCount() - 1);
    while (m_score->GetLineCount() < static_cast<int>(systems.size())) {
        if (m_score->InsertSystemRecord(m_score->GetLineCount()) == nullptr) {
            AfxThrowMemoryException();
        }
    }
    while (m_score->GetPageCount() < static_cast<int>(pages.size())) {
        if (m_score->AddPage(m_score->GetPageCount()) == nullptr) {
            AfxThrowMemoryException();
        }
    }
    for (size_t s = 0; s < systems.size(); ++s) {
        m_score->GetLine(static_cast<int>(s))->SetBarCount(static_cast<int16_t>(systems[s]));
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        m_score->GetPage(static_cast<int>(p))->SetLineCount(static_cast<int16_t>(pages[p]));
    }
    while (m_score->GetLineCount() > static_cast<int>(systems.size())) {
        const int last = m_score->GetLineCount() - 1;
        m_score->GetLine(last)->Destroy();
        m_score->GetLineArray()->RemoveAt(last);
        m_score->SyncCounts();
    }
    while (m_score->GetPageCount() > static_cast<int>(pages.size())) {
        const int last = m_score->GetPageCount() - 1;
        m_score->GetPage(last)->Destroy();
        m_score->GetPageArray()->RemoveAt(last);
        m_score->SyncCounts();
    }
    m_score->GetLineArray()->Renumber();
    m_score->GetPageArray()->Renumber();
    m_score->SyncCounts();
    // Must come after the counts are final and before the loop below, which reads each page's
    // first system to tell its systems their page.
    m_score->DeriveFirsts();
    for (int p = 0; p < m_score->GetPageCount(); ++p) {
        const CPage* page = m_score->GetPage(p);
        for (int s = 0; s < page->GetLineCount(); ++s) {
            m_score->GetLine(page->GetFirstLine() + s)->SetPageIndex(static_cast<int16_t>(p));
        }
    }
    m_score->Relink();
    // The systems of the pages that changed are stacked down from their page's first one again.
    for (int p = firstPage; p < m_score->GetPageCount(); ++p) {
        m_score->GetPage(p)->CalcStaffGaps(false);
    }
}

// With neither number chosen no test runs and the answer is true, so Execute ends without an Undo
// step.
bool CPageLayoutTask::FindsTheChoicesInPlace(int pageIndex) const
{
    const int last = m_allRemaining ? m_score->GetPageCount() - 1 : pageIndex;
    for (int p = pageIndex; p <= last; ++p) {
        CPage* page = m_score->GetPage(p);
        const BYTE* rec = page->Rec();
        if (m_systems > 0 &&
            (page->GetLineCount() != m_systems || LoadI16(rec + PageRecord::kPageSetting2) != m_systems)) {
            return false;
        }
        if (m_bars > 0) {
            if (LoadI16(rec + PageRecord::kPageSetting1) != m_bars) {
                return false;
            }
            for (int s = 0; s < page->GetLineCount(); ++s) {
                const int line = page->GetFirstLine() + s;
                if (line >= m_score->GetLineCount()) {
                    return false;
                }
                // The score's last system holds what is left.
                const int bars = m_score->GetLine(line)->CountVisibleBars(false);
                // With 4 chosen, a last system of 2 measures passes and one of 5 fails; an earlier
                // system must show exactly 4.
                if (line == m_score->GetLineCount() - 1 ? bars > m_bars : bars != m_bars) {
                    return false;
                }
            }
        }
    }
    return true;
}

void CPageLayoutTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr || m_score->GetPageCount() <= 0 || m_score->GetLineCount() <= 0) {
        return;
    }
    const int pageIndex = std::clamp<int>(m_doc->GetCursor().page, 0, m_score->GetPageCount() - 1);
    if (FindsTheChoicesInPlace(pageIndex)) {
        SetUndoable(false);
        return;
    }
    CPage* page = m_score->GetPage(pageIndex);
    const int firstLine = std::clamp<int>(page->GetFirstLine(), 0, m_score->GetLineCount() - 1);
    // PlanPages and ApplyPlan read the page from the cursor again, so it must hold the clamped
    // index by then.
    m_doc->GetCursor().page = static_cast<int16_t>(pageIndex);
    m_doc->SetCursorBar(m_score->GetLine(firstLine)->GetFirstBar(), TRUE);
    // The copy covers every track and measure, since the whole score is dealt out again and not
    // the current page alone.
    if (!BackupRegion(0, 0, m_score->GetTrackCount() - 1, m_score->GetBarCount() - 1) || !BackupLayout()) {
        AfxThrowMemoryException();
    }
    SetRedrawAll(true);
    BackupPageSetup();
    m_layoutChanged = true;
    CEngraverSettings& engraving = m_doc->GetEngraving();
    m_defaultBars = engraving.Get(EngravingRecord::kBarsPerSystem);
    m_defaultSystems = engraving.Get(EngravingRecord::kSystemsPerPage);
    const bool wasLastPage = pageIndex == m_score->GetPageCount() - 1;

    // The settings: of the current page alone, or of it, every later page and the defaults new pages take.
    auto setPage = [this](int p) {
        BYTE* rec = m_score->GetPage(p)->Rec();
        if (m_bars > 0) {
            StoreI16(rec + PageRecord::kPageSetting1, m_bars);
        }
        if (m_systems > 0) {
            StoreI16(rec + PageRecord::kPageSetting2, m_systems);
        }
    };
    if (m_allRemaining) {
        if (m_bars > 0) {
            engraving.Set(EngravingRecord::kBarsPerSystem, m_bars);
        }
        if (m_systems > 0) {
            engraving.Set(EngravingRecord::kSystemsPerPage, m_systems);
        }
        for (int p = pageIndex; p < m_score->GetPageCount(); ++p) {
            setPage(p);
        }
    } else {
        setPage(pageIndex);
    }
    // The range uses the new number of systems, not the old: from system 6 with 4 chosen, systems
    // 6 to 9 take the chosen measures, even one that stood on the next page.
    int endLine = firstLine + (m_systems > 0 ? m_systems : page->GetLineCount());
    if (m_allRemaining) {
        endLine = m_score->GetLineCount();
    }
    std::vector<int> systems = PlanSystems(firstLine, endLine);
    // On the last page the page grows to the new number of systems, of new empty measures.
    if (wasLastPage && m_systems > 0) {
        // One entry is added for each system the page lacks, counted as the page stands before the
        // plan is applied.
        const int pageBars = std::max<int>(m_score->GetPage(pageIndex)->GetBarsPerSystem(), 1);
        for (int n = m_score->GetPage(pageIndex)->GetLineCount(); n < m_systems; ++n) {
            if (static_cast<int>(systems.size()) >= kMaxSystems) {
                AfxThrowMemoryException();
            }
            systems.push_back(pageBars);
        }
        int total = 0;
        for (int count : systems) {
            total += count;
        }
        // PlanSystems covered just the existing measures, so the difference belongs to the added
        // systems: 30 measures and two more systems of 4 give 38, and 8 measures are appended.
        while (m_score->GetBarCount() < total) {
            if (m_score->InsertBar(m_score->GetBarCount()) == nullptr) {
                AfxThrowMemoryException();
            }
        }
    }
    const std::vector<int> pages = PlanPages(static_cast<int>(systems.size()));
    engraving.Set(EngravingRecord::kBarsPerSystem, m_defaultBars);
    engraving.Set(EngravingRecord::kSystemsPerPage, m_defaultSystems);
    ApplyPlan(systems, pages);

    if (!m_score->RewrapFromPage(pageIndex)) {
        AfxThrowMemoryException();
    }
    for (int p = pageIndex; p < m_score->GetPageCount(); ++p) {
        m_doc->LayoutPage(p);
    }
    if (!GetPreferences().GetPageOverflowMoves()) {
        m_score->FitPageHeight(false);
    }
    m_score->UpdateSignatures(0, TRUE);
    m_doc->LayoutAllPages(TRUE);
    // The cursor's measure may now stand in another system or on another page, so its place is set
    // again from the measure number.
    m_doc->SetCursorBar(m_doc->GetCursor().bar, TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
