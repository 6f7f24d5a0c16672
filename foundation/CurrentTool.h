#pragma once

#include "foundation/CommandIds.h"
// What a click in a page pane will do: the current tool record that the palettes and the main tool bar write and
// the page panes, the insertion tools, the insert tasks and the status bar read. Beside it the quantize value
// the quantize button shows and the graphics pen the graphics palette edits.

#include <cstdint>

// Tool ids: 900 plus the main tool bar's button index; note-entry modes 921 and 922.
enum ToolId : uint16_t {
    kToolSelect = 900,
    kToolEraser = 901,
    kToolScale = 902,
    kToolNotes = 903,
    kToolDynamics = 904,
    kToolGroups = 905,
    kToolOrnaments = 906,
    kToolHeads = 907,
    kToolArticulations = 908,
    kToolGraphics = 909,
    kToolCapture = 910,
    kToolJazz = 911,
    kToolTablature = 912,
    kToolText = 913,
    kToolClefs = 914,
    kToolStaves = 915,
    kToolBarlines = 916,
    kToolQuantize = 917,
    kToolGuitar = 918,
    kToolExpressions = 919,
    kToolChords = 920,
    kEntryAccidental = 921,
    kEntryRest = 922,
};

static_assert(kToolSelect == Cmd::kToolButtons.first && kToolChords == Cmd::kToolButtons.last &&
              kEntryRest == Cmd::kToolsAndEntryModes.last);

// Application commands used as notifications.
constexpr unsigned kCmdToolChanged = Cmd::kToolChanged;
constexpr unsigned kCmdQuantizeChanged = Cmd::kQuantizeChanged;

struct CurrentToolRecord {
    uint16_t tool { kToolSelect };
    int16_t paletteCell { 0 };
    // Notes: 903 note, 922 rest, 921 accidental; guitar: index within a group (the kind of a new bend or barre);
    // otherwise 0.
    int16_t entryMode { 0 };
    int16_t noteValue { 3 };
    uint16_t dots { 0 };
    int16_t tupletNumber { 0 };
    int16_t tupletBase { 0 };
    uint8_t caution { 0 };
    uint8_t grace { 0 };
    // The share of a note's value an entered note plays, in percent.
    int16_t entryPercent { 90 };
};

// The graphics pen: line style 0-2, thickness in twentieths of a point, opacity 0 opaque / 1 transparent, arrows
// 0 none, 1 start, 2 end, 3 both; and the vibrato kind the guitar palette's pop-up chooses.
struct GraphicsPenState {
    int16_t lineStyle { 0 };
    int16_t thickness { 20 };
    int16_t opacity { 0 };
    int16_t arrows { 0 };
    int16_t vibrato { 0 };
};

CurrentToolRecord& CurrentTool();
GraphicsPenState& GraphicsPen();
// The quantize value (a note-value index, 2 half to 7 sixty-fourth; -1 none) read by recording and
// transcription.
int16_t& QuantizeSetting();
// The default tuplet a tuplet press arms (number and base), shared with the tuplet dialog.
int16_t& DefaultTupletNumber();
int16_t& DefaultTupletBase();

// The note-value button of a typed digit: 1 whole, 2 half, 4 quarter, 8 eighth, 6 sixteenth, 5 thirty-second;
// -1 for any other character.
int DigitKeyToNoteButton(int character);
