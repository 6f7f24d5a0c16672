/*
 * Puts notes, rests and chord symbols into a score one step at a time, taking each step from the
 * queue of played notes or from a key. Both routes meet in EnterStep, which opens an undo task,
 * clears the time the step covers, writes the items and lets SettleCursor carry the cursor over
 * the barlines. The true position is the cursor's entry.time, which may hold a fraction of a tick,
 * while cursor.time is its whole tick; NotifyDocument brings the two together before a step, and
 * SettleCursor writes both after it. The rest of the code keeps the window's controls and fields
 * in line with the mode and that position.
 */
#include "app/CStepWnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "InstrMgr/CChordLib.h"
#include "app/CPagePane.h"
#include "app/CVesApp.h"
#include "draw/CurrentContext.h"
#include "edit/CAddTieTask.h"
#include "edit/CChordTool.h"
#include "foundation/Ticks.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/CTuplet.h"
#include "items/ChordRecord.h"
#include "items/PitchSpelling.h"
#include "midi/EngineLinks.h"
#include "platform/win/Menu.h"
#include "platform/win/WinDefs.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CClickLocation.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CUndoTaskScope.h"
#include "score/CScoreTask.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "score/TransportState.h"

namespace {

bool IsNoteOrRest(CBarItem* item)
{
    return item->GetType() == kNoteItem || item->GetType() == kRestItem;
}

// Ticks of a whole step at a tuplet boundary: the beat of a quarter.
constexpr int32_t kQuarter = 480;

} // namespace

CStepWnd::CStepWnd() : CNoteSize(true) {}

CStepWnd::~CStepWnd()
{
    m_queue.Close();
}

// The queue is opened before the window appears, and Open also reads the clef and key, so the
// first display already has the key at the cursor.
void CStepWnd::ShowStepInput()
{
    Open();
    Show();
    UpdateDisplay();
}

void CStepWnd::Hide()
{
    Close();
    CNoteSize::Hide();
}

void CStepWnd::InitItems()
{
    m_modeButton.CreateOver(this, kModePalette, kModeButton, kModeBitmap, kModeCell, kModeCell);
    CNoteSize::InitItems();
    UpdateDisplay();
}

