/*
 * Decides what a mouse press on the page should do, without doing it: the functions read the hit
 * and the click state and answer with a value or a filled ClickPlan. SelectInstead comes first,
 * because its answer is an argument of ChooseCursor, ShowsEntryMarker, PlanClick and
 * LocatesAfresh, and the cursor matches the click only if they get the same one. PlanClick settles
 * the cases that come before any tool, then PlanCreator hands the plan to the planner of the
 * effective tool. FollowUpCommand reads the finished plan once the selection is known.
 */
#include "app/CPageDispatch.h"

#include "foundation/CommandIds.h"
#include "foundation/CurrentTool.h"
#include "score/ItemTypes.h"

namespace {

// Tools whose palette works on a note's head, so a head under the mouse is theirs rather than a selection.
bool WorksOnHeads(uint16_t tool)
{
    switch (tool) {
    case kToolGroups:
    case kToolOrnaments:
    case kToolHeads:
    case kToolArticulations:
    case kToolJazz:
    case kToolTablature:
    case kToolGuitar:
        return true;
    default:
        return false;
    }
}

// Tools that act on the hover record itself instead of locating the click afresh.
bool UsesHoverRecord(uint16_t tool)
{
    switch (tool) {
    case kToolEraser:
    case kToolScale:
    case kToolOrnaments:
    case kToolHeads:
    case kToolArticulations:
    case kToolJazz:
    case kToolTablature:
    case kToolText:
    case kToolGuitar:
        return true;
    default:
        return false;
    }
}

// Groups palette: the command of each cell; 0 for cells without one.
uint32_t GroupCommand(int16_t cell)
{
    static constexpr uint32_t kCommands[] = {
        Cmd::kDottedTie,      Cmd::kTie,
        Cmd::kDottedSlur,     Cmd::kSlur,
        Cmd::kGlissando,      Cmd::kGlissandoWavy,
        Cmd::kGroupsTuplet,   Cmd::kTuplet,
        Cmd::kAddOttavaUp,    Cmd::kAddOttavaDown,
        Cmd::kAddFullPedal,   Cmd::kAddHalfPedal,
        Cmd::kAddParentheses, 0,
        Cmd::kAddBrace,       Cmd::kAddBracket,
    };
    if (cell < 0 || cell >= static_cast<int16_t>(sizeof kCommands / sizeof kCommands[0]))
        return 0;
    return kCommands[cell];
}

void SetTask(ClickPlan& plan, TaskClass task, uint32_t command, bool withItem)
{
    // A later call replaces the earlier task whole. dragSource is not written here, so a planner
    // that needs it sets it beside the call.
    plan.task = task;
    plan.taskCommand = command;
    plan.taskWithItem = withItem;
}

} // namespace

bool CPageDispatch::IsNoteOrRest(uint8_t type)
{
    return type == kNoteItem || type == kRestItem;
}
bool CPageDispatch::IsNoteOrRaw(uint8_t type)
{
    return type == kNoteItem || type == kRawNoteItem;
}
bool CPageDispatch::IsNoteRestOrRaw(uint8_t type)
{
    return IsNoteOrRest(type) || type == kRawNoteItem;
}
bool CPageDispatch::IsTextType(uint8_t type)
{
    return type == kTextItem || type == kPageTextItem;
}

bool CPageDispatch::SelectInstead(const PageHit& hit, const ClickState& state)
{
    // PlanSelect expects a title where there is no item, so this must stand before the hasItem
    // test, which would answer false.
    if (hit.hoverKind == kHoverTitle)
        return true;
    // The eraser and the scale tool act on whatever is hit; selecting instead would leave them nothing to do.
    if (!hit.hasItem || state.tool == kToolEraser || state.tool == kToolScale)
        return false;
    // Items other than notes and rests are selected, raw notes included. The exception is a text
    // item under the Text tool, which is left to that tool.
    if (!IsNoteOrRest(hit.itemType))
        return !(IsTextType(hit.itemType) && state.tool == kToolText);
    // The Notes tool selects a note or rest only in quick entry; otherwise the note is its own (accidentals).
    if (state.tool == kToolNotes)
        return state.entryMode == kToolNotes;
    // Cell 5 of the graphics palette works on the note itself, as PlanSymbolCell shows. For the
    // tools of WorksOnHeads the part hit decides: with kToolHeads a head gives false and another
    // part of the note gives true.
    const bool symbolCell = state.tool == kToolGraphics && state.cell == 5;
    return !symbolCell && (hit.hitPart != kHitHead || !WorksOnHeads(state.tool));
}

