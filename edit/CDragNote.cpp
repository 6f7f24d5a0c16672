/*
 * A press copies the note's record into m_saved, finds its beam with the beam's span of times, and
 * plays the grabbed head. Mouse moves then edit the live note itself, so that drawing it shows the
 * drag. At the drop the dragged position and head are picked out, the saved bytes go back over the
 * record, and MoveNote or, with Ctrl, CopyNote applies the result to the measure. The press has to
 * come first, since m_note, m_saved and the beam fields are set there; with a null m_note the
 * later steps leave the score alone.
 */
#include "edit/CDragNote.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "draw/CurrentContext.h"
#include "foundation/ModifierKeys.h"
#include "items/CBeam.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/HeadShape.h"
#include "items/ItemShared.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CScoreCursor.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"

namespace {

// Limits of a horizontal drag without Ctrl. CopyNote uses the upper one with 0 as its lower end,
// so a note copied sideways gets no negative position.
constexpr int kDragNoteMinPos = -64;
constexpr int kDragNoteMaxPos = 1024;

bool IsRhythm(const CBarItem* item)
{
    return item->IsNoteRestOrRaw();
}

// Writes a dragged head's pitch, line and accidental (and the shape code) over head h.
void WriteHead(CRawNote* note, int h, const BYTE* dragged, int shape)
{
    // The head's other bytes stay as they are, the velocity among them, so a pitch change does not
    // alter how loud the note plays.
    BYTE* head = note->GetHead(h);
    StoreHeadShape(head + HeadRecord::kShape, shape);
    StoreU8(head + HeadRecord::kKey, LoadU8(dragged + HeadRecord::kKey));
    StoreU8(head + HeadRecord::kAccidental, LoadU8(dragged + HeadRecord::kAccidental));
    StoreI8(head + HeadRecord::kLine, LoadI8(dragged + HeadRecord::kLine));
}

} // namespace

// The part is read from the shared hit state at each call, so the same head is meant throughout
// only while that state stays as the press left it. The range check matters because callers index
// the chord's heads with the result.
int16_t CDragNote::GrabbedHead() const
{
    const int16_t part = GetHitState().part;
    return m_note != nullptr && part >= 0 && part < m_note->GetHeadCount() ? part : 0;
}

// With notes of one voice at positions 100, 200 and 300 and times 0, 480 and 960, the first one
// dropped at 250 stops the loop at the third and takes 960. Dropped at 150 it stops at the second
// with itself as the one before, and keeps time 0. Dropped at 350 it runs off the end and takes
// the last time, 960. The note must still hold its old position here, which DropItem sees to by
// restoring it first.
int16_t CDragNote::DropTime(CTrkBar* trkBar, CRawNote* note, int16_t pos)
{
    CBarItem* previous = trkBar->GetItemBuffer();
    for (CBarItem* item : trkBar->LiveItems()) {
        if (!IsRhythm(item) || item->GetVoice() != note->GetVoice()) {
            continue;
        }
        if (static_cast<int16_t>(item->GetPos()) > pos) {
            return item != note && previous != note ? item->GetSignedTime() : note->GetSignedTime();
        }
        previous = item;
    }
    return previous != nullptr ? previous->GetSignedTime() : note->GetSignedTime();
}

void CDragNote::SaveLinkedBars()
{
    if (m_score == nullptr || m_trkBarRec == nullptr) {
        return;
    }
    // The measure before is saved whatever the note carries, because MoveNote may change a beam
    // that starts there.
    if (m_bar > 0) {
        BackupTrackBar(m_track, m_bar - 1);
    }
    // Spanners ending at the note may start in earlier measures: each measure from theirs on is saved.
    for (CBarItem* item : m_trkBarRec->CollectAttached(m_note, CTrkBar::kSpannersEnding)) {
        // The spanner's record is looked for by address, going back from the measure before the
        // note's. One found in measure 3 for a note in measure 5 saves 3 and 4. One that starts in
        // the note's own measure is not found here and needs nothing more, as Begin has saved that
        // measure.
        for (int b = m_bar - 1; b >= 0; --b) {
            CTrkBar* earlier = m_score->GetTrackBar(m_track, b);
            bool found = false;
            for (CBarItem* candidate : earlier->LiveItems()) {
                found = found || candidate == item;
            }
            if (found) {
                for (int k = b; k < m_bar; ++k) {
                    BackupTrackBar(m_track, k);
                }
                break;
            }
        }
    }
}

