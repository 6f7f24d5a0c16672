#pragma once
// The decisions of a page pane's mouse handling, kept apart from the window so that each can be checked on its
// own: whether the pane selects instead of using the tool, which cursor it shows, what a left click with the
// current tool and cell makes (a task or tool of some class, a document command, or work done at once), and
// which entries of the right-click menu are enabled. The pane fills the situation from its hit tests and the
// document, asks for a plan, and carries the plan out through the tool factory and the document.

#include <cstdint>

#include "foundation/CommandIds.h"
#include "foundation/ModifierKeys.h"

// Hover kinds of the page pane's mouse-over hit test.
enum HoverKind : int16_t {
    kHoverNothing = 0,
    kHoverBarItem = 1,
    kHoverBarPart = 2,
    kHoverBracket = 3,
    kHoverIndicator = 4,
    kHoverTrack = 5,
    kHoverStaff = 6,
    kHoverTitle = 7,
};

// Hit part codes of the last item hit test.
constexpr int16_t kHitHead = 903;
constexpr int16_t kHitAccidental = 921;
constexpr int16_t kHitBarPartPlain = 1;
constexpr int16_t kHitBarNumber = 3;

// Cursor resources the pane shows; 0 is the standard arrow and -1 leaves the cursor as it is.
enum PageCursor : int {
    kCursorUnchanged = -1,
    kCursorArrow = 0,
    kCursorCrossHair = 501,
    kCursorSelectInstead = 502,
    kCursorEraser = 503,
    kCursorScale = 504,
    kCursorBelowStaff = 507,
    kCursorAboveStaff = 508,
    kCursorOpenHand = 511,
    kCursorText = 512,
};

// Commands a click passes to the document or after its task.
namespace PageCommand {
constexpr uint32_t kAddAccidental = Cmd::kAddAccidental;
constexpr uint32_t kBracket = Cmd::kPlaceBracket;
constexpr uint32_t kAddMark = Cmd::kAddMark;
constexpr uint32_t kAddSymbol = Cmd::kPlaceSymbol;
constexpr uint32_t kDeleteAccidental = Cmd::kDeleteAccidental;
constexpr uint32_t kDeleteMeasurePart = Cmd::kDeleteMeasurePart;
constexpr uint32_t kDeleteBracket = Cmd::kDeleteBracket;
constexpr uint32_t kDeleteEnding = Cmd::kDeleteEnding;
constexpr uint32_t kDeletePageText = Cmd::kDeletePageText;
constexpr uint32_t kDeleteTrack = Cmd::kDeleteTrack;
constexpr uint32_t kEraseItem = Cmd::kEraseItem;
constexpr uint32_t kBreakBarline = Cmd::kBreakBarline;
constexpr uint32_t kInsertTrack = Cmd::kInsertTrack;
constexpr uint32_t kScaleItem = Cmd::kScaleItem;
constexpr uint32_t kNotesChanged = Cmd::kRefreshSelection;
constexpr uint32_t kRebuildAll = Cmd::kRefreshAll;
constexpr uint32_t kScaleStaff = Cmd::kScaleStaff;
constexpr uint32_t kRubberBandDone = Cmd::kCopyThruSettings;
constexpr uint32_t kParentheses = Cmd::kAddParentheses;
constexpr uint32_t kNote = Cmd::kEnterNote;
constexpr uint32_t kDrag = Cmd::kDragItem;
constexpr uint32_t kEnding = Cmd::kDragEnding;
constexpr uint32_t kSetNoteHead = Cmd::kSetNoteHead;
// Ctrl-drag of a note whose record carries the high flag bit.
constexpr uint32_t kFlaggedNoteDrag = Cmd::kSetNoteHead;
constexpr uint32_t kSetTablatureHead = Cmd::kSetTablatureHead;
constexpr uint32_t kHarpPedal = Cmd::kPlaceHarpPedal;
constexpr uint32_t kSetupTrack = Cmd::kSetupTrack;
constexpr uint32_t kSetKey = Cmd::kSetKey;
constexpr uint32_t kSetMeter = Cmd::kSetMeter;
constexpr uint32_t kCut = Cmd::kCut;
constexpr uint32_t kCopy = Cmd::kCopy;
constexpr uint32_t kPaste = Cmd::kPaste;
constexpr uint32_t kClear = Cmd::kClear;
} // namespace PageCommand

