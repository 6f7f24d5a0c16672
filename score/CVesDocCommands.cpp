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
#include "edit/CDurationTask.h"
#include "edit/CEnharmonicTask.h"
#include "edit/CFlipTask.h"
#include "edit/CHeadTask.h"
#include "edit/CModifyTask.h"
#include "edit/CNewStaffTask.h"
#include "edit/CPctTask.h"
#include "edit/CPenTask.h"
#include "edit/CQuantizeTask.h"
#include "edit/CStemTask.h"
#include "edit/CTransposeTask.h"
#include "edit/CVisibleTask.h"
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

// The tasks the document runs itself: a row makes the task, begins it with its option and runs it through RunTask.
enum CruiseRowFlags : unsigned {
    kNeedsSelection = 1,     // does nothing while the selection is empty
    kKeepSelection = 2,      // the processed items stay selected
    kPaletteValueOption = 4, // the option is the current palette tool's value
    kRedrawAll = 8,          // the whole score is repainted afterwards
};

template <class Task> std::unique_ptr<CCruise> MakeCruise()
{
    return std::unique_ptr<CCruise>(new (std::nothrow) Task);
}

struct CruiseRow {
    UINT id;
    std::unique_ptr<CCruise> (*make)();
    int32_t option;
    unsigned flags;
};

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
    { CModifyTask::kCommand, MakeCruise<CModifyTask>, 0, kKeepSelection },
    { CEnharmonicTask::kEnharmonicCommand, MakeCruise<CEnharmonicTask>, 35401, kKeepSelection },
    { CEnharmonicTask::kSharpsToFlatsCommand, MakeCruise<CEnharmonicTask>, 35402, kKeepSelection },
    { CEnharmonicTask::kFlatsToSharpsCommand, MakeCruise<CEnharmonicTask>, 35403, kKeepSelection },
    { CFlipTask::kFlipCommand, MakeCruise<CFlipTask>, 35400, kKeepSelection },
    { CFlipTask::kStemUpCommand, MakeCruise<CFlipTask>, 35500, kKeepSelection },
    { CFlipTask::kStemDownCommand, MakeCruise<CFlipTask>, 35501, kKeepSelection },
    { CNewStaffTask::kPrevCommand, MakeCruise<CNewStaffTask>, 0, 0 },
    { CNewStaffTask::kNextCommand, MakeCruise<CNewStaffTask>, 1, 0 },
    { CQuantizeTask::kCommand, MakeCruise<CQuantizeTask>, 0, 0 },
    { CTransposeTask::kCommand, MakeCruise<CTransposeTask>, 0, 0 },
    { 1000, MakeCruise<CDurationTask>, 0, kNeedsSelection | kKeepSelection },
    { 1001, MakeCruise<CDurationTask>, 1, kNeedsSelection | kKeepSelection },
    { 1002, MakeCruise<CDurationTask>, 2, kNeedsSelection | kKeepSelection },
    { 1003, MakeCruise<CDurationTask>, 3, kNeedsSelection | kKeepSelection },
    { 1004, MakeCruise<CDurationTask>, 4, kNeedsSelection | kKeepSelection },
    { 1005, MakeCruise<CDurationTask>, 5, kNeedsSelection | kKeepSelection },
    { 1006, MakeCruise<CDurationTask>, 6, kNeedsSelection | kKeepSelection },
    { 1007, MakeCruise<CDurationTask>, 7, kNeedsSelection | kKeepSelection },
    { 1008, MakeCruise<CDurationTask>, 8, kNeedsSelection | kKeepSelection },
    { CDurationTask::kToRestCommand, MakeCruise<CDurationTask>, CDurationTask::kToRest, 0 },
    { CDurationTask::kToTupletCommand, MakeCruise<CDurationTask>, CDurationTask::kTupletOnly, 0 },
    { CHeadTask::kHeadCommand, MakeCruise<CHeadTask>, 0, kNeedsSelection | kKeepSelection | kPaletteValueOption },
    { CHeadTask::kTablatureCommand, MakeCruise<CHeadTask>, 0, kNeedsSelection | kKeepSelection | kPaletteValueOption },
    { CVisibleTask::kHideCommand, MakeCruise<CVisibleTask>, 0, 0 },
    { CVisibleTask::kShowCommand, MakeCruise<CVisibleTask>, 1, 0 },
    { CStemTask::kHideCommand, MakeCruise<CStemTask>, 0, kKeepSelection },
    { CStemTask::kShowCommand, MakeCruise<CStemTask>, 0, kKeepSelection },
    { CStemTask::kSetHeightCommand, MakeCruise<CStemTask>, 0, kKeepSelection },
    { CStemTask::kResetHeightCommand, MakeCruise<CStemTask>, 0, kKeepSelection },
    { CPctTask::kScaleItemCommand, MakeCruise<CPctTask>, 0, 0 },
    { CPctTask::kScaleStaffCommand, MakeCruise<CPctTask>, 0, 0 },
    { 4801, MakeCruise<CPenTask>, 4801, kNeedsSelection | kKeepSelection },
    { 4802, MakeCruise<CPenTask>, 4802, kNeedsSelection | kKeepSelection },
    { 4803, MakeCruise<CPenTask>, 4803, kNeedsSelection | kKeepSelection },
    { 4810, MakeCruise<CPenTask>, 4810, kNeedsSelection | kKeepSelection },
    { 4811, MakeCruise<CPenTask>, 4811, kNeedsSelection | kKeepSelection },
    { 4812, MakeCruise<CPenTask>, 4812, kNeedsSelection | kKeepSelection },
    { 4813, MakeCruise<CPenTask>, 4813, kNeedsSelection | kKeepSelection },
    { 4814, MakeCruise<CPenTask>, 4814, kNeedsSelection | kKeepSelection },
    { 4815, MakeCruise<CPenTask>, 4815, kNeedsSelection | kKeepSelection },
    { 4816, MakeCruise<CPenTask>, 4816, kNeedsSelection | kKeepSelection },
    { 4817, MakeCruise<CPenTask>, 4817, kNeedsSelection | kKeepSelection },
    { 4818, MakeCruise<CPenTask>, 4818, kNeedsSelection | kKeepSelection },
    { 4819, MakeCruise<CPenTask>, 4819, kNeedsSelection | kKeepSelection },
    { 4820, MakeCruise<CPenTask>, 4820, kNeedsSelection | kKeepSelection },
    { 4821, MakeCruise<CPenTask>, 4821, kNeedsSelection | kKeepSelection },
    { 4830, MakeCruise<CPenTask>, 4830, kNeedsSelection | kKeepSelection },
    { 4831, MakeCruise<CPenTask>, 4831, kNeedsSelection | kKeepSelection },
    { 4832, MakeCruise<CPenTask>, 4832, kNeedsSelection | kKeepSelection },
    { 4833, MakeCruise<CPenTask>, 4833, kNeedsSelection | kKeepSelection },
    { 4834, MakeCruise<CPenTask>, 4834, kNeedsSelection | kKeepSelection },
    { 4835, MakeCruise<CPenTask>, 4835, kNeedsSelection | kKeepSelection },
};

// Runs the click task of a command; false when the id has none.
bool DoCruiseCommand(CVesDoc* doc, UINT id)
{
    for (const CruiseRow& row : kCruiseCommands) {
        if (row.id != id) {
            continue;
        }
        if ((row.flags & kNeedsSelection) != 0 && doc->GetSelection()->IsEmpty()) {
            return true;
        }
        std::unique_ptr<CCruise> task = row.make();
        if (!task) {
            return true;
        }
        const int32_t option = (row.flags & kPaletteValueOption) != 0 ? CurrentTool().paletteCell : row.option;
        task->Begin(doc, static_cast<uint32_t>(id), option);
        if ((row.flags & kKeepSelection) != 0) {
            task->SetDeselectItems(false);
        }
        if ((row.flags & kRedrawAll) != 0) {
            task->SetRedrawAll(true);
        }
        doc->RunTask(std::move(task));
        return true;
    }
    return false;
}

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
    if (DoCruiseCommand(this, id)) {
        return TRUE;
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
