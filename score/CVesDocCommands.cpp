// The document's commands that run a task: one row per command whose task exists.

#include <memory>

#include "items/CEditExprTask.h"
#include "items/CHarpTask.h"
#include "items/CKeySigTask.h"
#include "score/CVesDoc.h"

namespace {

// Asks for the task's choices, runs it and answers whether it ran to its end.
template <class Task> std::unique_ptr<CScoreTask> RunTask(CVesDoc* doc, UINT id)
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

constexpr CommandRow kCommands[] = {
    { CKeySigTask::kCommand, RunTask<CKeySigTask> },
    { CHarpTask::kCommand, RunTask<CHarpTask> },
    { CEditExprTask::kCommand, RunTask<CEditExprTask> },
};

} // namespace

BOOL CVesDoc::DoCommand(UINT id)
{
    for (const CommandRow& row : kCommands) {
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