// The class of object a click makes through the tool factory.
enum class TaskClass : uint8_t {
    kNone,
    kNoteTool,
    kDynamicTool,
    kCrescTool,
    kGraphicTool,
    kClefTool,
    kBracketTool,
    kBarlineTool,
    kSymbolTool,
    kBendTool,
    kExprTool,
    kChordTool,
    kHarpTool,
    kGroupTool,
    kMarkTool,
    kDragTask,
    kDragGroup,
    kDragTitleItem,
    kDragBracket,
    kDragIndicator,
    kDragEnding,
    // The own drag task (NewDragTask with the hit part) of the object named by the plan's drag source.
    kOwnDrag,
    kQuickNote,
    kTextTask,
};

// Whose own drag task a kOwnDrag plan asks for.
enum class DragSource : uint8_t { kHoverItem, kOttavaStart, kHoverBar, kTrack, kStaff };

// What lies under the mouse, as the mouse-over hit test left it.
struct PageHit {
    int16_t hoverKind { kHoverNothing };
    // The hover item and its type code (ItemType); no item leaves the rest unused.
    bool hasItem { false };
    uint8_t itemType { 0 };
    bool isBarItem { false };
    bool isEnding { false };
    int16_t hitPart { 0 };
    bool itemSelected { false };
    bool hitHeadSelected { false };
    // The high bit of the item record's flag byte.
    bool recordFlagHigh { false };
    // An ottava that is the second piece of its pair.
    bool secondOttava { false };
    // Bar-number records: whether the hovered bar has its own number, and the bar the record refers to.
    bool ownBarNumber { true };
    int32_t referredBar { 0 };
    // Eraser with nothing hit: the point is on the bar's left edge in the gap below a staff whose barlines
    // continue to the next visible staff.
    bool inBarlineGap { false };
    int16_t titleBlock { 0 };
    // The point against the hit staff: inside its area, above it or below it.
    bool insideStaff { false };
    bool aboveStaff { false };
    bool belowStaff { false };
};

// The rest of the situation a click is decided in.
struct ClickState {
    uint16_t tool { 900 };
    int16_t cell { 0 };
    int16_t entryMode { 0 };
    ModifierKeys keys {};
    int clickCount { 1 };
    int selectionCount { 0 };
    bool selectionHasNotes { false };
    // A single note is selected with more than one of its heads.
    bool manyHeadsOfOneNote { false };
    bool activationClick { false };
    // 0 stopped, 1 playing, 2 recording; and whether this document's score is the one playing.
    int transport { 0 };
    bool playingThisScore { false };
    bool textTaskOpen { false };
    // The cursor voice is not below the track's voice count.
    bool voiceBeyondTrack { false };
    bool pageHasStaves { true };
    // The page-drawing flag left by the last page draw.
    bool pageDrawFlag { false };
    int32_t barCount { 0 };
    int expressionLibraryCount { 0 };
    bool chordPaletteOpen { false };
    // A dialog the creator runs (symbol, expression) was cancelled.
    bool dialogCancelled { false };
};

// What a left click does, in the order the pane carries it out.
struct ClickPlan {
    bool swallowed { false };
    // While playing: only the cursor's staff moves to the point.
    bool moveCursorStaffOnly { false };
    bool handScroll { false };
    // An open text task turns the tool into the selection tool and ends the click.
    bool switchToSelectTool { false };
    // Select-instead with another tool: the tool is remembered and the selection tool used for this click.
    bool rememberTool { false };
    uint16_t effectiveTool { 900 };
    bool selectHoverContext { false };

