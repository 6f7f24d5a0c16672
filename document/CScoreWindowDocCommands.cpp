// The document's commands: the editing commands of the Edit and Notes menus, the commands that run one task
// each, and the document's own view commands.

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>

#include "app/CPagePane.h"
#include "document/CScoreWindowDoc.h"
#include "document/DocCommandTable.h"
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
#include "edit/CEditData.h"
#include "edit/CEditDynamicTask.h"
#include "edit/CEditExprTask.h"
#include "edit/CEndingTask.h"
#include "edit/CEngraverDlg.h"
#include "edit/CEnharmonicTask.h"
#include "edit/CEraseTask.h"
#include "edit/CFillRestTask.h"
#include "edit/CFlipTask.h"
#include "edit/CGlissTask.h"
#include "edit/CGraceTask.h"
#include "edit/CHarpTask.h"
#include "edit/CHeadTask.h"
#include "edit/CJumperTask.h"
#include "edit/CJustifyTask.h"
#include "edit/CKeySigTask.h"
#include "edit/CModifyTask.h"
#include "edit/CMoveTrackTask.h"
#include "edit/CMultiBarTask.h"
#include "edit/CNewStaffTask.h"
#include "edit/CNotateAsTask.h"
#include "edit/CNotateTask.h"
#include "edit/CNoteToRawTask.h"
#include "edit/CNudgeTask.h"
#include "edit/COptimizeTask.h"
#include "edit/CPageLayoutTask.h"
#include "edit/CPageSizeTask.h"
#include "edit/CPasteTask.h"
#include "edit/CPctTask.h"
#include "edit/CPenTask.h"
#include "edit/CQuantizeTask.h"
#include "edit/CRebarTask.h"
#include "edit/CRecalcLayoutTask.h"
#include "edit/CRepeatTask.h"
#include "edit/CRespaceTask.h"
#include "edit/CSetupTrackTask.h"
#include "edit/CStemTask.h"
#include "edit/CSwapTracksTask.h"
#include "edit/CSymbolTask.h"
#include "edit/CTablatureTask.h"
#include "edit/CTextEdit.h"
#include "edit/CTrackTask.h"
#include "edit/CTransposeTask.h"
#include "edit/CVisibleTask.h"
#include "edit/CVoiceTask.h"
#include "edit/CWrapBarTask.h"
#include "edit/CWrapLineTask.h"
#include "edit/CopySelection.h"
#include "foundation/AppCursor.h"
#include "foundation/CommandIds.h"
#include "foundation/CurrentTool.h"
#include "foundation/ErrorCode.h"
#include "foundation/Messages.h"
#include "items/CPageText.h"
#include "items/CRawNote.h"
#include "midi/CScorePlayer.h"
#include "midi/IScorePlayer.h"
#include "platform/app/CWinApp.h"
#include "platform/app/CWnd.h"
#include "platform/win/Input.h"
#include "platform/win/WinDefs.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/TrackRecord.h"
#include "score/TransportState.h"

