// The document's commands: the editing commands of the Edit and Notes menus, the commands that run one task
// each, and the document's own view commands.

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>

#include "app/CPagePane.h"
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

// These ids are also covered by number ranges written out further down, so a changed value has to
// be checked there too. For example, kClear (57632) and kRedo (57644) are the two ends of the last
// range in ChangesScore, and Copy, Cut, Paste and Select All fall between them.
constexpr UINT kClear = 57632;
constexpr UINT kCopy = 57634;
constexpr UINT kCut = 57635;
constexpr UINT kUndo = 57643;
constexpr UINT kRedo = 57644;
constexpr UINT kDeleteMarks = 35100;
constexpr UINT kDeleteBeams = 35101;
constexpr UINT kPaste = 57637;
constexpr UINT kVesDocCommandsOutOfMemoryMessage = 28069;
constexpr UINT kSelectAll = 57642;
constexpr UINT kPageSetup = 57606;
constexpr UINT kPrint = 57607;
constexpr UINT kRevert = 32800;
constexpr UINT kExport = 32802;
constexpr UINT kExtractParts = 32803;
// This id and kFontMap lie in the block 33000 to 33014, which DoCommand passes on to
// DoScoreCommand; they have no case of their own in its switch.
constexpr UINT kRedrawPage = 33010;
constexpr UINT kFontMap = 33012;
constexpr UINT kFirstPage = 165;
constexpr UINT kLastPage = 166;
constexpr UINT kNextPage = 4327;
constexpr UINT kPreviousPage = 4328;
constexpr UINT kCursorReset = 4307;
constexpr UINT kCursorResetMarkerOff = 4315;
constexpr UINT kBarCountChanged = 4319;
constexpr UINT kVesDocCommandsPasteThruSettings = 4309;
constexpr UINT kCopyThruSettings = 4337;
constexpr UINT kToolChanged = 4320;
constexpr UINT kTrackSettingsChanged = 4321;
constexpr UINT kRefreshNotes = 4330;
constexpr UINT kRefreshSelection = 4331;
constexpr UINT kRefreshAll = 4332;
constexpr UINT kSelectCursorTrack = 4333;
constexpr UINT kAllVoices = 4906;
// The voice ids are consecutive, and a voice number is the id less kFirstVoice: 35902 gives voice
// 2. The CVoiceTask rows carry the same numbers, 0 to 7, as their options, so this range and those
// rows have to change together.
constexpr UINT kFirstVoice = 35900;
constexpr UINT kLastVoice = 35907;

// Runs the task through the document (its dialog, Undo step and error report); true when it went onto the
// history, false when there was nothing to edit, the dialog was cancelled or it changed nothing.
template <class Task> bool RunOneTask(CVesDoc* doc, UINT id)
{
    // The nothrow form gives null instead of an exception when there is no room for the object.
    // That case ends here as a command that did nothing, with no message.
    auto task = std::unique_ptr<Task>(new (std::nothrow) Task);
    if (!task) {
        return false;
    }
    // The task has to know its document and command before RunTask starts it. The id also serves
    // as the option, which lets one class such as CJumperTask tell its New command from its Edit
    // command.
    task->Begin(doc, id, static_cast<int32_t>(id));
    // RunTask returns nothing, so the outcome is read from the history: a task added there becomes
    // the new GetUndoTask. The old pointer is only compared, never followed. The new task was
    // created while the old one was still in the history, so the two cannot share an address and
    // the comparison cannot mistake one for the other.
    const CScoreTask* before = doc->GetUndoTask();
    doc->RunTask(std::move(task));
    return doc->GetUndoTask() != before;
}

// One command that runs through RunOneTask. The row is the plain data that FindDocCommandRow hands
// out; run is the template's instance for the task's class, and its result becomes the result of
// DoCommand.
struct CommandRow {
    DocCommandRow row;
    bool (*run)(CVesDoc*, UINT);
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
    // Null means that the memory ran out; DoCruiseCommand tests for it before it begins the task.
    return std::unique_ptr<CCruise>(new (std::nothrow) Task);
}

// The factories in the table take no arguments, but this task wants its line style in the
// constructor. The style is therefore fixed as a template argument, and the straight and the wavy
// command each name their own instance.
template <bool wavy> std::unique_ptr<CCruise> MakeGlissTask()
{
    return std::unique_ptr<CCruise>(new (std::nothrow) CGlissTask(wavy));
}

// One command that runs through DoCruiseCommand. The row holds a factory and not a task, because
// RunTask takes over the task it is given, so every run of the command needs a new one.
struct CruiseRow {
    DocCommandRow row;
    std::unique_ptr<CCruise> (*make)();
};