int CPageDispatch::ChooseCursor(const PageHit& hit, const ClickState& state, bool selectInstead)
{
    // The eraser and scale cursors come before selectInstead, because SelectInstead answers true
    // over a title even for these two tools.
    if (state.tool == kToolEraser)
        return kCursorEraser;
    if (state.tool == kToolScale)
        return kCursorScale;
    if (selectInstead)
        return kCursorSelectInstead;
    // With the chord palette open the Select tool skips this block and gets the cursors below. Alt
    // with Shift shows the open hand, the same keys that PlanClick turns into a hand scroll off an
    // item.
    if (state.tool == kToolSelect && !state.chordPaletteOpen) {
        if (!state.keys.alt)
            return kCursorArrow;
        return state.keys.shift ? kCursorOpenHand : kCursorUnchanged;
    }
    if (hit.hasItem && IsTextType(hit.itemType) && state.tool == kToolText)
        return kCursorText;
    if (hit.aboveStaff)
        return kCursorAboveStaff;
    if (hit.belowStaff)
        return kCursorBelowStaff;
    return kCursorCrossHair;
}

bool CPageDispatch::ShowsEntryMarker(const PageHit& hit, const ClickState& state, bool selectInstead)
{
    // The marker announces an entry, so it is left out where the click would select, such as over
    // a note in quick entry.
    return state.tool == kToolNotes && !selectInstead && hit.insideStaff;
}

ClickPlan CPageDispatch::PlanClick(const PageHit& hit, const ClickState& state, bool selectInstead)
{
    ClickPlan plan;
    plan.effectiveTool = state.tool;
    // The early returns are ordered by precedence, and each keeps the tool planners from running.
    // The Select tool is let through here, so its activating click still works on the page.
    if (state.activationClick && state.tool != kToolSelect) {
        plan.swallowed = true;
        return plan;
    }
    // No tool acts while transport is not 0. The click can at most move the cursor staff, and that
    // needs transport 1 with this score playing.
    if (state.transport != 0) {
        plan.moveCursorStaffOnly = state.playingThisScore && state.transport == 1;
        return plan;
    }
    if (state.keys.shift && state.keys.alt && !hit.hasItem) {
        plan.handScroll = true;
        return plan;
    }
    if (state.tool == kToolCapture)
        return plan;
    if (state.textTaskOpen) {
        plan.switchToSelectTool = true;
        return plan;
    }
    if (selectInstead && state.tool != kToolSelect) {
        plan.rememberTool = true;
        plan.effectiveTool = kToolSelect;
    }
    if (plan.effectiveTool != kToolSelect)
        plan.selectHoverContext = true;

    ClickState effective = state;
    // PlanCreator switches on state.tool, so it gets a copy holding the effective tool. With the
    // original state the chosen tool would act on an item that is meant to be selected.
    effective.tool = plan.effectiveTool;
    PlanCreator(hit, effective, plan);

    // PlanCreator must have run by now, since it sets changesNotes. A clef click asks for the full
    // rebuild in place of the notes command.
    if (plan.effectiveTool == kToolClefs)
        plan.afterCommand = PageCommand::kRebuildAll;
    else if (plan.changesNotes)
        plan.afterCommand = PageCommand::kNotesChanged;
    return plan;
}

bool CPageDispatch::LocatesAfresh(const PageHit& hit, uint16_t tool, bool selectInstead)
{
    // When nothing is selected instead, the eraser answers false on an item and true off one. The
    // clef tool is not in UsesHoverRecord, so it answers true in both cases.
    return !selectInstead && (!hit.hasItem || !UsesHoverRecord(tool));
}

