/*
 * Enters a note or rest by press, drag and release. PrepareItem builds a prototype from the tool
 * settings and sounds it if it is a note, DragItem changes only that prototype, and InsertItem
 * copies the result into m_location and has the measure under the drop create the real item from
 * it. The measure is saved for undo before each change. A refused entry sets m_failed, which
 * OnButtonUp turns into an undo once the base class has finished the release.
 */
#include "edit/CNoteTool.h"

#include <algorithm>

#include "draw/CurrentContext.h"
#include "edit/CQuickNote.h"
#include "foundation/CurrentTool.h"
#include "foundation/ModifierKeys.h"
#include "items/CNote.h"
#include "items/CRest.h"
#include "items/NoteDurations.h"
#include "items/NoteRecord.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

namespace {

constexpr BYTE kLocationPitchFixed = 0x08;
constexpr BYTE kLocationGrace = 0x80;

} // namespace

CNoteTool::~CNoteTool() = default;

// Fills the click location from the tool settings, clamping values that might be negative or too
// large, then builds the prototype at the pressed place.
void CNoteTool::PrepareItem()
{
    const CurrentToolRecord& tool = CurrentTool();
    m_note = tool.entryMode == kToolNotes;
    CClickLocation& at = m_location;
    at = CClickLocation {};
    at.noteValue = static_cast<uint16_t>(std::max<int>(tool.noteValue, 0));
    at.dots = tool.dots;
    at.tupletCount = static_cast<uint16_t>(std::max<int>(tool.tupletNumber, 0));
    at.tupletNormal = static_cast<uint16_t>(std::max<int>(tool.tupletBase, 0));
    at.flags = static_cast<BYTE>((tool.grace != 0 ? kLocationGrace : 0) | CQuickNote::kLineChosen);
    at.flags &= static_cast<BYTE>(~kLocationPitchFixed);
    at.voice = static_cast<uint16_t>(std::clamp<int>(m_cursor != nullptr ? m_cursor->voice : 0, 0, 7));
    const int percent = std::clamp<int>(tool.entryPercent, 1, 100);
    // The play length is a percentage of the written duration: 480 ticks at 90 percent give 432.
    // The product is taken in 64 bits and then limited to what the 16-bit field holds.
    at.playLength = static_cast<int16_t>(std::clamp<int64_t>(
        static_cast<int64_t>(DurationToTicks(tool.noteValue, tool.dots, tool.tupletNumber, tool.tupletBase)) * percent /
            100,
        0, INT16_MAX));
    at.velocity = CQuickNote::kEntryVelocity;
    const CDragState& state = GetDragState();
    // Without a measure under the press, the place comes from the cursor, or is 0 if there is no
    // cursor.
    at.position = m_barRec != nullptr ? static_cast<uint16_t>(std::clamp<int>(state.downPos, 0, 1023))
                                      : (m_cursor != nullptr ? m_cursor->position : 0);
    at.time = m_barRec != nullptr ? m_barRec->PosToTime(at.position) : 0;
    at.line = state.line;
    at.play = true;
    m_lastLine = at.line;
    if (m_cursor != nullptr) {
        // The press's measure is saved before anything in it changes: a whole-measure rest goes at once.
        BackupRegion(m_cursor->track, m_cursor->bar, m_cursor->track, m_cursor->bar);
    }
    CBarItem* item = nullptr;
    if (m_note) {
        auto* note = static_cast<CNote*>(BuildPrototype(kNoteItem, NoteRecord::kNewNoteStoredSize));
        note->InitAtLocation(&at);
        if (m_trkBarRec != nullptr) {
            m_trkBarRec->SetContext();
            int16_t clef = 0;
            int16_t key = 0;
            // The clef and key depend on the position within the measure, so they are looked up at
            // the press and kept in the drag state.
            m_trkBarRec->GetClefAndKeyInForce(at.position, &clef, &key);
            DragState().clef = clef;
            DragState().key = key;
            if (CQuickNote::TakePitchFromMeasure(m_trkBarRec, note, at.position)) {
                at.play = false;
                m_trkBarRec->Invalidate();
            }
        }
        PlayNote(note->GetHeadKey(0), static_cast<int16_t>(LoadU8(note->GetHead(0) + HeadRecord::kVelocity)),
                 note->GetVoice());
        // Remembers that a note is sounding, so that the release silences it.
        m_sounding = true;
        item = note;
    } else {
        auto* rest = static_cast<CRest*>(BuildPrototype(kRestItem, NoteRecord::kNewRestStoredSize));
        rest->InitAtLocation(&at);
        rest->SetLine(m_lastLine);
        item = rest;
    }
    m_item = item;
}