// A row gives the command id, the class name, the option for Begin, the id the task is begun with,
// and the flags. The option tells apart commands that share a class: CAddTieTask gets 0 for a tie
// and 1 for a dotted one. Where kPaletteValueOption is set, the 0 written in the row is not used,
// because the current tool's palette cell takes its place. The table is searched from the top and
// the first row with the id wins, so a second row with the same id would not be reached.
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
    { { CAddTupletTask::kTupletCommand, "CAddTupletTask", 35303, CAddTupletTask::kTupletCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kTripletCommand, "CAddTupletTask", 35307, CAddTupletTask::kTripletCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kQuintupletCommand, "CAddTupletTask", 35308, CAddTupletTask::kQuintupletCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kSeptupletCommand, "CAddTupletTask", 35309, CAddTupletTask::kSeptupletCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddTupletTask::kPaletteCommand, "CAddTupletTask", -1, CAddTupletTask::kPaletteCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddTupletTask> },
    { { CAddOttavaTask::kInsertCommand, "CAddOttavaTask", 35302, CAddOttavaTask::kInsertCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddOttavaTask> },
    { { CAddOttavaTask::kAddUpCommand, "CAddOttavaTask", 4325, CAddOttavaTask::kAddUpCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddOttavaTask> },
    { { CAddOttavaTask::kAddDownCommand, "CAddOttavaTask", 4326, CAddOttavaTask::kAddDownCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CAddOttavaTask> },
    { { CAddOttavaTask::kEditCommand, "CAddOttavaTask", 4109, CAddOttavaTask::kEditCommand, 0 },
      MakeCruise<CAddOttavaTask> },
    { { CBreakLineTask::kCommand, "CBreakLineTask", 0, CBreakLineTask::kCommand, 0 }, MakeCruise<CBreakLineTask> },
    { { 35200, "CAddBeamTask", 35200, 35200, 0 }, MakeCruise<CAddBeamTask> },
    { { 35201, "CAddBeamTask", 35201, 35201, 0 }, MakeCruise<CAddBeamTask> },
    { { 35202, "CAddBeamTask", 35202, 35202, 0 }, MakeCruise<CAddBeamTask> },
    { { 35203, "CAddBeamTask", 35203, 35203, 0 }, MakeCruise<CAddBeamTask> },
    { { 35204, "CAddBeamTask", 35204, 35204, 0 }, MakeCruise<CAddBeamTask> },
    { { 35205, "CAddBeamTask", 35205, 35205, 0 }, MakeCruise<CAddBeamTask> },
    { { CModifyTask::kCommand, "CModifyTask", 0, CModifyTask::kCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CModifyTask> },
    { { CEnharmonicTask::kEnharmonicCommand, "CEnharmonicTask", 35401, CEnharmonicTask::kEnharmonicCommand,
        DocCommandFlags::kKeepSelection },
      MakeCruise<CEnharmonicTask> },
    { { CEnharmonicTask::kSharpsToFlatsCommand, "CEnharmonicTask", 35402, CEnharmonicTask::kSharpsToFlatsCommand,
        DocCommandFlags::kKeepSelection },
      MakeCruise<CEnharmonicTask> },
    { { CEnharmonicTask::kFlatsToSharpsCommand, "CEnharmonicTask", 35403, CEnharmonicTask::kFlatsToSharpsCommand,
        DocCommandFlags::kKeepSelection },
      MakeCruise<CEnharmonicTask> },
    { { CFlipTask::kFlipCommand, "CFlipTask", 35400, CFlipTask::kFlipCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CFlipTask> },
    { { CFlipTask::kStemUpCommand, "CFlipTask", 35500, CFlipTask::kStemUpCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CFlipTask> },
    { { CFlipTask::kStemDownCommand, "CFlipTask", 35501, CFlipTask::kStemDownCommand, DocCommandFlags::kKeepSelection },
      MakeCruise<CFlipTask> },
    { { CNewStaffTask::kPrevCommand, "CNewStaffTask", 0, CNewStaffTask::kPrevCommand, 0 }, MakeCruise<CNewStaffTask> },
    { { CNewStaffTask::kNextCommand, "CNewStaffTask", 1, CNewStaffTask::kNextCommand, 0 }, MakeCruise<CNewStaffTask> },
    { { CQuantizeTask::kCommand, "CQuantizeTask", 0, CQuantizeTask::kCommand, 0 }, MakeCruise<CQuantizeTask> },
    { { CTransposeTask::kCommand, "CTransposeTask", 1, CTransposeTask::kCommand, DocCommandFlags::kRedrawAll },
      MakeCruise<CTransposeTask> },
    { { 1000, "CDurationTask", 0, 1000, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1001, "CDurationTask", 1, 1001, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1002, "CDurationTask", 2, 1002, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1003, "CDurationTask", 3, 1003, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1004, "CDurationTask", 4, 1004, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1005, "CDurationTask", 5, 1005, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1006, "CDurationTask", 6, 1006, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1007, "CDurationTask", 7, 1007, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CDurationTask> },
    { { 1008, "CDurationTask", 8, 1008, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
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
    { { 4801, "CPenTask", 4801, 4801, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4802, "CPenTask", 4802, 4802, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4803, "CPenTask", 4803, 4803, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4810, "CPenTask", 4810, 4810, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4811, "CPenTask", 4811, 4811, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4812, "CPenTask", 4812, 4812, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4813, "CPenTask", 4813, 4813, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4814, "CPenTask", 4814, 4814, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4815, "CPenTask", 4815, 4815, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4816, "CPenTask", 4816, 4816, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4817, "CPenTask", 4817, 4817, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4818, "CPenTask", 4818, 4818, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4819, "CPenTask", 4819, 4819, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4820, "CPenTask", 4820, 4820, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4821, "CPenTask", 4821, 4821, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4830, "CPenTask", 4830, 4830, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4831, "CPenTask", 4831, 4831, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4832, "CPenTask", 4832, 4832, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4833, "CPenTask", 4833, 4833, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4834, "CPenTask", 4834, 4834, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CPenTask> },
    { { 4835, "CPenTask", 4835, 4835, DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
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
    { { 35900, "CVoiceTask", 0, 35900, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { 35901, "CVoiceTask", 1, 35901, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { 35902, "CVoiceTask", 2, 35902, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { 35903, "CVoiceTask", 3, 35903, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { 35904, "CVoiceTask", 4, 35904, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { 35905, "CVoiceTask", 5, 35905, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { 35906, "CVoiceTask", 6, 35906, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },
    { { 35907, "CVoiceTask", 7, 35907, DocCommandFlags::kNeedsSelection }, MakeCruise<CVoiceTask> },

    { { CNotateAsTask::kArpeggioCommand, "CNotateAsTask", CNotateAsTask::kArpeggioCommand,
        CNotateAsTask::kArpeggioCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kTrillCommand, "CNotateAsTask", CNotateAsTask::kTrillCommand, CNotateAsTask::kTrillCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kTripletsCommand, "CNotateAsTask", CNotateAsTask::kTripletsCommand,
        CNotateAsTask::kTripletsCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kTurnCommand, "CNotateAsTask", CNotateAsTask::kTurnCommand, CNotateAsTask::kTurnCommand,
        DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kReducedRestsCommand, "CNotateAsTask", CNotateAsTask::kReducedRestsCommand,
        CNotateAsTask::kReducedRestsCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kSwingEighthsCommand, "CNotateAsTask", CNotateAsTask::kSwingEighthsCommand,
        CNotateAsTask::kSwingEighthsCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kSingleNoteCommand, "CNotateAsTask", CNotateAsTask::kSingleNoteCommand,
        CNotateAsTask::kSingleNoteCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kTwoTiedNotesCommand, "CNotateAsTask", CNotateAsTask::kTwoTiedNotesCommand,
        CNotateAsTask::kTwoTiedNotesCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateAsTask::kCueNotesCommand, "CNotateAsTask", CNotateAsTask::kCueNotesCommand,
        CNotateAsTask::kCueNotesCommand, DocCommandFlags::kNeedsSelection },
      MakeCruise<CNotateAsTask> },
    { { CNotateTask::kCommand, "CNotateTask", 0, CNotateTask::kCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNotateTask> },
    { { CNoteToRawTask::kCommand, "CNoteToRawTask", 0, CNoteToRawTask::kCommand,
        DocCommandFlags::kNeedsSelection | DocCommandFlags::kKeepSelection },
      MakeCruise<CNoteToRawTask> },
};

// Runs the click task of a command; false when the id has none.
bool DoCruiseCommand(CVesDoc* doc, UINT id)
{
    // A match ends the search with true even when no task ran, so true means that the command
    // belongs to this table, not that the score changed.
    for (const CruiseRow& entry : kCruiseCommands) {
        const DocCommandRow& row = entry.row;
        if (row.id != id) {
            continue;
        }
        // An empty selection leaves the task nothing to work on, so it is not even created and no
        // dialog can open. The command still counts as taken; false would send DoCommand on to
        // look for another branch for the same id.
        if ((row.flags & DocCommandFlags::kNeedsSelection) != 0 && doc->GetSelection()->IsEmpty()) {
            return true;
        }
        // From here the task belongs to this function until it is moved into RunTask, so an early
        // return or an exception frees it.
        std::unique_ptr<CCruise> task = entry.make();
        if (!task) {
            return true;
        }
        // For palette commands the choice is made in the palette and not by the id: the same
        // command id adds whatever the current cell stands for. The cell is read now, when the
        // command runs.
        const int32_t option =
            (row.flags & DocCommandFlags::kPaletteValueOption) != 0 ? CurrentTool().paletteCell : row.argument;
        task->Begin(doc, static_cast<uint32_t>(row.commandId), option);
        // The flags become settings of the task and have to be set before the call to RunTask,
        // because the pointer here is empty once the task has been moved into it.
        if ((row.flags & DocCommandFlags::kKeepSelection) != 0) {
            task->SetDeselectItems(false);
        }
        if ((row.flags & DocCommandFlags::kRedrawAll) != 0) {
            task->SetRedrawAll(true);
        }
        // RunTask shows the dialog, carries out the edit, adds the Undo step and reports errors.
        // Whether the user cancelled is not passed back, unlike in RunOneTask, which looks at the
        // history for it.
        doc->RunTask(std::move(task));
        return true;
    }
    return false;
}

} // namespace

// Searches both tables, so every command that runs a task by way of a row is found here, whichever
// runner serves it. The result points into a table that lasts as long as the program, so the
// caller may keep it and must not free it. Null means that the id has no row; the document may
// still carry it out itself.
const DocCommandRow* FindDocCommandRow(UINT id)
{
    for (const CruiseRow& entry : kCruiseCommands) {
        if (entry.row.id == id) {
            return &entry.row;
        }
    }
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
    kFirstPage,
    kLastPage,
    kNextPage,
    kPreviousPage,
    kCursorReset,
    kCursorResetMarkerOff,
    kBarCountChanged,
    kToolChanged,
    kVesDocCommandsPasteThruSettings,
    kCopyThruSettings,
    kTrackSettingsChanged,
    kRefreshNotes,
    kRefreshSelection,
    kRefreshAll,
    kSelectCursorTrack,
    kAllVoices,
    kClear,
    kCopy,
    kCut,
    kUndo,
    kRedo,
    kSelectAll,
    kDeleteMarks,
    kDeleteBeams,
    // File
    kPageSetup,
    kPrint,
    kRevert,
    kExport,
    kExtractParts,
    // Score
    kRedrawPage,
    33011, // Allotment
    kFontMap,
    33013, // Title Page
    // Options (the play styles and displays of the score and the open document, and the checks)
    36001,
    36002,
    36003,
    36004,
    36005,
    36006,
    36007,
    36008,
    36009,
    36010,
    36011,
    36012,
    36013,
    36014,
    36100,
    36101,
    36102,
    36301,
    36302,
    36303,
    36304,
    // View: every zoom and arrangement, and the percentage dialog
    38000,
    38001,
    38002,
    38003,
    38004,
    38005,
    38006,
    38007,
    38008,
    38009,
    38010,
    38011,
    38012,
    38013,
    // Save and Save As belong to the framework's document.
    57603,
    57604,
};

// The commands an open text edit takes instead of the score.
bool IsTextEditCommand(UINT id)
{
    // Select All is not among them, so with a text edit open it closes the edit and then selects
    // the score's tracks. Redo is among them: it goes to the text edit and does not reach the
    // score's history.
    return (id >= 2600 && id <= 2608) || id == kCut || id == kCopy || id == kPaste || id == kUndo || id == kClear ||
           id == kRedo;
}

// The commands the menus grey while the transport runs (their update handlers' ranges) and every command that runs
// a task: while the score plays they do nothing, by whatever route they come (a key, a palette cell, a click).
bool ChangesScore(UINT id, bool selected)
{
    // Each pair is a first and a last id, both included. The range that starts at 35000 stops at
    // 35899, just below kFirstVoice, because the voice commands need the test on the selection
    // that follows. A range that ran on to 35907 would refuse the choice of a voice while the
    // score plays.
    constexpr UINT kGreyedWhilePlaying[][2] = {
        { 165, 166 },     { 2600, 2608 },   { 4327, 4328 },   { 32800, 32800 }, { 32802, 32803 }, { 32872, 32875 },
        { 33000, 33014 }, { 34000, 34012 }, { 35000, 35899 }, { 36000, 36014 }, { 57603, 57604 }, { 57606, 57607 },
        { 57632, 57644 },
    };
    for (const auto& range : kGreyedWhilePlaying) {
        if (id >= range[0] && id <= range[1]) {
            return true;
        }
    }
    // Without a selection a voice command only picks the voice the cursor enters.
    if (id >= kFirstVoice && id <= kLastVoice) {
        // This has to be decided before the look-up below. The voice ids have rows in
        // kCruiseCommands, so FindDocCommandRow would count them as changing the score even when
        // they only move the cursor to another voice.
        return selected;
    }
    // The ranges do not have to name every task: an id outside them, such as 1000 for a duration
    // or 4801 for the pen, is caught here by its row. A new row is therefore covered without any
    // change to the ranges.
    return FindDocCommandRow(id) != nullptr;
}

} // namespace

namespace {

// A track plays when it is not muted and either it is soloed or no track is; while the score plays, the player
// silences the tracks that stop playing and resumes the others at once.
void UpdateTrackPlayFlags(CScore& score)
{
    // The solo state of all the tracks is needed before the first flag can be set, hence the
    // separate pass: a solo on the last track silences the first one.
    bool anySolo = false;
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        anySolo = anySolo || score.GetTrack(t)->IsSoloed();
    }
    // The lock is held over the whole second pass, so a renderer that takes it finds either the
    // old flags or the new ones, not a mixture. It is a recursive mutex, so the thread that holds
    // it may take it again inside the calls below.
    CScorePlayer& player = GetThePlayer();
    // The player reads the plays flags as it renders.
    std::lock_guard<std::recursive_mutex> guard(ScoreRenderLock());
    // The player may be busy with the score of another document. Track numbers mean nothing across
    // scores, so in that case only the flags are set and the player is left alone.
    const bool playing = GetTransportState() != kTransportStopped && player.GetScore() == &score;
    for (int t = 0; t < score.GetTrackCount(); ++t) {
        CTrack* track = score.GetTrack(t);
        // Mute wins over solo. With three tracks of which the second is soloed, only the second
        // plays; if it is muted as well, none does. With no solo at all, each track that is not
        // muted plays.
        const bool plays = !track->IsMuted() && (!anySolo || track->IsSoloed());
        track->SetStaffFlag(TrackRecord::kPlays, plays);
        // The player is told about each track and not only about those that changed. When nothing
        // plays, the stored flag is all that is needed.
        if (playing) {
            if (plays) {
                player.EnableTrack(static_cast<int16_t>(t));
            } else {
                player.DisableTrack(static_cast<int16_t>(t));
            }
        }
    }
}

} // namespace

// A command is wired when it has a task row or stands in kOwnCommands. UpdateEditMenu greys the
// Edit commands that are not, and DoCommand refuses them in the Score and Options blocks. A new
// command that the document carries out without a row must therefore be added to that list, or its
// menu item stays grey or its id is turned away.
bool CVesDoc::IsCommandWired(UINT id)
{
    if (FindDocCommandRow(id) != nullptr) {
        return true;
    }
    return std::find(std::begin(kOwnCommands), std::end(kOwnCommands), id) != std::end(kOwnCommands);
}

// Brings a stale layout up to date by running the layout task over the whole score. It does
// nothing when the layout is current, when there is no score, or while edits are not allowed; the
// last test is the one RunTask would make anyway, made here before a task is built.
void CVesDoc::RefreshLayoutForPrinting()
{
    if (!m_layoutStale || m_score == nullptr || !ScoreEditsAllowed()) {
        return;
    }
    // The task comes from WholeScore and not from the table's factory, and it is begun with its
    // command id as the option, where the menu's row begins it with 0.
    std::unique_ptr<CRecalcLayoutTask> task = CRecalcLayoutTask::WholeScore();
    task->Begin(this, CRecalcLayoutTask::kCommand, CRecalcLayoutTask::kCommand);
    task->SetRedrawAll(true);
    // The recalculation goes the way of any other edit, so it clears the selection, and it becomes
    // an Undo step if the task says it is undoable.
    RunTask(std::move(task));
}

// Carries out one command. The order of the branches matters: the refusal while edits are not
// allowed, then an open text edit, then the fixed cases, the choice of a voice, the two task
// tables, the file, score and options blocks, and last DoOwnCommand. An id is taken by the first
// branch that knows it. TRUE mostly means that the command was recognised, not that the score
// changed; only the rows of kTaskCommands report whether a step was added.
BOOL CVesDoc::DoCommand(UINT id)
{
    // This comes before anything else is touched, so a refused command leaves the cursor and an
    // open text edit as they were. It also covers the text edit's own commands, since Cut, Paste
    // and the ids from 2600 to 2608 lie in the ranges of ChangesScore.
    if (!ScoreEditsAllowed() && ChangesScore(id, !m_selection->IsEmpty())) {
        return FALSE;
    }
    if (GetTransportState() == kTransportStopped) {
        HideCursor();
    }
    // An open text edit has the first claim. Its own commands go to it and end here; any other
    // command closes it first and then works on the score, so the score is not edited around
    // half-finished text.
    if (m_textEditor != nullptr) {
        if (IsTextEditCommand(id)) {
            // The open editor need not be a CTextEdit. With another kind the text commands are
            // refused and do not fall through, so Clear, for example, cannot delete the score's
            // selection while the user is typing.
            if (auto* edit = dynamic_cast<CTextEdit*>(m_textEditor)) {
                return edit->OnTextCommand(id);
            }
            return FALSE;
        }
        if (m_currentPane != nullptr) {
            m_currentPane->EndTextEdit();
        }
    }
    switch (id) {
    // The result of the copy is not passed on: the command counts as done even when nothing
    // reached the clipboard.
    case kCopy:
        CopySelectionToClipboard(this);
        return TRUE;
    case kCut:
    case kClear:
    case kDeleteMarks:
    case kDeleteBeams: {
        // These act on the selection only; Cut deletes nothing when the copy failed.
        bool pageTextSelected = false;
        // Selected page texts are looked for separately because the emptiness of m_selection does
        // not settle the matter: a lone selected page text must be enough for Clear to go on. The
        // loop stops at the first one found.
        for (int i = 0; i < m_score->GetPageTextCount() && !pageTextSelected; ++i) {
            pageTextSelected = m_score->GetPageText(i)->IsSelected(CSelect::kWholeItem) != FALSE;
        }
        if (m_selection->IsEmpty() && !pageTextSelected) {
            return TRUE;
        }
        // The copy has to come before the delete, while the items are still in the score. The
        // other three commands skip the copy, because the test on the id comes first.
        if (id == kCut && !CopySelectionToClipboard(this)) {
            return TRUE;
        }
        auto task = std::unique_ptr<CDeleteTask>(new (std::nothrow) CDeleteTask);
        if (!task) {
            return TRUE;
        }
        // The id is passed as the option too, since one task class serves Cut, Clear, Delete Marks
        // and Delete Beams and has to tell them apart.
        task->Begin(this, static_cast<uint32_t>(id), static_cast<int>(id));
        RunTask(std::move(task));
        return TRUE;
    }
    case CEngraverDlg::kCommand:
        // The engraver settings are stored outside the history.
        RunEngraverCommand(this);
        return TRUE;
    case kUndo:
        UndoTask();
        return TRUE;
    case kRedo:
        RedoTask();
        return TRUE;
    case kSelectAll:
        // Track numbers start at 0 and both ends are included: with four tracks this selects 0 to
        // 3. The graphic window is told afterwards, when the new selection can be read.
        m_selection->SelectTracks(0, m_score->GetTrackCount() - 1, FALSE);
        NotifyToolWindow(kGraphicWindow, kRefreshNotes);
        return TRUE;
    // First and last page also scroll to the first or last bar; next and previous page only change
    // the page.
    case kFirstPage:
        GoToPage(0);
        ScrollToBar(0, FALSE);
        return TRUE;
    case kLastPage:
        // Pages and bars are counted from 0, so a score of five pages has its last page at 4.
        GoToPage(m_score->GetPageCount() - 1);
        ScrollToBar(m_score->GetBarCount() - 1, FALSE);
        return TRUE;
    // The step is taken from the page the cursor is on, not from what happens to be scrolled into
    // view. The same holds for the previous page.
    case kNextPage:
        GoToPage(m_cursor.page + 1);
        return TRUE;
    case kPreviousPage:
        GoToPage(m_cursor.page - 1);
        return TRUE;
    case kCursorResetMarkerOff:
        // A marker on the screen goes with the switch.
        if (m_currentPane != nullptr) {
            m_currentPane->SetTimeMarker(FALSE);
        }
        // The switch is kept in the document and not only in the pane, so it is cleared even when
        // no pane is current. The fall-through then makes this command do everything the plain
        // cursor reset does.
        m_timeMarkerEnabled = false;
        [[fallthrough]];
    case kCursorReset:
        // The cursor itself names no item; what the panes' mouse-over found is what a click would act on.
        for (int page = 0; page < m_score->GetPageCount(); ++page) {
            // A page need not have a pane, so each one is tested. What the mouse-over found is
            // cleared in all of them, because any pane the mouse has passed over may still hold an
            // item.
            if (CPagePane* pane = GetPagePane(page)) {
                pane->ClearHover();
            }
        }
        // The current pane is handled by its own pointer, whether or not the loop reached it, and
        // it is the one whose cursor is hidden.
        if (m_currentPane != nullptr) {
            m_currentPane->ClearHover();
            m_currentPane->HideCursor();
        }
        // The id is passed on unchanged, so the graphic window can tell a plain reset from one
        // that also switched the marker off.
        NotifyToolWindow(kGraphicWindow, static_cast<int>(id));
        return TRUE;
    case kVesDocCommandsPasteThruSettings:
        PasteThruSettings();
        return TRUE;
    case kCopyThruSettings:
        CopyThruSettings();
        return TRUE;
    // The panes are updated before the graphic window hears of the new bar count.
    case kBarCountChanged:
        UpdatePagePanes();
        NotifyToolWindow(kGraphicWindow, kBarCountChanged);
        return TRUE;
    case kToolChanged:
        // The page under the mouse shows the new tool's cursor and marker at once, not at the next move.
        if (m_currentPane != nullptr && m_currentPane->m_hWnd != nullptr) {
            POINT at {};
            ::GetCursorPos(&at);
            // The current pane may be covered by another window or the mouse may be elsewhere.
            // Only when the pane itself is under the mouse is a move simulated; otherwise the new
            // tool would show its marker in a place the mouse is not at.
            if (CWnd::WindowFromPoint(at) == m_currentPane) {
                // GetCursorPos gives screen coordinates, while OnMouseOver is passed positions
                // within the pane, so the point is converted in place first.
                m_currentPane->ScreenToClient(&at);
                m_currentPane->OnMouseOver(at.x, at.y, 0);
            }
        }
        return TRUE;
    // Id 4321 lies in none of the ranges of ChangesScore, so mute and solo can be changed while
    // the score plays. That is why the play flags are worked out again here and passed on to the
    // player. No task runs and no Undo step is made, so the document has to be marked as modified
    // by hand.
    case kTrackSettingsChanged:
        NotifyToolWindow(kTrackWindow, kTrackSettingsChanged);
        NotifyToolWindow(kGraphicWindow, kTrackSettingsChanged);
        UpdateTrackPlayFlags(*m_score);
        SetModified(true);
        return TRUE;
    case kRefreshNotes:
    case kRefreshSelection:
    case kRefreshAll:
        NotifyToolWindow(kGraphicWindow, static_cast<int>(id));
        return TRUE;
    // Giving the cursor's track as both ends selects that one track, and the graphic window is
    // refreshed as for Select All.
    case kSelectCursorTrack:
        m_selection->SelectTracks(m_cursor.track, m_cursor.track, FALSE);
        NotifyToolWindow(kGraphicWindow, kRefreshNotes);
        return TRUE;
    case kAllVoices:
        // With a selection the command has nothing to act on.
        if (m_selection->IsEmpty()) {
            // Voices are numbered from 0, so -1 is free to stand for all of them.
            SetCurrentVoice(-1);
        }
        return TRUE;
    default:
        break;
    }
    // This has to come before DoCruiseCommand. The voice ids have rows there that need a
    // selection, and without one the row would take the command and do nothing, so the voice could
    // not be chosen. With no selection, 35903 sets voice 3; with one, it goes on to CVoiceTask.
    if (id >= kFirstVoice && id <= kLastVoice && m_selection->IsEmpty()) {
        // Without a selection the command picks the voice the cursor enters; with one its task moves the items.
        SetCurrentVoice(static_cast<int>(id - kFirstVoice));
        return TRUE;
    }
    if (DoCruiseCommand(this, id)) {
        return TRUE;
    }
    // These rows come after kCruiseCommands, the same order in which FindDocCommandRow searches.
    // An id that stood in both tables would be run by the first.
    for (const CommandRow& row : kTaskCommands) {
        if (row.row.id != id) {
            continue;
        }
        // FALSE is returned when the dialog was cancelled or nothing was added to the history,
        // even though the command was recognised. It returns at once and does not reach the lines
        // at the end that put the arrow back.
        return row.run(this, id) ? TRUE : FALSE;
    }
    if (id == kPageSetup || id == kPrint || id == kRevert || id == kExport || id == kExtractParts) {
        DoFileCommand(id);
        return TRUE;
    }
    // An id in this block that has a task row has already been run above, so what arrives here is
    // either one of the document's own commands or not wired. An unwired id is refused before it
    // can reach DoScoreCommand.
    if (id >= 33000 && id <= 33014) {
        if (!IsCommandWired(id)) {
            return FALSE;
        }
        DoScoreCommand(id);
        return TRUE;
    }
    // The three blocks are wider than the list of commands behind them: kOwnCommands has 36301 to
    // 36304 but not 36300. The test for a wired id filters out such gaps.
    if ((id >= 36000 && id <= 36014) || (id >= 36100 && id <= 36102) || (id >= 36300 && id <= 36304)) {
        if (!IsCommandWired(id)) {
            return FALSE;
        }
        DoOptionsCommand(id);
        return TRUE;
    }
    // CScoreWindowDoc's version finds the zoom, page arrangement and transport commands by their
    // id ranges. It comes last, so those ranges cannot take an id from the branches above.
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
    // An item drawn on its own staff travels with its track, so an exchange does not disturb it.
    // Most of the work ends here.
    if (!item->HasStaffOffset()) {
        return false;
    }
    // The offset counts from the item's own track. If that track changes its place, the same
    // offset would lead to another staff, so this is a conflict whatever the offset is.
    if (moved(track)) {
        return true;
    }
    // Track plus offset is the staff the item is drawn on. An item of track 2 with offset 1
    // reaches staff 3, so swapping tracks 3 and 5 touches it although track 2 itself stays put.
    const auto touches = [&](int offset) { return moved(track + offset); };
    // The test on the kind of item is what makes the cast below valid. Each head of a chord has
    // its own offset, so all of them are looked at: one head on a moved staff is enough.
    if (item->IsNoteOrRaw()) {
        auto* note = static_cast<CRawNote*>(item);
        for (int h = 0; h < note->GetHeadCount(); ++h) {
            if (touches(note->GetHeadStaffOffset(h))) {
                return true;
            }
        }
        return false;
    }
    // Items other than notes can begin on one staff and end on another, so both ends are tested.
    return touches(item->GetStartStaffOffset()) || touches(item->GetEndStaffOffset());
}

} // namespace

// Adds ties to the notes a paste has just merged, as part of the paste's own Undo step. A second
// task does the work without passing through RunTask, so it is not added to the history by itself.
// For this the document's cursor and current task are changed for a while and set back before
// returning; the caller must be the current task when it calls.
void CVesDoc::AddTiesForPaste(const CSelect::Range& range)
{
    // This has to be read before Begin, since the current task is set again after it.
    CScoreTask* caller = m_currentTask;
    std::unique_ptr<CAddTieTask> task(new (std::nothrow) CAddTieTask);
    if (task == nullptr) {
        // At this point neither the cursor nor the current task has been changed, so there is
        // nothing to put back.
        ThrowMemoryError();
    }
    // The walk takes the merged notes in whichever voice they went to.
    const CScoreCursor cursor = m_cursor;
    // The cursor's voice settings steer the walk. Only these two fields change; the whole cursor
    // is copied beforehand and written back afterwards, which also undoes whatever the walk does
    // to it.
    m_cursor.voice = 0;
    m_cursor.allVoices = true;
    task->Begin(this, 4010, 0);
    // Whatever the walk saves belongs to the caller's step.
    m_currentTask = caller;
    try {
        task->TiePastedRange(range);
    } catch (...) {
        // The exception is passed on, so that the caller's task can be undone. Whoever handles it
        // must find the user's cursor and the caller's task in place, not the settings made for
        // the walk.
        m_cursor = cursor;
        m_currentTask = caller;
        throw;
    }
    m_cursor = cursor;
    // The tie task is destroyed first and the current task is set after that, so on return the
    // caller is current whatever the destruction leaves behind.
    task.reset();
    m_currentTask = caller;
}

// Exchanges two tracks and leaves those between them where they are: swapping 1 and 4 does not
// move 2 and 3.
BOOL CVesDoc::SwapTracks(int first, int second)
{
    return ExchangeTracks(first, second, false);
}

// Takes a track out and puts it in at another place: moving 1 to 4 brings the old 2, 3 and 4 one
// place up.
BOOL CVesDoc::MoveTrack(int from, int to)
{
    return ExchangeTracks(from, to, true);
}

// The common part of SwapTracks and MoveTrack. It first checks the numbers and then the whole
// score, and only then changes anything, so a refusal leaves the tracks as they were. The task
// does not go through RunTask, so the history, the layout and the repaint are all looked after
// here.
BOOL CVesDoc::ExchangeTracks(int first, int second, bool move)
{
    const int tracks = m_score->GetTrackCount();
    // Equal numbers mean that there is nothing to do, and numbers outside the score name no track.
    // These cases return FALSE without a sound or a message, unlike the two refusals below.
    if (!ScoreEditsAllowed() || first == second || first < 0 || second < 0 || first >= tracks || second >= tracks) {
        return FALSE;
    }
    // A move shifts every track between the two by one place.
    const int low = std::min(first, second), high = std::max(first, second);
    // For a move from 1 to 4 this is true for 1, 2, 3 and 4; for a swap of the same two only for 1
    // and 4. A move is therefore refused in more cases than a swap.
    const auto moved = [&](int t) { return move ? t >= low && t <= high : t == first || t == second; };
    // Every track is searched, also those that stay, because an item of an unmoved track may be
    // drawn on the staff of a moved one. One such item is enough to refuse the whole exchange.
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
    auto task = std::unique_ptr<CSwapTracksTask>(new (std::nothrow) CSwapTracksTask(first, second, move));
    if (task) {
        // The redraw of everything is set on the task and not only done below, because the task
        // itself stays in the history after this method returns.
        task->Init(this, CSwapTracksTask::kCommand);
        task->SetRedrawAll(true);
    }
    // The order of the two tests matters: Swap is called only when there is a task. A failure of
    // either leaves the history untouched, and the task is freed on return.
    if (!task || !task->Swap()) {
        // Without memory for the copies nothing changed; the user learns that the command was abandoned.
        ShowMessageRes(kMessageStop, kVesDocCommandsOutOfMemoryMessage);
        return FALSE;
    }
    // Only a swap that has been carried out is added to the history. The pointer here is empty
    // afterwards.
    AddUndoTask(std::move(task));
    // The pages are laid out before any window is told, so the tool windows and the panes show the
    // tracks in their new places. The panes are painted last.
    LayoutAllPages(TRUE);
    // This branch of DoCommand tells only the graphic window, so the track window is told
    // separately below. On its way the call also closes an open text edit and, when the transport
    // is stopped, hides the cursor.
    DoCommand(kRefreshAll);
    NotifyToolWindow(kTrackWindow, kRefreshAll);
    RedrawPanes();
    return TRUE;
}

void CVesDoc::CopyThruSettings()
{
    // With the keyboard thru following the tracks, it takes the port, channel, patch and play transposition of the
    // voice the cursor is on; the application then applies them to the input ports.
    if (m_cursor.track < 0 || m_cursor.track >= m_score->GetTrackCount()) {
        return;
    }
    // This is a copy: the changes below have no effect until SetThru writes it back.
    CPreferences::Thru thru = GetPreferences().GetThru();
    if (!thru.follow) {
        return;
    }
    const CTrack* track = m_score->GetTrack(m_cursor.track);
    // The mask keeps the voice within 0 to 7, the voices a track is asked about here: 9 would
    // become 1.
    const int voice = m_cursor.voice & 7;
    // The voice's own transposition and the track's add up: 12 for the voice and -2 for the track
    // give 10.
    const auto transposition = static_cast<int16_t>(track->GetVoiceTranspose(voice) + track->GetPlayTransposition());
    // When nothing differs, neither the preferences are written nor the main window told, so
    // moving the cursor within one voice does not set up the input ports again each time.
    if (thru.port == track->GetVoiceDevice(voice) && thru.channel == track->GetVoiceChannel(voice) &&
        thru.patch == track->GetVoicePatch(voice) && thru.transposition == transposition) {
        return;
    }
    thru.port = track->GetVoiceDevice(voice);
    thru.channel = track->GetVoiceChannel(voice);
    thru.patch = track->GetVoicePatch(voice);
    thru.transposition = transposition;
    GetPreferences().SetThru(thru);
    // The message goes out after SetThru, because SendMessage returns only when the window has
    // handled it, and the handler should find the new settings. Without a main window the settings
    // are still stored.
    if (CWnd* main = AfxGetMainWnd()) {
        main->SendMessage(WM_COMMAND, kVoiceSettingsChanged, 0);
    }
}