void CPageDispatch::PlanCreator(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    switch (state.tool) {
    case kToolSelect:
        plan.changesNotes = state.selectionHasNotes || (hit.hasItem && IsNoteOrRaw(hit.itemType));
        PlanSelect(hit, state, plan);
        break;
    case kToolEraser:
        plan.changesNotes = hit.hasItem && IsNoteRestOrRaw(hit.itemType);
        PlanEraser(hit, state, plan);
        break;
    case kToolScale:
        PlanScale(hit, state, plan);
        break;
    case kToolNotes:
        plan.changesNotes = true;
        PlanNotes(hit, state, plan);
        break;
    case kToolDynamics:
        SetTask(plan, state.cell < 14 ? TaskClass::kDynamicTool : TaskClass::kCrescTool, kToolDynamics, false);
        break;
    case kToolGroups:
        plan.changesNotes = true;
        PlanGroups(hit, state, plan);
        break;
    case kToolOrnaments:
    case kToolArticulations:
    case kToolJazz:
        PlanMarks(hit, state, plan);
        break;
    case kToolHeads:
    case kToolTablature:
        PlanHeads(hit, state, plan);
        break;
    case kToolGraphics:
        if (state.cell == 5)
            PlanSymbolCell(hit, state, plan);
        else
            SetTask(plan, TaskClass::kGraphicTool, kToolGraphics, true);
        break;
    case kToolText:
        SetTask(plan, TaskClass::kTextTask, 0, true);
        break;
    case kToolClefs:
        SetTask(plan, TaskClass::kClefTool, kToolClefs, false);
        break;
    case kToolStaves:
        if (state.cell < 8)
            plan.docCommand = PageCommand::kInsertTrack;
        else
            SetTask(plan, TaskClass::kBracketTool, PageCommand::kBracket, false);
        break;
    case kToolBarlines:
        // Cells 8 and 9 make an ending from the hit item, 5 to 7 a symbol, and the others, such as
        // 4 or 10, a barline.
        if (state.cell == 8 || state.cell == 9)
            SetTask(plan, TaskClass::kDragEnding, PageCommand::kEnding, true);
        else if (state.cell >= 5 && state.cell <= 7)
            SetTask(plan, TaskClass::kSymbolTool, PageCommand::kAddSymbol, false);
        else
            SetTask(plan, TaskClass::kBarlineTool, kToolBarlines, false);
        break;
    case kToolGuitar:
        // These two cells make a bend whatever was hit. The item is passed on for a note only, so
        // over a rest MakeTask hands the factory a null item.
        if (state.cell == 232 || state.cell == 233)
            SetTask(plan, TaskClass::kBendTool, kToolGuitar, hit.hasItem && hit.itemType == kNoteItem);
        else
            PlanMarks(hit, state, plan);
        break;
    case kToolExpressions:
        PlanExpression(state, plan);
        break;
    case kToolChords:
        SetTask(plan, TaskClass::kChordTool, kToolChords, false);
        break;
    default:
        break;
    }
}