void CStepWnd::UpdateDisplay()
{
    // Steps can be drained and modes changed while no window exists; then there is nothing to
    // refresh.
    if (m_hWnd == nullptr) {
        return;
    }
    m_modeButton.SetValue(m_mode);
    const bool chords = m_mode == kChordSymbols;
    for (const int id : std::initializer_list<int> { kOptionsButton, kDurationRule, kVelocityRule }) {
        chords ? HideItem(id) : ShowItem(id);
    }
    // The rules' own controls are shown as the rules ask (UpdateControls) outside chord-symbol mode.
    if (chords) {
        for (const int id : std::initializer_list<int> { kDurationButton, kConstantField, kPercentField, kPercentSign,
                                                         kPercentResult, kVelocityField }) {
            HideItem(id);
        }
    }
    RECT window {};
    GetWindowRect(&window);
    RECT client {};
    GetClientRect(&client);
    // The full height is taken once, before this method first shrinks the window, so that leaving
    // chord-symbol mode can bring it back.
    if (m_fullHeight == 0) {
        m_fullHeight = window.bottom - window.top;
    }
    RECT tupletRow {};
    GetItemRect(kDenominatorField, &tupletRow);
    // The tuplet row is measured in client coordinates, so title and borders are added back. A
    // window 300 high with a client area of 270 has a frame of 30; a row ending at 150 then gives
    // 150 + 10 + 30 = 190.
    const int frame = (window.bottom - window.top) - (client.bottom - client.top);
    const int height = chords ? tupletRow.bottom + 10 + frame : m_fullHeight;
    if (height != window.bottom - window.top) {
        SetWindowPos(nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Without a document the four fields are blanked, not left with values of the one shown
    // before.
    const Display display = GetDisplay();
    const bool shown = m_doc != nullptr;
    SetItemText(kMeasureShown, shown ? std::to_string(display.measure).c_str() : "");
    SetItemText(kBeatShown, shown ? std::to_string(display.beat).c_str() : "");
    SetItemText(kTickShown, shown ? std::to_string(display.tick).c_str() : "");
    SetItemText(kPitchShown, shown ? display.pitch.c_str() : "");
}

void CStepWnd::ChooseMode()
{
    // Palette cells carry the mode numbers, so the current mode goes in as the starting cell and
    // the picked cell goes straight to SetMode.
    auto cell = static_cast<int16_t>(m_mode);
    if (m_modeButton.Choose(1, kChordSymbols + 1, kChordSymbols + 1, kModeCell, cell)) {
        SetMode(cell);
    }
}

void CStepWnd::OnItemHit(int id)
{
    if (id == kModePalette) {
        ChooseMode();
        // UpdateControls must run before UpdateDisplay: it may show the rules' controls again, and
        // UpdateDisplay then hides them in chord-symbol mode.
        UpdateControls();
        UpdateDisplay();
        return;
    }
    if (id == kOptionsButton) {
        HMENU menu = CreatePopupMenu();
        for (const auto& [command, text] : LoadMenu(kOptionsMenu)) {
            // The check marks are read from the two forcing fields. Stems use 1 for up, -1 for
            // down and 0 for free; accidentals use 1 for sharps, 2 for flats and 0 for free. At
            // most one mark of each pair can therefore be set.
            const bool checked = (command == kForceStemsUp && m_stemForcing == 1) ||
                                 (command == kForceStemsDown && m_stemForcing == -1) ||
                                 (command == kForceSharps && m_accidentalForcing == 1) ||
                                 (command == kForceFlats && m_accidentalForcing == 2);
            const UINT state = (checked ? MF_CHECKED : 0) | (IsOptionEnabled(command) ? 0 : MF_GRAYED);
            AppendMenu(menu, command == 0 ? MF_SEPARATOR : MF_STRING | state, command,
                       command == 0 ? nullptr : text.c_str());
        }
        RECT rect {};
        GetItemRect(kOptionsButton, &rect);
        POINT corner { rect.left, rect.bottom };
        ClientToScreen(&corner);
        // TPM_RETURNCMD makes the call return the chosen command instead of sending it as a
        // message; 0 means the menu was dismissed. Only the number is needed afterwards, so the
        // menu can be destroyed before the command runs.
        const auto chosen = static_cast<UINT>(
            TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RETURNCMD, corner.x, corner.y, 0, m_hWnd, nullptr));
        DestroyMenu(menu);
        if (chosen != 0) {
            OnOptionCommand(chosen);
        }
        UpdateDisplay();
        return;
    }
    CNoteSize::OnItemHit(id);
    // The rules' controls stay dropped in chord-symbol mode.
    UpdateDisplay();
}

// Returns TRUE when the key was used. In chord-symbol mode the chord palette is asked first for
// keys that do not step; a key it leaves alone still goes on to OnStepKey.
BOOL CStepWnd::OnKey(UINT key, UINT keyData)
{
    (void)keyData;
    // The dialog passes the arrows as 0x1C-0x1F.
    static constexpr UINT kArrows[4] = { VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN };
    const bool arrow = key >= 0x1C && key <= 0x1F;
    // Chord symbols are chosen in the chord palette: there the letters, accidentals and arrows choose root, bass
    // and kind. The keys that step (space, Backspace, Return, Enter), the value keys and the pitch keys stay.
    const bool stepKey = key == 0 || key >= 0x80 || std::isdigit(static_cast<int>(key)) ||
                         std::strchr(" .=OR+-#@", static_cast<int>(key)) != nullptr || key == VK_BACK ||
                         key == VK_RETURN || key == kKeypadEnter;
    if (m_mode == kChordSymbols && !stepKey) {
        if (CVesApp* app = GetVesApp(); app != nullptr && app->GetParts().OnToolWindowKey(CVesDoc::kChordWindow, key))
            return TRUE;
    }
    // An arrow is translated and passed with isChar false, so 0x1E becomes kArrows[2], VK_UP. The
    // flag is needed because the virtual key codes overlap characters: VK_UP has the same number
    // as '&' and VK_LEFT the same as '%'.
    const BOOL used = arrow ? OnStepKey(kArrows[key - 0x1C], false) : OnStepKey(key, true);
    if (used) {
        UpdateControls();
        UpdateDisplay();
    }
    return used;
}

// Forgetting the last key keeps a keypad Enter made in the former document from turning the next
// step into a joined one. A null document is accepted and leaves the clef and key as they were.
void CStepWnd::Attach(CVesDoc* doc)
{
    m_doc = doc;
    m_lastKey = 0;
    RefreshKeyContext();
}

void CStepWnd::Open()
{
    m_queue.Open();
    RefreshKeyContext();
}

void CStepWnd::Close()
{
    m_queue.Close();
}

// A mode outside the range is ignored. The mode being left is remembered so that rest mode can
// return to it; choosing rests twice makes both fields kRests, which is why the places that end
// rest mode fall back to kNotes.
void CStepWnd::SetMode(int mode)
{
    if (mode < kNotes || mode > kChordSymbols) {
        return;
    }
    m_previousMode = m_mode;
    m_mode = static_cast<int16_t>(mode);
}

// Keeps the pitch in the MIDI range, so stepping up from 127 or down from 0 leaves it where it is.
void CStepWnd::SetCurrentPitch(int pitch)
{
    m_pitch = static_cast<int16_t>(std::clamp(pitch, 0, 127));
}

// Copies at most kNotesPerStep notes of four bytes each. Of these the entry reads byte 1 as the
// pitch, byte 2 as the velocity and byte 3 as the second velocity. A count of 0 is allowed and
// makes the next step a rest, or in chord-symbol mode the palette's choice.
void CStepWnd::SetStepBuffer(const CStepQueue::StepNote* notes, int count)
{
    m_stepCount = static_cast<int16_t>(std::clamp(count, 0, CStepQueue::kNotesPerStep));
    for (int i = 0; i < m_stepCount; ++i) {
        std::memcpy(m_step[i], notes[i], 4);
    }
}

// Enters the waiting steps in turn and returns how many were accepted; a step that was ignored or
// failed is not counted.
int CStepWnd::DrainStepInput()
{
    int entered = 0;
    if (m_queue.GetWaitingSteps() == 0) {
        return 0;
    }
    m_queue.Drain([this, &entered](const CStepQueue::StepNote* notes, int count) {
        // A played step is always a new one: with the last key cleared it cannot join the note a
        // keypad Enter left at the cursor.
        m_lastKey = 0;
        SetStepBuffer(notes, count);
        // One note does not name a chord, so in chord-symbol mode it is dropped without moving the
        // cursor.
        if (m_mode == kChordSymbols && count < 2) {
            return;
        }
        NotifyDocument();
        if (EnterStep(true)) {
            ++entered;
        }
    });
    UpdateDisplay();
    return entered;
}

// Null means there is no place to edit: no document, no score, or a cursor outside the tracks or
// measures. The result should be fetched again after a measure is appended, since appending moves
// the track measures.
CTrkBar* CStepWnd::CursorTrkBar() const
{
    if (m_doc == nullptr || m_doc->GetScore() == nullptr) {
        return nullptr;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    if (cursor.track < 0 || cursor.track >= score->GetTrackCount() || cursor.bar < 0 ||
        cursor.bar >= score->GetBarCount()) {
        return nullptr;
    }
    return score->GetTrackBar(cursor.track, cursor.bar);
}

// An unknown measure, or one whose length is not positive, counts as 1920 ticks, four quarters of
// 480. The result is thus always above zero, and the loops that subtract it measure by measure
// come to an end.
int32_t CStepWnd::BarLength(int bar) const
{
    CScore* score = m_doc != nullptr ? m_doc->GetScore() : nullptr;
    if (score == nullptr || bar < 0 || bar >= score->GetBarCount()) {
        return 1920;
    }
    const int32_t length = score->GetBar(bar)->GetBarLength();
    return length > 0 ? length : 1920;
}

// A whole-measure step is as long as the measure the cursor is in, so the answer can change when
// the cursor moves to another measure. Callers that move the cursor must take the length first.
int32_t CStepWnd::CurrentStepLength() const
{
    if (IsWholeMeasure() && m_doc != nullptr && m_doc->GetScore() != nullptr) {
        return BarLength(m_doc->GetCursor().bar);
    }
    return GetStepLength();
}

bool CStepWnd::AppendMeasure(CScoreTask* task)
{
    CScore* score = m_doc->GetScore();
    // A new measure touches each track, so the layout and the arrays of all tracks are saved
    // before it is added. With a null task, as when the cursor merely moves, nothing is saved.
    if (task != nullptr && (!task->BackupLayout() || !task->BackupTrkBarArrays(0, score->GetTrackCount() - 1))) {
        return false;
    }
    return score->AppendBar(FALSE) != nullptr;
}

// When the cursor has no measure, the last clef and key stay in use.
void CStepWnd::RefreshKeyContext()
{
    CTrkBar* trkBar = CursorTrkBar();
    if (trkBar == nullptr) {
        return;
    }
    trkBar->GetClefAndKeyInForce(m_doc->GetCursor().position, &m_clef, &m_key);
}

void CStepWnd::NotifyDocument()
{
    if (m_doc == nullptr || m_doc->GetScore() == nullptr) {
        return;
    }
    m_doc->DoCommand(kCopyThruSettings);
    // The step time keeps the fraction of a tuplet step; a cursor placed at another tick starts afresh there.
    CScoreCursor& cursor = m_doc->GetCursor();
    // With entry.time 106.5 and cursor.time 106 the whole ticks agree and the half tick is kept.
    // If the cursor has since been placed at 240, entry.time becomes 240 exactly.
    if (static_cast<int32_t>(cursor.entry.time) != cursor.time) {
        cursor.entry.time = std::max<int>(cursor.time, 0);
    }
    RefreshKeyContext();
}

// Answers only the hint for a placed cursor and returns FALSE for others. The cursor's own time is
// moved to the beat first, and NotifyDocument then carries it into entry.time.
BOOL CStepWnd::OnDocumentHint(int hint)
{
    if (hint != CVesDoc::kHintCursorPlaced || m_doc == nullptr) {
        return FALSE;
    }
    // A click on a note or rest puts the cursor at its time; a click anywhere else gives the tick under the mouse,
    // a place between beats nobody aims at: the step starts on the beat at or before it.
    CPagePane* pane = m_doc->GetCurrentPane();
    CScoreCursor& cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    if ((pane == nullptr || !pane->GetHoverHit().isBarItem) && score != nullptr && cursor.bar >= 0 &&
        cursor.bar < score->GetBarCount()) {
        const CBar* bar = score->GetBar(cursor.bar);
        // The lower limit of 1 keeps the division below valid for a measure without a beat length.
        const int beat = std::max<int>(bar->GetBeatLength(), 1);
        // Whole division rounds down: with a beat of 480, time 1130 gives 1130 / 480 = 2, and so
        // 960. A negative time counts as 0.
        const int onBeat = std::max<int>(cursor.time, 0) / beat * beat;
        if (onBeat != cursor.time) {
            cursor.time = static_cast<int16_t>(onBeat);
            cursor.position = static_cast<uint16_t>(std::max<int>(bar->TimeToPos(cursor.time), 0));
        }
    }
    NotifyDocument();
    if (pane != nullptr) {
        pane->SetCaretEnabled(TRUE);
    }
    UpdateDisplay();
    return TRUE;
}

// Turns an entry time that may lie beyond the measure into a measure and a time within it,
// appending measures at the end of the score when needed. Bar, tick and position are then written
// together, so they always describe the same place. False means a measure could not be appended;
// the cursor is then left unsettled.
bool CStepWnd::SettleCursor(CScoreTask* task)
{
    CScoreCursor& cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    double time = cursor.entry.time;
    int bar = cursor.bar;
    // With measures of 1920, a time of 2400 becomes 480 in the next one. A time of exactly 1920
    // stays, because the test is strict: the cursor rests at the end of the full measure, and
    // BeginStepTask goes on only when another step comes. The last step of a score therefore adds
    // no empty measure.
    while (time > BarLength(bar)) {
        time -= BarLength(bar);
        ++bar;
        if (bar >= score->GetBarCount() && !AppendMeasure(task)) {
            return false;
        }
    }
    cursor.entry.time = std::max(time, 0.0);
    m_doc->SetCursorBar(bar, FALSE);
    cursor.bar = static_cast<int16_t>(bar);
    // Cutting off the fraction here gives the value NotifyDocument compares with, so the fraction
    // in entry.time survives to the next step.
    cursor.time = static_cast<int16_t>(cursor.entry.time);
    cursor.position = static_cast<uint16_t>(std::max<int>(score->GetBar(bar)->TimeToPos(cursor.time), 0));
    RefreshKeyContext();
    return true;
}

// Removes the cursor voice's items that start at or after from and before to: chord symbols, or
// else notes and rests with the ties on them. The task must already cover trkBar, as only other
// measures reached by a tie are saved here. False means such a measure could not be saved, perhaps
// after some ties were already deleted.
bool CStepWnd::ClearSpan(CScoreTask* task, CTrkBar* trkBar, int32_t from, int32_t to, bool chordSymbols)
{
    const BYTE voice = static_cast<BYTE>(m_doc->GetCursor().voice & 7);
    const int track = trkBar->GetTrackIndex();
    const int bar = trkBar->GetMeasure();
    std::vector<CBarItem*> removed;
    for (CBarItem* item : trkBar->LiveItems()) {
        const bool kind = chordSymbols ? item->GetType() == kChordItem : IsNoteOrRest(item);
        // Only the start counts. An item that begins before the span and sounds into it is left in
        // place.
        if (kind && item->GetVoice() == voice && item->GetTime() >= from && item->GetTime() < to) {
            removed.push_back(item);
        }
    }
    // An empty span is a success, and the measure is not laid out again.
    if (removed.empty()) {
        return true;
    }
    trkBar->SetContext();
    // A tie from an earlier note (in this measure or the one before) ending on a removed head would be left
    // pointing at nothing: it goes, and its first note loses its tie mark. The measure it lies in is saved first.
    for (CBarItem* item : removed) {
        if (item->GetType() != kNoteItem) {
            continue;
        }
        auto* note = static_cast<CRawNote*>(item);
        for (int16_t h = 0; h < note->GetHeadCount(); ++h) {
            // The index is passed by address: it goes in as the head of this note and is used
            // afterwards as the head of the earlier note where the tie starts.
            int16_t head = h;
            CRawNote* earlier = trkBar->GetTiedFromNote(note, &head);
            if (earlier == nullptr) {
                continue;
            }
            // The search leaves the measure of the earlier note in the shared context, so it is
            // read directly after the search, before another call can replace it.
            CTrkBar* owner = Current().foundTrkBar;
            CTieType* tie = owner != nullptr ? owner->FindTieFrom(earlier, head) : nullptr;
            if (tie == nullptr) {
                continue;
            }
            // A tie within this measure needs no further saving, but one that starts in an earlier
            // measure changes that measure too.
            if (owner != trkBar && (task == nullptr || !task->BackupTrackBar(track, owner->GetMeasure()))) {
                return false;
            }
            owner->SetContext();
            tie->Delete();
            // Another measure is purged at once. This one waits until both loops are done, because
            // its removed items are still being looked up.
            if (owner != trkBar) {
                owner->PurgeDeleted();
            }
            // The context was switched to the tie's own measure for the deletion and has to point
            // to this one again before the next search.
            trkBar->SetContext();
        }
    }
    // Ties starting on a removed head go with it (clearing the mark of the note they reach, which may lie in a
    // later measure); beams and tuplets over it are laid out again.
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetType() != kTieItem) {
            continue;
        }
        // A tie without a start note here, or with one that stays, is not touched.
        CBarItem* start = trkBar->FindStartNote(item);
        if (start == nullptr || std::find(removed.begin(), removed.end(), start) == removed.end()) {
            continue;
        }
        // The end measure of a tie is stored as a distance: 0 ends in the same measure, and 1 in
        // measure 5 ends in measure 6.
        const int endBar = bar + static_cast<CTieType*>(item)->GetEndBar();
        if (endBar != bar && (task == nullptr || !task->BackupTrackBar(track, endBar))) {
            return false;
        }
        item->Delete();
    }
    for (CBarItem* item : removed) {
        item->Delete();
    }
    // The purge follows the last deletion and comes before the tuplets are rebuilt, so the
    // rebuilding sees only the items that remain.
    trkBar->PurgeDeleted();
    trkBar->RebuildTuplets(voice);
    trkBar->UpdateMarkedItems();
    return true;
}