void CDragNote::BeginItemDrag(CDragState* state)
{
    if (m_item == nullptr || !m_item->IsNoteOrRaw() || m_trkBarRec == nullptr) {
        // A null m_note is the sign for all later handlers that there is no note to drag.
        m_note = nullptr;
        return;
    }
    m_note = static_cast<CRawNote*>(m_item);
    m_note->Invalidate();
    // The whole record is kept byte for byte, heads included, so that the drop can undo the live
    // changes with a single copy and CopyNote can build a new note from it.
    const BYTE* record = reinterpret_cast<const BYTE*>(m_note);
    m_saved.assign(record, record + m_note->GetSize());
    SaveLinkedBars();
    // Without a beam both ends name the note's own measure, so MoveNote's test for a beam begun
    // elsewhere fails as it should.
    m_beamFirstBar = m_bar;
    m_beamLastBar = m_bar;
    m_beam = nullptr;
    if (m_note->IsBeamed()) {
        int16_t back = 0;
        m_beam = m_trkBarRec->FindBeam(m_note, &back);
        if (m_beam != nullptr) {
            m_beamFirstBar = static_cast<int16_t>(m_bar - back);
            // The beam's end measure is counted from the measure it starts in, not from the
            // note's. With the note in measure 5, back 1 and an end offset of 1, the beam runs
            // from 4 to 5.
            m_beamLastBar = static_cast<int16_t>(m_beamFirstBar + m_beam->GetEndBar());
            // The span in the note's measure's times: a beam from the measure before starts a measure earlier, one
            // into the next ends a measure later.
            const int16_t length = m_barRec != nullptr ? static_cast<int16_t>(m_barRec->GetBarLength()) : 0;
            // Times start again in each measure, so the span needs shifting to be compared with
            // the note's new time. With a length of 1920, a beam that starts at 1440 in the
            // measure before gets the start -480, and a note at time 0 then lies inside it.
            CTrkBar* first = m_score->GetTrackBar(m_track, m_beamFirstBar);
            CTrkBar* last = m_score->GetTrackBar(m_track, m_beamLastBar);
            m_beamStart = m_beam->GetSignedTime();
            CBarItem* end = last->FindNoteNearPos(m_beam->GetVoice(), static_cast<int16_t>(m_beam->GetEndPos()), 0);
            // If no note is found at the beam's end position, the span shrinks to its start time.
            m_beamEnd = end != nullptr ? end->GetSignedTime() : m_beamStart;
            if (first != m_trkBarRec) {
                m_beamStart = static_cast<int16_t>(m_beamStart - length);
            } else if (last != m_trkBarRec) {
                m_beamEnd = static_cast<int16_t>(m_beamEnd + length);
            }
        }
    }
    const int16_t head = GrabbedHead();
    if (state != nullptr) {
        // Clef and key are taken at the note's own position and replace those Begin read at the
        // cursor; StepHead passes them on to turn steps into pitches.
        state->word1 = m_note->GetHeadLine(head);
        m_trkBarRec->GetClefAndKeyAt(m_note->GetPos(), &state->clef, &state->key);
    }
    PlayNote(m_note->GetHeadKey(head), LoadU8(m_note->GetHead(head) + HeadRecord::kVelocity), m_note->GetVoice());
}