void CPageDispatch::PlanSelect(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    const ModifierKeys& keys = state.keys;
    // With Shift over an item and nothing selected there is no range to extend, so the press goes
    // on like one without Shift until the plain-press test below.
    if (keys.shift && (state.selectionCount > 0 || !hit.hasItem)) {
        plan.extendSelection = true;
        return;
    }
    bool several = state.selectionCount > 1;
    int16_t kind = hit.hoverKind;
    const bool keySig = hit.hasItem && hit.itemType == kKeySigItem;
    if (!hit.hasItem) {
        if (kind == kHoverTitle) {
            if (state.clickCount == 2)
                plan.editAt = true;
            else {
                SetTask(plan, TaskClass::kDragTitleItem, PageCommand::kDrag, false);
                plan.dragSource = DragSource::kHoverItem;
            }
            return;
        }
        // Whatever hoverKind says, a press without an item must reach the rubber band at the end
        // and not one of the drags.
        kind = kHoverNothing;
    } else if (!keys.ctrl) {
        // Several heads of one note are dragged as a group even when selectionCount is 1.
        if (state.manyHeadsOfOneNote)
            several = true;
        // This stands before selectHoverContext is set, so the group stays selected while it is
        // dragged. It also comes before the double-click test, so a double click on a group starts
        // a drag and no edit. Key signatures are kept out of group drags.
        if (hit.isBarItem && several && !keySig) {
            SetTask(plan, TaskClass::kDragGroup, PageCommand::kDrag, true);
            return;
        }
    }
    if (hit.hasItem && IsNoteOrRaw(hit.itemType) && keys.ctrl && hit.recordFlagHigh) {
        SetTask(plan, TaskClass::kDragTask, PageCommand::kFlaggedNoteDrag, true);
        return;
    }
    if (hit.hasItem && !keys.ctrl)
        plan.selectHoverContext = true;
    if (state.clickCount == 2) {
        // Without Ctrl the item's own edit, with a rubber band when it does nothing; with Ctrl nothing.
        plan.editAt = !keys.ctrl;
        return;
    }
    // Flipping the flag ends the plan, so no bar drag starts. Without pageDrawFlag a Ctrl press
    // goes on to the drags below.
    if (kind == kHoverBarPart && keys.ctrl && state.pageDrawFlag) {
        plan.flipBarFlag = true;
        return;
    }
    if (!keys.shift && !keys.ctrl) {
        if (!hit.hasItem) {
            plan.selectHoverContext = true;
            several = false;
        } else if (hit.isBarItem && (!IsNoteOrRest(hit.itemType) || hit.hitPart == kHitHead) &&
                   (!hit.itemSelected || (IsNoteOrRaw(hit.itemType) && !hit.hitHeadSelected))) {
            plan.selectHoverContext = true;
            several = false;
        }
    }
    // Without staves none of the drags below nor the rubber band is planned, but the selecting
    // already decided stays in the plan.
    if (!state.pageHasStaves)
        return;
    switch (kind) {
    case kHoverBarItem:
        // A group gets this far only with Ctrl held; without Ctrl the same test has already
        // returned above.
        if (hit.isBarItem && several && !keySig)
            SetTask(plan, TaskClass::kDragGroup, PageCommand::kDrag, true);
        else {
            SetTask(plan, TaskClass::kOwnDrag, PageCommand::kDrag, true);
            // An ottava is dragged by the start of its pair, whichever end was hit, so MakeTask
            // takes dragObject instead of item.
            plan.dragSource = hit.itemType == kOttavaItem ? DragSource::kOttavaStart : DragSource::kHoverItem;
        }
        break;
    case kHoverBarPart:
        if (hit.hasItem && IsTextType(hit.itemType))
            SetTask(plan, TaskClass::kDragTask, PageCommand::kDrag, true);
        else {
            SetTask(plan, TaskClass::kOwnDrag, PageCommand::kDrag, true);
            plan.dragSource = DragSource::kHoverBar;
        }
        break;
    case kHoverBracket:
        SetTask(plan, TaskClass::kDragBracket, PageCommand::kDrag, true);
        break;
    case kHoverIndicator:
        SetTask(plan, TaskClass::kDragIndicator, PageCommand::kDrag, true);
        break;
    case kHoverTrack:
        SetTask(plan, TaskClass::kOwnDrag, PageCommand::kDrag, true);
        plan.dragSource = DragSource::kTrack;
        break;
    case kHoverStaff:
        SetTask(plan, TaskClass::kOwnDrag, PageCommand::kDrag, true);
        plan.dragSource = DragSource::kStaff;
        break;
    default:
        plan.rubberBand = true;
        plan.docCommand = PageCommand::kRubberBandDone;
        break;
    }
}

