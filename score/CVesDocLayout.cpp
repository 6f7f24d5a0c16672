// The document's layout, repaint, cursor and undo services, as the model gives them.
#include <algorithm>
#include <memory>

#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CVesDoc.h"
#include "score/PageRecord.h"
#include "score/RedrawRecord.h"
#include "score/RepaintTarget.h"

namespace {

// The margin a scaled page keeps on every side, in twips before scaling.
constexpr int32_t kScaledPageMargin = 720;

// Paints an area now in the view that shows its page; a document shown by no view has nothing to paint.
void Paint(CRepaintTarget* target, const RECT& rect, int page)
{
    if (target != nullptr) {
        target->RepaintPageRect(rect, page);
    }
}

} // namespace

void CVesDoc::LayoutPage(int page)
{
    if (page < 0 || page >= m_score->GetPageCount()) {
        return;
    }
    RECT pageRect;
    RECT area;
    GetPageGeometry(pageRect, area);
    CPage* p = m_score->GetPage(page);
    p->SetRect(pageRect);
    p->SetAreaRect(area);
    const int first = std::max<int>(p->GetFirstLine(), 0);
    const int end = std::min<int>(p->GetFirstLine() + p->GetLineCount(), m_score->GetLineCount());
    for (int l = first; l < end; ++l) {
        m_score->GetLine(l)->LayoutBars();
    }
}

void CVesDoc::LayoutAllPages(BOOL panes)
{
    for (int p = 0; p < m_score->GetPageCount(); ++p) {
        LayoutPage(p);
    }
    if (panes) {
        UpdatePagePanes();
    }
}

BOOL CVesDoc::UpdatePagePanes()
{
    // The page panes belong to the score view; a document without a view has none to place.
    return TRUE;
}

void CVesDoc::AddPageRect(const RECT& rect, int page)
{
    // While a task runs its areas are its own: they are painted when it has finished, so an area recorded before a
    // change shows what came after it, and its Undo and Redo paint them again.
    if (m_currentTask != nullptr) {
        m_currentTask->AddPageRect(rect, page);
        return;
    }
    Paint(m_repaintTarget, rect, page);
}

void CVesDoc::RedrawPanes()
{
    for (int p = 0; p < m_score->GetPageCount(); ++p) {
        RECT rect;
        m_score->GetPage(p)->GetPageRect(rect);
        Paint(m_repaintTarget, rect, p);
    }
}

void CVesDoc::RedrawRects(const void* records, int count)
{
    constexpr int kMargin = 6;
    const auto* record = static_cast<const BYTE*>(records);
    for (int i = 0; record != nullptr && i < count; ++i, record += RedrawRecord::kSize) {
        RECT rect;
        LoadRect(record + RedrawRecord::kRect, rect);
        InflateRect(&rect, kMargin, kMargin);
        Paint(m_repaintTarget, rect, LoadI16(record + RedrawRecord::kPage));
    }
}

void CVesDoc::RedrawSelection()
{
    if (!m_selection->IsEmpty()) {
        m_selection->Clear();
    }
}

void CVesDoc::SetCursorBar(int bar, BOOL onVisibleStaff)
{
    const int count = m_score->GetBarCount();
    if (count <= 0) {
        m_cursor.bar = 0;
        return;
    }
    bar = std::clamp(bar, 0, count - 1);
    m_cursor.bar = static_cast<int16_t>(bar);
    const int line = m_score->GetBar(bar)->GetLineIndex();
    if (line < 0 || line >= m_score->GetLineCount()) {
        return;
    }
    CLine* system = m_score->GetLine(line);
    m_cursor.line = static_cast<int16_t>(line);
    m_cursor.page =
        static_cast<int16_t>(std::clamp<int>(system->GetPageIndex(), 0, std::max(m_score->GetPageCount() - 1, 0)));
    if (!onVisibleStaff) {
        return;
    }
    CStaffArray* staves = system->GetStaffArray();
    if (staves == nullptr || staves->GetCount() == 0) {
        return;
    }
    int staff = std::clamp<int>(m_cursor.track, 0, staves->GetCount() - 1);
    if (!staves->GetStaff(staff)->IsVisible()) {
        if (system->CountVisibleStaves() == 0) {
            staves->GetStaff(staff)->SetVisible(true);
        } else {
            staff = system->GetFirstVisibleStaff();
        }
    }
    m_cursor.staff = static_cast<int16_t>(staff);
    m_cursor.track = static_cast<int16_t>(staff);
}