// Finds the staff line for a pitch and, when sharps or flats are forced, moves it to the
// neighbouring letter. Pitch 61 on the line of D (62) is altered by -1; with sharps forced it
// moves to C (60), where it needs +1. A pitch already altered the wanted way, or not altered,
// stays.
int16_t CStepWnd::LineForPitch(int pitch, int clef) const
{
    CTrack* track = m_doc->GetScore()->GetTrack(m_doc->GetCursor().track);
    int line = track != nullptr ? track->PitchToStaffPos(pitch, clef, m_key) : PitchToStaffPosition(pitch, clef, m_key);
    if (m_accidentalForcing != 0) {
        // A sharp writes the key on the letter below, a flat on the letter above.
        const int alteration = pitch - GetNaturalPitchAt(line, clef);
        const int moved = m_accidentalForcing == 1 && alteration < 0   ? line - 1
                          : m_accidentalForcing == 2 && alteration > 0 ? line + 1
                                                                       : line;
        const int shift = pitch - GetNaturalPitchAt(moved, clef);
        // The move is made only if the neighbour can reach the pitch with at most a double
        // accidental, two semitones either way.
        if (moved != line && shift >= -2 && shift <= 2) {
            line = moved;
        }
    }
    return static_cast<int16_t>(line);
}

// Opens the undo task for a step and returns null when anything fails. It may move the cursor to
// the next measure and append one, so callers must fetch their track measure after this call, not
// before it.
CScoreTask* CStepWnd::BeginStepTask()
{
    CScoreCursor& cursor = m_doc->GetCursor();
    CScoreTask* task = CreateUndoTask(m_doc, kNoteUndo, cursor.track, cursor.bar, cursor.bar);
    if (task == nullptr || cursor.entry.time < BarLength(cursor.bar)) {
        return task;
    }
    // A full measure: the step goes to the start of the next one, appended at the score's end.
    const int next = cursor.bar + 1;
    // The measure has to exist before it can be saved, hence the append comes first.
    if ((next >= m_doc->GetScore()->GetBarCount() && !AppendMeasure(task)) ||
        !task->BackupTrackBar(cursor.track, next)) {
        return nullptr;
    }
    // The cursor goes to the start of the new measure with all its times at 0, dropping any
    // fraction left at the end of the full one.
    m_doc->SetCursorBar(next, FALSE);
    cursor.bar = static_cast<int16_t>(next);
    cursor.entry.time = 0;
    cursor.time = 0;
    cursor.position = 0;
    return task;
}

