// The document's commands: the editing commands of the Edit and Notes menus, the commands that run one task
// each, and the document's own view commands.

#include <memory>
#include <new>

#include "app/CurrentTool.h"
#include "edit/CAddAcciTask.h"
#include "edit/CAddBarTask.h"
#include "edit/CAddBeamTask.h"
#include "edit/CAddDotTask.h"
#include "edit/CAddMarkTask.h"
#include "edit/CAddMeterTask.h"
#include "edit/CAddOttavaTask.h"
#include "edit/CAddPageTask.h"
#include "edit/CAddSlurTask.h"
#include "edit/CAddTempoTask.h"
#include "edit/CAddTieTask.h"
#include "edit/CAddTupletTask.h"
#include "edit/CBarNumTask.h"
#include "edit/CBarlineTool.h"
#include "edit/CDeleteTask.h"
#include "edit/CEngraverDlg.h"
#include "edit/CMultiBarTask.h"
#include "edit/COptimizeTask.h"
#include "edit/CRecalcLayoutTask.h"
#include "edit/CRepeatTask.h"
#include "edit/CRespaceTask.h"
#include "edit/CPageLayoutTask.h"
#include "edit/CPageSizeTask.h"
#include "edit/CWrapBarTask.h"
#include "edit/CWrapLineTask.h"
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

// Clear, Cut and the two delete ids share one branch of DoCommand, which hands the id on to
// CDeleteTask as both its command and its option.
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
    // Memory running out here throws, unlike in MakeCruise, which answers null.
    auto task = std::make_unique<Task>();
    task->Init(doc, id);
    // A dialog that answers false stops the chain, so Execute never runs without accepted choices.
    const bool done = task->DoDialog() && task->Execute();
    // The document's current task is cleared on both outcomes, before an unfinished task is
    // destroyed on return.
    doc->SetCurrentTask(nullptr);
    // A finished task passes to the caller, which files it for undo; null stands both for a
    // dismissed dialog and for an Execute that failed.
    return done ? std::move(task) : nullptr;
}

// Pairs a command with a RunOneTask instance. The id is also passed through to the task's Init, so
// one class can serve two rows, as CJumperTask does for its new and edit commands.
struct CommandRow {
    UINT id;
    std::unique_ptr<CScoreTask> (*run)(CVesDoc*, UINT);
};

// Searched last of the two tables, so an id that is also in kCruiseCommands or in the switch of
// DoCommand would never reach its row here.
constexpr CommandRow kTaskCommands[] = {
    { CKeySigTask::kCommand, RunOneTask<CKeySigTask> },     { CHarpTask::kCommand, RunOneTask<CHarpTask> },
    { CEditExprTask::kCommand, RunOneTask<CEditExprTask> }, { CJumperTask::kNewCommand, RunOneTask<CJumperTask> },
    { CJumperTask::kEditCommand, RunOneTask<CJumperTask> }, { CEndingTask::kCommand, RunOneTask<CEndingTask> },
    { CSymbolTask::kCommand, RunOneTask<CSymbolTask> },
};

// The tasks the document runs itself: a row makes the task, begins it with its option and runs it through RunTask.
enum CruiseRowFlags : unsigned {
    kNeedsSelection = 1,     // does nothing while the selection is empty
    kKeepSelection = 2,      // the processed items stay selected
    // The row's own option is then ignored. The row of CAddAcciTask::kAddCommand holds 0, but with
    // a paletteCell of 3 the task begins with 3, just as it does for kNaturalCommand.
    kPaletteValueOption = 4, // the option is the current palette tool's value
    kRedrawAll = 8,          // the whole score is repainted afterwards
};

// Gives each task class the same plain function signature, so that a table row can hold it. The
// nothrow form turns a failed allocation into a null pointer, which DoCruiseCommand tests for.
template <class Task> std::unique_ptr<CCruise> MakeCruise()
{
    return std::unique_ptr<CCruise>(new (std::nothrow) Task);
}

// The option is kept apart from the id so that several commands can share one task class and
// differ only in this number; what the number means is up to that class.
struct CruiseRow {
    UINT id;
    std::unique_ptr<CCruise> (*make)();
    int32_t option;
    unsigned flags;
};