    /// The creator's result
    TaskClass task { TaskClass::kNone };
    DragSource dragSource { DragSource::kHoverItem };
    uint32_t taskCommand { 0 };
    bool taskWithItem { false };
    // The hit item joins the selection / becomes the only selected item / a Shift-extension over a range.
    bool selectHitItem { false };
    bool extendSelection { false };
    bool rubberBand { false };
    bool editAt { false };
    // Ctrl on a bar part: flip the stored bar flag; cell 12 on a head: flip its parentheses.
    bool flipBarFlag { false };
    bool flipParentheses { false };
    // Eraser: the cursor moves to the ottava partner's bar / to the next visible staff.
    bool usePartner { false };
    bool moveToNextStaff { false };
    // Scale with nothing selected: staves are selected (the hovered one in staff mode, else by the point).
    bool selectStaves { false };
    bool staffMode { false };
    bool runSymbolDialog { false };
    bool runExpressionDialog { false };
    bool copyLibraryExpression { false };
    // Passed to the document after the creator's work; 0 none. With afterSelection set, only when the selection
    // (its notes, with needsNotes) is not empty once the rubber band and item selection are done; otherwise the
    // task is made (scale: the staves are selected instead).
    uint32_t docCommand { 0 };
    bool afterSelection { false };
    bool needsNotes { false };
    // Notes tool on a voice the track does not have: the track shows its message and nothing is entered.
    bool voiceMessage { false };
    // Passed after the task ran: 4331 when notes changed, 4332 after the clef tool.
    uint32_t afterCommand { 0 };
    bool changesNotes { false };
};

class CPageDispatch {
public:
    static bool IsNoteOrRest(uint8_t type);
    static bool IsNoteOrRaw(uint8_t type);
    static bool IsNoteRestOrRaw(uint8_t type);
    static bool IsTextType(uint8_t type);

    // Whether the pane selects what lies under the mouse instead of using the tool on it.
    static bool SelectInstead(const PageHit& hit, const ClickState& state);
    static int ChooseCursor(const PageHit& hit, const ClickState& state, bool selectInstead);
    // The note-entry marker shows only with the Notes tool, no select-instead and the point inside a staff.
    static bool ShowsEntryMarker(const PageHit& hit, const ClickState& state, bool selectInstead);

    // The whole left click: the early exits, the tool switch and the creator of the effective tool.
    static ClickPlan PlanClick(const PageHit& hit, const ClickState& state, bool selectInstead);
    // The creators alone, for the tool in state.tool.
    static void PlanCreator(const PageHit& hit, const ClickState& state, ClickPlan& plan);

    // Whether the click is located afresh by the score (true) or takes the hover record (false).
    static bool LocatesAfresh(const PageHit& hit, uint16_t tool, bool selectInstead);
    // The command to pass once the selection is known; 0 when the plan's task (or nothing) follows instead.
    static uint32_t FollowUpCommand(const ClickPlan& plan, bool selectionQualifies);

    // Shift-click ordering of (bar, position) ends.
    static int64_t RangeKey(int32_t bar, int32_t position) { return int64_t(bar) * 65536 + position; }
    struct SelectionEnd {
        int32_t staff { 0 };
        int32_t bar { 0 };
        int32_t position { 0 };
    };
    struct RangeEnds {
        // An empty selection and a bar item hit: that item alone is selected.
        bool selectOnlyHit { false };
        SelectionEnd from {};
        SelectionEnd to {};
        int32_t firstStaff { 0 };
        int32_t lastStaff { 0 };
    };
    static RangeEnds ExtendRange(bool selectionEmpty, bool barItemHit, const SelectionEnd& anchor,
                                 const SelectionEnd& cursor);

    // Right click with nothing hit: the command of the staff area under the point (clef 33007, key 34004,
    // meter 34005); 0 elsewhere. area: 1 clef, 2 key signature, 3 meter.
    static uint32_t AreaCommand(int area);

    // Pop-up menu 132's enabled states: Cut, Copy, Paste, Clear.
    struct MenuStates {
        bool cut, copy, paste, clear;
    };
    static MenuStates EditMenuStates(bool selectionEmpty, bool caretEnabled, bool clipboardHasData);

private:
    static void PlanSelect(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanEraser(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanScale(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanNotes(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanGroups(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanMarks(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanHeads(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanSymbolCell(const PageHit& hit, const ClickState& state, ClickPlan& plan);
    static void PlanExpression(const ClickState& state, ClickPlan& plan);
};