// The common end of played and typed steps: copies the palette's value and tuplet into the cursor,
// then enters notes, a rest or a chord symbol. With advance the step replaces what stood in its
// time and the cursor moves on; without it the notes join what stands there.
BOOL CStepWnd::EnterStep(bool advance)
{
    if (m_doc == nullptr || m_doc->GetScore() == nullptr || CursorTrkBar() == nullptr) {
        return FALSE;
    }
    CScoreCursor& cursor = m_doc->GetCursor();
    const int index = GetValueIndex();
    // The dotted values follow the seven plain ones. Index 2 gives value 3 undotted, and index 9
    // gives 9 + 1 - 7 = 3 as well, but dotted.
    cursor.entry.dotted = index > 6;
    cursor.entry.noteValue = static_cast<uint8_t>(IsWholeMeasure() ? 1 : (index + 1 > 7 ? index + 1 - 7 : index + 1));
    cursor.entry.playLength = GetPlayedDuration(CurrentStepLength());
    cursor.entry.tupletCount = static_cast<uint16_t>(IsTupletOn() ? GetTupletNumerator() : 0);
    cursor.entry.tupletNormal = static_cast<uint16_t>(IsTupletOn() ? GetTupletDenominator() : 0);
    // A step without notes (Return, keypad Enter) enters the chord palette's choice.
    if (m_mode == kChordSymbols) {
        return EnterChordSymbol(advance);
    }
    CUndoTaskScope current(m_doc);
    CScoreTask* task = current.Take(BeginStepTask());
    if (task == nullptr) {
        return FALSE;
    }
    CTrkBar* trkBar = CursorTrkBar();
    // Nothing is cleared when the step is to join the note at the cursor, that is without advance
    // or just after a keypad Enter; clearing would remove the very note to be joined.
    if (advance && m_lastKey != kKeypadEnter && cursor.entry.time < BarLength(cursor.bar)) {
        const auto from = static_cast<int32_t>(cursor.entry.time);
        // The end is rounded up so that a fraction of a tick is covered too: a step of 107 from
        // 106.5 ends at 213.5, and the span cleared is 106 up to, but not including, 214.
        if (!ClearSpan(task, trkBar, from, static_cast<int32_t>(std::ceil(cursor.entry.time + CurrentStepLength())),
                       false)) {
            return FALSE;
        }
    }
    return EnterNotesOrRest(task, advance);
}