void CPageDispatch::PlanEraser(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    // A press that misses can still break a barline, provided it falls in the barline gap;
    // elsewhere the eraser does nothing.
    if (!hit.hasItem || hit.hoverKind == kHoverNothing) {
        if (hit.inBarlineGap) {
            plan.moveToNextStaff = true;
            plan.docCommand = PageCommand::kBreakBarline;
        }
        return;
    }
    // Tested before the switch, so that no hover kind can lead to erasing a kMultiRestItem.
    if (hit.itemType == kMultiRestItem)
        return;
    switch (hit.hoverKind) {
    case kHoverStaff:
        plan.docCommand = PageCommand::kDeleteTrack;
        return;
    case kHoverBracket:
        plan.docCommand = PageCommand::kDeleteBracket;
        return;
    case kHoverBarPart: {
        if (hit.hitPart == kHitBarPartPlain)
            return;
        // The referred bar comes from the stored record: it must lie inside the score at both ends.
        if (hit.hitPart == kHitBarNumber && !hit.ownBarNumber &&
            (hit.referredBar < 0 || hit.referredBar >= state.barCount))
            return;
        // With 10 bars, a referred bar from 0 to 9 gets here, while -1 or 10 has returned. Text
        // and tempo items are tested before isEnding, so they are erased as items even if both
        // hold.
        uint32_t command = PageCommand::kDeleteMeasurePart;
        if (IsTextType(hit.itemType) || hit.itemType == kTempoItem)
            command = PageCommand::kEraseItem;
        else if (hit.isEnding)
            command = PageCommand::kDeleteEnding;
        plan.docCommand = command;
        return;
    }
    case kHoverTrack:
        return;
    default:
        break;
    }
    // From here the item type decides. A hit on an accidental asks for kDeleteAccidental in place
    // of kEraseItem, so the note itself is not erased. The second item of an ottava pair hands the
    // erasing over to its partner.
    if (hit.itemType == kPageTextItem)
        plan.docCommand = PageCommand::kDeletePageText;
    else if (IsNoteOrRaw(hit.itemType) && hit.hitPart == kHitAccidental) {
        plan.selectHitItem = true;
        plan.docCommand = PageCommand::kDeleteAccidental;
    } else if (hit.itemType == kOttavaItem && hit.secondOttava) {
        plan.usePartner = true;
        plan.docCommand = PageCommand::kEraseItem;
    } else
        plan.docCommand = PageCommand::kEraseItem;
}

void CPageDispatch::PlanScale(const PageHit& hit, const ClickState&, ClickPlan& plan)
{
    // The press first settles what is to be scaled: a rubber band off items, the staff on a staff
    // hit, otherwise the item itself.
    if (!hit.hasItem)
        plan.rubberBand = true;
    else if (hit.hoverKind == kHoverStaff)
        plan.staffMode = true;
    else
        plan.selectHitItem = true;
    // Decided once the selection is known: Cmd::kScaleItem on a selection, else the staves and Cmd::kScaleStaff.
    plan.afterSelection = true;
    plan.docCommand = PageCommand::kScaleItem;
    plan.selectStaves = true;
}

void CPageDispatch::PlanNotes(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    // Quick entry is settled before the voice test, so voiceBeyondTrack holds back the other entry
    // modes and not this one.
    if (state.entryMode == kToolNotes) {
        SetTask(plan, TaskClass::kQuickNote, 0, false);
        return;
    }
    if (state.voiceBeyondTrack) {
        plan.voiceMessage = true;
        return;
    }
    if (state.entryMode == kEntryAccidental) {
        // An accidental belongs to a head: clicked off a note it enters nothing (a note of the accidental's cell
        // would be no note value at all).
        if (hit.hasItem && IsNoteOrRaw(hit.itemType)) {
            plan.selectHitItem = true;
            plan.docCommand = PageCommand::kAddAccidental;
        }
        return;
    }
    // Of the three modes CNoteTools sets, kEntryRest is the one left here.
    SetTask(plan, TaskClass::kNoteTool, PageCommand::kNote, true);
}

void CPageDispatch::PlanGroups(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    // Taken before the table lookup, where cell 13 gives 0 and would end in a selection without a
    // command.
    if (state.cell == 13) {
        SetTask(plan, TaskClass::kHarpTool, PageCommand::kHarpPedal, true);
        return;
    }
    if (state.cell == 12 && hit.hasItem && hit.itemType == kNoteItem) {
        plan.flipParentheses = true;
        return;
    }
    const uint32_t command = GroupCommand(state.cell);
    plan.rubberBand = true;
    plan.selectHitItem = hit.hasItem;
    if (command == 0)
        return;
    plan.afterSelection = true;
    plan.docCommand = command;
    // These cells carry a task besides the command, while cells 0 to 7 work on the selection
    // alone. Cell 3 gives Cmd::kSlur and no task; cell 9 gives Cmd::kAddOttavaDown and a
    // kGroupTool task with the same command.
    const bool placedByDrag = (state.cell >= 8 && state.cell <= 12) || state.cell == 14 || state.cell == 15;
    if (placedByDrag)
        SetTask(plan, TaskClass::kGroupTool, command, false);
}

