#pragma once
// Seeded random edit sequences: a score made from the seed (several tracks and voices, beams across barlines,
// ties, tuplets, several pages), then selections, cursor moves, commands through the document's command handler
// and Undo and Redo, each checked as it happens. After every step the score keeps its invariants and its file
// reads back to the same bytes; a command that goes onto the history is undone to the bytes from before and redone
// to those from after, and one that does not changes nothing; at the end Undo all the way gives the start's bytes
// and Redo all the way the end's. A step that goes onto the history changes the file's bytes, and the modified mark
// is set exactly when the bytes differ from those of the last save (the sequence saves now and then). The same seed
// repeats the same run. Given a document template, the score is
// opened in a score window and the steps take in edits made with the mouse on its page panes as well.

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"
#include "platform/dlg/CDialog.h"
#include "tests/support/ItemBuilders.h"

class CDocTemplate;
class CScoreWindowDoc;
class CBarItem;

namespace fixture {

class RandomEditSequence {
public:
    // Every command the sequences know, in the order a seed draws from.
    static const std::vector<UINT>& AllCommands();
    // The mix the first sequences drew from, kept for the seeds found with it.
    static const std::vector<UINT>& FirstCommands();
    // Those whose Undo is not yet exact, each with its fault.
    static const std::vector<UINT>& FaultyCommands();
    // All the others: the mix the default run draws from.
    static const std::vector<UINT>& DefaultCommands();

    // The kinds of mouse edit the windowed sequences make, in the order a seed draws from.
    enum class Mouse {
        NoteClick,
        EraserClick,
        DragSideways,
        DragUpDown,
        CopyDrag,
        DynamicDrag,
        GroupsTool,
        DynamicsTool,
        ItemDrag, // any other item of a track (beams, ties, slurs, tuplets, lyrics...), sideways or up/down, Alt at times
        TextTool,       // a text of one of the text palette's kinds typed in place, ended by a click elsewhere
        ExpressionTool, // a library expression, or a new one from the expression dialog
        SymbolTool,     // the graphics palette's font symbol (its dialog answered) and the barline palette's symbols
        MarksTool,      // an ornament, articulation or jazz mark on a head, or its symbol off the notes
        HeadsTool,      // a note head of the heads palette on a clicked note
        ChordTool,      // a chord symbol of a drawn chord
        ClefsTool,      // a clef of the clef palette
        BarlinesTool,   // a barline style or a repeat at the clicked side of a measure
        EndingTool,     // an ending dragged out over the measures
        BarItemDrag,    // an item of a measure (ending, repeat, jump, text...) or a barline, clicked or dragged
        HarpTool,       // the groups palette's harp pedal diagram, placed where the press is
        GuitarTool,     // a cell of the guitar palette: a fingering, stroke or string mark on a head, or a bend or
                        // barre dragged from a note
        TablatureTool,  // a fret of the tablature palette on a clicked note
        StavesTool,     // new staves of the staves palette at the clicked staff, or a bracket dragged over staves
    };
    static const std::vector<Mouse>& AllMouseEdits();
    // Those left out of the default mix, each with its fault.
    static const std::vector<Mouse>& FaultyMouseEdits();
    static const std::vector<Mouse>& DefaultMouseEdits();
    static std::string Name(Mouse kind);