// Writes the buffered notes, or a rest, into the cursor's measure and splits what runs past the
// barline. It expects the task to cover that measure and the time to be cleared already. A failure
// returns FALSE midway; undoing partial changes is not done here.
BOOL CStepWnd::EnterNotesOrRest(CScoreTask* task, bool advance)
{
    CScoreCursor& cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    const int startBar = cursor.bar;
    const double startTime = cursor.entry.time;
    // Measure, time and length are taken before the entry begins, since the cursor may move later
    // and a whole-measure length depends on it.
    const int32_t step = CurrentStepLength();
    CTrkBar* trkBar = CursorTrkBar();
    cursor.entry.flags = static_cast<uint8_t>((m_mode == kRhythm ? 0x20 : 0) | (m_mode == kSlashes ? 0x40 : 0));
    cursor.entry.accidental = m_accidentalForcing;

    CClickLocation at;
    at.flags = cursor.entry.flags;
    at.voice = static_cast<uint16_t>(cursor.voice & 7);
    at.position = cursor.position;
    // The item is entered on the whole tick, and this same value is used below to find it again
    // for splitting.
    at.time = std::floor(cursor.entry.time);
    at.noteValue = cursor.entry.noteValue;
    at.dots = cursor.entry.dotted ? 1 : 0;
    at.tupletCount = cursor.entry.tupletCount;
    at.tupletNormal = cursor.entry.tupletNormal;
    at.playLength = static_cast<int16_t>(std::clamp<int32_t>(cursor.entry.playLength, 0, 32767));

    // An empty step is a rest in any mode that gets here, even when rest mode is not on.
    const bool rest = m_mode == kRests || m_stepCount == 0;
    BYTE type = kRestItem;
    if (rest) {
        // Rest values lie 11 above note values: value 3 as a rest is 14.
        at.noteValue = static_cast<uint16_t>(at.noteValue + 11);
        if (!trkBar->EnterRest(&at)) {
            return FALSE;
        }
    } else {
        type = kNoteItem;
        CTrack* track = score->GetTrack(cursor.track);
        const int voiceStem = track != nullptr ? track->GetVoiceStemDir(at.voice) : 0;
        // The voice's own stem direction applies only in note mode with no stem forced. Otherwise
        // a stem forced up gives 1, and everything else gives 2, including an unforced step in the
        // rhythm and slash modes.
        cursor.entry.stemMode =
            static_cast<int16_t>(m_stemForcing == 0 && m_mode == kNotes ? voiceStem : (m_stemForcing == 1 ? 1 : 2));
        at.stemMode = static_cast<uint16_t>(cursor.entry.stemMode);
        cursor.entry.pitch = m_step[0][1];
        int16_t clef = m_clef;
        int16_t key = m_key;
        trkBar->GetClefAndKeyInForce(cursor.position, &clef, &key);
        // Without advance, or after the keypad Enter, the keys join the note standing at the cursor.
        const bool join = !advance || m_lastKey == kKeypadEnter;
        for (int i = 0; i < m_stepCount; ++i) {
            const int pitch = m_step[i][1];
            at.pitch = static_cast<uint16_t>(pitch);
            at.line = LineForPitch(pitch, clef);
            // Played velocities are kept only under the as-played rule; otherwise all notes of the
            // step get the constant velocity and 64 as the second one.
            const bool asPlayed = GetVelocityRule() == kAsPlayed;
            at.velocity = static_cast<uint16_t>(asPlayed ? m_step[i][2] : GetConstantVelocity());
            at.velocity2 = static_cast<uint16_t>(asPlayed ? m_step[i][3] : 64);
            // The first note starts a new item unless the step joins; the others are always added
            // to it, so several pitches become one chord.
            if (!trkBar->EnterNote(&at, join || i > 0 ? 1 : 0, 0)) {
                return FALSE;
            }
        }
        // "Automatic Positioning" spaces the voice by its times at once. With automatic beaming the note entry
        // has beamed the voice with its own stems, and a forced stem beams it again with that stem; without it
        // the items the entry marked are brought up to date.
        if (GetPreferences().GetFlag(PrefField::kAutoPosition)) {
            trkBar->RespaceItems(at.voice);
        }
        if (!GetPreferences().GetAutoBeam()) {
            trkBar->UpdateMarkedItems();
        } else if (m_stemForcing != 0) {
            trkBar->AutoBeamVoice(static_cast<BYTE>(at.voice));
        }
        // A step on a quarter only begins a group, so there is nothing to bracket yet. With steps
        // of 160 ticks, 960 is passed over, while 1120 and 1280 lead to MarkTuplet.
        if (IsTupletOn() && static_cast<int32_t>(startTime) % kQuarter != 0) {
            MarkTuplet(trkBar, static_cast<int32_t>(startTime));
        }
    }

    // The step ends where it began plus its length; one running past the measure is split over the barlines.
    const double end = startTime + step;
    if (advance && end > BarLength(startBar)) {
        // What is left beyond the barline is used up measure by measure. A step of 960 from 1440
        // in a measure of 1920 leaves 480, so one further measure is made ready. Each is appended
        // if needed and saved before the split writes into it.
        double rest_ = end - BarLength(startBar);
        int bar = startBar;
        while (rest_ > 0) {
            ++bar;
            if (bar >= score->GetBarCount() && !AppendMeasure(task)) {
                return FALSE;
            }
            if (!task->BackupTrackBar(cursor.track, bar)) {
                return FALSE;
            }
            rest_ -= BarLength(bar);
        }
        // Appending moved the track measures.
        trkBar = score->GetTrackBar(cursor.track, startBar);
        CBarItem* item = trkBar->FindItemAt(static_cast<BYTE>(at.voice), static_cast<uint16_t>(at.time), type);
        // A missing item is no failure; there is then simply nothing to split.
        if (item != nullptr && !trkBar->SplitOverBarline(item)) {
            return FALSE;
        }
        for (int b = startBar + 1; b <= bar; ++b) {
            CTrkBar* later = score->GetTrackBar(cursor.track, b);
            later->UpdateMarkedItems();
            if (GetPreferences().GetAutoBeam()) {
                later->AutoBeamVoice(static_cast<BYTE>(at.voice));
            }
        }
    }
    // The end may lie beyond the measure; SettleCursor below turns it into the right measure and
    // time.
    cursor.entry.time = advance ? end : startTime;
    if (!advance) {
        m_doc->SetCursorBar(startBar, FALSE);
        cursor.bar = static_cast<int16_t>(startBar);
    }
    const bool settled = SettleCursor(task);
    // These fields served this one entry. Flags and accidental are cleared, and the pitch returns
    // to the one chosen by the keys.
    cursor.entry.pitch = m_pitch;
    cursor.entry.flags = 0;
    cursor.entry.accidental = 0;
    return settled ? TRUE : FALSE;
}

// Collects the tuplet members from the last quarter up to the step and puts one tuplet over them.
// It relies on the items coming in order of time. As it runs after each off-beat note step, the
// tuplet is replaced as the group grows.
void CStepWnd::MarkTuplet(CTrkBar* trkBar, int32_t stepStart)
{
    const BYTE voice = static_cast<BYTE>(m_doc->GetCursor().voice & 7);
    const int numerator = GetTupletNumerator();
    std::vector<CBarItem*> members;
    CBarItem* oldTuplet = nullptr;
    bool longValue = false;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->GetTime() > stepStart || item->GetVoice() != voice) {
            continue;
        }
        if (item->GetType() == kTupletItem) {
            oldTuplet = item;
            continue;
        }
        if (!IsNoteOrRest(item)) {
            continue;
        }
        if (item->GetTime() % kQuarter == 0) {
            // A step on the beat starts the group afresh.
            members.clear();
            longValue = false;
            // A tuplet that started before this beat belongs to an earlier group and must stay;
            // only one starting at this beat or later is replaced.
            if (oldTuplet != nullptr && oldTuplet->GetTime() < item->GetTime()) {
                oldTuplet = nullptr;
            }
        }
        auto* head = static_cast<CRawHead*>(item);
        // Values entered without this tuplet number do not become members, even if they stand
        // between those that do.
        if (head->GetTupletCount() == numerator) {
            members.push_back(item);
            longValue = longValue || head->GetValueCode() < 4;
        }
    }
    // A group needs two members and at least one with a value code below 4; otherwise no tuplet is
    // added and an existing one is left alone.
    if (members.size() < 2 || !longValue) {
        return;
    }
    if (oldTuplet != nullptr) {
        oldTuplet->Delete();
    }
    TupletTemplate t;
    t.style = 3;
    t.first = static_cast<int16_t>(numerator);
    t.second = static_cast<int16_t>(GetTupletDenominator());
    t.voice = voice;
    SetupTupletSpan(members.data(), static_cast<int>(members.size()), &t);
    trkBar->AddTuplet(t);
    trkBar->RecalcTimes();
}

