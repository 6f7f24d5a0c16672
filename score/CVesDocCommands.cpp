// The document's commands: each creates and runs the task that carries it out.

#include <memory>
#include <new>

#include "edit/CDeleteTask.h"
#include "edit/CopySelection.h"
#include "items/CPageText.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"

namespace {

constexpr int kClear = 57632;
constexpr int kCopy = 57634;
constexpr int kCut = 57635;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kDeleteMarks = 35100;
constexpr int kDeleteBeams = 35101;

} // namespace

BOOL CVesDoc::DoCommand(int command)
{
    switch (command) {
    case kCopy:
        CopySelectionToClipboard(this);
        return TRUE;
    case kCut:
    case kClear:
    case kDeleteMarks:
    case kDeleteBeams: {
        // These act on the selection only; Cut deletes nothing when the copy failed.
        bool pageTextSelected = false;
        for (int i = 0; i < m_score->GetPageTextCount() && !pageTextSelected; ++i) {
            pageTextSelected = m_score->GetPageText(i)->IsSelected(CSelect::kWholeItem) != FALSE;
        }
        if (m_selection->IsEmpty() && !pageTextSelected) {
            return TRUE;
        }
        if (command == kCut && !CopySelectionToClipboard(this)) {
            return TRUE;
        }
        auto task = std::unique_ptr<CDeleteTask>(new (std::nothrow) CDeleteTask);
        if (!task) {
            return TRUE;
        }
        task->Begin(this, static_cast<uint32_t>(command), command);
        RunTask(std::move(task));
        return TRUE;
    }
    case kUndo:
        UndoTask();
        return TRUE;
    case kRedo:
        RedoTask();
        return TRUE;
    default:
        // Commands of menus not built yet do nothing.
        return FALSE;
    }
}
