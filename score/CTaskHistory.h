#pragma once
// A document's history of finished, undoable tasks and the place in it: tasks before the place can be undone, tasks
// after it redone. Adding a task drops the redo tail.

#include <memory>
#include <vector>

class CScoreTask;

class CTaskHistory {
public:
    CTaskHistory();
    ~CTaskHistory();
    CTaskHistory(const CTaskHistory&) = delete;
    CTaskHistory& operator=(const CTaskHistory&) = delete;

    // Makes room for one more task, so that Add after it cannot fail; raises when memory runs out.
    void Reserve();
    void Add(std::unique_ptr<CScoreTask> task);
    int GetCount() const { return static_cast<int>(m_tasks.size()); }
    int GetPosition() const { return m_position; }
    CScoreTask* GetTask(int i) const;
    bool CanUndo() const { return m_position > 0; }
    bool CanRedo() const { return m_position < GetCount(); }
    // Undoes the task before the place, or redoes the one after it; false when there is none.
    bool Undo();
    bool Redo();
    // Forgets the tasks Redo would bring back.
    void DropRedoTasks();
    void Clear();

private:
    std::vector<std::unique_ptr<CScoreTask>> m_tasks;
    int m_position { 0 };
};
