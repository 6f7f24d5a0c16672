#include "edit/CWrapBarTask.h"

#include <algorithm>

#include "platform/core/CException.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"

namespace {

// The measures of bars [first, end) that are not hidden inside a multi-measure rest.
int VisibleIn(const std::vector<int>& spans, int first, int end)
{
    int visible = 0;
    for (int m = 0; m < end;) {
        const int step = std::max(spans[static_cast<size_t>(m)], 1);
        if (m >= first) {
            ++visible;
        }
        m += step;
    }
    return visible;
}

} // namespace

std::vector<int> CWrapBarTask::PlanCounts(const std::vector<int>& counts, const std::vector<int>& spans, bool left)
{
    std::vector<int> c = counts;
    const size_t last = c.size() - 1;
    if (left) {
        c[0] += 1;
        c[last] -= 1;
    } else {
        c[0] -= 1;
        // The measure pushed through goes to the last system, unless that one is already as full as the one
        // before it: then it opens a new system.
        int start = 0;
        for (size_t i = 0; i + 1 < last; ++i) {
            start += counts[i];
        }
        const int beforeVisible = VisibleIn(spans, start, start + counts[last - 1]);
        if (counts[last] >= beforeVisible) {
            c.push_back(1);
        } else {
            c[last] += 1;
        }
    }
    // No system break falls inside a multi-measure rest: pulling keeps the rest on the earlier system, pushing moves
    // it whole to the later one.
    const int total = static_cast<int>(spans.size());
    int f = 0;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
        const int e = f + c[i];
        for (int m = f; m < e && m < total;) {
            const int k = std::max(spans[static_cast<size_t>(m)], 1);
            if (k > 1 && m + k > e) {
                if (!left && m > f) {
                    c[i + 1] += e - m;
                    c[i] = m - f;
                } else if (m + k - e < c[i + 1]) {
                    c[i + 1] -= m + k - e;
                    c[i] = m + k - f;
                }
                break;
            }
            m += k;
        }
        f += c[i];
    }
    return c;
}

void CWrapBarTask::Execute()
{
    if (m_doc == nullptr || m_score == nullptr) {
        return;
    }
    const bool left = m_parameter != 0;
    // Until something is saved there is nothing to undo.
    SetUndoable(false);
    const CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.page < 0 || cursor.page >= m_score->GetPageCount() ||
        m_score->GetPage(cursor.page)->GetLineCount() <= 0 || cursor.bar < 0 || cursor.bar >= m_score->GetBarCount()) {
        return;
    }
    const int line = m_score->GetBar(cursor.bar)->GetLineIndex();
    const int lastLine = m_score->GetLineCount() - 1;
    if (line < 0 || line >= lastLine) {
        return;
    }
    const CLine* system = m_score->GetLine(line);
    if (system->GetBarCount() <= 0 || (!left && system->CountVisibleBars(false) <= 1)) {
        return;
    }
    std::vector<int> counts;
    for (int s = line; s <= lastLine; ++s) {
        counts.push_back(std::max<int>(m_score->GetLine(s)->GetBarCount(), 0));
    }
    const int firstBar = system->GetFirstBar();
    std::vector<int> spans;
    for (int b = firstBar; b < m_score->GetBarCount(); ++b) {
        spans.push_back(m_score->GetBar(b)->GetMultiSpan());
    }
    const std::vector<int> plan = PlanCounts(counts, spans, left);

    if (!BackupLayout()) {
        AfxThrowMemoryException();
    }
    // A re-wrap that overflows a page may enlarge the paper: Undo gives the page setup back with the score.
    BackupPageSetup();
    SetUndoable(true);
    SetRedrawAll(true);
    const int16_t bar = cursor.bar;
    const int wrapPage = system->GetPageIndex();
    if (plan.size() > counts.size()) {
        const int lastPage = m_score->GetPageCount() - 1;
        if (m_score->AddSystem(lastPage, TRUE) == nullptr) {
            AfxThrowMemoryException();
        }
    }
    for (size_t i = 0; i < plan.size(); ++i) {
        m_score->GetLine(line + static_cast<int>(i))->SetBarCount(static_cast<int16_t>(plan[i]));
    }
    m_score->DeriveFirsts();
    // A last system left without measures goes, and its page with it when that empties.
    const int newLast = m_score->GetLineCount() - 1;
    if (m_score->GetLine(newLast)->GetBarCount() <= 0) {
        m_score->RemoveSystem(newLast);
    }
    CScoreCursor& live = m_doc->GetCursor();
    live.page = static_cast<int16_t>(std::clamp<int>(live.page, 0, m_score->GetPageCount() - 1));
    if (!m_score->RewrapFromPage(std::min<int>(wrapPage, m_score->GetPageCount() - 1))) {
        AfxThrowMemoryException();
    }
    m_score->UpdateSignatures(0, TRUE);
    m_doc->LayoutAllPages(TRUE);
    m_doc->SetCursorBar(bar, TRUE);
    SetChanged(true);
    m_doc->SetModified();
}
