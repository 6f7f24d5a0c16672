#pragma once
// Step input: notes, chords, rests and chord symbols entered at the document's insertion cursor one step at a
// time, from the keys played into the step queue or from the computer keyboard; the cursor then moves on by the
// step length. The rhythmic options are those of the note-size state it extends.

#include <cstdint>
#include <string>

#include "app/CNoteSize.h"
#include "foundation/CommandIds.h"
#include "midi/CStepQueue.h"
#include "platform/core/WinTypes.h"

class CBarItem;
class CScore;
class CScoreTask;
class CTrkBar;
class CVesDoc;

class CStepWnd : public CNoteSize {
public:
    enum Mode : int16_t { kNotes = 0, kRests = 1, kSlashes = 2, kRhythm = 3, kChordSymbols = 4 };
    // The keypad Enter as the document's key handler passes it on: enters at the cursor without moving on.
    static constexpr UINT kKeypadEnter = 3;
    // The Options menu's commands.
    static constexpr UINT kForceStemsUp = 24000;
    static constexpr UINT kForceStemsDown = 24001;
    static constexpr UINT kForceSharps = 24003;
    static constexpr UINT kForceFlats = 24004;
    static constexpr UINT kTiePreviousTwo = 24006;
    static constexpr UINT kDuplicatePrevious = 24008;
    static constexpr UINT kDuplicateToEnd = 24009;
    // Undo names of an entered step and of a step erased with Backspace.
    static constexpr uint32_t kNoteUndo = Cmd::kEnterNote;
    static constexpr uint32_t kEraseUndo = Cmd::kClear;
    // The document command that gives the keyboard thru the cursor voice's settings.
    static constexpr UINT kCopyThruSettings = Cmd::kCopyThruSettings;

    static constexpr UINT kTemplate = 224;
    static constexpr UINT kShowCommand = Cmd::kStepInput;
    static constexpr int kOptionsMenu = 136;
    // Controls the window adds: the Options button, the mode palette (the picture button 1005 over button 5, its
    // clicks coming as 5) and the position and pitch display.
    enum StepControl : int {
        kOptionsButton = 3,
        kModePalette = 5,
        kMeasureShown = 30,
        kBeatShown = 31,
        kTickShown = 32,
        kPitchShown = 33,
        kModeButton = 1005
    };
    // The entry modes' pictures: one 23 x 23 cell per mode, chosen from a row of five.
    static constexpr int kModeBitmap = 117;
    static constexpr int kModeCell = 23;

    CStepWnd();
    ~CStepWnd() override;

    /// The window
    UINT GetTemplateId() const override { return kTemplate; }
    // Shows the window and makes its queue the active record queue.
    void ShowStepInput();
    // Hides the window and gives the record queue back.
    void Hide() override;
    void InitItems() override;
    void OnItemHit(int id) override;
    // Keys typed in the window are step keys (Space a rest, not the transport's Play).
    BOOL OnKey(UINT key, UINT keyData) override;
    // Shows the position and pitch, and the controls of the mode: chord-symbol mode drops the duration and
    // velocity groups (the window ends below the tuplet row) and the Options button.
    void UpdateDisplay();
    CNSBtn& GetModeButton() { return m_modeButton; }

    // The document entered into (null: none); the key context follows its cursor.
    void Attach(CVesDoc* doc);
    CVesDoc* GetDocument() const { return m_doc; }
    CStepQueue& GetQueue() { return m_queue; }
    // Opening makes the step queue the active record queue; closing gives the former one back.
    void Open();
    void Close();
    bool IsOpen() const { return m_queue.IsOpen(); }

    // A document's update hint while the window is shown: after a click placed the cursor (Cmd::kCursorPlaced) the
    // document's keyboard thru follows the cursor's voice, the next step goes where the cursor now stands (on the
    // clicked note or rest, else on the beat at or before the click) and the caret shows.
    // FALSE for other hints.
    BOOL OnDocumentHint(int hint);

