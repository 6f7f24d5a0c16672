// The document's commands: the editing commands of the Edit and Notes menus, the commands that run one task
// each, and the document's own view commands.

#include <memory>
#include <new>

#include "edit/CDeleteTask.h"
#include "edit/CopySelection.h"
#include "items/CEditExprTask.h"
#include "items/CEndingTask.h"
#include "items/CHarpTask.h"
#include "items/CJumperTask.h"
#include "items/CKeySigTask.h"
#include "items/CPageText.h"
#include "items/CSymbolTask.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"

namespace {

constexpr UINT kClear = 57632;
constexpr UINT kCopy = 57634;
constexpr UINT kCut = 57635;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;
constexpr UINT kDeleteMarks = 35100;
constexpr UINT kDeleteBeams = 35101;

// Asks for the task's choices, runs it and answers whether it ran to its end.
template <class Task> std::unique_ptr<CScoreTask> RunOneTask(CVesDoc* doc, UINT id)
{
    auto task = std::make_unique<Task>();
    task->Init(doc, id);
    const bool done = task->DoDialog() && task->Execute();
    doc->SetCurrentTask(nullptr);
    return done ? std::move(task) : nullptr;
}

struct CommandRow {
    UINT id;
    std::unique_ptr<CScoreTask> (*run)(CVesDoc*, UINT);
};

constexpr CommandRow kTaskCommands[] = {
    { CKeySigTask::kCommand, RunOneTask<CKeySigTask> },     { CHarpTask::kCommand, RunOneTask<CHarpTask> },
    { CEditExprTask::kCommand, RunOneTask<CEditExprTask> }, { CJumperTask::kNewCommand, RunOneTask<CJumperTask> },
    { CJumperTask::kEditCommand, RunOneTask<CJumperTask> }, { CEndingTask::kCommand, RunOneTask<CEndingTask> },
    { CSymbolTask::kCommand, RunOneTask<CSymbolTask> },
};

} // namespace

BOOL CVesDoc::DoCommand(UINT id)
{
    switch (id) {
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
        if (id == kCut && !CopySelectionToClipboard(this)) {
            return TRUE;
        }
        auto task = std::unique_ptr<CDeleteTask>(new (std::nothrow) CDeleteTask);
        if (!task) {
            return TRUE;
        }
        task->Begin(this, static_cast<uint32_t>(id), static_cast<int>(id));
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
        break;
    }
    for (const CommandRow& row : kTaskCommands) {
        if (row.id != id) {
            continue;
        }
        std::unique_ptr<CScoreTask> task = row.run(this, id);
        if (task == nullptr) {
            return FALSE;
        }
        AddUndoTask(std::move(task));
        return TRUE;
    }
    return DoOwnCommand(id);
}