// Enters a chord symbol, named from the buffered notes or, with an empty buffer, taken from the
// chord palette. Recognition comes before the undo task, so a chord that cannot be named changes
// neither the score nor its history.
BOOL CStepWnd::EnterChordSymbol(bool advance)
{
    ChordChoice choice = CurrentChordChoice();
    if (m_stepCount > 0) {
        int pitches[CStepQueue::kNotesPerStep];
        for (int i = 0; i < m_stepCount; ++i) {
            pitches[i] = m_step[i][1];
        }
        // The notes are put in rising order, whatever order they were played in, before the
        // library looks at them.
        std::sort(pitches, pitches + m_stepCount);
        int root = 0;
        int bass = 0;
        uint16_t code = 0;
        if (GetChordLib().RecognizeChord(pitches, m_stepCount, &root, &bass, &code) < 0) {
            // Heard once and reported, so the player knows which chord was not named; then tried once more.
            PlayChord(pitches, m_stepCount);
            CChordLib::PlayChord(m_stepCount, pitches, TRUE);
            if (GetChordLib().RecognizeChord(pitches, m_stepCount, &root, &bass, &code) < 0) {
                return FALSE;
            }
        }
        // Spelled in the key at the cursor; a natural is written as no accidental.
        auto spell = [this](int pitch) {
            // Any octave is brought into the one from 60 to 71 for spelling: 49 becomes 49 % 12 +
            // 60 = 61.
            SpelledNote note = SpellPitchInKey(pitch % 12 + 60, m_key);
            if (note.accidental == kAccNatural) {
                note.accidental = kAccNone;
            }
            return note;
        };
        const SpelledNote rootName = spell(root);
        const SpelledNote bassName = spell(bass);
        choice = ChordChoice {};
        choice.entry = static_cast<int16_t>(code);
        choice.rootStep = static_cast<BYTE>(rootName.step);
        choice.rootAccidental = static_cast<BYTE>(rootName.accidental);
        // Compared without octaves: root 48 with bass 60 is the same note and gets no bass, while
        // root 0 with bass 4 does.
        choice.hasBass = (bass % 12) != (root % 12);
        if (choice.hasBass) {
            choice.bassStep = static_cast<BYTE>(bassName.step);
            choice.bassAccidental = static_cast<BYTE>(bassName.accidental);
        }
    }
    CScoreCursor& cursor = m_doc->GetCursor();
    CUndoTaskScope current(m_doc);
    CScoreTask* task = current.Take(BeginStepTask());
    if (task == nullptr) {
        return FALSE;
    }
    CTrkBar* trkBar = CursorTrkBar();
    // As with notes, a step that advances replaces the symbols in its time; notes and rests there
    // are kept.
    if (advance && m_lastKey != kKeypadEnter) {
        if (!ClearSpan(task, trkBar, static_cast<int32_t>(cursor.entry.time),
                       static_cast<int32_t>(std::ceil(cursor.entry.time + CurrentStepLength())), true)) {
            return FALSE;
        }
    }
    // The record starts out zeroed with its size stored in it, and must have that size before the
    // item is created from it. The chosen chord is stored only after the item exists.
    alignas(8) BYTE bytes[ChordRecord::kStoredSize + ItemRecord::kObjectWord + 16] {};
    StoreI16(StoredPart(bytes) + ItemRecord::kSize,
             static_cast<int16_t>(ChordRecord::kStoredSize + ItemRecord::kObjectWord));
    auto* chord = static_cast<CBarItem*>(CreateItem(kChordItem, bytes));
    if (chord == nullptr) {
        return FALSE;
    }
    StoreChordChoice(chord, choice);
    // The symbol stands at the step's whole tick.
    cursor.time = static_cast<int16_t>(cursor.entry.time);
    if (!trkBar->InsertFromEvent(cursor, chord)) {
        return FALSE;
    }
    trkBar->InvalidateItems();
    if (advance) {
        // A symbol has no length to split over a barline, so only the time moves on, and
        // SettleCursor finds the measure.
        cursor.entry.time += CurrentStepLength();
    }
    return SettleCursor(task) ? TRUE : FALSE;
}

// Sounds the notes together through the MIDI thru port and returns only after they have been
// ended. A negative port means no output, and nothing is played.
void CStepWnd::PlayChord(const int* pitches, int count)
{
    const MidiThruSettings thru = MidiThru();
    if (thru.port < 0) {
        return;
    }
    const auto channel = static_cast<uint8_t>(thru.channel & 15);
    for (int i = 0; i < count; ++i) {
        SendMidiShortMessage(thru.port, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(pitches[i] & 0x7F),
                             static_cast<uint8_t>(GetConstantVelocity()));
    }
    WaitTicks(kChordSoundTicks);
    for (int i = 0; i < count; ++i) {
        // A note-on with velocity 0 ends the note in MIDI, so the same status byte serves here,
        // for example 0x92 when the channel number is 2.
        SendMidiShortMessage(thru.port, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(pitches[i] & 0x7F),
                             0);
    }
}

// Finds the last item before the cursor in its voice and moves the entry time there as a side
// effect, or to 0 if there is none. At the start of a measure it looks in the one before, so null
// may still mean that the cursor moved. With erase and a task, that measure is saved before the
// cursor goes there.
CBarItem* CStepWnd::FindPrevious(CScoreTask* task, bool erase)
{
    CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.entry.time <= 0) {
        if (cursor.bar <= 0) {
            return nullptr;
        }
        if (erase && task != nullptr && !task->BackupTrackBar(cursor.track, cursor.bar - 1)) {
            return nullptr;
        }
        m_doc->SetCursorBar(cursor.bar - 1, FALSE);
        // Half a tick past the end lets the strict comparison below accept everything in the
        // measure, even an item standing exactly at its end.
        cursor.entry.time = BarLength(cursor.bar) + 0.5;
    }
    CTrkBar* trkBar = CursorTrkBar();
    const BYTE voice = static_cast<BYTE>(cursor.voice & 7);
    CBarItem* found = nullptr;
    for (CBarItem* item : trkBar->LiveItems()) {
        // Grace notes are passed over, since they take no step of their own. In chord-symbol mode
        // only symbols count.
        const bool kind = m_mode == kChordSymbols ? item->GetType() == kChordItem
                                                  : IsNoteOrRest(item) && !static_cast<CRawHead*>(item)->IsGrace();
        if (kind && item->GetVoice() == voice && item->GetTime() < cursor.entry.time) {
            // The search does not stop at the first match; the last one found is the nearest
            // before the cursor.
            found = item;
        }
    }
    cursor.entry.time = found != nullptr ? found->GetTime() : 0;
    return found;
}

// Steps back to the previous item and, with erase, removes it. At the very start of the score it
// returns FALSE. Without erase no task is made, since the score does not change.
BOOL CStepWnd::StepBack(bool erase)
{
    CScoreCursor& cursor = m_doc->GetCursor();
    if (cursor.entry.time <= 0 && cursor.bar <= 0) {
        return FALSE;
    }
    if (erase) {
        // With nothing before the cursor in its voice there is nothing to erase: Backspace only steps back, and
        // leaves no empty Undo step.
        const CScoreCursor start = cursor;
        // This first search is only a question, so the cursor it moves is put back before the undo
        // task is opened for the right measure.
        const bool found = FindPrevious(nullptr, false) != nullptr;
        cursor = start;
        erase = found;
    }
    CUndoTaskScope current(m_doc);
    CScoreTask* task = nullptr;
    if (erase) {
        task = current.Take(CreateUndoTask(m_doc, kEraseUndo, cursor.track, cursor.bar, cursor.bar));
        if (task == nullptr) {
            return FALSE;
        }
    }
    CBarItem* previous = FindPrevious(task, erase);
    if (erase && previous != nullptr) {
        CTrkBar* trkBar = CursorTrkBar();
        // The time is read before clearing, because the item itself is removed by it.
        const auto time = static_cast<int32_t>(previous->GetTime());
        // The span of exactly that item.
        if (!ClearSpan(task, trkBar, time, time + 1, m_mode == kChordSymbols)) {
            return FALSE;
        }
        trkBar->RecalcTimes();
        trkBar->InvalidateItems();
    }
    return SettleCursor(task) ? TRUE : FALSE;
}