// The first row with a matching id wins, so ids must stay unique. Options can't be compared
// between classes: 1 goes with the sharp command for CAddAcciTask but with the dotted command for
// CAddTieTask. Where a row repeats its id as the option, the task gets the same number twice from
// Begin.
const CruiseRow kCruiseCommands[] = {
    { CAddTieTask::kTieCommand, MakeCruise<CAddTieTask>, 0, kNeedsSelection },
    { CAddTieTask::kDottedTieCommand, MakeCruise<CAddTieTask>, 1, kNeedsSelection },
    { CAddSlurTask::kSlurCommand, MakeCruise<CAddSlurTask>, 0, kNeedsSelection },
    { CAddSlurTask::kDottedSlurCommand, MakeCruise<CAddSlurTask>, 1, kNeedsSelection },
    { CAddGroupTask::kParenthesesCommand, MakeCruise<CAddGroupTask>, 0, 0 },
    { CAddGroupTask::kBraceCommand, MakeCruise<CAddGroupTask>, 1, 0 },
    { CAddGroupTask::kBracketCommand, MakeCruise<CAddGroupTask>, 2, 0 },
    { CAddPedalTask::kFullCommand, MakeCruise<CAddPedalTask>, 0, kNeedsSelection },
    { CAddPedalTask::kHalfCommand, MakeCruise<CAddPedalTask>, 1, kNeedsSelection },
    { CAddBarreTask::kEditCommand, MakeCruise<CAddBarreTask>, -1, 0 },
    { CAddAcciTask::kSharpCommand, MakeCruise<CAddAcciTask>, 1, 0 },
    { CAddAcciTask::kFlatCommand, MakeCruise<CAddAcciTask>, 2, 0 },
    { CAddAcciTask::kNaturalCommand, MakeCruise<CAddAcciTask>, 3, 0 },
    { CAddAcciTask::kAddCommand, MakeCruise<CAddAcciTask>, 0, kPaletteValueOption },
    { CAddAcciTask::kDeleteCommand, MakeCruise<CAddAcciTask>, -1, 0 },
    { CAddDotTask::kCommand, MakeCruise<CAddDotTask>, 0, 0 },
    { CAddPageTask::kInsertCommand, MakeCruise<CAddPageTask>, 1, kRedrawAll },
    { CAddPageTask::kDeleteCommand, MakeCruise<CAddPageTask>, 0, kRedrawAll },
    { CAddBarTask::kInsertCommand, MakeCruise<CAddBarTask>, 1, kRedrawAll },
    { CAddBarTask::kDeleteCommand, MakeCruise<CAddBarTask>, 0, kRedrawAll },
    { CAddMeterTask::kCommand, MakeCruise<CAddMeterTask>, 0, kRedrawAll },
    { CWrapBarTask::kWrapLeftCommand, MakeCruise<CWrapBarTask>, 1, kRedrawAll },
    { CWrapBarTask::kWrapRightCommand, MakeCruise<CWrapBarTask>, 0, kRedrawAll },
    { CWrapLineTask::kIncreaseCommand, MakeCruise<CWrapLineTask>, 1, kRedrawAll },
    { CWrapLineTask::kDecreaseCommand, MakeCruise<CWrapLineTask>, 0, kRedrawAll },
    { CPageLayoutTask::kCommand, MakeCruise<CPageLayoutTask>, 0, kRedrawAll },
    { CPageSizeTask::kCommand, MakeCruise<CPageSizeTask>, 0, kRedrawAll },
    { CMultiBarTask::kCommand, MakeCruise<CMultiBarTask>, static_cast<int32_t>(CMultiBarTask::kCommand), kRedrawAll },
    { COptimizeTask::kCommand, MakeCruise<COptimizeTask>, 0, kRedrawAll },
    { CRespaceTask::kCommand, MakeCruise<CRespaceTask>, 0, kRedrawAll },
    { CRecalcLayoutTask::kCommand, MakeCruise<CRecalcLayoutTask>, 0, kRedrawAll },
    { CRepeatTask::kCommand, MakeCruise<CRepeatTask>, 0, 0 },
    { CAddTempoTask::kCommand, MakeCruise<CAddTempoTask>, 0, 0 },
    { CBarNumTask::kCommand, MakeCruise<CBarNumTask>, static_cast<int32_t>(CBarNumTask::kCommand), 0 },
    { CBarNumTask::kEditCommand, MakeCruise<CBarNumTask>, static_cast<int32_t>(CBarNumTask::kEditCommand), 0 },
    { CAddMarkTask::kCommand, MakeCruise<CAddMarkTask>, 0, kNeedsSelection | kPaletteValueOption },
    { CAddTupletTask::kTupletCommand, MakeCruise<CAddTupletTask>, 35303, kNeedsSelection },
    { CAddTupletTask::kTripletCommand, MakeCruise<CAddTupletTask>, 35307, kNeedsSelection },
    { CAddTupletTask::kQuintupletCommand, MakeCruise<CAddTupletTask>, 35308, kNeedsSelection },
    { CAddTupletTask::kSeptupletCommand, MakeCruise<CAddTupletTask>, 35309, kNeedsSelection },
    { CAddTupletTask::kPaletteCommand, MakeCruise<CAddTupletTask>, -1, kNeedsSelection },
    { CAddOttavaTask::kInsertCommand, MakeCruise<CAddOttavaTask>, 35302, kNeedsSelection },
    { CAddOttavaTask::kAddUpCommand, MakeCruise<CAddOttavaTask>, 4325, kNeedsSelection },
    { CAddOttavaTask::kAddDownCommand, MakeCruise<CAddOttavaTask>, 4326, kNeedsSelection },
    { CAddOttavaTask::kEditCommand, MakeCruise<CAddOttavaTask>, 4109, 0 },
    { CBreakLineTask::kCommand, MakeCruise<CBreakLineTask>, 0, 0 },
    { 35200, MakeCruise<CAddBeamTask>, 35200, 0 },
    { 35201, MakeCruise<CAddBeamTask>, 35201, 0 },
    { 35202, MakeCruise<CAddBeamTask>, 35202, 0 },
    { 35203, MakeCruise<CAddBeamTask>, 35203, 0 },
    { 35204, MakeCruise<CAddBeamTask>, 35204, 0 },
    { 35205, MakeCruise<CAddBeamTask>, 35205, 0 },
};