    /// Entry
    // Enters the steps played since the last call, oldest first, while the transport stands still; answers how
    // many were entered.
    int DrainStepInput();
    // Enters the step buffer at the cursor (a rest in rest mode, a chord symbol in chord-symbol mode); with advance
    // what stood in the step's span is replaced and the cursor moves on. FALSE when nothing was entered.
    BOOL EnterStep(bool advance);
    // One key typed in the window: a character, or with isChar false a virtual key. TRUE when used.
    BOOL OnStepKey(UINT code, bool isChar);
    // The Options menu's commands; FALSE for another command, one that did nothing or one that is disabled.
    BOOL OnOptionCommand(UINT command);
    // The commands that edit the score (tie, duplicate) are disabled while the transport runs: the player reads
    // the score meanwhile.
    bool IsOptionEnabled(UINT command) const;

    /// State
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // Stems: 0 automatic, 1 up, -1 down; accidentals: 0 by key, 1 sharps, 2 flats.
    int GetStemForcing() const { return m_stemForcing; }
    int GetAccidentalForcing() const { return m_accidentalForcing; }
    int GetCurrentPitch() const { return m_pitch; }
    void SetCurrentPitch(int pitch);
    // The step to enter: notes of {0, key, velocity, release velocity}.
    void SetStepBuffer(const CStepQueue::StepNote* notes, int count);
    int GetStepCount() const { return m_stepCount; }
    // The position display: measure and beat from 1, the tick in the beat, and the current pitch's name.
    struct Display {
        int measure { 0 };
        int beat { 0 };
        int tick { 0 };
        std::string pitch;
    };
    Display GetDisplay() const;

private:
    // The step's length at the cursor: the measure's with whole-measure duration.
    int32_t CurrentStepLength() const;
    CTrkBar* CursorTrkBar() const;
    int32_t BarLength(int bar) const;
    // Appends a measure, saving the layout and every track's measures for undo first.
    // Opens the step's undo record; a cursor at its measure's end moves to the next measure (appended when it is
    // the last) first. Null when that fails.
    CScoreTask* BeginStepTask();
    bool AppendMeasure(CScoreTask* task);
    // Carries whole measures out of the cursor time (appending at the end) and sets its position and key context.
    bool SettleCursor(CScoreTask* task);
    void RefreshKeyContext();
    // Before a step or key: the document follows the cursor's voice with the keyboard thru (command 4337), a
    // cursor moved elsewhere gives the step its time, and the key context is that at the cursor.
    void NotifyDocument();
    // Removes the voice's notes and rests (or chord symbols) that start in the span, with the ties that start or
    // end on them; measures those ties reach are saved in the task first. False when one cannot be saved.
    bool ClearSpan(CScoreTask* task, CTrkBar* trkBar, int32_t from, int32_t to, bool chordSymbols);
    BOOL EnterNotesOrRest(CScoreTask* task, bool advance);
    BOOL EnterChordSymbol(bool advance);
    // Sounds the keys on the MIDI thru port and channel for half a second (nothing without a thru port).
    void PlayChord(const int* pitches, int count);
    static constexpr int kChordSoundTicks = 30;
    // The staff position a key is written on, with the accidental forcing.
    int16_t LineForPitch(int pitch, int clef) const;
    void MarkTuplet(CTrkBar* trkBar, int32_t stepStart);
    // The start of the voice's last note or rest (chord symbol in chord-symbol mode) before the cursor, moving the
    // cursor into the previous measure at time 0; null when there is none.
    CBarItem* FindPrevious(CScoreTask* task, bool erase);
    BOOL StepBack(bool erase);
    BOOL DuplicatePrevious(bool toEnd);
    // Ties the voice's last two notes up to the cursor through the document's tie command.
    BOOL TiePreviousTwo();

    // Opens the mode palette under its button and sets the mode chosen.
    void ChooseMode();

    CVesDoc* m_doc { nullptr };
    CStepQueue m_queue;
    CNSBtn m_modeButton;
    // The window's height with every group shown.
    int m_fullHeight { 0 };
    int16_t m_mode { kNotes };
    int16_t m_previousMode { kNotes };
    int16_t m_stemForcing { 0 };
    int16_t m_accidentalForcing { 0 };
    UINT m_lastKey { 0 };
    int16_t m_pitch { 60 };
    int16_t m_clef { 0 };
    int16_t m_key { 0 };
    int16_t m_stepCount { 0 };
    BYTE m_step[CStepQueue::kNotesPerStep][4] {};
};