namespace {

// String resource ExchangeTracks shows when its task can't be allocated or the task can't make the
// copies it needs.
constexpr UINT kVesDocCommandsOutOfMemoryMessage = 28069;

// Runs the task through the document (its dialog, Undo step and error report); true when it went onto the
// history, false when there was nothing to edit, the dialog was cancelled or it changed nothing.
template <class Task> bool RunOneTask(CScoreWindowDoc* doc, UINT id)
{
    // The nothrow form gives null instead of throwing when memory runs out, so the command ends as
    // "not run" and DoCommand returns FALSE for it.
    auto task = std::unique_ptr<Task>(new (std::nothrow) Task);
    if (!task) {
        return false;
    }
    // Begin ties the task to the document and has to come before RunTask, which expects a task
    // already begun. The id goes in twice, as the command and as the option; the row's own
    // argument isn't read on this path.
    task->Begin(doc, id, static_cast<int32_t>(id));
    // The top of the undo history is remembered so the result can be told afterwards: RunTask
    // returns nothing, and a cancelled or failed task leaves the history as it was. The old
    // pointer is only compared, never dereferenced, so it does no harm if that task is gone by
    // then.
    const CScoreTask* before = doc->GetUndoTask();
    // Ownership passes to the document here; the local pointer is null afterwards and must not be
    // used again.
    doc->RunTask(std::move(task));
    return doc->GetUndoTask() != before;
}

// One line of kTaskCommands: the plain data that FindDocCommandRow hands out, and the RunOneTask
// instance for the task's class. The function pointer is what lets tasks of different classes sit
// in one table.
struct CommandRow {
    DocCommandRow row;
    // Its result becomes DoCommand's: true only when a step went onto the undo history.
    bool (*run)(CScoreWindowDoc*, UINT);
};

// Tasks begun with their command id; each asks for its choices itself.
constexpr CommandRow kTaskCommands[] = {
    { { CKeySigTask::kCommand, "CKeySigTask", static_cast<int32_t>(CKeySigTask::kCommand), CKeySigTask::kCommand,
        DocCommandFlags::kTaskDialog },
      RunOneTask<CKeySigTask> },
    { { CHarpTask::kCommand, "CHarpTask", static_cast<int32_t>(CHarpTask::kCommand), CHarpTask::kCommand,
        DocCommandFlags::kTaskDialog },
      RunOneTask<CHarpTask> },
    { { CEditExprTask::kCommand, "CEditExprTask", static_cast<int32_t>(CEditExprTask::kCommand),
        CEditExprTask::kCommand, DocCommandFlags::kTaskDialog },
      RunOneTask<CEditExprTask> },
    { { CJumperTask::kNewCommand, "CJumperTask", static_cast<int32_t>(CJumperTask::kNewCommand),
        CJumperTask::kNewCommand, DocCommandFlags::kTaskDialog },
      RunOneTask<CJumperTask> },
    { { CJumperTask::kEditCommand, "CJumperTask", static_cast<int32_t>(CJumperTask::kEditCommand),
        CJumperTask::kEditCommand, DocCommandFlags::kTaskDialog },
      RunOneTask<CJumperTask> },
    { { CEndingTask::kCommand, "CEndingTask", static_cast<int32_t>(CEndingTask::kCommand), CEndingTask::kCommand,
        DocCommandFlags::kTaskDialog },
      RunOneTask<CEndingTask> },
    { { CSymbolTask::kCommand, "CSymbolTask", static_cast<int32_t>(CSymbolTask::kCommand), CSymbolTask::kCommand,
        DocCommandFlags::kTaskDialog },
      RunOneTask<CSymbolTask> },
};

// The tasks the document runs itself: a row makes the task, begins it with its option and runs it through RunTask.
template <class Task> std::unique_ptr<CCruise> MakeCruise()
{
    // Null when memory runs out; DoCruiseCommand tests for it. The task comes back as its base
    // class because the table holds one pointer type for every row, so a class used here must
    // derive from CCruise and have a constructor without arguments.
    return std::unique_ptr<CCruise>(new (std::nothrow) Task);
}

// CGlissTask wants its style when it is constructed, and a row's make takes no arguments. The
// template parameter bakes the style into the function, giving one function for straight and one
// for wavy that both fit the table.
template <bool wavy> std::unique_ptr<CCruise> MakeGlissTask()
{
    return std::unique_ptr<CCruise>(new (std::nothrow) CGlissTask(wavy));
}

// One line of kCruiseCommands: the data that decides how the task is begun and flagged, and the
// function that creates it. Unlike CommandRow it doesn't run the task; DoCruiseCommand does that
// in one place for every row.
struct CruiseRow {
    DocCommandRow row;
    // Called anew for each command, since a task that succeeds is given away to the undo history.
    std::unique_ptr<CCruise> (*make)();
};

// Each row gives the id looked up, the task's class name, the option passed to Begin, the command
// id passed to Begin, and the flags. The Voice 3 row, for example, begins a CVoiceTask with option
// 2. Searches stop at the first match, so an id should stand in one row only. Adding a row does
// more than run a task: it also makes IsCommandWired true for the id and, the voice commands
// apart, has DoCommand refuse it while score edits are not allowed.
const CruiseRow kCruiseCommands[] = {
    { { CAddTieTask::kTieCommand, "CAddTieTask", 0, CAddTieTask::kTieCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTieTask> },
    { { CAddTieTask::kDottedTieCommand, "CAddTieTask", 1, CAddTieTask::kDottedTieCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTieTask> },
    { { CAddSlurTask::kSlurCommand, "CAddSlurTask", 0, CAddSlurTask::kSlurCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddSlurTask> },
    { { CAddSlurTask::kDottedSlurCommand, "CAddSlurTask", 1, CAddSlurTask::kDottedSlurCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddSlurTask> },
    { { CAddGroupTask::kParenthesesCommand, "CAddGroupTask", 0, CAddGroupTask::kParenthesesCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddGroupTask> },
    { { CAddGroupTask::kBraceCommand, "CAddGroupTask", 1, CAddGroupTask::kBraceCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddGroupTask> },
    { { CAddGroupTask::kBracketCommand, "CAddGroupTask", 2, CAddGroupTask::kBracketCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddGroupTask> },
    { { CGlissTask::kStraightCommand, "CGlissTask", 0, CGlissTask::kStraightCommand, DocCommandFlags::kNeedsSelection },
      MakeGlissTask<false> },
    { { CGlissTask::kWavyCommand, "CGlissTask", 1, CGlissTask::kWavyCommand, DocCommandFlags::kNeedsSelection },
      MakeGlissTask<true> },
    { { CAddPedalTask::kFullCommand, "CAddPedalTask", 0, CAddPedalTask::kFullCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddPedalTask> },
    { { CAddPedalTask::kHalfCommand, "CAddPedalTask", 1, CAddPedalTask::kHalfCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddPedalTask> },
    { { CAddBarreTask::kEditCommand, "CAddBarreTask", -1, CAddBarreTask::kEditCommand, 0 }, MakeCruise<CAddBarreTask> },
    { { CAddAcciTask::kSharpCommand, "CAddAcciTask", 1, CAddAcciTask::kSharpCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddAcciTask> },
    { { CAddAcciTask::kFlatCommand, "CAddAcciTask", 2, CAddAcciTask::kFlatCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddAcciTask> },
    { { CAddAcciTask::kNaturalCommand, "CAddAcciTask", 3, CAddAcciTask::kNaturalCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddAcciTask> },
    { { CAddAcciTask::kAddCommand, "CAddAcciTask", 0, CAddAcciTask::kAddCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kPaletteValueOption },
      MakeCruise<CAddAcciTask> },
    { { CAddAcciTask::kDeleteCommand, "CAddAcciTask", -1, CAddAcciTask::kDeleteCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddAcciTask> },
    { { CAddDotTask::kCommand, "CAddDotTask", 0, CAddDotTask::kCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddDotTask> },
    { { CAddPageTask::kInsertCommand, "CAddPageTask", 1, CAddPageTask::kInsertCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CAddPageTask> },
    { { CAddPageTask::kDeleteCommand, "CAddPageTask", 0, CAddPageTask::kDeleteCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CAddPageTask> },
    { { CAddBarTask::kInsertCommand, "CAddBarTask", 1, CAddBarTask::kInsertCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CAddBarTask> },
    { { CAddBarTask::kDeleteCommand, "CAddBarTask", 0, CAddBarTask::kDeleteCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CAddBarTask> },
    { { CAddMeterTask::kCommand, "CAddMeterTask", 0, CAddMeterTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CAddMeterTask> },
    { { CAddTempoTask::kCommand, "CAddTempoTask", 0, CAddTempoTask::kCommand, 0 }, MakeCruise<CAddTempoTask> },
    { { CBarNumTask::kCommand, "CBarNumTask", static_cast<int32_t>(CBarNumTask::kCommand), CBarNumTask::kCommand, 0 },
      MakeCruise<CBarNumTask> },
    { { CBarNumTask::kEditCommand, "CBarNumTask", static_cast<int32_t>(CBarNumTask::kEditCommand),
        CBarNumTask::kEditCommand, 0 },
      MakeCruise<CBarNumTask> },
    { { CAddMarkTask::kCommand, "CAddMarkTask", 0, CAddMarkTask::kCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kPaletteValueOption },
      MakeCruise<CAddMarkTask> },
    { { CAddTupletTask::kTupletCommand, "CAddTupletTask", static_cast<int32_t>(Cmd::kTuplet),
        CAddTupletTask::kTupletCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kTripletCommand, "CAddTupletTask", static_cast<int32_t>(Cmd::kTriplet),
        CAddTupletTask::kTripletCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kQuintupletCommand, "CAddTupletTask", static_cast<int32_t>(Cmd::kQuintuplet),
        CAddTupletTask::kQuintupletCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kSeptupletCommand, "CAddTupletTask", static_cast<int32_t>(Cmd::kSeptuplet),
        CAddTupletTask::kSeptupletCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kPaletteCommand, "CAddTupletTask", -1, CAddTupletTask::kPaletteCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddOttavaTask::kInsertCommand, "CAddOttavaTask", static_cast<int32_t>(Cmd::kInsertOttava),
        CAddOttavaTask::kInsertCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddOttavaTask> },
    { { CAddOttavaTask::kAddUpCommand, "CAddOttavaTask", static_cast<int32_t>(Cmd::kAddOttavaUp),
        CAddOttavaTask::kAddUpCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddOttavaTask> },
    { { CAddOttavaTask::kAddDownCommand, "CAddOttavaTask", static_cast<int32_t>(Cmd::kAddOttavaDown),
        CAddOttavaTask::kAddDownCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddOttavaTask> },
    { { CAddOttavaTask::kEditCommand, "CAddOttavaTask", static_cast<int32_t>(Cmd::kEditOttava),
        CAddOttavaTask::kEditCommand, 0 },
      MakeCruise<CAddOttavaTask> },
    { { CBreakLineTask::kCommand, "CBreakLineTask", 0, CBreakLineTask::kCommand, 0 }, MakeCruise<CBreakLineTask> },
    { { Cmd::kBeamByMeter, "CAddBeamTask", static_cast<int32_t>(Cmd::kBeamByMeter), Cmd::kBeamByMeter, 0 },
      MakeCruise<CAddBeamTask> },
    { { Cmd::kBeamManually, "CAddBeamTask", static_cast<int32_t>(Cmd::kBeamManually), Cmd::kBeamManually, 0 },
      MakeCruise<CAddBeamTask> },
    { { Cmd::kTremolo8ths, "CAddBeamTask", static_cast<int32_t>(Cmd::kTremolo8ths), Cmd::kTremolo8ths, 0 },
      MakeCruise<CAddBeamTask> },
    { { Cmd::kTremolo16ths, "CAddBeamTask", static_cast<int32_t>(Cmd::kTremolo16ths), Cmd::kTremolo16ths, 0 },
      MakeCruise<CAddBeamTask> },
    { { Cmd::kTremolo32nds, "CAddBeamTask", static_cast<int32_t>(Cmd::kTremolo32nds), Cmd::kTremolo32nds, 0 },
      MakeCruise<CAddBeamTask> },
    { { Cmd::kTremolo64ths, "CAddBeamTask", static_cast<int32_t>(Cmd::kTremolo64ths), Cmd::kTremolo64ths, 0 },
      MakeCruise<CAddBeamTask> },
    { { CModifyTask::kCommand, "CModifyTask", 0, CModifyTask::kCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CModifyTask> },
    { { CEnharmonicTask::kEnharmonicCommand, "CEnharmonicTask", static_cast<int32_t>(Cmd::kEnharmonic),
        CEnharmonicTask::kEnharmonicCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CEnharmonicTask> },
    { { CEnharmonicTask::kSharpsToFlatsCommand, "CEnharmonicTask", static_cast<int32_t>(Cmd::kSharpsToFlats),
        CEnharmonicTask::kSharpsToFlatsCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CEnharmonicTask> },
    { { CEnharmonicTask::kFlatsToSharpsCommand, "CEnharmonicTask", static_cast<int32_t>(Cmd::kFlatsToSharps),
        CEnharmonicTask::kFlatsToSharpsCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CEnharmonicTask> },
    { { CFlipTask::kFlipCommand, "CFlipTask", static_cast<int32_t>(Cmd::kFlipDirection), CFlipTask::kFlipCommand,
        DocCommandFlags::kKeepSelection },
      MakeCruise<CFlipTask> },
    { { CFlipTask::kStemUpCommand, "CFlipTask", static_cast<int32_t>(Cmd::kStemUp), CFlipTask::kStemUpCommand,
        DocCommandFlags::kKeepSelection },
      MakeCruise<CFlipTask> },
    { { CFlipTask::kStemDownCommand, "CFlipTask", static_cast<int32_t>(Cmd::kStemDown), CFlipTask::kStemDownCommand,
        DocCommandFlags::kKeepSelection },
      MakeCruise<CFlipTask> },
    { { CNewStaffTask::kPrevCommand, "CNewStaffTask", 0, CNewStaffTask::kPrevCommand, 0 }, MakeCruise<CNewStaffTask> },
    { { CNewStaffTask::kNextCommand, "CNewStaffTask", 1, CNewStaffTask::kNextCommand, 0 }, MakeCruise<CNewStaffTask> },
    { { CQuantizeTask::kCommand, "CQuantizeTask", 0, CQuantizeTask::kCommand, 0 }, MakeCruise<CQuantizeTask> },
    { { CTransposeTask::kCommand, "CTransposeTask", 1, CTransposeTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CTransposeTask> },
    { { Cmd::kDoubleWholeNote, "CDurationTask", 0, Cmd::kDoubleWholeNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kWholeNote, "CDurationTask", 1, Cmd::kWholeNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kHalfNote, "CDurationTask", 2, Cmd::kHalfNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kQuarterNote, "CDurationTask", 3, Cmd::kQuarterNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kEighthNote, "CDurationTask", 4, Cmd::kEighthNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kSixteenthNote, "CDurationTask", 5, Cmd::kSixteenthNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kThirtySecondNote, "CDurationTask", 6, Cmd::kThirtySecondNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kSixtyFourthNote, "CDurationTask", 7, Cmd::kSixtyFourthNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { Cmd::kOneTwentyEighthNote, "CDurationTask", 8, Cmd::kOneTwentyEighthNote,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { CDurationTask::kToRestCommand, "CDurationTask", CDurationTask::kToRest, CDurationTask::kToRestCommand, 0 },
      MakeCruise<CDurationTask> },
    { { CDurationTask::kToTupletCommand, "CDurationTask", CDurationTask::kTupletOnly, CDurationTask::kToTupletCommand,
        0 },
      MakeCruise<CDurationTask> },
    { { CGraceTask::kPaletteCommand, "CGraceTask", 0, CGraceTask::kPaletteCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CGraceTask> },
    { { CGraceTask::kNotateAsCommand, "CGraceTask", 0, CGraceTask::kNotateAsCommand, 0 }, MakeCruise<CGraceTask> },
    { { CNudgeTask::kLeftCommand, "CNudgeTask", static_cast<int32_t>(CNudgeTask::kLeftCommand),
        CNudgeTask::kLeftCommand, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNudgeTask> },
    { { CNudgeTask::kRightCommand, "CNudgeTask", static_cast<int32_t>(CNudgeTask::kRightCommand),
        CNudgeTask::kRightCommand, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNudgeTask> },
    { { CNudgeTask::kUpCommand, "CNudgeTask", static_cast<int32_t>(CNudgeTask::kUpCommand), CNudgeTask::kUpCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNudgeTask> },
    { { CNudgeTask::kDownCommand, "CNudgeTask", static_cast<int32_t>(CNudgeTask::kDownCommand),
        CNudgeTask::kDownCommand, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNudgeTask> },
    { { CHeadTask::kHeadCommand, "CHeadTask", 0, CHeadTask::kHeadCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection | DocCommandFlags::kPaletteValueOption },
      MakeCruise<CHeadTask> },
    { { CHeadTask::kTablatureCommand, "CHeadTask", 0, CHeadTask::kTablatureCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection | DocCommandFlags::kPaletteValueOption },
      MakeCruise<CHeadTask> },
    { { CVisibleTask::kHideCommand, "CVisibleTask", 0, CVisibleTask::kHideCommand, 0 }, MakeCruise<CVisibleTask> },
    { { CVisibleTask::kShowCommand, "CVisibleTask", 1, CVisibleTask::kShowCommand, 0 }, MakeCruise<CVisibleTask> },
    { { CStemTask::kHideCommand, "CStemTask", 0, CStemTask::kHideCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CStemTask> },
    { { CStemTask::kShowCommand, "CStemTask", 0, CStemTask::kShowCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CStemTask> },
    { { CStemTask::kSetHeightCommand, "CStemTask", 0, CStemTask::kSetHeightCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CStemTask> },
    { { CStemTask::kResetHeightCommand, "CStemTask", 0, CStemTask::kResetHeightCommand,
        DocCommandFlags::kKeepSelection },
      MakeCruise<CStemTask> },
    { { CPctTask::kScaleItemCommand, "CPctTask", 0, CPctTask::kScaleItemCommand, 0 }, MakeCruise<CPctTask> },
    { { CPctTask::kScaleStaffCommand, "CPctTask", 0, CPctTask::kScaleStaffCommand, 0 }, MakeCruise<CPctTask> },
    { { Cmd::kPenLineStyle, "CPenTask", static_cast<int32_t>(Cmd::kPenLineStyle), Cmd::kPenLineStyle,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenLineStyle + 1, "CPenTask", static_cast<int32_t>(Cmd::kPenLineStyle + 1), Cmd::kPenLineStyle + 1,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenLineStyle + 2, "CPenTask", static_cast<int32_t>(Cmd::kPenLineStyle + 2), Cmd::kPenLineStyle + 2,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth), Cmd::kPenWidth,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 1, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 1), Cmd::kPenWidth + 1,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 2, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 2), Cmd::kPenWidth + 2,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 3, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 3), Cmd::kPenWidth + 3,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 4, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 4), Cmd::kPenWidth + 4,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 5, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 5), Cmd::kPenWidth + 5,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 6, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 6), Cmd::kPenWidth + 6,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 7, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 7), Cmd::kPenWidth + 7,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 8, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 8), Cmd::kPenWidth + 8,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 9, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 9), Cmd::kPenWidth + 9,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 10, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 10), Cmd::kPenWidth + 10,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenWidth + 11, "CPenTask", static_cast<int32_t>(Cmd::kPenWidth + 11), Cmd::kPenWidth + 11,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenOpaque, "CPenTask", static_cast<int32_t>(Cmd::kPenOpaque), Cmd::kPenOpaque,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenTransparent, "CPenTask", static_cast<int32_t>(Cmd::kPenTransparent), Cmd::kPenTransparent,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenArrows, "CPenTask", static_cast<int32_t>(Cmd::kPenArrows), Cmd::kPenArrows,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenArrows + 1, "CPenTask", static_cast<int32_t>(Cmd::kPenArrows + 1), Cmd::kPenArrows + 1,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenArrows + 2, "CPenTask", static_cast<int32_t>(Cmd::kPenArrows + 2), Cmd::kPenArrows + 2,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { Cmd::kPenArrows + 3, "CPenTask", static_cast<int32_t>(Cmd::kPenArrows + 3), Cmd::kPenArrows + 3,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { CPasteTask::kPasteCommand, "CPasteTask", 0, CPasteTask::kPasteCommand, 0 }, MakeCruise<CPasteTask> },
    { { CEditDynamicTask::kCommand, "CEditDynamicTask", 0, CEditDynamicTask::kCommand, 0 },
      MakeCruise<CEditDynamicTask> },
    { { CEditData::kCommand, "CEditData", 0, CEditData::kCommand, 0 }, MakeCruise<CEditData> },
    { { CEraseTask::kCommand, "CEraseTask", 0, CEraseTask::kCommand, 0 }, MakeCruise<CEraseTask> },
    { { CEraseBracketTask::kCommand, "CEraseBracketTask", 0, CEraseBracketTask::kCommand, 0 },
      MakeCruise<CEraseBracketTask> },
    { { CErasePageTextTask::kCommand, "CErasePageTextTask", 0, CErasePageTextTask::kCommand, 0 },
      MakeCruise<CErasePageTextTask> },
    { { CEraseBarTask::kMeasurePartCommand, "CEraseBarTask", 0, CEraseBarTask::kMeasurePartCommand, 0 },
      MakeCruise<CEraseBarTask> },
    { { CEraseBarTask::kEndingCommand, "CEraseBarTask", 0, CEraseBarTask::kEndingCommand, 0 },
      MakeCruise<CEraseBarTask> },
    { { CFillRestTask::kCommand, "CFillRestTask", 0, CFillRestTask::kCommand, 0 }, MakeCruise<CFillRestTask> },
    { { CJustifyTask::kCommand, "CJustifyTask", 0, CJustifyTask::kCommand, 0 }, MakeCruise<CJustifyTask> },
    { { CPasteTask::kMergeCommand, "CPasteTask", 1, CPasteTask::kMergeCommand, 0 }, MakeCruise<CPasteTask> },
    { { CPasteTask::kSpecialCommand, "CPasteTask", 2, CPasteTask::kSpecialCommand, 0 }, MakeCruise<CPasteTask> },
    { { CWrapBarTask::kWrapLeftCommand, "CWrapBarTask", 1, CWrapBarTask::kWrapLeftCommand,
        DocCommandFlags::kRedrawAll },
      MakeCruise<CWrapBarTask> },
    { { CWrapBarTask::kWrapRightCommand, "CWrapBarTask", 0, CWrapBarTask::kWrapRightCommand,
        DocCommandFlags::kRedrawAll },
      MakeCruise<CWrapBarTask> },
    { { CWrapLineTask::kIncreaseCommand, "CWrapLineTask", 1, CWrapLineTask::kIncreaseCommand,
        DocCommandFlags::kRedrawAll },
      MakeCruise<CWrapLineTask> },
    { { CWrapLineTask::kDecreaseCommand, "CWrapLineTask", 0, CWrapLineTask::kDecreaseCommand,
        DocCommandFlags::kRedrawAll },
      MakeCruise<CWrapLineTask> },
    { { CPageLayoutTask::kCommand, "CPageLayoutTask", 0, CPageLayoutTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CPageLayoutTask> },
    { { CPageSizeTask::kCommand, "CPageSizeTask", 0, CPageSizeTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CPageSizeTask> },
    { { CMultiBarTask::kCommand, "CMultiBarTask", static_cast<int32_t>(CMultiBarTask::kCommand),
        CMultiBarTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CMultiBarTask> },
    { { CMultiBarTask::kEditCommand, "CMultiBarTask", static_cast<int32_t>(CMultiBarTask::kEditCommand),
        CMultiBarTask::kEditCommand, 0 },
      MakeCruise<CMultiBarTask> },
    { { COptimizeTask::kCommand, "COptimizeTask", 0, COptimizeTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<COptimizeTask> },
    { { CRespaceTask::kCommand, "CRespaceTask", 0, CRespaceTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CRespaceTask> },
    { { CRebarTask::kCommand, "CRebarTask", 0, CRebarTask::kCommand, 0 }, MakeCruise<CRebarTask> },
    { { CRecalcLayoutTask::kCommand, "CRecalcLayoutTask", 0, CRecalcLayoutTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CRecalcLayoutTask> },
    { { CRepeatTask::kCommand, "CRepeatTask", 0, CRepeatTask::kCommand, 0 }, MakeCruise<CRepeatTask> },
    { { CMoveTrackTask::kPrevCommand, "CMoveTrackTask", -1, CMoveTrackTask::kPrevCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CMoveTrackTask> },
    { { CMoveTrackTask::kNextCommand, "CMoveTrackTask", 1, CMoveTrackTask::kNextCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CMoveTrackTask> },
    { { CTrackTask::kDeleteCommand, "CTrackTask", 0, CTrackTask::kDeleteCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CTrackTask> },
    { { CTrackTask::kInsertCommand, "CTrackTask", 1, CTrackTask::kInsertCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CTrackTask> },
    { { CSetupTrackTask::kCommand, "CSetupTrackTask", 0, CSetupTrackTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CSetupTrackTask> },
    { { CTablatureTask::kCommand, "CTablatureTask", 0, CTablatureTask::kCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CTablatureTask> },
    { { Cmd::kVoice1, "CVoiceTask", 0, Cmd::kVoice1, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { Cmd::kVoice2, "CVoiceTask", 1, Cmd::kVoice2, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { Cmd::kVoice3, "CVoiceTask", 2, Cmd::kVoice3, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { Cmd::kVoice4, "CVoiceTask", 3, Cmd::kVoice4, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { Cmd::kVoice5, "CVoiceTask", 4, Cmd::kVoice5, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { Cmd::kVoice6, "CVoiceTask", 5, Cmd::kVoice6, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { Cmd::kVoice7, "CVoiceTask", 6, Cmd::kVoice7, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { Cmd::kVoice8, "CVoiceTask", 7, Cmd::kVoice8, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },

    { { Cmd::kNotateArpeggio, "CNotateAsTask", Cmd::kNotateArpeggio,
        Cmd::kNotateArpeggio, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateTrill, "CNotateAsTask", Cmd::kNotateTrill, Cmd::kNotateTrill,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateTriplets, "CNotateAsTask", Cmd::kNotateTriplets,
        Cmd::kNotateTriplets, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateTurn, "CNotateAsTask", Cmd::kNotateTurn, Cmd::kNotateTurn,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateReducedRests, "CNotateAsTask", Cmd::kNotateReducedRests,
        Cmd::kNotateReducedRests, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateSwingEighths, "CNotateAsTask", Cmd::kNotateSwingEighths,
        Cmd::kNotateSwingEighths, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateSingleNote, "CNotateAsTask", Cmd::kNotateSingleNote,
        Cmd::kNotateSingleNote, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateTwoTiedNotes, "CNotateAsTask", Cmd::kNotateTwoTiedNotes,
        Cmd::kNotateTwoTiedNotes, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { Cmd::kNotateCueNotes, "CNotateAsTask", Cmd::kNotateCueNotes,
        Cmd::kNotateCueNotes, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateTask::kCommand, "CNotateTask", 0, CNotateTask::kCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNotateTask> },
    { { CNoteToRawTask::kCommand, "CNoteToRawTask", 0, CNoteToRawTask::kCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNoteToRawTask> },
};

// Runs the click task of a command; false when the id has none.
bool DoCruiseCommand(CScoreWindowDoc* doc, UINT id)
{
    // A plain search from the top; the rows need no order among themselves. Whatever happens to
    // the task, a matching row ends the search with true, which tells DoCommand only that the id
    // belongs to this table.
    for (const CruiseRow& entry : kCruiseCommands) {
        const DocCommandRow& row = entry.row;
        if (row.id != id) {
            continue;
        }
        // With nothing selected the command counts as handled: no task is made, nothing reaches
        // the history, and DoCommand doesn't try the id on its later branches.
        if ((row.flags & DocCommandFlags::kNeedsSelection) != 0 && doc->GetSelection()->IsEmpty()) {
            return true;
        }
        std::unique_ptr<CCruise> task = entry.make();
        // Out of memory is also answered as handled, so the id isn't offered to another branch
        // that would take it for unknown.
        if (!task) {
            return true;
        }
        // Palette commands take their option from the tool the user has picked, not from the row.
        // With palette cell 5 current, the Add Mark row begins its task with option 5 and its own
        // argument of 0 goes unused; the Flat row, which lacks the flag, passes its argument 2.
        const int32_t option =
            (row.flags & DocCommandFlags::kPaletteValueOption) != 0 ? CurrentTool().paletteCell : row.argument;
        // The task is begun first and the row's flags are applied to it afterwards, all before
        // RunTask takes it away.
        task->Begin(doc, static_cast<uint32_t>(row.commandId), option);
        // For commands likely to be repeated on the same items, such as nudging or changing a
        // duration: the selection stays, so the next command finds it again.
        if ((row.flags & DocCommandFlags::kKeepSelection) != 0) {
            task->SetDeselectItems(false);
        }
        // For commands whose effect reaches beyond the items they touch, such as inserting
        // measures or changing the page size, where repainting only the changed items would leave
        // old drawing on the page.
        if ((row.flags & DocCommandFlags::kRedrawAll) != 0) {
            task->SetRedrawAll(true);
        }
        doc->RunTask(std::move(task));
        return true;
    }
    // No row has the id; DoCommand goes on to kTaskCommands and the ranges after it.
    return false;
}

} // namespace

// Looks an id up in both task tables, for callers that need a command's data without running it.
// The pointer leads into a table that lives as long as the program, so it may be kept and must not
// be freed. Null means that no task row exists, not that the command is unknown: Copy and Undo,
// for example, are carried out by DoCommand itself.
const DocCommandRow* FindDocCommandRow(UINT id)
{
    // The tables are searched in the order DoCommand tries them, so the row found is the one that
    // would run.
    for (const CruiseRow& entry : kCruiseCommands) {
        if (entry.row.id == id) {
            return &entry.row;
        }
    }
    // Reached only when the first table has no such id.
    for (const CommandRow& entry : kTaskCommands) {
        if (entry.row.id == id) {
            return &entry.row;
        }
    }
    return nullptr;
}

namespace {

// The ids the document carries out without a task row.
constexpr UINT kOwnCommands[] = {
    CEngraverDlg::kCommand,
    Cmd::kFirstPage,
    Cmd::kLastPage,
    Cmd::kNextPage,
    Cmd::kPreviousPage,
    Cmd::kCursorReset,
    Cmd::kCursorResetMarkerOff,
    Cmd::kBarCountChanged,
    Cmd::kToolChanged,
    Cmd::kPasteThruSettings,
    Cmd::kCopyThruSettings,
    Cmd::kTrackSettingsChanged,
    Cmd::kRefreshNotes,
    Cmd::kRefreshSelection,
    Cmd::kRefreshAll,
    Cmd::kSelectCursorTrack,
    Cmd::kAllVoices,
    Cmd::kClear,
    Cmd::kCopy,
    Cmd::kCut,
    Cmd::kUndo,
    Cmd::kRedo,
    Cmd::kSelectAll,
    Cmd::kDeleteMarks,
    Cmd::kDeleteBeams,
    // File
    Cmd::kPageSetup,
    Cmd::kPrint,
    Cmd::kRevert,
    Cmd::kExport,
    Cmd::kExtractParts,
    // Score
    Cmd::kRedrawPage,
    Cmd::kAllotment,
    Cmd::kFontMap,
    Cmd::kTitlePage,
    // Options (the play styles and displays of the score and the open document, and the checks)
    Cmd::kShowBeatChart,
    Cmd::kShowHandles,
    Cmd::kShowMargin,
    Cmd::kShowRulers,
    Cmd::kShowInvisibles,
    Cmd::kShowIncorrectRhythms,
    Cmd::kShowRangeErrors,
    Cmd::kShowTracksTransposed,
    Cmd::kShowFilledRests,
    Cmd::kShowSeparations,
    Cmd::kShowChordPositions,
    Cmd::kShowLyricPositions,
    Cmd::kShowSlashPositions,
    Cmd::kBeatChartKey,
    Cmd::kAutoBeam,
    Cmd::kAutoPosition,
    Cmd::kAutoTranscribe,
    Cmd::kPlayAsRecorded,
    Cmd::kPlayInSwing,
    Cmd::kPlayAsWritten,
    Cmd::kPlayRepeats,
    // View: every zoom and arrangement, and the percentage dialog
    Cmd::kZoom250,
    Cmd::kZoom200,
    Cmd::kZoom150,
    Cmd::kZoom100,
    Cmd::kSinglePage,
    Cmd::kHorizontalPages,
    Cmd::kVerticalPages,
    Cmd::kZoomIn,
    Cmd::kZoomOut,
    Cmd::kFitInWindow,
    Cmd::kZoom70,
    Cmd::kZoom50,
    Cmd::kZoomPercent,
    Cmd::kZoom75,
    // Save and Save As belong to the framework's document.
    Cmd::kSave,
    Cmd::kSaveAs,
};

// The commands an open text edit takes instead of the score.
bool IsTextEditCommand(UINT id)
{
    // The range test relies on the text style ids being numbered without a gap from Bold to
    // Opaque; an id inserted between them would go to the text editor as well. A command not named
    // here, Select All for one, makes DoCommand end the text edit and then acts on the score.
    return (id >= Cmd::kBold && id <= Cmd::kOpaque) || id == Cmd::kCut || id == Cmd::kCopy || id == Cmd::kPaste ||
           id == Cmd::kUndo || id == Cmd::kClear || id == Cmd::kRedo;
}

// The commands the menus grey while the transport runs (their update handlers' ranges) and every command that runs
// a task: while the score plays they do nothing, by whatever route they come (a key, a palette cell, a click).
bool ChangesScore(UINT id, bool selected)
{
    // Pairs of first and last id, both included; a single command is written twice, as Revert is.
    // The ranges go by the numeric values in CommandIds.h, so renumbering or adding an id there
    // can change what is refused during play without any edit here.
    constexpr UINT kGreyedWhilePlaying[][2] = {
        { Cmd::kFirstPage, Cmd::kLastPage },
        { Cmd::kBold, Cmd::kOpaque },
        { Cmd::kNextPage, Cmd::kPreviousPage },
        { Cmd::kRevert, Cmd::kRevert },
        { Cmd::kExport, Cmd::kExtractParts },
        { Cmd::kMerge, Cmd::kMidiData },
        { Cmd::kInsertPage, Cmd::kEngraver },
        { Cmd::kInsertMeasures, Cmd::kJustify },
        { Cmd::kTranspose, Cmd::kNotesToTablature },
        { Cmd::kShowBeatChart, Cmd::kBeatChartKey },
        { Cmd::kSave, Cmd::kSaveAs },
        { Cmd::kPageSetup, Cmd::kPrint },
        { Cmd::kClear, Cmd::kRedo },
    };
    // One hit is enough; the ranges need not be sorted.
    for (const auto& range : kGreyedWhilePlaying) {
        if (id >= range[0] && id <= range[1]) {
            return true;
        }
    }
    // Without a selection a voice command only picks the voice the cursor enters.
    if (id >= Cmd::kVoice1 && id <= Cmd::kVoice8) {
        // The voice commands have rows in kCruiseCommands, so they must be settled before the
        // lookup below. That lookup would refuse them whenever edits are off, even when they only
        // choose the voice for the cursor.
        return selected;
    }
    // Catches every command that runs a task, including those outside the ranges above, so a new
    // table row is covered without touching this function.
    return FindDocCommandRow(id) != nullptr;
}

} // namespace

namespace {

// The plays flags follow the mute and solo marks (CScore::UpdatePlayingTracks, the one rule for them); the player
// reads those flags as it renders, so they change under its lock.
void UpdateTrackPlayFlags(CScore& score)
{
    // The guard holds the lock until the function returns. The mutex is recursive, so a thread
    // that already holds the render lock can call this without blocking itself.
    std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    score.UpdatePlayingTracks();
}

} // namespace

// A command counts as carried out when it has a task row or is listed in kOwnCommands. DoCommand
// asks this before it hands an id to the Score or Options worker, so a command added to one of
// those workers also needs its id in the list, or it is turned away before it gets there.
bool CScoreWindowDoc::IsCommandWired(UINT id)
{
    if (FindDocCommandRow(id) != nullptr) {
        return true;
    }
    // A linear search, so the list may stay grouped by menu instead of sorted by id.
    return std::find(std::begin(kOwnCommands), std::end(kOwnCommands), id) != std::end(kOwnCommands);
}

// Brings a stale layout up to date by running the layout task over the whole score. Because it
// goes through RunTask like a menu command, it also gets that path's repaint, error report and
// place on the undo history.
void CScoreWindowDoc::RefreshLayoutForPrinting()
{
    // Nothing is done when the layout is current, when there is no score, or while the score may
    // not be edited. The score is tested here because the task made below works on all of it.
    if (!m_layoutStale || m_score == nullptr || !ScoreEditsAllowed()) {
        return;
    }
    std::unique_ptr<CRecalcLayoutTask> task = CRecalcLayoutTask::WholeScore();
    // The task carries the id of the menu's own command, but its option differs: the table row for
    // that command passes 0, while here the command id is passed as the option too.
    task->Begin(this, CRecalcLayoutTask::kCommand, CRecalcLayoutTask::kCommand);
    task->SetRedrawAll(true);
    RunTask(std::move(task));
}

// The order of the steps matters. Commands that would change the score are refused first, then an
// open text edit takes the command or is ended, then the switch handles what needs no table. After
// that come the voice choice, the two task tables, the File, Score and Options ranges, and last
// DoOwnCommand. An id is settled by the first step that takes it, so the tables win over the
// ranges that enclose some of their ids.
BOOL CScoreWindowDoc::DoCommand(UINT id)
{
    // Tested before anything else, so a refused command leaves the cursor and an open text edit
    // untouched. Commands that ChangesScore doesn't name still get through, such as a voice
    // command with nothing selected.
    if (!ScoreEditsAllowed() && ChangesScore(id, !m_selection->IsEmpty())) {
        return FALSE;
    }
    // Only while stopped; a playing or recording score keeps its cursor display.
    if (GetTransportState() == kTransportStopped) {
        HideCursor();
    }
    if (m_textEditor != nullptr) {
        if (IsTextEditCommand(id)) {
            // The document holds the editor by a more general type, so it is checked to be a
            // CTextEdit before the command is passed on.
            if (auto* edit = dynamic_cast<CTextEdit*>(m_textEditor)) {
                return edit->OnTextCommand(id);
            }
            // Another kind of editor doesn't take these commands, and they must not fall through
            // to the score either: a Cut meant for text would then delete the selected notes.
            return FALSE;
        }
        // Any other command ends the text edit first and is then carried out as usual, so it works
        // on a score that no editor is still changing.
        if (m_currentPane != nullptr) {
            m_currentPane->EndTextEdit();
        }
    }
    switch (id) {
    // Copying changes nothing in the score, so it makes no task; its result matters only to Cut,
    // below.
    case Cmd::kCopy:
        CopySelectionToClipboard(this);
        return TRUE;
    case Cmd::kCut:
    case Cmd::kClear:
    case Cmd::kDeleteMarks:
    case Cmd::kDeleteBeams: {
        // These act on the selection only; Cut deletes nothing when the copy failed.
        bool pageTextSelected = false;
        // Page texts are asked one by one because their selection isn't part of m_selection: it
        // can be empty while a page text is selected. The loop stops at the first one found.
        for (int i = 0; i < m_score->GetPageTextCount() && !pageTextSelected; ++i) {
            pageTextSelected = m_score->GetPageText(i)->IsSelected(CSelect::kWholeItem) != FALSE;
        }
        // With nothing selected no task is begun, so no empty step lands on the undo history.
        if (m_selection->IsEmpty() && !pageTextSelected) {
            return TRUE;
        }
        // The copy has to come before the task, since the items are gone once it has run. The test
        // on the id comes first, so Clear and the two Delete commands leave the clipboard alone.
        if (id == Cmd::kCut && !CopySelectionToClipboard(this)) {
            return TRUE;
        }
        auto task = std::unique_ptr<CDeleteTask>(new (std::nothrow) CDeleteTask);
        if (!task) {
            return TRUE;
        }
        // One task class serves all four commands; the id, passed as command and as option, is
        // what tells it which of them was asked for.
        task->Begin(this, static_cast<uint32_t>(id), static_cast<int>(id));
        RunTask(std::move(task));
        return TRUE;
    }
    case CEngraverDlg::kCommand:
        // The engraver settings are stored outside the history.
        RunEngraverCommand(this);
        return TRUE;
    // Reached only without an open text edit: with one, Undo and Redo have already gone to the
    // editor and the score's history isn't touched.
    case Cmd::kUndo:
        UndoTask();
        return TRUE;
    case Cmd::kRedo:
        RedoTask();
        return TRUE;
    case Cmd::kSelectAll:
        // Tracks are numbered from 0, so in a score of 4 tracks this selects tracks 0 to 3.
        m_selection->SelectTracks(0, m_score->GetTrackCount() - 1, FALSE);
        // Selecting runs no task and so gets no repaint from RunTask; the graphic window has to be
        // told separately.
        NotifyToolWindow(kGraphicWindow, Cmd::kRefreshNotes);
        return TRUE;
    // Goes to the page first and then to the measure on it, so the first measure is in view as
    // well as the first page.
    case Cmd::kFirstPage:
        GoToPage(0);
        ScrollToBar(0, FALSE);
        return TRUE;
    case Cmd::kLastPage:
        // Pages and measures count from 0, so the last one is the count less one: page 4 of 5.
        GoToPage(m_score->GetPageCount() - 1);
        ScrollToBar(m_score->GetBarCount() - 1, FALSE);
        return TRUE;
    // The number isn't limited here. On the last page of 5, which is page 4, Next asks for page 5,
    // and Previous on the first page asks for -1, so GoToPage has to cope with numbers outside the
    // score.
    case Cmd::kNextPage:
        GoToPage(m_cursor.page + 1);
        return TRUE;
    case Cmd::kPreviousPage:
        GoToPage(m_cursor.page - 1);
        return TRUE;
    case Cmd::kCursorResetMarkerOff:
        // A marker on the screen goes with the switch.
        if (m_currentPane != nullptr) {
            m_currentPane->SetTimeMarker(FALSE);
        }
        // Switched off even without a current pane, so that a pane shown later doesn't bring the
        // marker back.
        m_timeMarkerEnabled = false;
        // The rest is the same for both commands; id keeps its own value, so the notification at
        // the end still says which of the two was given.
        [[fallthrough]];
    case Cmd::kCursorReset:
        // The cursor itself names no item; what the panes' mouse-over found is what a click would act on.
        for (int page = 0; page < m_score->GetPageCount(); ++page) {
            // A page may have no pane, in which case there is no mouse-over result to clear.
            if (CPagePane* pane = GetPagePane(page)) {
                pane->ClearHover();
            }
        }
        // The current pane is cleared by itself as well, since the loop reaches only the panes
        // that GetPagePane returns; it is also the one pane whose cursor is hidden.
        if (m_currentPane != nullptr) {
            m_currentPane->ClearHover();
            m_currentPane->HideCursor();
        }
        NotifyToolWindow(kGraphicWindow, static_cast<int>(id));
        return TRUE;
    case Cmd::kPasteThruSettings:
        PasteThruSettings();
        return TRUE;
    case Cmd::kCopyThruSettings:
        CopyThruSettings();
        return TRUE;
    // The panes are brought in line with the new measure count before the graphic window hears of
    // it, so the window finds them already up to date.
    case Cmd::kBarCountChanged:
        UpdatePagePanes();
        NotifyToolWindow(kGraphicWindow, Cmd::kBarCountChanged);
        return TRUE;
    case Cmd::kToolChanged:
        // The page under the mouse shows the new tool's cursor and marker at once, not at the next move.
        if (m_currentPane != nullptr && m_currentPane->m_hWnd != nullptr) {
            POINT at {};
            ::GetCursorPos(&at);
            // The test takes screen coordinates, so it has to come before the conversion below. It
            // fails when another window covers the pane at that point, and then the pane isn't
            // told of a mouse that isn't over it.
            if (CWnd::WindowFromPoint(at) == m_currentPane) {
                // Converts the point in place. With the mouse at 500, 300 on the screen and the
                // pane's client area starting at 200, 100, it becomes 300, 200, the form
                // OnMouseOver gets from a real mouse move.
                m_currentPane->ScreenToClient(&at);
                m_currentPane->OnMouseOver(at.x, at.y, 0);
            }
        }
        return TRUE;
    // Sent after a track's settings have already been changed elsewhere. This branch only brings
    // the rest in line: both windows are told, the play flags are worked out again and the
    // document is marked as changed.
    case Cmd::kTrackSettingsChanged:
        NotifyToolWindow(kTrackWindow, Cmd::kTrackSettingsChanged);
        NotifyToolWindow(kGraphicWindow, Cmd::kTrackSettingsChanged);
        UpdateTrackPlayFlags(*m_score);
        // No task is run for such a change, so nothing else would mark the document as needing to
        // be saved.
        SetModified(true);
        return TRUE;
    // Passed on to the graphic window under the same id. ExchangeTracks uses this path for its own
    // refresh.
    case Cmd::kRefreshNotes:
    case Cmd::kRefreshSelection:
    case Cmd::kRefreshAll:
        NotifyToolWindow(kGraphicWindow, static_cast<int>(id));
        return TRUE;
    case Cmd::kSelectCursorTrack:
        // First and last track are the same, so exactly one track is selected.
        m_selection->SelectTracks(m_cursor.track, m_cursor.track, FALSE);
        NotifyToolWindow(kGraphicWindow, Cmd::kRefreshNotes);
        return TRUE;
    case Cmd::kAllVoices:
        // With a selection the command has nothing to act on.
        if (m_selection->IsEmpty()) {
            // The value -1 stands for all voices; single voices are 0 to 7.
            SetCurrentVoice(-1);
        }
        return TRUE;
    default:
        break;
    }
    // This has to stand before DoCruiseCommand: the voice rows there need a selection, so without
    // one they would swallow the command and the voice would never change. The number passed is
    // the distance from the first voice id, so Voice 3 gives 2, the same number its row passes to
    // the task.
    if (id >= Cmd::kVoice1 && id <= Cmd::kVoice8 && m_selection->IsEmpty()) {
        // Without a selection the command picks the voice the cursor enters; with one its task moves the items.
        SetCurrentVoice(static_cast<int>(id - Cmd::kVoice1));
        return TRUE;
    }
    // TRUE for every id in the table, including one whose task was not made for want of a
    // selection.
    if (DoCruiseCommand(this, id)) {
        return TRUE;
    }
    // These tasks report back: a cancelled dialog or a task that changed nothing gives FALSE,
    // because no step was added to the history.
    for (const CommandRow& row : kTaskCommands) {
        if (row.row.id != id) {
            continue;
        }
        return row.run(this, id) ? TRUE : FALSE;
    }
    // These five are named one by one rather than as a range; each counts as carried out once
    // DoFileCommand returns, whatever the user chose there.
    if (id == Cmd::kPageSetup || id == Cmd::kPrint || id == Cmd::kRevert || id == Cmd::kExport ||
        id == Cmd::kExtractParts) {
        DoFileCommand(id);
        return TRUE;
    }
    // Ids of this range that have a task row were dealt with above, so only the remaining ones
    // arrive here.
    if (id >= Cmd::kInsertPage && id <= Cmd::kEngraver) {
        // The range goes by number and can hold ids nothing carries out. They are turned away
        // here, so the worker sees only wired ones.
        if (!IsCommandWired(id)) {
            return FALSE;
        }
        DoScoreCommand(id);
        return TRUE;
    }
    // Three separate stretches of ids share one worker. As with the Score range, ids with a task
    // row never get this far, and those that aren't wired are refused.
    if ((id >= Cmd::kOptionsRangeStart && id <= Cmd::kBeatChartKey) ||
        (id >= Cmd::kAutoBeam && id <= Cmd::kAutoTranscribe) ||
        (id >= Cmd::kPlayStylesRangeStart && id <= Cmd::kPlayRepeats)) {
        if (!IsCommandWired(id)) {
            return FALSE;
        }
        DoOptionsCommand(id);
        return TRUE;
    }
    // Tried last, for what none of the steps above has taken; a FALSE from it means the document
    // doesn't know the id.
    if (DoOwnCommand(id)) {
        return TRUE;
    }
    // An id no branch takes only puts the arrow back.
    SetArrowCursor();
    return FALSE;
}

namespace {

// Whether an item now drawn on another staff than its track's touches a track the exchange moves.
template <class Moved> bool CrossesTracks(CBarItem* item, int track, Moved moved)
{
    // Most items are drawn on their own staff and need no further test, which keeps the scan over
    // the whole score cheap.
    if (!item->HasStaffOffset()) {
        return false;
    }
    // An offset counts staves from the item's own track, so it points to the wrong staff once that
    // track moves. A note on track 2 drawn one staff down appears on staff 3; with track 2 swapped
    // with 5 it would appear on staff 6. Such an item blocks the exchange wherever it is drawn.
    if (moved(track)) {
        return true;
    }
    // Turns an offset into the track it lands on: offset -1 from track 3 asks about track 2. A
    // result outside the score matches nothing, since the tracks to be moved have been checked to
    // exist.
    const auto touches = [&](int offset) { return moved(track + offset); };
    // Each head of a chord has its own offset, so they are all looked at: heads with offsets 0 and
    // 1 on track 3 stand on staves 3 and 4. The cast is unchecked and rests on IsNoteOrRaw
    // answering true only for classes derived from CRawNote.
    if (item->IsNoteOrRaw()) {
        auto* note = static_cast<CRawNote*>(item);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            if (touches(note->GetHeadStaffOffset(h))) {
                return true;
            }
        }
        // For notes the heads decide alone; the start and end offsets below are for the other
        // items.
        return false;
    }
    // Other items can begin and end on different staves, so either end may be the one that touches
    // a moving track.
    return touches(item->GetStartStaffOffset()) || touches(item->GetEndStaffOffset());
}

} // namespace

// Ties notes just pasted, from within another task that is still running. The tie task is used
// only as a worker: it never goes through RunTask or onto the history, and what it saves is
// credited to the caller, so one Undo takes back the paste and its ties together. The cursor and
// m_currentTask are borrowed for the walk and put back on every way out.
void CScoreWindowDoc::AddTiesForPaste(const CSelect::Range& range)
{
    // Read before Begin, because the document's current task has to be put back to this one
    // afterwards.
    CScoreTask* caller = m_currentTask;
    std::unique_ptr<CAddTieTask> task(new (std::nothrow) CAddTieTask);
    // Raises an exception instead of returning, so the caller's task fails as a whole rather than
    // leaving a paste without its ties. Nothing has been altered yet, so there is nothing to put
    // back.
    if (task == nullptr) {
        ThrowMemoryError();
    }
    // The walk takes the merged notes in whichever voice they went to.
    const CScoreCursor cursor = m_cursor;
    // Set before Begin, so the task sees the widened cursor from the start. The fields are written
    // directly, without SetCurrentVoice, because the user's choice of voice isn't meant to change.
    m_cursor.voice = 0;
    m_cursor.allVoices = true;
    task->Begin(this, Cmd::kTieForPaste, 0);
    // Whatever the walk saves belongs to the caller's step.
    m_currentTask = caller;
    // If the walk fails, the cursor and the current task are put back first and the same exception
    // goes on to the caller, whose step can then still be undone.
    try {
        task->TiePastedRange(range);
    } catch (...) {
        m_cursor = cursor;
        m_currentTask = caller;
        throw;
    }
    m_cursor = cursor;
    // Destroyed here and not at the end of the function, so that the assignment after it has the
    // last word on which task is current.
    task.reset();
    m_currentTask = caller;
}

// The two tracks change places and all others stay where they are.
BOOL CScoreWindowDoc::SwapTracks(int first, int second)
{
    return ExchangeTracks(first, second, false);
}

// The track is taken out and put in at the other's place, so the tracks between them shift by one.
BOOL CScoreWindowDoc::MoveTrack(int from, int to)
{
    return ExchangeTracks(from, to, true);
}

// Does the work of both commands without RunTask: checks, scans the score for items that tie two
// staves together, lets the task swap, then itself adds the step to the history and refreshes
// layout and windows. The scan finishes before anything is altered, so a refusal leaves score,
// selection and history as they were.
BOOL CScoreWindowDoc::ExchangeTracks(int first, int second, bool move)
{
    const int tracks = m_score->GetTrackCount();
    // Equal or missing tracks are turned down silently, without the beep, which is kept for items
    // that stand in the way. Everything below relies on both numbers being valid.
    if (!ScoreEditsAllowed() || first == second || first < 0 || second < 0 || first >= tracks || second >= tracks) {
        return FALSE;
    }
    // A move shifts every track between the two by one place.
    const int low = std::min(first, second), high = std::max(first, second);
    // Moving track 2 to place 5 changes the position of 2, 3, 4 and 5, while swapping them changes
    // only 2 and 5. The same holds for a move from 5 to 2, which is why low and high are used
    // instead of the order given.
    const auto moved = [&](int t) { return move ? t >= low && t <= high : t == first || t == second; };
    // All tracks are scanned, including those that stay put: an item on track 1 drawn one staff
    // down is in the way when track 2 moves.
    for (int t = 0; t < tracks; ++t) {
        for (int b = 0; b < m_score->GetBarCount(); ++b) {
            for (CBarItem* item : m_score->GetTrackBar(t, b)->LiveItems()) {
                if (CrossesTracks(item, t, moved)) {
                    BeepWarning();
                    return FALSE;
                }
            }
        }
    }
    // The selection names items by their tracks: it goes first.
    RedrawSelection();
    // The task gets both tracks and the kind of exchange when it is made; no dialog or option
    // follows.
    auto task = std::unique_ptr<CSwapTracksTask>(new (std::nothrow) CSwapTracksTask(first, second, move));
    if (task) {
        task->Init(this, CSwapTracksTask::kCommand);
        task->SetRedrawAll(true);
    }
    // The null test comes first, so Swap is called only on a task that exists. On failure the task
    // is dropped at the return and never reaches the history.
    if (!task || !task->Swap()) {
        // Without memory for the copies nothing changed; the user learns that the command was abandoned.
        ShowMessageRes(kMessageStop, kVesDocCommandsOutOfMemoryMessage);
        return FALSE;
    }
    // Only an exchange that succeeded is recorded. The history owns the task from here on and the
    // local pointer is null.
    AddUndoTask(std::move(task));
    // The staves have changed places, so the pages are laid out again before anything is told to
    // repaint; otherwise the windows would draw from the old positions.
    LayoutAllPages(TRUE);
    // This reaches only the graphic window, so the track window is told separately on the next
    // line.
    DoCommand(Cmd::kRefreshAll);
    NotifyToolWindow(kTrackWindow, Cmd::kRefreshAll);
    RedrawPanes();
    return TRUE;
}

void CScoreWindowDoc::CopyThruSettings()
{
    // With the keyboard thru following the tracks, it takes the port, channel, patch and play transposition of the
    // voice the cursor is on; the application then applies them to the input ports.
    if (m_cursor.track < 0 || m_cursor.track >= m_score->GetTrackCount()) {
        // Without a valid cursor track there is no voice to take settings from, and the thru keeps
        // what it has.
        return;
    }
    // A local copy: the changes below take effect only when SetThru stores it, so an early return
    // leaves the preferences untouched.
    CPreferences::Thru thru = GetPreferences().GetThru();
    if (!thru.follow) {
        return;
    }
    const CTrack* track = m_score->GetTrack(m_cursor.track);
    // Keeps the index within the eight voices, 0 to 7, whatever the cursor holds; 8, for instance,
    // becomes 0.
    const int voice = m_cursor.voice & 7;
    // The voice's and the track's transpositions add up: -12 for the voice and 2 for the track
    // give -10. The sum is narrowed once here, so the value compared is exactly the value stored.
    const auto transposition = static_cast<int16_t>(track->GetVoiceTranspose(voice) + track->GetPlayTransposition());
    // When all four values already agree, nothing is stored and no message is sent, so moving the
    // cursor within one voice doesn't make the application set up its ports again and again.
    if (thru.port == track->GetVoiceDevice(voice) && thru.channel == track->GetVoiceChannel(voice) &&
        thru.patch == track->GetVoicePatch(voice) && thru.transposition == transposition) {
        return;
    }
    thru.port = track->GetVoiceDevice(voice);
    thru.channel = track->GetVoiceChannel(voice);
    thru.patch = track->GetVoicePatch(voice);
    thru.transposition = transposition;
    // Stored before the message goes out: SendMessage returns only after the main window has
    // handled it, so the handler must already find the new settings.
    GetPreferences().SetThru(thru);
    // Without a main window the settings are still stored; only the notice is left out.
    if (CWnd* main = AfxGetMainWnd()) {
        main->SendMessage(WM_COMMAND, kVoiceSettingsChanged, 0);
    }
}