    // The edits the sequences make in the score's other windows: the piano roll's draw tool (a new note, a note
    // moved, copied with Ctrl, lengthened or shortened by its end), its eraser, a stroke of the controller lane
    // (drawn, ramped or erased, of a kind its box offers), and the track list's track-number drag (a track moved)
    // and double click (Setup Track, answered as the commands' dialogs are). The track list's cells (mute and solo
    // clicked or dragged over rows; volume, pan and patch typed into the cell's editor or chosen from the pop-up
    // of a held press, Alt held at times; channel and port chosen from their pop-ups; the stem stepped; the voice
    // count typed, or the voices shown apart) change the track records directly: no Undo step, only the modified
    // mark.
    enum class ToolWindowEdit {
        RollDraw,
        RollMove,
        RollCopy,
        RollResize,
        RollErase,
        LaneStroke,
        TrackMove,
        TrackSetup,
        TrackMute,
        TrackSolo,
        TrackVolume,
        TrackPan,
        TrackChannel,
        TrackPort,
        TrackPatch,
        TrackStem,
        TrackVoices,
        Lyrics,
        StepInput
    };
    static const std::vector<ToolWindowEdit>& AllToolWindowEdits();
    // The mix the first tool-window sequences drew from (no cell of the track list), kept for the seeds found
    // with it.
    static const std::vector<ToolWindowEdit>& FirstToolWindowEdits();
    // Those left out of the default mix, each with its fault, and all the others.
    static const std::vector<ToolWindowEdit>& FaultyToolWindowEdits();
    static const std::vector<ToolWindowEdit>& DefaultToolWindowEdits();
    // The track list's cell edits, which make no Undo step.
    static bool IsTrackSetting(ToolWindowEdit kind);
    // (Lyrics: the program's Lyrics window, brought up by its Window command: a line inserted, deleted, or typed
    // (words, name, track, measure, voice, verse) and applied onto the notes or left by picking another line's tab;
    // the window closed again, which stores the line. StepInput: the program's Step Input window, shown by its
    // Window command: one step key typed into it (a pitch letter, a rest, Enter, Backspace, an arrow, a sharp or
    // flat, a duration) or an entry of its Options menu chosen (stems, accidentals, tie, duplicate); hidden again.)
    static std::string Name(ToolWindowEdit kind);
    // In a score window, half the steps are also edits of these kinds in the piano roll and the track list
    // of the score (none unless set: a seed found without them takes the same steps). Set before Run.
    void SetToolWindowEdits(std::vector<ToolWindowEdit> kinds) { m_toolEdits = std::move(kinds); }
    // The edits of the other windows that went onto the history during the run (a track-list cell edit: that
    // changed the file).
    const std::set<ToolWindowEdit>& ToolWindowStepped() const { return m_toolStepped; }

    // With `window`, the score is opened through that template into a score window of the running application.
    RandomEditSequence(uint32_t seed, std::vector<UINT> commands = DefaultCommands(), CDocTemplate* window = nullptr,
                       std::vector<Mouse> mouse = DefaultMouseEdits());
    ~RandomEditSequence();
    RandomEditSequence(const RandomEditSequence&) = delete;
    RandomEditSequence& operator=(const RandomEditSequence&) = delete;

    // The seeded score also carries a lyric line on each of the first two tracks, its syllables placed by the
    // program's own lyric task. Set before Run.
    void SetLyrics(bool on) { m_lyrics = on; }
    // The seeded score also has a note with its stem hidden in each track (the score of a seed found without them
    // is another). Set before Run.
    void SetHiddenStems(bool on) { m_hiddenStems = on; }
    // Also checks after every step that each note and rest of a voice starts where the ones before it end.
    void SetCheckTimes(bool on) { m_checkTimes = on; }

    // Runs `steps` steps and the closing Undo and Redo; "" when every check held, else the seed, the step and
    // what went wrong, with the steps taken so far.
    std::string Run(int steps);
    // The commands that went onto the history during the run.
    const std::set<UINT>& Stepped() const { return m_stepped; }
    // The mouse edits that went onto the history during the run.
    const std::set<Mouse>& MouseStepped() const { return m_mouseStepped; }

private:
    // The piano roll and the track list, made for the score in the main frame as the program makes them.
    struct ToolWindows;
    struct ToolWindowsCloser {
        void operator()(ToolWindows* windows) const;
    };
    void OpenToolWindows();
    // One edit of the kind, checked as a command is; "" when nothing went wrong.
    std::string RunToolWindowEdit(ToolWindowEdit kind);
    std::string RollEdit(ToolWindowEdit kind);
    std::string LaneStroke();
    std::string TrackListEdit(ToolWindowEdit kind);
    std::string TrackCellEdit(ToolWindowEdit kind);
    std::string LyricsEdit();
    std::string StepInputEdit();
    // Judges a Lyrics window edit: a line typed and stored is on no Undo step (the score keeps it as typed), so the
    // step an insertion or an application makes is undone to the file with the line stored.
    std::string JudgeLyricsEdit(const Bytes& before, int steps);
    // Judges a track-list cell edit: no Undo step; a changed file only through the cell (judged by the modified
    // mark after the step) and Undo of the steps before no longer gives back their files exactly.
    std::string JudgeTrackSetting(ToolWindowEdit kind, const Bytes& before, int steps);
    // Judges the edit just made against the file and the content from before it and the history's position.
    std::string JudgeToolWindowEdit(ToolWindowEdit kind, const Bytes& before, const std::vector<BYTE>& contentBefore,
                                    int steps);

