#include "tests/scenarios/CommandTable.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "app/ShellResources.h"
#include "foundation/EmbeddedResources.h"

namespace scenario {

namespace {

using S = Selection;
using O = Outcome;
using P = Proof;

// One row per command id, or per block of ids that behave alike. Selections: the fixture holds notes in the
// first measures of both tracks, two pages and a saved path, and nothing is done on it before a shard starts.
const std::vector<CommandRow> kRows = {
    // File
    // The file dialogs by a path typed into them: the new score saved under a name, the fixture's copy opened, the
    // fixture saved as another file (the same bytes), the score exported as a MIDI file.
    { 57600, 57600, S::None, O::Writes, P::File, "VEP1", 0, 0, "new.brv", "Ctrl+S" },
    { 57601, 57601, S::None, O::Reads, P::File, "", 0, 0, "opened.brv" },
    { 57602, 57602, S::None, O::Closes, P::Unchanged, "the next row reopens the fixture" },
    { 57603, 57603, S::None, O::Quiet, P::Unchanged, "an unchanged score saved gives the same bytes" },
    { 57604, 57604, S::None, O::Writes, P::File, "VEP1", kAsSaved, 0, "saved-as.brv" },
    { 32800, 32800, S::None, O::Disabled, P::Disabled, "the score is as its file holds it" },
    // A spacing library laid in the user's library folder before the start: new scores take its table.
    { 32801, 32801, S::None, O::Loads, P::File, "Wide.lib" },
    { 32802, 32802, S::None, O::Writes, P::File, "MThd", 0, 0, "exported.mid" },
    // The cursor's track, ticked as the dialog opens, extracted with multi-measure rests turned off.
    { 32803, 32803, S::None, O::Extracts, P::File, "Extract Parts", 0, 0, "Parts", "Alt+m" },
    // The spacing table new scores copy: a cell of its grid (the middle) given 8 spaces.
    { 32810, 32810, S::None, O::Spaces, P::DialogOk, "Allotment Table", 0, 0, "", "#5 8 Right" },
    // The third entry given a 9 from the palette and replaced.
    { 32811, 32811, S::None, O::Keeps, P::DialogOk, "Chord Library", 0, 0, "", "", 0, "Chord Library (Times 14pt).lib" },
    // Key 42 (the grid's top row, in use in the shipped kit) taken out of use.
    { 32812, 32812, S::None, O::Keeps, P::DialogOk, "Drum Map", 0, 0, "", "", 0, "GM Drum Map.lib" },
    // The first expression's text lengthened.
    { 32814, 32814, S::None, O::Keeps, P::DialogOk, "Expression Library", 0, 0, " Kept", "", 0, "Expressions.lib" },
    // The first instrument's name lengthened.
    { 32815, 32815, S::None, O::Keeps, P::DialogOk, "Instrument Library", 0, 0, " Kept", "", 0, "Orchestra.lib" },
    // The paper turned landscape: the file keeps the printer's record, which the fixture lacks (turned back to
    // portrait, the record stays), and the score is marked modified.
    { 57606, 57606, S::None, O::DialogOk, P::DialogOk, "Print Setup", kKept, 0, "", "Alt+l", 0, "RPNT" },
    // The fixture's two pages printed to a PDF file by the path typed, its title on the first.
    { 57607, 57607, S::None, O::Prints, P::File, "printed.pdf", 2, 0, "Sonata" },
    // The recent list's first place: the fixture itself (opened at the start), which chosen is only brought forward.
    { 57616, 57616, S::None, O::Quiet, P::Unchanged, "the fixture, first on the recent list, is open already" },
    { 57665, 57665, S::None, O::Exit, P::Unchanged, "every shard ends through File > Exit" },
    // Edit
    { 57643, 57643, S::None, O::Disabled, P::Disabled, "nothing was done yet" },
    { 57644, 57644, S::None, O::Disabled, P::Disabled, "nothing was undone" },
    { 57635, 57635, S::All, O::Undoable, P::Edit, "" },
    { 57634, 57634, S::All, O::Quiet, P::Unchanged, "copies to the program's clipboard only" },
    { 57637, 57637, S::Copied, O::Undoable, P::Edit, "pastes what Copy took" },
    { 32872, 32872, S::Copied, O::Undoable, P::Edit, "merges what Copy took" },
    // Chords left out (the fixture has none): the notes are pasted as Paste pastes them.
    { 57639, 57639, S::Copied, O::DialogOk, P::DialogOk, "Paste Special", 0, 0, "", "Alt+c" },
    { 57632, 57632, S::All, O::Undoable, P::Edit, "" },
    { 57642, 57642, S::None, O::Quiet, P::Unchanged, "selects only" },
    { 32873, 32873, S::All, O::Undoable, P::Edit, "" },
    { 32874, 32874, S::All, O::Quiet, P::Unchanged, "every item of the fixture is visible already" },
    // A stroke drawn across the editor's graph, from low at the measure's start to high near its end.
    { 32875, 32875, S::All, O::DialogOk, P::DialogOk, "MIDI Data", 0, 0, "", "~10" },
    // Score
    { 33000, 33000, S::Cursor, O::DialogOk, P::DialogOk, "Insert Page", 0, 0, "2" },
    { 33001, 33001, S::Cursor, O::DialogOk, P::DialogOk, "Delete Page", 0, 0, "1" },
    // One system to the page: the systems per page checked, its count typed.
    { 33002, 33002, S::Cursor, O::DialogOk, P::DialogOk, "Layout Page", 0, 0, "1", "space Tab" },
    { 33003, 33003, S::Cursor, O::DialogOk, P::DialogOk, "Page Dimensions", 0, 0, "9" },
    { 33004, 33005, S::Cursor, O::Undoable, P::Edit, "" },
    { 33006, 33006, S::Cursor, O::DialogOk, P::DialogOk, "Hide/Show Staves", 0, 0, "", "Alt+a" },
    { 33007, 33007, S::Cursor, O::DialogOk, P::DialogOk, "Setup Track", 0, 0, "Oboe" },
    // Respacing shows no dialog: it always spreads the staves by the same fixed spacings.
    { 33008, 33008, S::Cursor, O::Undoable, P::Edit, "" },
    // The fixture holds a new score's layout, a fixed count of measures to a system; a recalculation fits the
    // measures to the page's width instead.
    { 33009, 33009, S::Cursor, O::Undoable, P::Edit, "" },
    { 33010, 33010, S::Cursor, O::Quiet, P::Unchanged, "a redraw changes nothing" },
    // The score's own spacing table: a cell of its grid (the middle) given 8 spaces. It is stored with the score,
    // with no step of the history; OK saves the table's library too, which the person names where it has no file.
    { 33011, 33011, S::Cursor, O::DialogOk, P::DialogOk, "Allotment Table", kKept, 0, "", "#5 8 Right", 0, "ALOT" },
    // A code picked in the strip (its middle) and its X offset typed: the map is stored with the score, with no
    // step of the history.
    { 33012, 33012, S::Cursor, O::DialogOk, P::DialogOk, "Font Map", kKept, 0, "5", "#7 Alt+x", 0, "FMAP" },
    // The sheet opens with its tabs holding the keys: the title's first line reached by its label's mnemonic.
    { 33013, 33013, S::Cursor, O::DialogOk, P::DialogOk, "Title Page Text", 0, 0, "Rondo", "Alt+l" },
    // Not a task, and not undone: the same dialog gives the spacing back.
    { 33014, 33014, S::Cursor, O::DialogOk, P::DialogOk, "Engraver Settings", kTypedBack, 0, "9" },
    // Measures
    { 34000, 34000, S::Cursor, O::DialogOk, P::DialogOk, "Insert Measure", 0, 0, "2" },
    { 34001, 34001, S::Cursor, O::DialogOk, P::DialogOk, "Delete Measure", 0, 0, "1" },
    { 34002, 34003, S::Cursor, O::Undoable, P::Edit, "" },
    // One sharp more: the key's scroll bar holds the keys as the dialog opens.
    { 34004, 34004, S::Cursor, O::DialogOk, P::DialogOk, "Set Key Signature", 0, 0, "", "Down" },
    { 34005, 34005, S::Cursor, O::DialogOk, P::DialogOk, "Set Meter", 0, 0, "3" },
    { 34006, 34006, S::Cursor, O::DialogOk, P::DialogOk, "Set Tempo", 0, 0, "90" },
    { 34007, 34007, S::Cursor, O::DialogOk, P::DialogOk, "Repeat", 0, 0, "", "Alt+s" },
    { 34008, 34008, S::Cursor, O::DialogOk, P::DialogOk, "Set Measure Number", 0, 0, "7" },
    { 34009, 34009, S::All, O::Undoable, P::Edit, "" },
    { 34010, 34010, S::Cursor, O::DialogOk, P::DialogOk, "Multi-measure Rest", 0, 0, "", "Alt+l" },
    { 34011, 34012, S::All, O::Undoable, P::Edit, "" },
    // Notes
    { 35000, 35000, S::All, O::DialogOk, P::DialogOk, "Transpose", 0, 0, "2" },
    // Set, on the property the dialog shows first: the value field is the third after the two lists.
    { 35001, 35001, S::All, O::DialogOk, P::DialogOk, "Modify Notes", 0, 0, "33", "Tab Tab Tab" },
    // To half notes: the fixture's quarters after the first move.
    { 35002, 35002, S::All, O::DialogOk, P::DialogOk, "Quantize", 0, 0, "", "Alt+a" },
    { 35100, 35101, S::All, O::Quiet, P::Unchanged, "the fixture's notes carry no marks or beams" },
    // Manually beams as Based on Meter does.
    { 35200, 35201, S::All, O::Quiet, P::Unchanged, "the fixture's notes are quarters: the meter beams none of them" },
    { 35202, 35205, S::All, O::Undoable, P::Edit, "" },
    { 35300, 35301, S::All, O::Undoable, P::Edit, "" },
    { 35302, 35302, S::All, O::DialogOk, P::DialogOk, "Insert Ottava", 0, 0, "", "Alt+b" },
    { 35303, 35303, S::All, O::DialogOk, P::DialogOk, "Set Tuplet", 0, 0, "5" },
    { 35304, 35305, S::All, O::Undoable, P::Edit, "" },
    { 35307, 35309, S::All, O::Undoable, P::Edit, "" },
    { 35400, 35401, S::All, O::Undoable, P::Edit, "" },
    { 35402, 35403, S::All, O::Undoable, P::Edit, "the fixture's first note has a sharp to respell" },
    { 35500, 35503, S::All, O::Undoable, P::Edit, "" },
    { 35505, 35505, S::All, O::Quiet, P::Unchanged, "every stem of the fixture shows already" },
    { 35506, 35506, S::All, O::DialogOk, P::DialogOk, "Set Stem Height", 0, 0, "5" },
    // Reset applies the height Set Stem Height chose earlier in the run (5 spaces, the row before): it changes the
    // stems, with a step of its own.
    { 35507, 35507, S::All, O::Undoable, P::Edit, "the height the row before chose" },
    { 35600, 35603, S::All, O::Undoable, P::Edit, "" },
    { 35700, 35709, S::All, O::Undoable, P::Edit, "" },
    { 35800, 35801, S::All, O::Undoable, P::Edit, "" },
    { 35802, 35802, S::Tablature, O::DialogOk, P::DialogOk, "Tablature Settings", 0, 0, "", "Alt+i" },
    { 35900, 35900, S::All, O::Quiet, P::Unchanged, "the selected items are in voice 1 already" },
    { 35901, 35907, S::All, O::Undoable, P::Edit, "" },
    { 37004, 37004, S::None, O::Window, P::Unchanged, "Lyrics", 0, 0, "", "", 14 }, // its Apply Lyric button
    { 37002, 37002, S::None, O::Window, P::Unchanged, "Graphic : ", 0, 0, "", "", 33192 }, // its bar's first tool
    { 37005, 37005, S::None, O::Window, P::Unchanged, "Step Input", 0, 0, "", "", 3 }, // its Options button
    // Options
    { 36001, 36001, S::Cursor, O::Toggle, P::Edit, "" },
    { 36002, 36002, S::Cursor, O::Quiet, P::Unchanged, "kept by the open score only, not in its file" },
    { 36003, 36004, S::Cursor, O::Toggle, P::Edit, "" },
    { 36005, 36007, S::Cursor, O::Quiet, P::Unchanged, "kept by the open score only, or a search that moves the cursor" },
    { 36008, 36010, S::Cursor, O::Toggle, P::Edit, "" },
    { 36011, 36013, S::Cursor, O::Quiet, P::Unchanged, "kept by the open score only, not in its file" },
    // Program settings, not in the score's file: the settings test reads them back after a restart. Hold Timing is
    // kept for the program's run only, and is off again after a restart.
    { 36100, 36105, S::None, O::Stored, P::Setting, "a program setting, not in the score's file" },
    { 36201, 36203, S::None, O::Stored, P::Setting, "a program setting, not in the score's file" },
    // The first click's velocity, clicked.
    { 36204, 36204, S::None, O::SettingDialog, P::Setting, "Metronome", 0, 0, "77", "#7" },
    { 36301, 36301, S::None, O::Quiet, P::Unchanged, "the fixture plays as recorded already" },
    { 36302, 36303, S::None, O::Choice, P::Edit, "", 36301 },
    { 36304, 36304, S::None, O::Toggle, P::Edit, "" },
    // Auto Transcribe, a preference: clicked, it is kept as the dialog is left.
    { 36400, 36400, S::None, O::SettingDialog, P::Setting, "Record Options", 0, 0, "", "#5" },
    // Kept in the program's settings and the user's instrument map, run where the machine has MIDI outputs.
    { 36401, 36401, S::None, O::MidiSetup, P::Setting, "MIDI Ports" },
    { 36402, 36402, S::None, O::MidiSetup, P::Setting, "Assign Instruments" },
    // Its last page (Libraries), reached by Ctrl+PageUp, and the check box that saves changed libraries by itself.
    { 36601, 36601, S::None, O::SettingDialog, P::Setting, "Preferences", 0, 0, "", "Ctrl+PageUp #8" },
    // View
    // The view's scale is kept in the score's file; the fixture was saved at 150%.
    { 38000, 38001, S::None, O::Choice, P::Edit, "", 38002 },
    { 38002, 38002, S::None, O::Quiet, P::Unchanged, "the fixture's own scale" },
    { 38003, 38003, S::None, O::Choice, P::Edit, "", 38002 },
    { 38004, 38006, S::None, O::Quiet, P::Unchanged, "the pages' arrangement on the screen, not in the score's file" },
    { 38007, 38011, S::None, O::Choice, P::Edit, "", 38002 },
    { 38012, 38012, S::None, O::DialogOk, P::DialogOk, "View Percentage", 38002, 0, "120" },
    { 38013, 38013, S::None, O::Choice, P::Edit, "", 38002 },
    // Window
    // The bars shown are kept with the window's placement: the settings test reads them back after a restart.
    { 37000, 37000, S::None, O::Stored, P::Setting, "the transport bar shows or hides on the main bar" },
    { 37010, 37011, S::None, O::Stored, P::Setting, "a tool bar shows or hides" },
    // The palettes the tool bar has no button for, shown with their cells.
    { 37006, 37006, S::None, O::Window, P::Unchanged, "Tablature", 0, 0, "", "", 1500 },
    { 37007, 37007, S::None, O::Window, P::Unchanged, "Guitar", 0, 0, "", "", 1600 },
    { 37008, 37008, S::None, O::Window, P::Unchanged, "Graphics", 0, 0, "", "", 2000 },
    { 37001, 37001, S::None, O::Window, P::Unchanged, "Track List : ", 0, 0, "", "", 0xE900 }, // its grid
    { 37003, 37003, S::None, O::Window, P::Unchanged, "Chord Input", 0, 0, "", "", 0xE900 }, // its grid
    // Help
    // No help text ships with the program: the box says so.
    { 57667, 57667, S::None, O::Says, P::Unchanged, "No help is available." },
    { 57664, 57664, S::None, O::Window, P::Unchanged, "About Brevano", 0, 0, "", "", 1246 }, // its version line
    // Accelerator only
    { 4400, 4400, S::Cursor, O::Window, P::Unchanged, "Debug", 0, 0, "", "", 0xE900 }, // its view of the items
    // The step-input window's Options menu, which shows only with the window open and notes entered by its keys:
    // StepMenuScenario runs these rows so (the edits judged by their saved bytes and one Undo, the stem forcings by
    // the stem of the next note entered, the accidental forcings by the same key saved as a sharp and as a flat).
    // The forcings themselves are the window's own, not in the score's file.
    { 24000, 24001, S::None, O::Quiet, P::Unchanged, "a step-input forcing for the notes entered next, not in the score's file" },
    { 24003, 24004, S::None, O::Quiet, P::Unchanged, "a step-input forcing for the notes entered next, not in the score's file" },
    { 24006, 24006, S::None, O::Undoable, P::Edit, "ties the last two notes entered" },
    { 24008, 24009, S::None, O::Undoable, P::Edit, "the measure before copied into the cursor's (to the score's end)" },
    // Main tool bar: the tools, and the quantize button's pop-up
    // Each tool with its palette's first cell, as a shard starts it, used once on the page where that cell is.
    // The selection tool drags the note entered there: it moves to another pitch.
    { 900, 900, S::Head, O::Dragged, P::ToolUsed, "", 0, 4 },
    // The eraser on a note the notes tool entered there first: the note goes.
    { 901, 901, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    // The scale tool's button gets no window on the main bar, and no key, menu item or palette makes it current.
    { 902, 902, S::None, O::Disabled, P::Disabled,
      "no button, key, menu item or palette makes the scale tool current" },
    { 903, 903, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 904, 904, S::None, O::Used, P::ToolUsed, "", 0, 14 },
    // The groups tool's first cell, its band over a note entered at the pitch of the one after it: a dotted tie.
    { 905, 905, S::Head, O::Banded, P::ToolUsed, "", 0, 3 },
    { 906, 906, S::None, O::Used, P::ToolUsed, "", 0, -4 },
    // The first cells of the heads and barlines are the plain ones: used where another cell was used first.
    { 907, 907, S::Head, O::Used, P::ToolUsed, "", 1403, 4 },
    { 908, 908, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    // The graphics and tablature tools, which have no button on the main bar, by their palettes' first cells.
    { 909, 909, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    // The capture tool has no button at all, and no key, menu item or palette makes it current.
    { 910, 910, S::None, O::Disabled, P::Disabled,
      "no button, key, menu item or palette makes the capture tool current" },
    { 911, 911, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    { 912, 912, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    { 913, 913, S::None, O::Typed, P::ToolUsed, "" },
    { 914, 914, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 915, 915, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 916, 916, S::None, O::Used, P::ToolUsed, "", 2301, 4 },
    // The quantize value is the program's, not the score's: its button shows it.
    { 917, 917, S::None, O::PopUp, P::Unchanged, "the quantize button shows the value chosen" },
    { 919, 919, S::None, O::Used, P::ToolUsed, "", 0, -4 },
    // Palettes: a cell picked makes its palette's tool current, which is then used once on the page at the row's
    // height (in half staff spaces below the top line); the value and accidental cells also act on a selection.
    { 1000, 1008, S::All, O::Undoable, P::Edit, "the selected notes take the value" },
    { 1009, 1019, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 1020, 1020, S::All, O::Undoable, P::Edit, "the selected notes become grace notes" },
    { 1021, 1021, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 1022, 1024, S::All, O::Undoable, P::Edit, "the selected notes take the accidental" },
    // The accidental cells for entry act on a note head: a click beside one enters nothing. Used on a note entered
    // there first; the natural's caution on a plain head changes it only by its brackets.
    { 1025, 1031, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    { 1032, 1032, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    // The cells that mark a note head, used on a note entered there first. The dotted tie and the glissandos take
    // the notes a band drawn with them holds: a note entered at the pitch of the next one (the space above the
    // middle line), which the dotted tie joins and the glissandos join to the next.
    { 1100, 1100, S::Head, O::Banded, P::ToolUsed, "", 0, 3 },
    { 1101, 1103, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    { 1104, 1105, S::Head, O::Banded, P::ToolUsed, "", 0, 3 },
    // On a selection the groups palette's tuplet asks for the tuplet's numbers.
    { 1106, 1106, S::All, O::DialogOk, P::DialogOk, "Set Tuplet", 0, 0, "5" },
    // The tuplet that asks for its numbers, for the two notes its band takes.
    { 1107, 1107, S::None, O::Banded, P::ToolUsed, "Tuplet" },
    { 1108, 1115, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 1200, 1214, S::None, O::Used, P::ToolUsed, "", 0, -4 },
    { 1300, 1332, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    // The heads act on a note head: used on a note entered there first.
    // The standard head, on a note whose head another cell changed first.
    { 1400, 1400, S::Head, O::Used, P::ToolUsed, "", 1403, 4 },
    { 1401, 1421, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    { 1500, 1525, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    { 1600, 1625, S::None, O::Used, P::ToolUsed, "", 0, -4 },
    { 1700, 1705, S::Head, O::Used, P::ToolUsed, "", 0, 4 },
    { 1706, 1711, S::None, O::Used, P::ToolUsed, "", 0, -4 },
    { 1800, 1817, S::None, O::Used, P::ToolUsed, "", 0, 14 },
    // A click with the text tool opens an editor: text typed in it is what changes the score.
    { 1900, 1903, S::None, O::Typed, P::ToolUsed, "" },
    { 2000, 2004, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    // The symbol cell asks for the symbol as the click lands: cancelled, nothing is placed.
    { 2005, 2005, S::None, O::Used, P::ToolUsed, "Font Symbol", 0, 4 },
    // The pen's cells open a pop-up of their choices; a click that does not move keeps the choice it shows.
    { 2006, 2009, S::None, O::Quiet, P::Unchanged, "the pen's pop-up, left on the choice it shows" },
    { 2100, 2108, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 2200, 2207, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    // The groupings of staves reach from the staff the press is on to the one the drag ends on.
    { 2208, 2211, S::None, O::Spanned, P::ToolUsed, "", 0, 4 },
    // The standard barline, where a double barline was put first.
    { 2300, 2300, S::None, O::Used, P::ToolUsed, "", 2301, 4 },
    { 2301, 2309, S::None, O::Used, P::ToolUsed, "", 0, 4 },
    { 2400, 2400, S::None, O::Quiet, P::Unchanged, "the expression list is at its top: scrolling up leaves it there" },
    { 2401, 2416, S::None, O::Used, P::ToolUsed, "", 0, -4 },
    { 2417, 2417, S::None, O::Quiet, P::Unchanged, "scrolls the expression list" },
    // Transport: Record, Play and Play From Beginning start it whether a MIDI port exists or not. The transport
    // bar's shard runs with a virtual MIDI output chosen at the start, the fixture's unknown ports sent to it.
    // Record takes a key played on a virtual keyboard after the count-in: the saved take holds a note of it, and
    // one Undo takes the take away.
    { 2500, 2500, S::None, O::Runs, P::Edit, "records until Stop" },
    { 2501, 2501, S::None, O::Quiet, P::Unchanged, "the transport is stopped already" },
    { 2502, 2502, S::None, O::Runs, P::Heard, "plays until Stop" },
    { 2503, 2503, S::None, O::Quiet, P::Unchanged, "Pause changes nothing; the transport bar keeps no button for it" },
    { 2504, 2504, S::None, O::Runs, P::Heard, "plays from the first measure until Stop" },
    // Text style: for the letters selected in the text being typed. The list boxes take another entry of theirs.
    { 2600, 2602, S::Typing, O::Styled, P::Edit, "bold, italic, underline" },
    { 2605, 2605, S::Typing, O::Styled, P::Edit, "flush left again after Align Center", 2606 },
    { 2606, 2607, S::Typing, O::Styled, P::Edit, "centred, flush right" },
    { 2608, 2608, S::Typing, O::Styled, P::Edit, "opaque" },
    { 2610, 2611, S::Typing, O::Styled, P::Edit, "another typeface, another size" },
};

std::string Resource(const char* name)
{
    const EmbeddedResource* r = FindEmbeddedResource(name);
    return r ? std::string(reinterpret_cast<const char*>(r->data), r->size) : std::string();
}

// A menu item's name as a person reads it: the mnemonic marks and the shortcut after the tab left out.
std::string ItemName(std::string text)
{
    const size_t tab = text.find("\\t");
    if (tab != std::string::npos)
        text.resize(tab);
    const size_t bar = text.find('|');
    if (bar != std::string::npos)
        text.resize(bar);
    std::erase(text, '&');
    return text;
}

size_t Indent(const std::string& line)
{
    return line.find_first_not_of(' ');
}

} // namespace

const std::vector<CommandRow>& CommandRows()
{
    return kRows;
}

const CommandRow* RowFor(int id)
{
    for (const CommandRow& row : kRows)
        if (id >= row.first && id <= row.last)
            return &row;
    return nullptr;
}

CommandRow ToolKeyRow(int id)
{
    // Used as its cell is used, where the cell's row proves itself so.
    const CommandRow* cell = RowFor(id);
    if (cell && (cell->outcome == Outcome::Used || cell->outcome == Outcome::Dragged ||
                 cell->outcome == Outcome::Banded || cell->outcome == Outcome::Spanned))
        return CommandRow { id, id, cell->selection, cell->outcome, Proof::ToolUsed, "", 0, cell->place };
    // A notes-palette cell whose click edits the selected notes (a value, an accidental, the grace note) is only
    // chosen by its key, for the notes tool's next click: a value or the grace note enters a note with it where the
    // tools are used; an accidental marks the head entered there first, the natural one the sharp's cell marked.
    if (cell && id >= 1000 && id < 1100 && cell->outcome == Outcome::Undoable) {
        constexpr int kSharp = 1022;
        constexpr int kNatural = 1024;
        const bool accidental = id >= kSharp && id <= kNatural;
        return CommandRow { id, id, accidental ? Selection::Head : Selection::None, Outcome::Used, Proof::ToolUsed, "",
                            id == kNatural ? kSharp : 0, 4 };
    }
    return CommandRow { id, id, Selection::None, Outcome::Tool, Proof::Pending, "" };
}

std::map<int, MenuPath> MenuPaths(unsigned menu)
{
    std::map<int, MenuPath> paths;
    std::istringstream in(ShellMenuText(menu));
    std::string line;
    std::vector<std::pair<size_t, std::string>> popups; // indent and name
    while (std::getline(in, line)) {
        const size_t indent = Indent(line);
        if (indent == std::string::npos)
            continue;
        const std::string body = line.substr(indent);
        while (!popups.empty() && popups.back().first >= indent)
            popups.pop_back();
        if (body.rfind("POPUP ", 0) == 0) {
            popups.emplace_back(indent, ItemName(body.substr(6)));
            continue;
        }
        if (body == "SEPARATOR" || body.empty() || !std::isdigit(static_cast<unsigned char>(body[0])))
            continue;
        const size_t space = body.find(' ');
        MenuPath path;
        for (const auto& popup : popups)
            path.names.push_back(popup.second);
        path.names.push_back(ItemName(body.substr(space + 1)));
        paths.emplace(std::stoi(body.substr(0, space)), path);
    }
    return paths;
}

std::map<int, std::string> PlainMenuItems(const char* file, unsigned menu)
{
    std::map<int, std::string> items;
    std::istringstream in(Resource(file));
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("MENU ", 0) == 0) {
            inside = line == "MENU " + std::to_string(menu);
            continue;
        }
        const size_t indent = Indent(line);
        if (!inside || indent == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[indent])))
            continue;
        const size_t space = line.find(' ', indent);
        items.emplace(std::stoi(line.substr(indent, space - indent)), ItemName(line.substr(space + 1)));
    }
    return items;
}

std::vector<Accelerator> Accelerators()
{
    std::vector<Accelerator> keys;
    std::istringstream in(Resource("shell-accelerators.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("ACCELERATORS", 0) == 0)
            continue;
        const size_t space = line.rfind(' ');
        std::string chord = line.substr(0, space);
        // The keypad's keys by the names the window system gives them.
        for (const auto& [said, x] : { std::pair<std::string, std::string> { "Num+", "KP_Add" }, { "Num-", "KP_Subtract" } })
            if (chord.size() >= said.size() && chord.compare(chord.size() - said.size(), said.size(), said) == 0)
                chord = chord.substr(0, chord.size() - said.size()) + x;
        keys.push_back({ chord, std::stoi(line.substr(space + 1)) });
    }
    return keys;
}

std::vector<ToolBarCells> ToolBars()
{
    std::vector<ToolBarCells> bars;
    std::istringstream in(Resource("toolbars.txt"));
    std::string word;
    while (in >> word) {
        if (word == "#") {
            std::string rest;
            std::getline(in, rest);
            continue;
        }
        if (word != "toolbar")
            continue;
        ToolBarCells bar {};
        int width = 0;
        int height = 0;
        in >> bar.bar >> width >> height;
        while (in >> word && word != "end") {
            if (word == "sep")
                continue;
            const size_t dash = word.find('-');
            const int first = std::stoi(word.substr(0, dash));
            const int last = dash == std::string::npos ? first : std::stoi(word.substr(dash + 1));
            for (int id = first; id <= last; ++id)
                bar.ids.push_back(id);
        }
        // The Graphic window's bar lives in that window, not the frame: its own scenario reaches it.
        if (bar.bar != 195)
            bars.push_back(bar);
    }
    return bars;
}

const std::vector<ToolKey>& ToolKeys()
{
    // The main tool bar's keys, and the notes palette's (its cells by their ids; the rest cell R gives is the
    // rest of the quarter note the palette starts with; P floats the palette, which the Notes row shows).
    static const std::vector<ToolKey> keys = {
        { "c", 900 },  { "e", 901 },  { "period", 1010 }, { "3", 1009 }, { "t", 1009 }, { "f", 1023 },
        { "g", 1020 }, { "n", 1024 }, { "s", 1022 },      { "r", 1014 }, { "1", 1001 }, { "2", 1002 },
        { "4", 1003 }, { "8", 1004 }, { "6", 1005 },      { "5", 1006 },
    };
    return keys;
}

std::vector<int> MainBarTools()
{
    // The scale, graphics, tablature, guitar and chords tools have no button there: a person reaches the middle
    // three by their palettes' cells (shown from the Window menu) and the chords tool by Window > Chords; the
    // capture tool has none either.
    std::vector<int> tools;
    for (int tool = 900; tool <= 920; ++tool)
        if (tool != 902 && tool != 909 && tool != 910 && tool != 912 && tool != 918 && tool != 920)
            tools.push_back(tool);
    return tools;
}

std::vector<int> AllCommandIds()
{
    std::set<int> ids;
    for (const unsigned menu : { 128U, 293U })
        for (const auto& [id, path] : MenuPaths(menu))
            ids.insert(id);
    for (const auto& [id, name] : PlainMenuItems("page-menus.txt", 132))
        ids.insert(id);
    for (const auto& [id, name] : PlainMenuItems("step-menus.txt", 136))
        ids.insert(id);
    for (const Accelerator& a : Accelerators())
        ids.insert(a.id);
    for (const ToolBarCells& bar : ToolBars())
        for (const int id : bar.ids)
            ids.insert(id);
    // The main tool bar's buttons carry the tools' ids, which its two resource places do not list.
    for (const int tool : MainBarTools())
        ids.insert(tool);
    for (const ToolKey& key : ToolKeys())
        ids.insert(key.id);
    return { ids.begin(), ids.end() };
}

} // namespace scenario