// Runs the click task of a command; false when the id has none.
bool DoCruiseCommand(CVesDoc* doc, UINT id)
{
    for (const CruiseRow& row : kCruiseCommands) {
        if (row.id != id) {
            continue;
        }
        // An empty selection still counts as handled: true keeps DoCommand from offering the id to
        // the other table and to DoOwnCommand.
        if ((row.flags & kNeedsSelection) != 0 && doc->GetSelection()->IsEmpty()) {
            return true;
        }
        std::unique_ptr<CCruise> task = row.make();
        // Out of memory also ends the command as handled, with nothing begun and the score
        // untouched.
        if (!task) {
            return true;
        }
        // The palette is read when the command runs, so the option follows whichever tool is
        // current at that moment.
        const int32_t option = (row.flags & kPaletteValueOption) != 0 ? CurrentTool().paletteCell : row.option;
        task->Begin(doc, static_cast<uint32_t>(id), option);
        if ((row.flags & kKeepSelection) != 0) {
            task->SetDeselectItems(false);
        }
        if ((row.flags & kRedrawAll) != 0) {
            task->SetRedrawAll(true);
        }
        // Ownership moves to RunTask here, so every setting has to be made on the task before this
        // line.
        doc->RunTask(std::move(task));
        return true;
    }
    // No row matched; DoCommand goes on to the dialog tasks.
    return false;
}

} // namespace

// Tries the fixed ids first, then kCruiseCommands, then kTaskCommands, and last DoOwnCommand. TRUE
// means the id was dealt with, not that the score changed: an empty selection or a failed
// allocation answers TRUE as well.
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
        // Page texts are asked one by one, besides m_selection, so a delete goes ahead when a page
        // text is all that is selected. The loop stops at the first one found.
        for (int i = 0; i < m_score->GetPageTextCount() && !pageTextSelected; ++i) {
            pageTextSelected = m_score->GetPageText(i)->IsSelected(CSelect::kWholeItem) != FALSE;
        }
        if (m_selection->IsEmpty() && !pageTextSelected) {
            return TRUE;
        }
        // The id is tested first, so Clear and the two delete commands leave the clipboard alone.
        if (id == kCut && !CopySelectionToClipboard(this)) {
            return TRUE;
        }
        // The copy has been made by now: if this allocation fails, Cut has filled the clipboard
        // but removed nothing.
        auto task = std::unique_ptr<CDeleteTask>(new (std::nothrow) CDeleteTask);
        if (!task) {
            return TRUE;
        }
        // The id goes in as the option too, which lets the one task class tell the four commands
        // apart.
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
    case CEngraverDlg::kCommand:
        RunEngraverCommand(this);
        return TRUE;
    default:
        break;
    }
    if (DoCruiseCommand(this, id)) {
        return TRUE;
    }
    for (const CommandRow& row : kTaskCommands) {
        if (row.id != id) {
            continue;
        }
        std::unique_ptr<CScoreTask> task = row.run(this, id);
        // Unlike the other branches, a dialog task that was dismissed or failed answers FALSE, and
        // nothing is added to the undo list.
        if (task == nullptr) {
            return FALSE;
        }
        // These tasks have already run inside RunOneTask, so they are only filed for undo here;
        // RunTask is not involved.
        AddUndoTask(std::move(task));
        return TRUE;
    }
    return DoOwnCommand(id);
}
