// The document's commands: the editing commands of the Edit and Notes menus, the commands that run one task
// each, and the document's own view commands.

#include <memory>
#include <new>

#include "edit/CAddBarTask.h"
#include "edit/CAddMeterTask.h"
#include "edit/CAddPageTask.h"
#include "edit/CAddTempoTask.h"
#include "edit/CBarNumTask.h"
#include "edit/CDeleteTask.h"
#include "edit/CopySelection.h"
#include "items/CEditExprTask.h"
#include "items/CHarpTask.h"
#include "items/CKeySigTask.h"
#include "items/CPageText.h"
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
    { CKeySigTask::kCommand, RunOneTask<CKeySigTask> },
    { CHarpTask::kCommand, RunOneTask<CHarpTask> },
    { CEditExprTask::kCommand, RunOneTask<CEditExprTask> },
};

// The tasks the document runs itself: their option, and whether the whole score is repainted afterwards.
template <class Task> std::unique_ptr<CCruise> MakeTask()
{
    return std::unique_ptr<CCruise>(new (std::nothrow) Task);
}

struct CruiseRow {
    UINT id;
    int32_t option;
    bool redrawAll;
    std::unique_ptr<CCruise> (*make)();
};

constexpr CruiseRow kCruiseCommands[] = {
    { CAddPageTask::kInsertCommand, 1, true, MakeTask<CAddPageTask> },
    { CAddPageTask::kDeleteCommand, 0, true, MakeTask<CAddPageTask> },
    { CAddBarTask::kInsertCommand, 1, true, MakeTask<CAddBarTask> },
    { CAddBarTask::kDeleteCommand, 0, true, MakeTask<CAddBarTask> },
    { CAddMeterTask::kCommand, 0, true, MakeTask<CAddMeterTask> },
    { CAddTempoTask::kCommand, 0, false, MakeTask<CAddTempoTask> },
    { CBarNumTask::kCommand, static_cast<int32_t>(CBarNumTask::kCommand), false, MakeTask<CBarNumTask> },
    { CBarNumTask::kEditCommand, static_cast<int32_t>(CBarNumTask::kEditCommand), false, MakeTask<CBarNumTask> },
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
    for (const CruiseRow& row : kCruiseCommands) {
        if (row.id != id) {
            continue;
        }
        std::unique_ptr<CCruise> task = row.make();
        if (!task) {
            return TRUE;
        }
        task->Begin(this, static_cast<uint32_t>(id), row.option);
        if (row.redrawAll) {
            task->SetRedrawAll(true);
        }
        RunTask(std::move(task));
        return TRUE;
    }
    return DoOwnCommand(id);
}