void CVesDoc::ApplyPageScale(int16_t percent)
{
    if (percent <= 0) {
        return;
    }
    const int16_t old = GetPageScale() > 0 ? GetPageScale() : 100;
    // The paper in the document is already scaled by the old percentage: undo that first.
    const int32_t width = MulDiv(MulDiv(m_paper.GetWidthTwips(), old, 100), 100, percent);
    const int32_t height = MulDiv(MulDiv(m_paper.GetHeightTwips(), old, 100), 100, percent);
    const int32_t margin = MulDiv(kScaledPageMargin, 100, percent);
    m_paper.SetSize(width, height);
    m_paper.SetMargins(RECT { margin, margin, margin, margin });
    StoreI16(m_header + DocHeaderRecord::kPageScale, percent);
    RecalcPageRects();
}

void CVesDoc::SetPaperSize(int32_t width, int32_t height)
{
    m_paper.SetSize(width, height);
    RecalcPageRects();
}

void CVesDoc::SetRestRuns(int16_t minimum, int16_t maximum)
{
    m_minRestRun = std::max<int16_t>(minimum, 1);
    m_maxRestRun = std::max(maximum, m_minRestRun);
}

bool CVesDoc::AddUndoTask(std::unique_ptr<CScoreTask> task)
{
    if (!task) {
        return false;
    }
    // A finished task saves nothing more: later edits outside a task must not reach its copies.
    if (m_currentTask == task.get()) {
        m_currentTask = nullptr;
    }
    // One rule for every task: a run that left the document's bytes as they were is no step, and the modified
    // mark is as it was before the task (whatever the task set on its way).
    const bool compared = task->HasStartBytes();
    const bool fresh = task->LeavesLayoutFresh();
    if (!task->LeftChange()) {
        const bool modified = task->WasModifiedAtStart();
        task.reset();
        SetModified(modified);
        m_layoutStale = m_layoutStale && !fresh;
        return false;
    }
    m_history.Add(std::move(task));
    m_layoutStale = !fresh;
    // An edit that brings back the saved bytes (a flip flipped back) leaves nothing to save; a step made before its
    // edit (the performance views') is a change to come.
    if (compared) {
        MarkModifiedByContent();
    } else {
        SetModified(true);
    }
    return true;
}

BOOL CVesDoc::BackupTrackBar(int bar, int track)
{
    if (m_currentTask == nullptr) {
        return TRUE;
    }
    return m_currentTask->BackupBar(bar) && m_currentTask->BackupTrackBar(track, bar) ? TRUE : FALSE;
}

CScoreTask* CVesDoc::GetUndoTask() const
{
    return m_history.GetTask(m_history.GetPosition() - 1);
}

CScoreTask* CVesDoc::GetRedoTask() const
{
    return m_history.GetTask(m_history.GetPosition());
}

void CVesDoc::UndoTask()
{
    // Back to the saved state the score is the file again; anywhere else it differs from it.
    if (GetUndoTask() != nullptr) {
        m_history.Undo();
        m_layoutStale = true;
        MarkModifiedByContent();
    }
}

void CVesDoc::RedoTask()
{
    if (GetRedoTask() != nullptr) {
        m_history.Redo();
        m_layoutStale = true;
        MarkModifiedByContent();
    }
}

void CVesDoc::ClearUndoList()
{
    m_history.Clear();
}
