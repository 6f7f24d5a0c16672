// The page pane's decisions, each over a table of situations: what a left click with every tool and cell makes,
// which cursor shows, when the pane selects instead of using the tool, the Shift-click range, the right-click
// areas and the edit menu's enabled states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CPageDispatch.h"
#include "foundation/CurrentTool.h"
#include "score/ItemTypes.h"

namespace {

// Hits of the fixture page: what the mouse-over leaves for each thing on it.
PageHit Nothing()
{
    // A default hit: the rows use it for a click that meets no item, and tests switch on single
    // fields such as aboveStaff or inBarlineGap from here.
    return PageHit {};
}
// Base for most of the hits below, which change only the fields that set them apart. Part 1 is the
// default and serves as a part that is neither head nor accidental.
PageHit BarItem(uint8_t type, int16_t part = 1)
{
    PageHit hit;
    hit.hoverKind = kHoverBarItem;
    hit.hasItem = true;
    hit.itemType = type;
    hit.isBarItem = true;
    hit.hitPart = part;
    hit.insideStaff = true;
    return hit;
}
PageHit ChordHead()
{
    return BarItem(kNoteItem, kHitHead);
}
// Same item type as the head, different part. The part alone changes the outcome: under an
// ornament tool the head keeps the tool, while the stem makes the pane select instead.
PageHit ChordStem()
{
    return BarItem(kNoteItem, 1);
}
PageHit ChordAccidental()
{
    return BarItem(kNoteItem, kHitAccidental);
}
// Uses the head part, because mark tools accept a rest through its head just as they accept a
// note.
PageHit Rest()
{
    return BarItem(kRestItem, kHitHead);
}
PageHit Text()
{
    return BarItem(kTextItem);
}
PageHit TempoHit()
{
    return BarItem(kTempoItem);
}
PageHit OttavaStart()
{
    return BarItem(kOttavaItem);
}
// Both ends of an ottava share one item type; secondOttava marks the end. Dragging it must start
// from the pair's first item, and erasing it must go through the partner.
PageHit OttavaEnd()
{
    PageHit hit = BarItem(kOttavaItem);
    hit.secondOttava = true;
    return hit;
}
// Keeps the hover kind of a bar item but clears isBarItem, so the two fields disagree on purpose.
// The eraser answers with 4205 here, not with the 4207 it gives for an ottava or a rest.
PageHit PageTextHit()
{
    PageHit hit = BarItem(kPageTextItem);
    hit.isBarItem = false;
    return hit;
}
PageHit KeySig()
{
    return BarItem(kKeySigItem);
}
PageHit MultiRest()
{
    return BarItem(kMultiRestItem);
}
// Starts from a bar item and then overrides the kind and the flag, so insideStaff stays true for
// these hits as well.
PageHit Part(uint8_t type, int16_t part, bool ending = false)
{
    PageHit hit = BarItem(type, part);
    hit.hoverKind = kHoverBarPart;
    hit.isBarItem = false;
    hit.isEnding = ending;
    return hit;
}
PageHit Kind(int16_t kind)
{
    PageHit hit;
    hit.hoverKind = kind;
    hit.hasItem = true;
    // Staff hits carry a staff item; track, bracket and indicator hits all carry a track item, so
    // those three differ only in their hover kind.
    hit.itemType = kind == kHoverStaff ? kStaffItem : kTrackItem;
    return hit;
}
PageHit Title()
{
    // A title block is known by its number alone: hasItem stays unset, and the plans for it come
    // out without "+item".
    PageHit hit;
    hit.hoverKind = kHoverTitle;
    hit.titleBlock = 4;
    return hit;
}

// Fixes the sizes the limit cases rely on. With 20 bars, the valid bar indexes are 0 to 19; with 3
// library expressions, cells 0 to 2 are stored ones and cell 3 opens the dialog for a new one.
ClickState Tool(uint16_t tool, int16_t cell = 0, int16_t entryMode = 0)
{
    ClickState state;
    state.tool = tool;
    state.cell = cell;
    state.entryMode = entryMode;
    state.barCount = 20;
    state.expressionLibraryCount = 3;
    return state;
}

// The visible outcome of a plan as one line: the factory class with its command and whether the item goes
// along, the document command, and the marks of work done at once.
std::string Describe(const ClickPlan& plan)
{
    // Indexed by the numeric value of TaskClass, so the order must match the enum: "own" is entry
    // 21, for example. A new enumerator needs its name at the same place, or later names shift and
    // the last one reads past the array.
    static const char* const kNames[] = {
        "none",         "CNoteTool",      "CDynamicTool", "CCrescTool", "CGraphicTool", "CClefTool",
        "CBracketTool", "CBarlineTool",   "CSymbolTool",  "CBendTool",  "CExprTool",    "CChordTool",
        "CHarpTool",    "CGroupTool",     "CMarkTool",    "CDragTask",  "CDragGroup",   "CDragTitleItem",
        "CDragBracket", "CDragIndicator", "CDragEnding",  "own",        "CQuickNote",   "CTextTask"
    };
    // Indexed by the numeric value of the plan's drag source, under the same rule as the names
    // above.
    static const char* const kSources[] = { "item", "ottava-start", "bar", "track", "staff" };
    std::string out = kNames[static_cast<int>(plan.task)];
    if (plan.task == TaskClass::kOwnDrag)
        out += std::string("(") + kSources[static_cast<int>(plan.dragSource)] + ")";
    // Without a task, the command and item are left out, so those two fields go unchecked in rows
    // that begin with "none".
    if (plan.task != TaskClass::kNone) {
        out += " " + std::to_string(plan.taskCommand);
        if (plan.taskWithItem)
            out += " +item";
    }
    // "sel?" marks a command that waits for a selection, "cmd" one that is sent regardless. Ottava
    // cell 8 gives "sel?4325", while inserting a track gives "cmd 4312".
    if (plan.docCommand != 0)
        out += std::string(plan.afterSelection ? " sel?" : " cmd ") + std::to_string(plan.docCommand);
    // From here on each set flag adds its own word in this fixed order, and the expected strings
    // must list them the same way. A flag that is not set adds nothing, so a row also fails when a
    // plan does more than it should.
    if (plan.swallowed)
        out += " swallowed";
    if (plan.moveCursorStaffOnly)
        out += " staff-only";
    if (plan.handScroll)
        out += " hand";
    if (plan.switchToSelectTool)
        out += " to-select";
    if (plan.rememberTool)
        out += " remember";
    if (plan.rubberBand)
        out += " band";
    if (plan.selectHitItem)
        out += " select";
    if (plan.extendSelection)
        out += " extend";
    if (plan.editAt)
        out += " edit";
    if (plan.flipBarFlag)
        out += " flip-bar";
    if (plan.flipParentheses)
        out += " flip-parens";
    if (plan.usePartner)
        out += " partner";
    if (plan.moveToNextStaff)
        out += " next-staff";
    if (plan.staffMode)
        out += " staff-mode";
    if (plan.runSymbolDialog)
        out += " symbol-dlg";
    if (plan.runExpressionDialog)
        out += " expr-dlg";
    if (plan.copyLibraryExpression)
        out += " library";
    if (plan.voiceMessage)
        out += " voice-msg";
    // Comes last in the text. It is separate from the document command, so one plan can show both,
    // as "none cmd 4000 select then 4331" does.
    if (plan.afterCommand != 0)
        out += " then " + std::to_string(plan.afterCommand);
    return out;
}

// One situation and its complete expected line. The first field serves only as the message printed
// when the row fails.
struct DispatchRow {
    const char* what;
    PageHit hit;
    ClickState state;
    std::string expected;
};

// Works on a copy, so one row's change cannot reach another. The plain function pointer accepts
// only lambdas that capture nothing, which keeps each row complete in itself.
ClickState With(ClickState state, void (*change)(ClickState&))
{
    change(state);
    return state;
}

// Makes the select-instead decision first and feeds it to PlanClick, because the plan depends on
// it. Rows therefore test the two functions together.
std::string Plan(const PageHit& hit, const ClickState& state)
{
    return Describe(CPageDispatch::PlanClick(hit, state, CPageDispatch::SelectInstead(hit, state)));
}

// Goes through the tools group by group. Where a tool splits its cells, rows sit on both sides of
// the split: dynamics 13 and 14, jazz 75 and 76, expressions 2 and 3.
TEST(CPageDispatch, EveryToolAndCellMakesItsTaskOrCommand)
{
    // The same cell can lead to different results depending on the hit. Parentheses cell 12 over
    // nothing gives a CGroupTool with 4322 and a rubber band, but on a head it only flips the
    // parentheses. Symbol cell 5 makes a CSymbolTool over nothing and a CMarkTool with the item on
    // a stem. A cancelled dialog still shows its "-dlg" word, but no task follows.
    const std::vector<DispatchRow> rows = {
        // Notes: quick entry, a voice the track lacks, accidentals, otherwise the note tool.
        { "quick note in a staff", Nothing(), Tool(kToolNotes, 0, kToolNotes), "CQuickNote 0 then 4331" },
        { "rest entry", Nothing(), Tool(kToolNotes, 0, kEntryRest), "CNoteTool 6620 +item then 4331" },
        { "voice beyond the track", Nothing(),
          With(Tool(kToolNotes, 0, kEntryRest), [](ClickState& s) { s.voiceBeyondTrack = true; }),
          "none voice-msg then 4331" },
        { "accidental on a chord", ChordHead(), Tool(kToolNotes, 0, kEntryAccidental),
          "none cmd 4000 select then 4331" },
        // An accidental has no note value: off a note it enters nothing.
        { "accidental mode over nothing", Nothing(), Tool(kToolNotes, 0, kEntryAccidental), "none then 4331" },
        { "quick mode over a chord selects instead", ChordHead(), Tool(kToolNotes, 0, kToolNotes),
          "own(item) 4900 +item remember then 4331" },
        // Dynamics.
        { "dynamic cell 13", Nothing(), Tool(kToolDynamics, 13), "CDynamicTool 904" },
        { "hairpin cell 14", Nothing(), Tool(kToolDynamics, 14), "CCrescTool 904" },
        // Groups.
        { "harp pedals", Nothing(), Tool(kToolGroups, 13), "CHarpTool 4907 +item then 4331" },
        { "tie cell", Nothing(), Tool(kToolGroups, 1), "none sel?35300 band then 4331" },
        { "dotted tie cell", Nothing(), Tool(kToolGroups, 0), "none sel?4006 band then 4331" },
        { "ottava cell", Nothing(), Tool(kToolGroups, 8), "CGroupTool 4325 sel?4325 band then 4331" },
        { "ottava down cell", Nothing(), Tool(kToolGroups, 9), "CGroupTool 4326 sel?4326 band then 4331" },
        { "full pedal", Nothing(), Tool(kToolGroups, 10), "CGroupTool 4310 sel?4310 band then 4331" },
        { "half pedal", Nothing(), Tool(kToolGroups, 11), "CGroupTool 4311 sel?4311 band then 4331" },
        { "parentheses over nothing", Nothing(), Tool(kToolGroups, 12), "CGroupTool 4322 sel?4322 band then 4331" },
        { "parentheses on a head", ChordHead(), Tool(kToolGroups, 12), "none flip-parens then 4331" },
        { "brace", Nothing(), Tool(kToolGroups, 14), "CGroupTool 4323 sel?4323 band then 4331" },
        { "bracket", Nothing(), Tool(kToolGroups, 15), "CGroupTool 4324 sel?4324 band then 4331" },
        { "tuplet on a head", ChordHead(), Tool(kToolGroups, 6), "none sel?1106 band select then 4331" },
        { "cell without a command", Nothing(), Tool(kToolGroups, 16), "none band then 4331" },
        // Marks: ornaments, articulations, jazz, and the guitar's other cells.
        { "ornament on a head", ChordHead(), Tool(kToolOrnaments, 3), "CMarkTool 4007 +item" },
        { "articulation on a rest head", Rest(), Tool(kToolArticulations, 3), "CMarkTool 4007 +item" },
        { "ornament over nothing", Nothing(), Tool(kToolOrnaments, 3), "CSymbolTool 4009 sel?4007 band" },
        { "jazz low cell over nothing", Nothing(), Tool(kToolJazz, 75), "none sel?4007 band" },
        { "jazz cell 76 over nothing", Nothing(), Tool(kToolJazz, 76), "CSymbolTool 4009 sel?4007 band" },
        { "guitar mark cell on a head", ChordHead(), Tool(kToolGuitar, 4), "CMarkTool 4007 +item" },
        { "bend on a note", ChordHead(), Tool(kToolGuitar, 232), "CBendTool 918 +item" },
        { "bend over nothing", Nothing(), Tool(kToolGuitar, 233), "CBendTool 918" },
        // Heads.
        { "note head on a head", ChordHead(), Tool(kToolHeads, 2), "none sel?4903 select" },
        { "tablature head over nothing", Nothing(), Tool(kToolTablature, 2), "none sel?4904 band" },
        // Graphics and the symbol cell.
        { "graphic", Nothing(), Tool(kToolGraphics, 2), "CGraphicTool 909 +item" },
        { "symbol over nothing", Nothing(), Tool(kToolGraphics, 5), "CSymbolTool 4009 symbol-dlg" },
        { "symbol on a stem", ChordStem(), Tool(kToolGraphics, 5), "CMarkTool 4009 +item symbol-dlg" },
        { "symbol dialog cancelled", Nothing(),
          With(Tool(kToolGraphics, 5), [](ClickState& s) { s.dialogCancelled = true; }), "none symbol-dlg" },
        // Text, clefs, staves, barlines, expressions, chords, and the tools that do nothing.
        { "text entry", Nothing(), Tool(kToolText), "CTextTask 0 +item" },
        { "text entry on a text", Text(), Tool(kToolText), "CTextTask 0 +item" },
        { "clef", Nothing(), Tool(kToolClefs, 3), "CClefTool 914 then 4332" },
        { "insert track", Nothing(), Tool(kToolStaves, 7), "none cmd 4312" },
        { "staff bracket", Nothing(), Tool(kToolStaves, 8), "CBracketTool 4003" },
        { "first ending", Nothing(), Tool(kToolBarlines, 8), "CDragEnding 4901 +item" },
        { "second ending", Nothing(), Tool(kToolBarlines, 9), "CDragEnding 4901 +item" },
        { "repeat symbol", Nothing(), Tool(kToolBarlines, 6), "CSymbolTool 4009" },
        { "barline", Nothing(), Tool(kToolBarlines, 2), "CBarlineTool 916" },
        { "library expression", Nothing(), Tool(kToolExpressions, 2), "CExprTool 919 library" },
        { "new expression", Nothing(), Tool(kToolExpressions, 3), "CExprTool 919 expr-dlg" },
        { "expression dialog cancelled", Nothing(),
          With(Tool(kToolExpressions, 3), [](ClickState& s) { s.dialogCancelled = true; }), "none expr-dlg" },
        { "chord", Nothing(), Tool(kToolChords, 7), "CChordTool 920" },
        { "capture picture", Nothing(), Tool(kToolCapture), "none" },
        { "quantize", Nothing(), Tool(kToolQuantize), "none" },
        // Scale: an item, a staff, nothing.
        { "scale an item", TempoHit(), Tool(kToolScale), "none sel?4313 select" },
        { "scale a staff", Kind(kHoverStaff), Tool(kToolScale), "none sel?4313 staff-mode" },
        { "scale over nothing", Nothing(), Tool(kToolScale), "none sel?4313 band" },
    };
    // EXPECT lets the loop carry on after a mismatch, so one run reports every row that differs.
    for (const DispatchRow& row : rows)
        EXPECT_EQ(Plan(row.hit, row.state), row.expected) << row.what;
}

// The order of the steps matters because several can apply to one click. Two selected items turn a
// tempo drag into a group drag, yet a key signature is still dragged alone with three selected.
TEST(CPageDispatch, SelectionToolFollowsItsStepsInOrder)
{
    // Shortens the rows that start from the selection tool and change only some fields of the
    // state.
    auto sel = [](void (*change)(ClickState&)) { return With(Tool(kToolSelect), change); };
    // With ctrl held, this flag changes the result: a flagged note gives a CDragTask with 4903,
    // while the plain head keeps its own drag with 4900.
    PageHit flagged = ChordHead();
    flagged.recordFlagHigh = true;
    // Both the item and the head that was hit are selected. Together with manyHeadsOfOneNote this
    // gives a group drag without setting a selection count.
    PageHit selectedHead = ChordHead();
    selectedHead.itemSelected = true;
    selectedHead.hitHeadSelected = true;
    // "then 4331" follows the chord head rows but not the rest, tempo or text rows, so the
    // follow-up depends on what was hit and not just on the tool. "remember" appears only where
    // another tool was active and the pane selected instead.
    const std::vector<DispatchRow> rows = {
        { "chord head drags the chord", ChordHead(), Tool(kToolSelect), "own(item) 4900 +item then 4331" },
        { "rest", Rest(), Tool(kToolSelect), "own(item) 4900 +item" },
        { "tempo mark", TempoHit(), Tool(kToolSelect), "own(item) 4900 +item" },
        { "ottava end drags from the pair's start", OttavaEnd(), Tool(kToolSelect), "own(ottava-start) 4900 +item" },
        { "several selected drags the group", TempoHit(), sel([](ClickState& s) { s.selectionCount = 2; }),
          "CDragGroup 4900 +item" },
        { "several heads of one note", selectedHead, sel([](ClickState& s) { s.manyHeadsOfOneNote = true; }),
          "CDragGroup 4900 +item then 4331" },
        { "a key signature never drags the group", KeySig(), sel([](ClickState& s) { s.selectionCount = 3; }),
          "own(item) 4900 +item" },
        { "ctrl on a flagged note", flagged, sel([](ClickState& s) { s.keys.ctrl = true; }),
          "CDragTask 4903 +item then 4331" },
        { "ctrl on a plain note", ChordHead(), sel([](ClickState& s) { s.keys.ctrl = true; }),
          "own(item) 4900 +item then 4331" },
        { "double click edits", Text(), sel([](ClickState& s) { s.clickCount = 2; }), "none edit" },
        { "ctrl double click does nothing", Text(), sel([](ClickState& s) {
              // A double click alone edits the text; adding ctrl must cancel the edit without
              // falling back to a drag.
              s.clickCount = 2;
              s.keys.ctrl = true;
          }),
          "none" },
        { "double click on the title edits", Title(), sel([](ClickState& s) { s.clickCount = 2; }), "none edit" },
        { "title block drags", Title(), Tool(kToolSelect), "CDragTitleItem 4900" },
        { "ctrl on a bar part after a page draw", Part(kBarItemType, 1), sel([](ClickState& s) {
              // Flipping the bar flag is expected with both ctrl and pageDrawFlag set; the next
              // row has neither and drags the bar.
              s.keys.ctrl = true;
              s.pageDrawFlag = true;
          }),
          "none flip-bar" },
        { "bar part drags the bar", Part(kBarItemType, 1), Tool(kToolSelect), "own(bar) 4900 +item" },
        { "text part drags plainly", Part(kTextItem, 1), Tool(kToolSelect), "CDragTask 4900 +item" },
        { "bracket", Kind(kHoverBracket), Tool(kToolSelect), "CDragBracket 4900 +item" },
        { "indicator", Kind(kHoverIndicator), Tool(kToolSelect), "CDragIndicator 4900 +item" },
        { "track", Kind(kHoverTrack), Tool(kToolSelect), "own(track) 4900 +item" },
        { "staff", Kind(kHoverStaff), Tool(kToolSelect), "own(staff) 4900 +item" },
        { "nothing: rubber band", Nothing(), Tool(kToolSelect), "none cmd 4337 band" },
        { "shift over nothing extends", Nothing(), sel([](ClickState& s) { s.keys.shift = true; }), "none extend" },
        { "shift with a selection extends", TempoHit(), sel([](ClickState& s) {
              // Over an item, shift extends only when something is already selected. Over nothing,
              // the row above extends with no selection count set.
              s.keys.shift = true;
              s.selectionCount = 1;
          }),
          "none extend" },
        { "page without staves", TempoHit(), sel([](ClickState& s) { s.pageHasStaves = false; }), "none" },
        { "select-instead from the eraser's neighbour tool", TempoHit(), Tool(kToolDynamics),
          "own(item) 4900 +item remember" },
        { "a text under the text tool is the tool's", Text(), Tool(kToolText), "CTextTask 0 +item" },
        { "page text", PageTextHit(), Tool(kToolSelect), "own(item) 4900 +item" },
    };
    // The messages name the situation, since the expected strings repeat between rows.
    for (const DispatchRow& row : rows)
        EXPECT_EQ(Plan(row.hit, row.state), row.expected) << row.what;
}

// The eraser makes no task in any row: it sends a document command picked by what was hit, or does
// nothing, as for a track or a multi-measure rest.
TEST(CPageDispatch, EraserCommandsFollowWhatWasHit)
{
    // No item is hit, but the flag for the gap between staves is set. That is enough to send 4300
    // together with the move to the next staff.
    PageHit gap = Nothing();
    gap.inBarlineGap = true;
    // A bar number that refers to another bar is erased only if that bar exists. Index -1 lies
    // before the first bar, so nothing happens.
    PageHit numberBefore = Part(kBarNumberItem, kHitBarNumber);
    numberBefore.ownBarNumber = false;
    numberBefore.referredBar = -1;
    // Copied so that ownBarNumber stays false. Index 20 is the first one past a score of 20 bars.
    PageHit numberPast = numberBefore;
    numberPast.referredBar = 20;
    // Index 19 is the last bar of the score, so this one does send 4201.
    PageHit numberInside = numberBefore;
    numberInside.referredBar = 19;
    // Leaves ownBarNumber at its default. The reference of 500 is far out of range, and the
    // command is still expected, which shows that the reference is not consulted here.
    PageHit numberOwn = Part(kBarNumberItem, kHitBarNumber);
    numberOwn.referredBar = 500;
    // A bar part is sorted by its item type and by which part was hit: the plain part gives
    // nothing, part 2 gives 4201, and an ending gives 4203.
    const std::vector<DispatchRow> rows = {
        { "accidental", ChordAccidental(), Tool(kToolEraser), "none cmd 4200 select then 4331" },
        { "chord head", ChordHead(), Tool(kToolEraser), "none cmd 4207 then 4331" },
        { "rest", Rest(), Tool(kToolEraser), "none cmd 4207 then 4331" },
        { "ottava start", OttavaStart(), Tool(kToolEraser), "none cmd 4207" },
        { "ottava end goes through its partner", OttavaEnd(), Tool(kToolEraser), "none cmd 4207 partner" },
        { "page text", PageTextHit(), Tool(kToolEraser), "none cmd 4205" },
        { "multi-measure rest", MultiRest(), Tool(kToolEraser), "none" },
        { "staff", Kind(kHoverStaff), Tool(kToolEraser), "none cmd 4206" },
        { "bracket", Kind(kHoverBracket), Tool(kToolEraser), "none cmd 4202" },
        { "track", Kind(kHoverTrack), Tool(kToolEraser), "none" },
        { "plain bar part", Part(kBarItemType, kHitBarPartPlain), Tool(kToolEraser), "none" },
        { "bar part", Part(kBarItemType, 2), Tool(kToolEraser), "none cmd 4201" },
        { "text part", Part(kTextItem, 2), Tool(kToolEraser), "none cmd 4207" },
        { "tempo part", Part(kTempoItem, 2), Tool(kToolEraser), "none cmd 4207" },
        { "ending", Part(kJumperItem, 2, true), Tool(kToolEraser), "none cmd 4203" },
        { "referred bar before the score", numberBefore, Tool(kToolEraser), "none" },
        { "referred bar past the score", numberPast, Tool(kToolEraser), "none" },
        { "referred bar inside", numberInside, Tool(kToolEraser), "none cmd 4201" },
        { "own number ignores the reference", numberOwn, Tool(kToolEraser), "none cmd 4201" },
        { "nothing", Nothing(), Tool(kToolEraser), "none" },
        { "gap below a joined staff", gap, Tool(kToolEraser), "none cmd 4300 next-staff" },
    };
    for (const DispatchRow& row : rows)
        EXPECT_EQ(Plan(row.hit, row.state), row.expected) << row.what;
}

// These checks must run before any tool is looked at. Otherwise a click that merely activates the
// window could enter a rest, or a click during playback could start a drag.
TEST(CPageDispatch, ClickExitsComeBeforeTheTool)
{
    // The activation click is swallowed for the notes tool but acts normally for the selection
    // tool. An open text task turns a clef click into a switch to the selection tool, with no clef
    // task made.
    const std::vector<DispatchRow> rows = {
        { "activation click swallowed", Nothing(),
          With(Tool(kToolNotes, 0, kEntryRest), [](ClickState& s) { s.activationClick = true; }), "none swallowed" },
        { "activation click with the selection tool", TempoHit(),
          With(Tool(kToolSelect), [](ClickState& s) { s.activationClick = true; }), "own(item) 4900 +item" },
        { "playing this score moves the staff only", ChordHead(),
          With(Tool(kToolSelect),
               [](ClickState& s) {
                   // Transport 1 with this score playing moves the cursor's staff and nothing
                   // else. A later row leaves playingThisScore unset, and then the click does
                   // nothing at all.
                   s.transport = 1;
                   s.playingThisScore = true;
               }),
          "none staff-only" },
        { "recording moves nothing", ChordHead(),
          With(Tool(kToolSelect),
               [](ClickState& s) {
                   // Differs from the row above only in the transport value, 2 in place of 1, and
                   // that removes even the staff move.
                   s.transport = 2;
                   s.playingThisScore = true;
               }),
          "none" },
        { "another score playing", ChordHead(), With(Tool(kToolSelect), [](ClickState& s) { s.transport = 1; }),
          "none" },
        { "shift alt over nothing scrolls", Nothing(),
          With(Tool(kToolNotes, 0, kEntryRest),
               [](ClickState& s) {
                   // Shift and alt together scroll by hand only over nothing; the rest-entry tool
                   // is set here to show that it is passed over.
                   s.keys.shift = true;
                   s.keys.alt = true;
               }),
          "none hand" },
        { "shift alt over an item is a shift click", TempoHit(),
          With(Tool(kToolSelect),
               [](ClickState& s) {
                   // Over an item the same keys do not scroll. No selection count is set, so shift
                   // has nothing to extend and the click ends as an ordinary drag.
                   s.keys.shift = true;
                   s.keys.alt = true;
               }),
          "own(item) 4900 +item" },
        { "open text task", Nothing(), With(Tool(kToolClefs), [](ClickState& s) { s.textTaskOpen = true; }),
          "none to-select" },
    };
    for (const DispatchRow& row : rows)
        EXPECT_EQ(Plan(row.hit, row.state), row.expected) << row.what;
}

// Checks the select-instead decision and the cursor drawn from it side by side, so the pointer
// shows what a click would do.
TEST(CPageDispatch, CursorTableAndSelectInstead)
{
    struct CursorRow {
        const char* what;
        PageHit hit;
        ClickState state;
        // Listed apart from the cursor because one does not follow from the other: the eraser over
        // a title block selects instead but still shows the eraser.
        bool selectInstead;
        int cursor;
    };
    // Above and below the staff have cursors of their own, tested with the rest-entry tool; a
    // default hit has neither flag and gets the cross hair.
    PageHit above = Nothing();
    above.aboveStaff = true;
    PageHit below = Nothing();
    below.belowStaff = true;
    ClickState shiftAlt = Tool(kToolSelect);
    shiftAlt.keys.shift = shiftAlt.keys.alt = true;
    // Alt without shift leaves the cursor unchanged, whereas both keys together show the open
    // hand.
    ClickState altOnly = Tool(kToolSelect);
    altOnly.keys.alt = true;
    // An open chord palette gives the cross hair even with the selection tool, which shows the
    // arrow otherwise.
    ClickState chordOpen = Tool(kToolSelect);
    chordOpen.chordPaletteOpen = true;
    // A chord head shows how finely the decision depends on the tool. It belongs to the tool in
    // accidental mode and under ornaments, but the pane selects instead under quick entry,
    // dynamics and the selection tool.
    const std::vector<CursorRow> rows = {
        { "eraser over a tempo", TempoHit(), Tool(kToolEraser), false, kCursorEraser },
        { "eraser over a title block", Title(), Tool(kToolEraser), true, kCursorEraser },
        { "accidental mode over a head", ChordHead(), Tool(kToolNotes, 0, kEntryAccidental), false, kCursorCrossHair },
        { "scale over nothing", Nothing(), Tool(kToolScale), false, kCursorScale },
        { "tempo under the notes tool", TempoHit(), Tool(kToolNotes, 0, kEntryRest), true, kCursorSelectInstead },
        { "title block", Title(), Tool(kToolClefs), true, kCursorSelectInstead },
        { "selection tool", Nothing(), Tool(kToolSelect), false, kCursorArrow },
        { "selection tool over a chord", ChordHead(), Tool(kToolSelect), true, kCursorSelectInstead },
        { "shift alt", Nothing(), shiftAlt, false, kCursorOpenHand },
        { "alt alone", Nothing(), altOnly, false, kCursorUnchanged },
        { "chord palette open", Nothing(), chordOpen, false, kCursorCrossHair },
        { "text with the text tool", Text(), Tool(kToolText), false, kCursorText },
        { "above the staff", above, Tool(kToolNotes, 0, kEntryRest), false, kCursorAboveStaff },
        { "below the staff", below, Tool(kToolNotes, 0, kEntryRest), false, kCursorBelowStaff },
        { "in the staff", Nothing(), Tool(kToolClefs), false, kCursorCrossHair },
        { "head under an ornament tool", ChordHead(), Tool(kToolOrnaments), false, kCursorCrossHair },
        { "stem under an ornament tool", ChordStem(), Tool(kToolOrnaments), true, kCursorSelectInstead },
        { "head under the dynamics tool", ChordHead(), Tool(kToolDynamics), true, kCursorSelectInstead },
        { "stem under the symbol cell", ChordStem(), Tool(kToolGraphics, 5), false, kCursorCrossHair },
        { "head under quick entry", ChordHead(), Tool(kToolNotes, 0, kToolNotes), true, kCursorSelectInstead },
    };
    for (const CursorRow& row : rows) {
        // The computed value is passed on, not the expected one, so a wrong decision here may make
        // the cursor check fail as well.
        const bool instead = CPageDispatch::SelectInstead(row.hit, row.state);
        EXPECT_EQ(instead, row.selectInstead) << row.what;
        EXPECT_EQ(CPageDispatch::ChooseCursor(row.hit, row.state, instead), row.cursor) << row.what;
    }
}

// The first call meets every condition, and each later call breaks exactly one: the flag passed
// last, the hit inside a staff, then the tool.
TEST(CPageDispatch, EntryMarkerOnlyWithTheNotesToolInsideAStaff)
{
    PageHit inside = Nothing();
    inside.insideStaff = true;
    EXPECT_TRUE(CPageDispatch::ShowsEntryMarker(inside, Tool(kToolNotes, 0, kEntryRest), false));
    EXPECT_FALSE(CPageDispatch::ShowsEntryMarker(inside, Tool(kToolNotes, 0, kEntryRest), true));
    EXPECT_FALSE(CPageDispatch::ShowsEntryMarker(Nothing(), Tool(kToolNotes, 0, kEntryRest), false));
    EXPECT_FALSE(CPageDispatch::ShowsEntryMarker(inside, Tool(kToolClefs), false));
}

// Each end is given as staff, bar, position. Bars are compared first, and positions decide only
// within one bar.
TEST(CPageDispatch, ShiftClickRangeIsOrderedByBarThenPosition)
{
    using End = CPageDispatch::SelectionEnd;
    // With both flags set, just the hit item is selected; the two calls below set one flag each
    // and get a range.
    EXPECT_TRUE(CPageDispatch::ExtendRange(true, true, End { 0, 4, 10 }, End { 1, 2, 0 }).selectOnlyHit);
    // A position as large as a bar step must not outrank a later bar.
    const auto ends = CPageDispatch::ExtendRange(false, true, End { 3, 2, 65535 }, End { 1, 3, 0 });
    EXPECT_FALSE(ends.selectOnlyHit);
    // The end at position 65535 lies in bar 2 and must come before bar 3 at position 0. Folding
    // bar and position into one number with too small a step would swap them.
    EXPECT_EQ(ends.from.bar, 2);
    EXPECT_EQ(ends.to.bar, 3);
    // Staves are sorted on their own, apart from the bars: the range starts at the end on staff 3,
    // yet the first staff is 1.
    EXPECT_EQ(ends.firstStaff, 1);
    EXPECT_EQ(ends.lastStaff, 3);
    // Both ends lie in bar 5 and are given in reverse, so the positions have to be swapped to run
    // from 100 to 900.
    const auto sameBar = CPageDispatch::ExtendRange(true, false, End { 0, 5, 900 }, End { 0, 5, 100 });
    EXPECT_FALSE(sameBar.selectOnlyHit);
    EXPECT_EQ(sameBar.from.position, 100);
    EXPECT_EQ(sameBar.to.position, 900);
}

TEST(CPageDispatch, FollowUpCommandWaitsForTheSelection)
{
    // The heads tool plans a command that needs a selection, so 4903 comes back only when the
    // second argument is true; otherwise the result is 0, meaning no command.
    const ClickPlan heads = CPageDispatch::PlanClick(Nothing(), Tool(kToolHeads), false);
    EXPECT_EQ(CPageDispatch::FollowUpCommand(heads, true), 4903u);
    EXPECT_EQ(CPageDispatch::FollowUpCommand(heads, false), 0u);
    // Inserting a track does not wait for a selection, so its command comes back even when that
    // argument is false.
    const ClickPlan track = CPageDispatch::PlanClick(Nothing(), Tool(kToolStaves, 1), false);
    EXPECT_EQ(CPageDispatch::FollowUpCommand(track, false), 4312u);
}

// The area mapping and the menu states are plain functions of their arguments and can be checked
// without opening a menu.
TEST(CPageDispatch, RightClickAreasAndMenuStates)
{
    EXPECT_EQ(CPageDispatch::AreaCommand(1), 33007u);
    EXPECT_EQ(CPageDispatch::AreaCommand(2), 34004u);
    EXPECT_EQ(CPageDispatch::AreaCommand(3), 34005u);
    // Area 0 has no command, and 0 is the value that says so.
    EXPECT_EQ(CPageDispatch::AreaCommand(0), 0u);
    struct MenuRow {
        bool empty, caret, clipboard;
        bool cut, copy, paste, clear;
    };
    // Cut, Copy and Clear go together and need a selection. Paste needs the caret and the
    // clipboard at once, with or without a selection: the second row has no selection and still
    // enables it.
    const MenuRow rows[] = {
        { true, false, false, false, false, false, false }, { true, true, true, false, false, true, false },
        { false, true, false, true, true, false, true },    { false, false, true, true, true, false, true },
        { false, true, true, true, true, true, true },
    };
    for (const MenuRow& row : rows) {
        const auto states = CPageDispatch::EditMenuStates(row.empty, row.caret, row.clipboard);
        EXPECT_EQ(states.cut, row.cut);
        EXPECT_EQ(states.copy, row.copy);
        EXPECT_EQ(states.paste, row.paste);
        EXPECT_EQ(states.clear, row.clear);
    }
}

// A click may reuse what the mouse-over found or locate the item again. The eraser keeps an
// existing hover but locates afresh when there is none.
TEST(CPageDispatch, ClickLocatesAfreshUnlessTheToolUsesTheHover)
{
    EXPECT_TRUE(CPageDispatch::LocatesAfresh(Nothing(), kToolEraser, false));
    EXPECT_FALSE(CPageDispatch::LocatesAfresh(TempoHit(), kToolEraser, false));
    // Same tempo hit, now under the notes tool: it is located again unless the last flag is set,
    // as the next line shows.
    EXPECT_TRUE(CPageDispatch::LocatesAfresh(TempoHit(), kToolNotes, false));
    EXPECT_FALSE(CPageDispatch::LocatesAfresh(TempoHit(), kToolNotes, true));
}

} // namespace