    void BuildScore();
    void AddLyrics();
    // Opens the built score in a score window through the template.
    void OpenInWindow();
    // One mouse edit of the kind on a page pane, checked as a command is.
    std::string RunMouse(Mouse kind);
    // A note or rest (or a dynamic, or any other item of a track) of the score, with the place of one of its heads
    // (its middle) on the pane of its page brought into view; false when the score has none or the place cannot be
    // shown.
    // A measure's items (endings, repeats, texts...) are met by the hit test before the staves' items.
    enum class Target { NoteOrRest, Dynamic, OtherItem, Text, MeasureItem };
    bool FindTarget(Target which, CBarItem*& item, int& page, POINT& at);
    // A drawn place on or around a staff of a drawn measure (lines well above and below the staff).
    bool RandomPoint(int& page, POINT& at);
    // The middle of a drawn barline on a drawn staff.
    bool BarlinePoint(int& page, POINT& at);
    // The pane point of a track measure's position and staff line, scrolled into view; false when it is not shown.
    bool PointAt(int track, int bar, int pos, int line, int& page, POINT& at);
    bool ShowPoint(int bar, int page, POINT at);
    // Selects `count` notes and rests in a row of one track measure (1 to 3 when 0).
    void SelectNotes(int count = 0);
    void SelectRange();
    void MoveCursor();
    std::string RunCommand(UINT id);
    // File > Save's effect on the document: written to a file (removed again) and remembered as the last save.
    void Save();
    // The modified mark is set exactly when the bytes differ from the last save's (judged with nothing selected).
    std::string CheckModified();
    // The person answering a command's dialog: a drawn number typed into some of its fields, then OK (Cancel when
    // the dialog stays open).
    void AnswerDialog(const DialogTurn& turn);
    std::string UndoOrRedo(bool undo);
    // The invariants and the read-back of the file as it is now; "" when both hold.
    std::string CheckNow();
    // The file with nothing selected (a selection is no part of what Undo gives back).
    Bytes Unselected();
    int Pick(int count);
    // Whether any track measure holds an item of the type.
    bool HasItem(int type) const;
    // Adds a line to the steps a failure prints.
    void Log(const std::string& line);

    uint32_t m_seed;
    std::vector<UINT> m_commands;
    std::mt19937 m_rng;
    // The draws of the dialogs' answers and of the saves, apart from the steps' so that a seed found before they
    // came takes the same steps.
    std::mt19937 m_sideRng;
    std::vector<BYTE> m_savedContent;
    bool m_savedUnselected { false };
    // A step counted as an edit without changing the bytes (Paste Special with every choice off) since the save.
    bool m_markedWithoutChange { false };
    CDocTemplate* m_window;
    bool m_lyrics { false };
    bool m_checkTimes { false };
    bool m_hiddenStems { false };
    std::vector<Mouse> m_mouse;
    // The document the sequence made itself, or null while a window's document is used.
    std::unique_ptr<CScoreWindowDoc> m_own;
    CScoreWindowDoc* m_doc { nullptr };
    std::vector<std::string> m_messages;
    std::vector<std::string> m_log;
    std::string m_stepPrefix;
    std::set<UINT> m_stepped;
    std::set<Mouse> m_mouseStepped;
    std::vector<ToolWindowEdit> m_toolEdits;
    std::set<ToolWindowEdit> m_toolStepped;
    std::unique_ptr<ToolWindows, ToolWindowsCloser> m_tools;
    // A track-list cell or a typed lyric line changed the file: that change is on no Undo step, so Undo all the way
    // cannot give back the start's file exactly.
    bool m_outsideHistory { false };
};

} // namespace fixture