// The direction flag, set once by OnMouseMove, decides whether position or pitch changes; one drag
// never does both. Only the live note is touched here, while ties, beam and times wait for the
// drop.
void CDragNote::DragItem(CDragState* state)
{
    if (m_note == nullptr || state == nullptr) {
        return;
    }
    if ((state->flags & kDragHorizontal) != 0) {
        int pos = static_cast<int16_t>(m_note->GetPos()) + state->dpos;
        if (!CtrlHeld()) {
            pos = std::clamp(pos, kDragNoteMinPos, kDragNoteMaxPos);
        }
        // A negative position is stored in the unsigned field by wrapping, -20 as 65516, and is
        // right again once read back through int16_t. Code that compares positions needs that
        // cast.
        m_note->SetPos(static_cast<uint16_t>(static_cast<int16_t>(pos)));
        return;
    }
    if (state->dyPixels == 0 || m_note->IsFixedLine()) {
        return;
    }
    const int16_t head = GrabbedHead();
    // A head's line is stored in a signed byte, so the target is kept within what it can hold.
    const int target = std::clamp<int>(state->line, -127, 127);
    const CStaff* staff = Current().staff;
    const int space = staff != nullptr && staff->GetSpace() > 0 ? staff->GetSpace() : 1;
    // The pointer's move in half spaces, since a staff step is half a space: 20 pixels with a
    // space of 10 give 4. It limits the number of steps, as n is halved after each one; from 4 the
    // loop runs at most three times.
    int n = std::abs(state->dyPixels * 2 / space);
    const bool up = state->dyPixels < 0;
    bool stopped = false;
    do {
        const int line = m_note->GetHeadLine(head);
        const int pitch = m_note->GetHeadKey(head);
        // Screen y grows downwards, so a negative move raises the head. The head stops at the
        // pointer's line or at the end of the MIDI range, 0 to 127.
        if (up ? (line >= target || pitch >= 127) : (line <= target || pitch <= 0)) {
            stopped = true;
            break;
        }
        StepHead(state, m_note, head, TRUE);
        // A step that leaves the pitch as it was means the head cannot go further, so the loop
        // ends instead of trying again.
        if (m_note->GetHeadKey(head) == pitch) {
            stopped = true;
            break;
        }
        n /= 2;
    } while (n > 0);
    if (!stopped) {
        state->word1 = static_cast<int16_t>(target);
    }
}

void CDragNote::DrawDragImage(CDragState*)
{
    if (m_note != nullptr) {
        m_note->PrepareDraw();
        m_note->Draw();
    }
}

// Velocity 0 ends the sound. The head's present pitch is the one sounding, because StepHead
// silences the old pitch at each change; so this has to run before the drop puts the saved record
// back, and OnButtonUp calls it first.
void CDragNote::StopNote()
{
    if (m_note != nullptr) {
        PlayNote(m_note->GetHeadKey(GrabbedHead()), 0, m_note->GetVoice());
    }
}

// A drop without a real move writes nothing. The size test guards the copy back: the saved bytes
// may only go over a record of the same length, or they would run into the next item or leave part
// of this one unrestored.
void CDragNote::DropItem(CDragState* state)
{
    if (m_note == nullptr || state == nullptr || m_trkBarRec == nullptr) {
        m_saved.clear();
        return;
    }
    m_trkBarRec->SetContext();
    const bool horizontal = (state->flags & kDragHorizontal) != 0;
    if (state->moved && (horizontal || !m_note->IsFixedLine()) &&
        m_saved.size() == static_cast<size_t>(m_note->GetSize())) {
        const int16_t head = GrabbedHead();
        // The dragged position and head must be read out before the saved record is copied over
        // them. From there on the note is as it was at the press, and the editing steps can
        // compare old with new.
        const int16_t pos = static_cast<int16_t>(m_note->GetPos());
        std::array<BYTE, NoteRecord::kHeadSize> dragged {};
        std::memcpy(dragged.data(), m_note->GetHead(head), dragged.size());
        std::memcpy(static_cast<void*>(m_note), m_saved.data(), m_saved.size());
        int shape = m_note->GetHeadShape(head);
        // On a percussion track the head's shape belongs to the pitch, so a new pitch brings its
        // own shape; a sideways move keeps the old one.
        if (!horizontal && m_trackRec != nullptr && m_trackRec->IsPercussion()) {
            shape = m_trackRec->GetHeadForPitch(LoadU8(dragged.data() + HeadRecord::kKey), 0);
        }
        if (GetModifierKeys().ctrl) {
            CopyNote(*state, pos, dragged.data(), shape);
        } else {
            MoveNote(*state, pos, dragged.data(), shape);
        }
        // The edit may have moved records within the measure's buffer, so the pointer is dropped
        // and the rest of OnButtonUp cannot use it.
        m_item = nullptr;
    }
    m_saved.clear();
    m_saved.shrink_to_fit();
}

