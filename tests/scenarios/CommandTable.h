#pragma once
// The table of every command a person can reach (menu items, accelerators, palette and tool bar cells, tool keys)
// with what each must do, and how each is reached, derived from the program's own resources.

#include <map>
#include <string>
#include <vector>

namespace scenario {

// What must be so before a row runs.
enum class Selection {
    None,   // nothing prepared: the score as the earlier rows left it, at the same bytes
    Cursor, // the selection tool, then a click in a measure of the first staff (the insertion cursor placed there)
    All,    // as Cursor, then Edit > Select All by its keys (Ctrl+A)
    Copied, // everything copied (Ctrl+A, Ctrl+C), then as Cursor: the clipboard holds the score's items
    Typing, // the Text tool, a click above the first staff, "Hello" typed and selected (Shift+Home): a text being
            // edited in place, the text-style bar shown
    Tablature, // as Cursor, then a tablature staff put under the first staff (the staves palette's sixth cell, a
               // click below its middle line) and the first staff's notes taken in a rubber band; the file saved then
               // is what the row's bytes are judged against
    Head, // a note entered with the notes tool where the row's tool is then used (the place the Used outcome names,
          // at the row's height), the file saved then being what the row's bytes are judged against
};

// What a person sees when the row runs.
enum class Outcome {
    Disabled, // its menu item or button is disabled; `note` says why
    Undoable, // the saved bytes change; one Edit > Undo gives them back byte for byte
    Toggle,   // a setting kept in the file: the saved bytes change; running it again gives them back
    Choice,   // one of a group of choices kept in the file: the saved bytes change; choosing `restoredBy` gives
              // them back
    Dialog,   // a window titled `note` opens; Escape closes it and the bytes stay as they were
    DialogOk, // a window titled `note` opens; `keys` pressed, `typed` typed over the field then holding the keys
              // (the first, without `keys`) and Escape leave the bytes as they were; run again, the same keys and
              // Return (OK) change them, and one Edit > Undo (or, with `restoredBy`, that choice) gives them back
    Window,   // a tool window titled `note` shows
    PopUp,    // a grid pops up while its button is held; the pointer let go on its first cell, the button shows the
              // value chosen, and let go on the fourth (a fresh start's value), as before; the bytes, the Undo item
              // and the modified mark stay as they were
    Tool,     // its button shows pressed (its tool or cell is the current one)
    Used,     // as Tool, then one click on the page (the second beat of the measure before the last of the first
              // staff, at the height `place` names): the saved bytes change and one Edit > Undo gives them back.
              // With `note`, the click opens the dialog so titled: Escape places nothing, and clicked again, its
              // OK places the item
    Dragged,  // as Tool, then the note entered first (Selection::Head) pressed where `note` says and dragged two
              // staff spaces up before the release: the saved bytes change and one Edit > Undo gives them back
    Banded,   // as Tool, then the tool's rubber band drawn over the first staff's measure before the last, from a
              // little left of its second beat to its end: the notes there taken together (with Selection::Head, a
              // note entered at the second beat at the height `place` names first); the saved bytes change and one
              // Edit > Undo gives them back. With `note`, as Used with it
    Spanned,  // as Tool, then a press on the first staff where Used clicks, dragged down to the middle line of the
              // staff under it before the release: the saved bytes change and one Edit > Undo gives them back
    Typed,    // as Tool, then a click above the first staff's measure before the last opens the page's editor,
              // "Hello" is typed and a click on blank paper ends the edit: the saved bytes change and one Edit > Undo
              // gives them back
    Runs,     // the transport runs: its button shows pressed until Stop, by its button, ends it; the saved bytes are
              // then as they were, or one Edit > Undo gives them back
    Stored,   // a program setting: its menu item's check mark changes, and the saved bytes, the Undo item and the
              // modified mark do not; run again, the mark is as before. The settings test reads each back after a
              // restart of the program.
    SettingDialog, // a program setting's dialog titled `note`: `keys` pressed, `typed` typed over the field then
                   // holding the keys, and Escape leave the saved bytes, the Undo item and the modified mark as they
                   // were; the settings test presses OK on the same change and, after a restart, finds the field
                   // showing what was typed. With nothing to type and a check box clicked last ("#8"), the box's
                   // changed mark is what is kept and read back after the restart.
    MidiSetup, // a MIDI setting's dialog titled `note`, run with two virtual MIDI outputs of which the person chose
               // the first at the start: MIDI Ports gets the second output clicked into its choice, Assign
               // Instruments the last port's last channel given the list's last instrument. Escape leaves the saved
               // bytes, the Undo item, the modified mark and what the dialog shows when opened again as they were;
               // the MIDI settings test presses OK on the same change and, after a restart, finds the dialog
               // showing it.
    Says,     // a message box saying `note` shows; its OK closes it, and the saved bytes, the Undo item and the
              // modified mark stay as they were
    Quiet,    // nothing a saved file or a new window shows (a view or a display-only setting); the program goes on
    Styled,   // for the text being typed (Selection::Typing): once a click on blank paper ends the edit, the saved
              // bytes differ from those of the same text typed without it, and one Edit > Undo gives the fixture's
              // back; with `restoredBy`, that cell is chosen first and this one gives the text as typed back
    Closes,   // the score window closes and its file keeps its bytes
    Writes,   // a file dialog (after `keys`, pressed in the window the command left active): Escape writes nothing;
              // then `typed` (a name in the run's folder) typed into it and Return write that file, which begins
              // with the bytes `note` names (with `restoredBy` kAsSaved: holds exactly what Save writes for the
              // fixture)
    Reads,    // a file dialog: Escape opens nothing; then the path of `typed` (a copy of the fixture laid in the
              // run's folder before the program started) typed into it and Return open a score window named after
              // it whose page shows its staves
    Exit,     // File > Exit: every shard ends through it
    Loads,    // a file dialog in the user's library folder: Escape loads nothing, a new score (File > New, saved
              // under a name) keeping the spacing it had; again, the name `note` (an allotment library laid there before
              // the program started, every value twice the built-in) typed and Return load it, and the next new
              // score saved holds that library's table
    Spaces,   // the dialog titled `note`, of the spacing library new scores copy: a new score (File > New, saved
              // under a name) made first; `keys` pressed and Escape leave the next new score's table as that one's;
              // again, the keys and Return (OK) save the library (named where it has no file), and the next new
              // score holds the changed table
    Keeps,    // a library's editor titled `note`, on the library file `record` (laid in the user's library folder
              // before the program started): the library's own change made and Escape leave that file's bytes; again,
              // the change and OK write it into the file, and the score's bytes, Undo item and modified mark stay
    Extracts, // the dialog titled `note`: `keys` pressed and Escape write nothing; again, the keys and Return (OK)
              // ask where the parts go, and the path of `typed` (in the run's folder) and Return write one score
              // file named after it and the cursor's track, holding that track alone; the score's bytes, Undo item
              // and modified mark as they were
    Prints,   // the Print dialog: Escape prints nothing; its OK asks where the PDF goes, and Escape there writes
              // nothing; again, a path typed into it and Return write a PDF of the score's `restoredBy` pages whose
              // text shows `typed` (the title), the score's bytes, Undo item and modified mark as they were
};

// What a row proves a person would see, whatever its outcome's route to it.
enum class Proof {
    Unset,     // no row may keep it: the coverage test fails for one
    Edit,      // the saved bytes change in the way the row names, and one Undo (or, for a setting the file keeps,
               // the command again or the choice named) gives the earlier bytes back
    Setting,   // a program setting stored, read back after a restart of the program
    DialogOk,  // a dialog: OK with a changed field has its effect as Edit or Setting; Cancel changes nothing
    ToolUsed,  // a tool or cell made current, then used once on the page: its effect as Edit
    Disabled,  // disabled, with the reason
    File,      // a file dialog: the path typed into it, a file written with the bytes named, or read (its score
               // opens under its name); Escape writes or opens nothing
    Unchanged, // nothing the file, the Undo item or the modified mark shows changes (a view, a search, a save of
               // an unchanged score)
    Heard,     // the transport plays: the score's notes reach the MIDI output (a virtual one the person chose at the
               // start) before Stop, and the saved bytes stay as they were
    Pending,   // judged only by a pressed look or a window shown: not proven, and the coverage test fails for it
};

// DialogOk: a dialog that makes no Undo step, whose change is given back by the same dialog with the field's first
// text typed again.
constexpr int kTypedBack = -1;
// Writes: the file written holds exactly the bytes Save writes for the fixture.
constexpr int kAsSaved = -2;
// DialogOk: a dialog whose change no Undo takes back and no field of its gives back exactly (it adds a record the
// fixture lacks): its OK must mark the score modified, and the file's record `record` names must change; the next
// row finds the fixture reopened.
constexpr int kKept = -3;

struct CommandRow {
    int first; // a row may stand for a block of ids that behave alike
    int last;
    Selection selection;
    Outcome outcome;
    Proof proof;
    const char* note;
    int restoredBy = 0; // Choice: the group's choice the fixture holds; Styled: the cell whose change it undoes;
                        // Used: another cell of the palette, used there first, whose change the row's gives back;
                        // DialogOk: the choice that gives the bytes back, or kTypedBack
    int place = 0;      // Used: the click's height, in half staff spaces below the first staff's top line
    const char* typed = ""; // DialogOk: what is typed over the field that has the keys; Keeps: what is typed at
                            // the end of the table's first name
    const char* keys = "";  // DialogOk, SettingDialog: keys pressed first, space-separated ("Tab space"), to reach
                            // another field or to toggle a check box or a choice; "#7" clicks the field with id 7,
                            // "~10" draws a rising stroke across the field with id 10
    int shows = 0; // Window: a control the window shows (a palette's cell), by id; with it the row proves the
                   // window by what it shows and that the bytes, the Undo item and the modified mark stay
    const char* record = ""; // DialogOk with kKept: the tag of the file's record the change must show in; Keeps:
                             // the library file's name
};
// A tool key's own row: the key makes its tool or cell current (its button shows pressed), and where the cell's
// row uses it on the page, the key's row uses it so too; a notes-palette cell whose click edits the selected notes
// is chosen by its key for the notes entered next, and the notes tool enters one with it.
CommandRow ToolKeyRow(int id);

const std::vector<CommandRow>& CommandRows();
const CommandRow* RowFor(int id);

// How a command is reached, read from the resources.
struct MenuPath {
    std::vector<std::string> names; // as Person::ChooseMenu takes them
};
std::map<int, MenuPath> MenuPaths(unsigned menu);       // a frame menu (128, 293)
std::map<int, std::string> PlainMenuItems(const char* file, unsigned menu); // page and step-window menus
struct Accelerator {
    std::string keys; // as the driver presses them
    int id;
};
std::vector<Accelerator> Accelerators();
struct ToolBarCells {
    int bar;
    std::vector<int> ids;
};
std::vector<ToolBarCells> ToolBars();
// The tool keys of the main tool bar and the notes palette: the key and the cell or tool it makes current.
struct ToolKey {
    std::string key;
    int id;
};
const std::vector<ToolKey>& ToolKeys();

// The tools whose buttons the main tool bar shows, and the quantize button, by id.
std::vector<int> MainBarTools();

// Every id the resources and the tool keys name, each once.
std::vector<int> AllCommandIds();

} // namespace scenario