// Moves the prototype sideways without condition, but changes a note's pitch only once the pointer
// has left the slack around the pressed line. Any item other than the prototype is ignored.
void CNoteTool::DragItem(CDragState* state)
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (state == nullptr || item == nullptr || item != m_prototypeItem) {
        return;
    }
    item->SetPos(static_cast<uint16_t>(std::clamp<int>(item->GetPos() + state->dpos, 0, 1023)));
    if (!m_note) {
        item->SetLine(state->line);
        return;
    }
    if (state->dyPixels == 0) {
        return;
    }
    auto* note = static_cast<CNote*>(item);
    if (m_lastLine != kFollowEveryLine && state->line >= m_lastLine - kPitchSlack &&
        state->line <= m_lastLine + kPitchSlack) {
        return;
    }
    m_lastLine = kFollowEveryLine;
    // Stepped without sound: the old pitch is silenced and the new one sounded once the head is there.
    const int before = note->GetHeadKey(0);
    // Up or down a step at a time until the head reaches (or, where steps skip lines, passes) the pointer's line.
    CDragState step = *state;
    const bool up = state->line > note->GetHeadLine(0);
    // Pixels count downwards while lines count upwards, hence -1 for a step up.
    step.dyPixels = static_cast<int16_t>(up ? -1 : 1);
    // StepHead can refuse to go further, which ends the loop early; the count bounds it in any
    // case.
    for (int guard = 0; guard < 256; ++guard) {
        const int line = note->GetHeadLine(0);
        if ((up && line >= state->line) || (!up && line <= state->line) || !StepHead(&step, note, 0, FALSE)) {
            break;
        }
    }
    CTrack* track = m_trkBarRec != nullptr ? m_trkBarRec->GetTrack() : nullptr;
    // On a percussion track the head shape depends on the pitch, so it is chosen again after the
    // steps.
    if (track != nullptr && track->IsPercussion()) {
        note->SetHeadShape(0, static_cast<int16_t>(track->GetHeadForPitch(note->GetHeadKey(0), -1)));
    }
    const int after = note->GetHeadKey(0);
    // Velocity 0 silences the old key. An unchanged key is left sounding rather than struck again.
    if (after != before) {
        PlayNote(static_cast<int16_t>(before), 0, note->GetVoice());
        PlayNote(static_cast<int16_t>(after), static_cast<int16_t>(LoadU8(note->GetHead(0) + HeadRecord::kVelocity)),
                 note->GetVoice());
    }
}

void CNoteTool::OnButtonUp(CPoint current, CPoint previous, CPoint down)
{
    CEditTool::OnButtonUp(current, previous, down);
    if (m_failed) {
        // The measures go back to what they were, a whole-measure rest taken away at the press included, once
        // the release has finished with them.
        Undo();
        // After the undo there is nothing left to record as a change or to take back.
        SetChanged(false);
        SetUndoable(false);
    }
}

// Returns null whether or not the entry worked, because EnterNote or EnterRest makes the item
// itself; success shows in SetItemPlaced and SetChanged. Clearing m_item drops the prototype.
CBarItem* CNoteTool::InsertItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || item != m_prototypeItem || m_score == nullptr) {
        return nullptr;
    }
    if (m_note && m_sounding) {
        auto* note = static_cast<CNote*>(item);
        PlayNote(note->GetHeadKey(0), 0, note->GetVoice());
        m_sounding = false;
    }
    CTrkBar* trkBar = DropTrackBar();
    // Nothing is entered unless the drop place could be saved first.
    if (trkBar == nullptr || !SaveDropPlace()) {
        m_item = nullptr;
        return nullptr;
    }
    // The track measure is fetched again after the save instead of relying on the earlier pointer;
    // the same is done after the neighbour's save below.
    trkBar = DropTrackBar();
    CClickLocation& at = m_location;
    at.position = item->GetPos();
    // The drag changed only the position, so the time is worked out anew from the measure of the
    // drop.
    at.time = m_score->GetBar(m_drop.bar)->PosToTime(at.position);
    at.line = item->GetPartLine(0);
    at.voice = static_cast<uint16_t>(std::clamp<int>(m_cursor != nullptr ? m_cursor->voice : at.voice, 0, 7));
    BOOL entered = FALSE;
    int offset = 0;
    CTrkBar* neighbour = nullptr;
    if (m_note) {
        auto* note = static_cast<CNote*>(item);
        at.pitch = note->GetHeadKey(0);
        at.accidental = static_cast<uint16_t>(note->GetHeadAccidental(0));
        // Alt wins if both keys are held.
        offset = AltHeld() ? -1 : (CtrlHeld() ? 1 : 0);
        const CLine* line = m_score->GetBar(m_drop.bar)->GetLine();
        const int staves = line != nullptr ? line->GetStaffCount() : m_score->GetTrackCount();
        const int target = m_drop.track + offset;
        // A staff outside the line or the score cancels the offset: Alt on track 0 gives target
        // -1, so the note stays on track 0. A neighbour that cannot be saved has the same effect.
        if (target < 0 || target >= staves || target >= m_score->GetTrackCount()) {
            offset = 0;
        }
        if (offset != 0) {
            if (!BackupTrackBar(target, m_drop.bar)) {
                offset = 0;
            } else {
                neighbour = m_score->GetTrackBar(target, m_drop.bar);
            }
        }
        trkBar = DropTrackBar();
        entered = trkBar->EnterNote(&at, 1, offset);
    } else {
        entered = trkBar->EnterRest(&at);
    }
    m_item = nullptr;
    if (!entered) {
        m_failed = true;
        return nullptr;
    }
    SetItemPlaced(true);
    SetChanged(true);
    AddTrackBarRect(DropTrackBar());
    if (neighbour != nullptr) {
        at.play = false;
        AddTrackBarRect(neighbour);
    }
    RespaceDropMeasure();
    m_location = at;
    return nullptr;
}

// Runs after the entry has succeeded, so giving up here leaves the note in place and merely skips
// the new layout.
void CNoteTool::RespaceDropMeasure()
{
    // The measure is laid out again at once: the new note stands where its time puts it among the others, not
    // where it was dropped, and every staff of the measure moves with it (each is saved for the undo first).
    const int tracks = m_score->GetTrackCount();
    // The saves form a loop of their own because the rebuild below covers the full range of tracks
    // at once: no staff may move before the last one is saved.
    for (int t = 0; t < tracks; ++t) {
        if (!BackupTrackBar(t, m_drop.bar)) {
            return;
        }
    }
    if (!m_score->GetBar(m_drop.bar)->RebuildBeatChart(0, tracks - 1)) {
        return;
    }
    for (int t = 0; t < tracks; ++t) {
        AddTrackBarRect(m_score->GetTrackBar(t, m_drop.bar));
    }
}
