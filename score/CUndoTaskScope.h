#pragma once
// An edit made outside a task records its Undo step before the edit (CreateUndoTask), which leaves the document
// with no current task; the items the edit changes save the other measures they reach (a tie's or beam's earlier
// measure) through that task, so without one those saves do nothing and Undo cannot give the measures back. For the
// scope's life the step taken is the document's current task; whatever was current before comes back at its end.
//
//     CUndoTaskScope current(doc);
//     CScoreTask* task = current.Take(CreateUndoTask(doc, kind, track, first, last));

class CScoreTask;
class CVesDoc;

class CUndoTaskScope {
public:
    explicit CUndoTaskScope(CVesDoc* doc);
    ~CUndoTaskScope();
    CUndoTaskScope(const CUndoTaskScope&) = delete;
    CUndoTaskScope& operator=(const CUndoTaskScope&) = delete;

    // Makes task (when not null) the document's current task until the scope ends; returns it.
    CScoreTask* Take(CScoreTask* task);

private:
    CVesDoc* m_doc;
    CScoreTask* m_saved;
};