// Replaces the cursor voice's notes, rests, beams and tuplets with those of the measure before, in
// this measure or in each one to the end. Every round copies from its direct predecessor, so with
// toEnd measure 5 takes what measure 4 has just received. The first measure has no predecessor and
// is refused.
BOOL CStepWnd::DuplicatePrevious(bool toEnd)
{
    CScoreCursor& cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    if (cursor.bar <= 0 || CursorTrkBar() == nullptr) {
        return FALSE;
    }
    const int last = toEnd ? score->GetBarCount() - 1 : cursor.bar;
    CUndoTaskScope current(m_doc);
    CScoreTask* task = current.Take(
        CreateUndoTask(m_doc, toEnd ? kDuplicateToEnd : kDuplicatePrevious, cursor.track, cursor.bar, last));
    if (task == nullptr) {
        return FALSE;
    }
    const BYTE voice = static_cast<BYTE>(cursor.voice & 7);
    // The voice's rhythm with what hangs on it: beams, tuplets, and the ties that begin and end in the measure (a
    // tie on into the next measure would reach a note that is not its continuation).
    auto copied = [voice](CBarItem* item) {
        if (item->GetVoice() != voice) {
            return false;
        }
        const BYTE type = item->GetType();
        if (type == kTieItem) {
            return static_cast<CTieType*>(item)->GetEndBar() == 0;
        }
        return IsNoteOrRest(item) || type == kBeamItem || type == kTupletItem;
    };
    for (int bar = cursor.bar; bar <= last; ++bar) {
        CTrkBar* source = score->GetTrackBar(cursor.track, bar - 1);
        CTrkBar* target = score->GetTrackBar(cursor.track, bar);
        // The notes go with their ties, also those coming from the measure before.
        if (!ClearSpan(task, target, INT32_MIN, INT32_MAX, false)) {
            return FALSE;
        }
        target = score->GetTrackBar(cursor.track, bar);
        source = score->GetTrackBar(cursor.track, bar - 1);
        target->SetContext();
        for (CBarItem* item : target->LiveItems()) {
            // Notes and rests are gone by now. Beams, tuplets and inner ties still there are
            // removed by the same test that picks what is copied, so none can appear twice.
            if (copied(item)) {
                item->Delete();
            }
        }
        target->PurgeDeleted();
        for (CBarItem* item : source->LiveItems()) {
            if (copied(item) && target->InsertItem(item) == nullptr) {
                return FALSE;
            }
        }
        // A head keeps a tie mark only where a copied tie starts or ends on it.
        for (CBarItem* item : target->LiveItems()) {
            if (item->GetType() != kNoteItem || item->GetVoice() != voice) {
                continue;
            }
            auto* note = static_cast<CRawNote*>(item);
            for (int16_t h = 0; h < note->GetHeadCount(); ++h) {
                BYTE ties = note->GetHeadTies(h);
                // Each mark is tested on its own: a note may lose the one that led into the next
                // measure and keep the one that ends on it inside this measure.
                if ((ties & HeadRecord::kTieStarts) != 0 && target->FindTieFrom(note, h) == nullptr) {
                    ties = static_cast<BYTE>(ties & ~HeadRecord::kTieStarts);
                }
                if ((ties & HeadRecord::kTieEnds) != 0 && target->FindTieTo(note, h) == nullptr) {
                    ties = static_cast<BYTE>(ties & ~HeadRecord::kTieEnds);
                }
                note->SetHeadTies(h, ties);
            }
        }
        // The tuplets are rebuilt once all items are in, and times and layout are brought up to
        // date after that.
        target->RebuildTuplets(voice);
        target->RecalcTimes();
        target->UpdateMarkedItems();
        target->InvalidateItems();
    }
    return TRUE;
}

// Ties the last two notes before or at the cursor by selecting them and running the ordinary tie
// command. Rests between them are ignored in the search. The selection held before is lost and
// ends up empty.
BOOL CStepWnd::TiePreviousTwo()
{
    const CScoreCursor cursor = m_doc->GetCursor();
    CScore* score = m_doc->GetScore();
    const BYTE voice = static_cast<BYTE>(cursor.voice & 7);
    // The last two notes of the voice up to the cursor, looked for from two measures back.
    std::vector<std::pair<CBarItem*, CTrkBar*>> notes;
    // With the cursor in measure index 7 the search covers 5, 6 and 7; near the start it begins at
    // 0.
    for (int bar = std::max(cursor.bar - 2, 0); bar <= cursor.bar; ++bar) {
        CTrkBar* trkBar = score->GetTrackBar(cursor.track, bar);
        for (CBarItem* item : trkBar->LiveItems()) {
            if (item->GetType() == kNoteItem && item->GetVoice() == voice &&
                (bar < cursor.bar || item->GetTime() <= cursor.entry.time)) {
                notes.emplace_back(item, trkBar);
            }
        }
    }
    if (notes.size() < 2) {
        return FALSE;
    }
    CSelect* selection = m_doc->GetSelection();
    selection->Clear();
    for (size_t i = notes.size() - 2; i < notes.size(); ++i) {
        selection->SelectItem(notes[i].first, CSelect::kWholeItem, notes[i].second);
    }
    // The command reports nothing, so growth of the history is what shows that a tie was made.
    const int before = m_doc->GetHistory().GetCount();
    m_doc->DoCommand(CAddTieTask::kTieCommand);
    m_doc->GetSelection()->Clear();
    // The task's walk may move the cursor; the entry goes on where it was.
    const double time = cursor.entry.time;
    m_doc->GetCursor() = cursor;
    m_doc->GetCursor().entry.time = time;
    return m_doc->GetHistory().GetCount() > before ? TRUE : FALSE;
}

// Tying and duplicating change the score and depend on edits being allowed. The stem and
// accidental choices change only this window's settings and stay available.
bool CStepWnd::IsOptionEnabled(UINT command) const
{
    switch (command) {
    case kTiePreviousTwo:
    case kDuplicatePrevious:
    case kDuplicateToEnd:
        return ScoreEditsAllowed();
    default:
        return true;
    }
}

// Choosing a checked option again turns it off. Up and down share one field, as do sharps and
// flats, so choosing one ends the other.
BOOL CStepWnd::OnOptionCommand(UINT command)
{
    if (!IsOptionEnabled(command)) {
        return FALSE;
    }
    switch (command) {
    case kForceStemsUp:
        m_stemForcing = m_stemForcing == 1 ? 0 : 1;
        return TRUE;
    case kForceStemsDown:
        m_stemForcing = m_stemForcing == -1 ? 0 : -1;
        return TRUE;
    case kForceSharps:
        m_accidentalForcing = m_accidentalForcing == 1 ? 0 : 1;
        return TRUE;
    case kForceFlats:
        m_accidentalForcing = m_accidentalForcing == 2 ? 0 : 2;
        return TRUE;
    case kTiePreviousTwo:
        return m_doc != nullptr && m_doc->GetScore() != nullptr ? TiePreviousTwo() : FALSE;
    case kDuplicatePrevious:
    case kDuplicateToEnd: {
        if (m_doc == nullptr || m_doc->GetScore() == nullptr) {
            return FALSE;
        }
        // The content is kept so that a copy which changed nothing can be recognised. If it cannot
        // be read, the copy simply stands as done.
        std::vector<BYTE> before;
        const bool kept = m_doc->ContentBytes(&before) != FALSE;
        const int position = m_doc->GetHistory().GetPosition();
        const BOOL done = DuplicatePrevious(command == kDuplicateToEnd);
        // The step is recorded before the copy is made: a copy onto measures that already hold the same is no step.
        std::vector<BYTE> after;
        // The history must have moved by exactly one step, so that the undo takes back this copy
        // and nothing else.
        if (done && kept && m_doc->GetHistory().GetPosition() == position + 1 && m_doc->ContentBytes(&after) &&
            after == before) {
            m_doc->UndoTask();
            // The step that was taken back is also removed from the redo list, leaving no trace of
            // a copy without effect.
            m_doc->GetHistory().DropRedoTasks();
            return FALSE;
        }
        return done;
    }
    default:
        return FALSE;
    }
}