// Expects the note restored to its state before the drag, with the result in pos and dragged.
// Links are adjusted first, while the old position still identifies them, then the note, then its
// beam; sorting and deriving the measure come last.
void CDragNote::MoveNote(const CDragState& state, int16_t pos, const BYTE* dragged, int shape)
{
    CRawNote* note = m_note;
    CTrkBar* trkBar = m_trkBarRec;
    const bool horizontal = (state.flags & kDragHorizontal) != 0;
    const int16_t head = GrabbedHead();
    const int16_t oldPos = static_cast<int16_t>(note->GetPos());
    int16_t time = note->GetSignedTime();
    if (horizontal) {
        if (pos == oldPos) {
            return;
        }
        // The time comes from the neighbours at the drop, so a small shift between them changes
        // the position alone and the note's spanners can stay.
        time = DropTime(trkBar, note, pos);
    } else {
        pos = oldPos;
    }
    const bool timeChanged = time != note->GetSignedTime();
    if (!horizontal) {
        // A head that moves in pitch loses its ties; its other spanners stay.
        for (CTieType* tie : { trkBar->FindTieFrom(note, head), trkBar->FindTieTo(note, head) }) {
            if (tie != nullptr) {
                tie->Invalidate();
                tie->Delete();
            }
        }
    } else {
        // The note's lyrics and dynamics stand under it wherever it goes.
        for (CBarItem* link : trkBar->LiveItems()) {
            if ((link->GetType() == kLyricItem || link->GetType() == kDynamicItem) &&
                link->GetVoice() == note->GetVoice() && static_cast<int16_t>(link->GetPos()) == oldPos) {
                link->Invalidate();
                link->SetPos(static_cast<uint16_t>(pos));
            }
        }
        // Only links standing exactly at the note's old position go along. For a note moved from
        // 200 to 260, a slur starting at 200 now starts at 260, and one ending at 200 in this
        // measure now ends at 260. When the time changes, spanners are deleted instead, while a
        // tuplet that is no spanner type is still moved.
        for (int16_t kind : { CTrkBar::kSpannersStarting, CTrkBar::kSpannersEnding, CTrkBar::kTuplets }) {
            for (CBarItem* link : trkBar->CollectAttached(note, kind)) {
                link->Invalidate();
                if (timeChanged && CTieType::IsSpannerType(link->GetType())) {
                    link->Delete();
                } else if (static_cast<int16_t>(link->GetPos()) == oldPos && kind != CTrkBar::kSpannersEnding) {
                    link->SetPos(static_cast<uint16_t>(pos));
                } else if (link->GetEndBar() == 0 && static_cast<int16_t>(link->GetEndPos()) == oldPos) {
                    link->SetEndPos(static_cast<uint16_t>(pos));
                }
            }
        }
    }
    if (!horizontal) {
        const int delta = LoadI8(dragged + HeadRecord::kLine) - note->GetHeadLine(head);
        WriteHead(note, head, dragged, shape);
        StoreI8(note->GetHead(head) + HeadRecord::kLine,
                static_cast<int8_t>(LoadI8(dragged + HeadRecord::kLine) - delta));
        note->ShiftLine(head, static_cast<int16_t>(delta));
        note->SetStemDirection(3, FALSE);
        note->Layout();
    }
    note->SetPos(static_cast<uint16_t>(pos));
    note->SetTime(static_cast<uint16_t>(time));

    if (m_beam == nullptr) {
        if (CBarItem* beam = trkBar->FindBeam(note)) {
            beam->Invalidate();
            if (note->GetValueCode() < 4 && !static_cast<CBeam*>(beam)->IsTremolo()) {
                beam->Delete();
            } else {
                beam->SetKindByte(beam->GetKindByte() | BeamRecord::kRegroup);
            }
        }
    } else if (!static_cast<CBeam*>(m_beam)->IsTremolo()) {
        auto* beam = static_cast<CBeam*>(m_beam);
        beam->SetKindByte(beam->GetKindByte() | BeamRecord::kRegroup);
        // The one-staff mark: a note leaving the beam leaves it on whatever staves its ends are; a note kept in
        // it counts as on one staff after a pitch change and not after a move, until the layout says again.
        const bool leaves = time < m_beamStart || time > m_beamEnd;
        const bool oneStaff = leaves ? beam->GetStartStaffOffset() == beam->GetEndStaffOffset() : !horizontal;
        const BYTE flags = beam->GetBeamFlags();
        beam->SetBeamFlags(
            static_cast<BYTE>(oneStaff ? flags | BeamRecord::kOneStaff : flags & ~BeamRecord::kOneStaff));
        // Both ends of the span count as inside. With a span of 0 to 480, a note now at 480 stays
        // in the beam and one at 960 leaves it.
        if (leaves) {
            note->SetBeamed(FALSE);
        } else {
            // A note kept in the beam may stand outside its old ends, so the beam is widened. An
            // end is only touched when it lies in this measure, because positions in another
            // measure cannot be compared with this one.
            if (pos < static_cast<int16_t>(m_beam->GetPos()) && m_beamFirstBar == m_bar) {
                m_beam->SetPos(static_cast<uint16_t>(pos));
            }
            if (pos > static_cast<int16_t>(m_beam->GetEndPos()) && m_beamLastBar == m_bar) {
                m_beam->SetEndPos(static_cast<uint16_t>(pos));
            }
        }
    }

    trkBar->SetContext();
    note->Invalidate();
    // The voice is read before the sort: sorting may move the records, after which note and m_beam
    // may no longer point at their items. Nothing below uses them.
    const BYTE voice = note->GetVoice();
    // The note takes its place among its neighbours by its new time before the times are derived again.
    trkBar->SortItems();
    trkBar->RecalcTimes();
    // A pure shift in position alters neither pitch nor order in time, so accidentals and layout
    // are left alone then. The limit at 0 keeps a negative position from wrapping to a huge
    // unsigned one, which would put the start of the layout past every note.
    if (timeChanged || !horizontal) {
        trkBar->UpdateAccidentals();
        trkBar->LayoutNotesFrom(voice, static_cast<uint16_t>(std::max<int16_t>(pos, 0)));
    }
    trkBar->UpdateMarkedItems();
    // A beam begun in an earlier measure belongs to that measure, so its mark is dealt with there;
    // afterwards the context is set back to the note's measure.
    if (m_beamFirstBar != m_bar && m_score != nullptr) {
        m_score->GetTrackBar(m_track, m_beamFirstBar)->UpdateMarkedItems();
        trkBar->SetContext();
    }
    trkBar->InvalidateItems();
}

