/*
 * Holds finished tasks in order, with m_position counting those in effect: tasks below it can be
 * undone, the rest redone. Undo and Redo move the position by one and run the task passed over,
 * while Add cuts the tail first and leaves the position at the end.
 */
#include "score/CTaskHistory.h"

#include "score/CScoreTask.h"

CTaskHistory::CTaskHistory() = default;

CTaskHistory::~CTaskHistory()
{
    Clear();
}

void CTaskHistory::Reserve()
{
    // Room for the position plus one is enough, because Add erases the tail before it pushes.
    m_tasks.reserve(static_cast<size_t>(m_position) + 1);
}

void CTaskHistory::Add(std::unique_ptr<CScoreTask> task)
{
    if (!task) {
        return;
    }
    m_tasks.erase(m_tasks.begin() + m_position, m_tasks.end());
    m_tasks.push_back(std::move(task));
    m_position = GetCount();
}

CScoreTask* CTaskHistory::GetTask(int i) const
{
    return i >= 0 && i < GetCount() ? m_tasks[static_cast<size_t>(i)].get() : nullptr;
}

bool CTaskHistory::Undo()
{
    if (!CanUndo()) {
        return false;
    }
    CScoreTask* task = m_tasks[static_cast<size_t>(--m_position)].get();
    task->Undo();
    task->ToggleUndone();
    return true;
}

bool CTaskHistory::Redo()
{
    if (!CanRedo()) {
        return false;
    }
    CScoreTask* task = m_tasks[static_cast<size_t>(m_position++)].get();
    // Redoing calls the task's Undo too, followed by ToggleUndone, so that one call has to serve
    // both directions.
    task->Undo();
    task->ToggleUndone();
    return true;
}

void CTaskHistory::Clear()
{
    // Later tasks saved copies of states that earlier ones lead to: they go first.
    while (!m_tasks.empty()) {
        m_tasks.pop_back();
    }
    m_position = 0;
}

void CTaskHistory::DropRedoTasks()
{
    while (GetCount() > m_position) {
        m_tasks.pop_back();
    }
}