// Carries out one key and returns whether it was used. The pitch keys only choose a pitch; nothing
// is written until Return, the keypad Enter or the space bar. isChar tells characters from virtual
// key codes, which share numbers.
BOOL CStepWnd::OnStepKey(UINT code, bool isChar)
{
    if (m_doc == nullptr || m_doc->GetScore() == nullptr || CursorTrkBar() == nullptr) {
        return FALSE;
    }
    if (!ScoreEditsAllowed()) {
        return FALSE;
    }
    // The cursor may have been placed elsewhere since the last key, so its time is taken over
    // before any key acts on it.
    NotifyDocument();
    m_queue.Reset();
    BOOL used = TRUE;
    const UINT key = code;
    auto endRests = [this] {
        if (m_mode == kRests) {
            // With nothing but rests remembered, the return is to notes, as otherwise rest mode
            // could not be left.
            m_mode = m_previousMode == kRests ? int16_t { kNotes } : m_previousMode;
        }
    };
    // Return and Backspace also arrive as characters; they are handled as commands, not as text.
    if (isChar && (key == VK_RETURN || key == VK_BACK)) {
        isChar = false;
    }
    if (isChar && key >= 'a' && key <= 'g') {
        static constexpr int kClasses[7] = { 9, 11, 0, 2, 4, 5, 7 };
        RefreshKeyContext();
        // The table runs from a to g with c as 0. After pitch 62, the letter b gives 62 - 2 + 11 =
        // 71.
        const int pitchClass = kClasses[key - 'a'];
        // The letter stays in the octave of the previous pitch.
        int pitch = m_pitch - m_pitch % 12 + pitchClass;
        if (pitch > 127) {
            // The top octave is not complete: a after 125 would be 120 + 9 = 129, and becomes 117.
            pitch -= 12;
        }
        SetCurrentPitch(pitch);
    } else if ((isChar && (key == '#' || key == '+')) || (!isChar && key == VK_UP)) {
        SetCurrentPitch(m_pitch + 1);
        endRests();
    } else if ((isChar && (key == '-' || key == '@')) || (!isChar && key == VK_DOWN)) {
        SetCurrentPitch(m_pitch - 1);
        endRests();
    } else if (isChar && key == 'o') {
        int pitch = m_pitch + 12;
        // An octave that does not fit is taken back: 120 becomes 132 and then 120 again, so the
        // pitch stays.
        while (pitch > 127) {
            pitch -= 12;
        }
        SetCurrentPitch(pitch);
        endRests();
    } else if (isChar && key == 'O') {
        int pitch = m_pitch - 12;
        while (pitch < 0) {
            pitch += 12;
        }
        SetCurrentPitch(pitch);
        endRests();
    } else if (key == kKeypadEnter || key == VK_RETURN) {
        const bool keypad = key == kKeypadEnter;
        if (m_mode == kChordSymbols) {
            // An empty buffer tells EnterChordSymbol to use the palette's choice.
            m_stepCount = 0;
        } else {
            const BYTE note[1][4] = { { 0, static_cast<BYTE>(m_pitch), static_cast<BYTE>(GetConstantVelocity()), 64 } };
            SetStepBuffer(note, 1);
        }
        // The keypad Enter enters at the cursor; Return moves on, after a keypad Enter joining its note.
        used = EnterStep(!keypad);
        // Set only after the step, because EnterStep still needs the key before this one: a Return
        // after the keypad Enter joins that note and then moves on.
        m_lastKey = key;
    } else if (isChar && key == ' ') {
        if (m_mode == kChordSymbols) {
            // In chord-symbol mode the space bar only moves the cursor by a step and leaves
            // existing symbols in place.
            m_doc->GetCursor().entry.time += CurrentStepLength();
            used = SettleCursor(nullptr) ? TRUE : FALSE;
        } else {
            // The mode is changed directly and put back, without SetMode, so the remembered
            // previous mode is not disturbed by a single rest.
            const int16_t mode = m_mode;
            m_mode = kRests;
            m_stepCount = 0;
            used = EnterStep(true);
            m_mode = mode;
        }
        m_lastKey = 0;
    } else if (key == VK_BACK) {
        used = StepBack(true);
        m_lastKey = 0;
    } else if (!isChar && key == VK_LEFT) {
        used = StepBack(false);
        m_lastKey = 0;
    } else if (!isChar && key == VK_RIGHT) {
        // Moves on by one step without writing items. No undo task is given, though a measure may
        // be appended at the end of the score.
        m_doc->GetCursor().entry.time += CurrentStepLength();
        used = SettleCursor(nullptr) ? TRUE : FALSE;
        m_lastKey = 0;
    } else if (isChar && key == '.') {
        ToggleDotted();
    } else if (isChar && key == ';') {
        used = OnOptionCommand(kTiePreviousTwo);
    } else if (isChar && (key == '=' || key == 'R' || key == 'r')) {
        if (m_mode == kRests) {
            m_mode = m_previousMode == kRests ? int16_t { kNotes } : m_previousMode;
        } else {
            // SetMode is used here because it remembers the present mode, to which the same key
            // returns.
            SetMode(kRests);
        }
    } else if (isChar) {
        used = OnPaletteKey(key);
        // Choosing a duration ends rest mode.
        if (used && m_mode == kRests && key != '.' && key != '3' && key != 't') {
            m_mode = m_previousMode == kRests ? int16_t { kNotes } : m_previousMode;
        }
    } else {
        used = FALSE;
    }
    if (used) {
        // The cursor shows the pitch now chosen, also after an entry that used pitches of its own.
        m_doc->GetCursor().entry.pitch = m_pitch;
    }
    return used;
}

// Works out the position fields from the entry time. Without a score the default values are
// returned.
CStepWnd::Display CStepWnd::GetDisplay() const
{
    Display display;
    if (m_doc == nullptr || m_doc->GetScore() == nullptr) {
        return display;
    }
    const CScoreCursor& cursor = m_doc->GetCursor();
    const int bar = cursor.bar;
    int32_t beat = m_doc->GetScore()->GetBar(bar)->GetBeatLength();
    beat = beat > 0 ? beat : 480;
    const auto time = static_cast<int32_t>(cursor.entry.time);
    display.measure = bar + 1;
    // Measures and beats count from 1, ticks from 0: with a beat of 480, time 1130 is beat 3, tick
    // 170. At the end of a full measure of 1920 the display shows beat 5, tick 0, as the cursor
    // has not yet moved on.
    display.beat = time / beat + 1;
    display.tick = time % beat;
    FormatPitchWithOctave(m_pitch, m_key, 0, display.pitch);
    return display;
}