bool CDragNote::HasHeadOfKey(CRawNote* chord, int key)
{
    // Keys are compared, not spelling, so a C sharp and a D flat of the same octave count as one
    // pitch.
    for (int h = 0; h < chord->GetHeadCount(); ++h) {
        if (LoadU8(chord->GetHead(h) + HeadRecord::kKey) == key) {
            return true;
        }
    }
    return false;
}

void CDragNote::CopyNote(const CDragState& state, int16_t pos, const BYTE* dragged, int shape)
{
    if (m_score == nullptr) {
        return;
    }
    const bool horizontal = (state.flags & kDragHorizontal) != 0;
    m_note->Invalidate();
    // The search fills a copy of the cursor, so the document's own cursor stays where it is.
    CScoreCursor at = m_doc->GetCursor();
    if (!m_score->FindStaffAt(state.point.x, state.point.y, &at) || at.track < 0 ||
        at.track >= m_score->GetTrackCount() || at.bar < 0 || at.bar >= m_score->GetBarCount()) {
        return;
    }
    // The copy's track measure may be another than the note's: it is saved before it changes.
    if (!BackupTrackBar(at.track, at.bar)) {
        return;
    }
    CTrkBar* target = m_score->GetTrackBar(at.track, at.bar);
    target->SetContext();
    const BYTE voice = m_note->GetVoice();
    if (!horizontal) {
        // A head of the new pitch on the chord at the drop point, or a copy of the note with that pitch.
        // A vertical drop lies over the note itself; in another track the chord nearest the drop point.
        constexpr int16_t kNear = 24;
        // Within the note's own measure no search is made, as a vertical drop there always means
        // the dragged chord.
        auto* chord =
            target == m_trkBarRec
                ? m_note
                : static_cast<CRawNote*>(target->FindNoteNearPos(voice, static_cast<int16_t>(at.position), kNear));
        if (chord != nullptr && chord->IsNoteOrRaw()) {
            // A pitch the chord sounds already (the note's own, when the drag ends where it began) gets no
            // second head.
            if (!HasHeadOfKey(chord, LoadU8(dragged + HeadRecord::kKey))) {
                std::array<BYTE, NoteRecord::kHeadSize> head {};
                std::memcpy(head.data(), dragged, head.size());
                StoreHeadShape(head.data() + HeadRecord::kShape, shape, 0);
                if (CRawNote* grown = target->AddHeads(chord, 1, head.data())) {
                    grown->Layout();
                    grown->Invalidate();
                }
            }
        } else {
            // The new note is built in a local buffer that ends with this block, so only the
            // record InsertItem returns is used afterwards.
            std::vector<BYTE> copy = m_saved;
            auto* note = reinterpret_cast<CRawNote*>(copy.data());
            WriteHead(note, GrabbedHead(), dragged, shape);
            note->SetPos(at.position);
            note->SetTime(static_cast<uint16_t>(at.time));
            if (CBarItem* placed = target->InsertItem(note)) {
                placed->Invalidate();
            }
        }
    } else {
        std::vector<BYTE> copy = m_saved;
        auto* note = reinterpret_cast<CRawNote*>(copy.data());
        note->SetPos(static_cast<uint16_t>(std::clamp<int>(at.position, 0, kDragNoteMaxPos)));
        note->SetTime(static_cast<uint16_t>(at.time));
        // The original's beam does not hold the copy, so the flag copied with the record is
        // cleared; the beaming step below decides anew.
        note->SetBeamed(FALSE);
        CBarItem* placed = target->InsertItem(note);
        if (placed == nullptr) {
            return;
        }
        placed->Invalidate();
    }
    (void)pos;
    // The same order as in MoveNote: times first, then accidentals, which depend on the order of
    // the notes, then the layout.
    target->RecalcTimes();
    target->UpdateAccidentals();
    target->LayoutNotesFrom(voice, 0);
    if (horizontal) {
        // The copy takes its place among the voice's notes and a beam as a note entered there would.
        if (GetPreferences().GetFlag(PrefField::kAutoPosition)) {
            target->RespaceItems(voice);
        }
        if (GetPreferences().GetAutoBeam() || m_note->IsBeamed()) {
            target->AutoBeamVoice(voice, 0);
        } else {
            target->UpdateMarkedItems();
        }
    } else {
        target->UpdateMarkedItems();
    }
    target->InvalidateItems();
    if (m_trkBarRec != nullptr) {
        m_trkBarRec->SetContext();
    }
}