void CPageDispatch::PlanMarks(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    if (!hit.hasItem) {
        plan.rubberBand = true;
        plan.afterSelection = true;
        plan.needsNotes = true;
        plan.docCommand = PageCommand::kAddMark;
        // Jazz cells below 76 go to selected notes only: off an item, cell 75 gets no symbol task
        // and cell 76 does.
        if (!(state.tool == kToolJazz && state.cell < 76))
            SetTask(plan, TaskClass::kSymbolTool, PageCommand::kAddSymbol, false);
        return;
    }
    if (IsNoteOrRest(hit.itemType))
        SetTask(plan, TaskClass::kMarkTool, PageCommand::kAddMark, true);
}

void CPageDispatch::PlanHeads(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    // On an item that is neither note nor rest no flag is set here, but the command stays planned
    // and depends on the selection like the others.
    if (!hit.hasItem)
        plan.rubberBand = true;
    else if (IsNoteOrRest(hit.itemType))
        plan.selectHitItem = true;
    plan.afterSelection = true;
    plan.docCommand = state.tool == kToolHeads ? PageCommand::kSetNoteHead : PageCommand::kSetTablatureHead;
}

void CPageDispatch::PlanSymbolCell(const PageHit& hit, const ClickState& state, ClickPlan& plan)
{
    // The dialog's outcome arrives in the state. After a cancel the flag is still set, but the
    // plan has no task.
    plan.runSymbolDialog = true;
    if (state.dialogCancelled)
        return;
    if (!hit.hasItem)
        SetTask(plan, TaskClass::kSymbolTool, PageCommand::kAddSymbol, false);
    else if (IsNoteOrRest(hit.itemType))
        SetTask(plan, TaskClass::kMarkTool, PageCommand::kAddSymbol, true);
}

void CPageDispatch::PlanExpression(const ClickState& state, ClickPlan& plan)
{
    // With 12 library entries, cells 0 to 11 copy one, and -1 or 12 asks for the dialog. Both ways
    // end in the same task unless the dialog was cancelled.
    if (state.cell >= 0 && state.cell < state.expressionLibraryCount)
        plan.copyLibraryExpression = true;
    else {
        plan.runExpressionDialog = true;
        if (state.dialogCancelled)
            return;
    }
    SetTask(plan, TaskClass::kExprTool, kToolExpressions, false);
}

uint32_t CPageDispatch::FollowUpCommand(const ClickPlan& plan, bool selectionQualifies)
{
    // Plans without afterSelection run their command whatever is selected. For the others 0 means
    // that the selection does not fit and nothing is to be run.
    if (!plan.afterSelection)
        return plan.docCommand;
    return selectionQualifies ? plan.docCommand : 0;
}

CPageDispatch::RangeEnds CPageDispatch::ExtendRange(bool selectionEmpty, bool barItemHit, const SelectionEnd& anchor,
                                                    const SelectionEnd& cursor)
{
    RangeEnds ends;
    // There is nothing to extend yet, so the hit item becomes the selection and the ends and
    // staves are left as constructed.
    if (selectionEmpty && barItemHit) {
        ends.selectOnlyHit = true;
        return ends;
    }
    const bool anchorFirst = RangeKey(anchor.bar, anchor.position) <= RangeKey(cursor.bar, cursor.position);
    ends.from = anchorFirst ? anchor : cursor;
    ends.to = anchorFirst ? cursor : anchor;
    // Staves are ordered separately from the two ends: anchor staff 4 and cursor staff 2 give 2 to
    // 4, whichever end comes first.
    ends.firstStaff = anchor.staff < cursor.staff ? anchor.staff : cursor.staff;
    ends.lastStaff = anchor.staff < cursor.staff ? cursor.staff : anchor.staff;
    return ends;
}

uint32_t CPageDispatch::AreaCommand(int area)
{
    switch (area) {
    case 1:
        return PageCommand::kSetupTrack;
    case 2:
        return PageCommand::kSetKey;
    case 3:
        return PageCommand::kSetMeter;
    default:
        return 0;
    }
}

CPageDispatch::MenuStates CPageDispatch::EditMenuStates(bool selectionEmpty, bool caretEnabled, bool clipboardHasData)
{
    // The values are matched by position, so they must follow the member order of MenuStates.
    // Paste needs a caret and clipboard data and ignores the selection; the other three need a
    // selection.
    return { !selectionEmpty, !selectionEmpty, caretEnabled && clipboardHasData, !selectionEmpty };
}
