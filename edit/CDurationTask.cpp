/*
 * Gives notes and rests a new value, dots and tuplet ratio, or turns notes into rests. Begin and
 * SetDuration fix the wanted duration, ProcessItem applies it to the current item, and EndVoice
 * then rebuilds what the changes touched. Tuplets and beams are partly just marked while items are
 * processed, so a measure is consistent again only after EndVoice. Items lie inside the buffers of
 * their track measures, which is why converted items are assigned back to m_item.
 */
#include "edit/CDurationTask.h"

#include <vector>

#include "foundation/CValueScope.h"
#include "foundation/ErrorCode.h"
#include "items/BeamEngine.h"
#include "items/BeamRecord.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBar.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

// Flag byte 4 of a note: its heads keep the play times they were given.
constexpr BYTE kKeepsPlayTimes = 0x40;

// Sets only the regroup bit and keeps the other bits of the kind byte; the rebuilding itself waits
// for UpdateMarkedItems in EndVoice.
void MarkForRebuild(CBarItem* item)
{
    item->SetKindByte(static_cast<BYTE>(item->GetKindByte() | BeamRecord::kRegroup));
}

} // namespace

void CDurationTask::Begin(CVesDoc* doc, uint32_t commandId, int32_t parameter)
{
    CCruise::Begin(doc, commandId, parameter);
    // The tuplet-only case passes code -1, which keeps the written value, and packs the ratio 3 in
    // the time of 2 into one word. Any other negative parameter sets no duration here.
    if (parameter == kTupletOnly) {
        SetDuration(-1, 0, 0x0302, 0);
    } else if (parameter >= 0) {
        SetDuration(static_cast<int16_t>(parameter), 0, 0, 0);
    }
}

void CDurationTask::SetDuration(int16_t code, int16_t dots, uint16_t tuplet, int16_t percent)
{
    (void)percent;
    m_code = code;
    m_dots = dots;
    m_tuplet = tuplet;
    // A negative code has no ticks of its own, so 1 is a placeholder; ProcessItem reads the length
    // only when the code is not negative.
    int32_t length = code < 0 ? 1 : CRawHead::GetValueTicks(code);
    if (dots == 2) {
        // Each dot adds half of the addition before it: a base of 480 ticks becomes 720 with one
        // dot and 840 with two.
        length += length / 2 + length / 4;
    } else if (dots == 1) {
        length += length / 2;
    }
    // The high byte is the number of notes, the low byte the number they replace: 0x0302 turns 480
    // ticks into 480 * 2 / 3 = 320. A zero count means no tuplet and also avoids a division by
    // zero.
    const int count = tuplet >> 8;
    const int normal = tuplet & 0xFF;
    if (count != 0) {
        length = length * normal / count;
    }
    m_length = length;
}

// Finds the measure whose buffer contains the item's address, searching from the current measure
// back to the first, since a spanner reaching this note may be stored where it starts. Returns -1
// when no buffer holds it.
int CDurationTask::OwnerMeasure(const CBarItem* item) const
{
    for (int b = m_bar; b >= 0; --b) {
        CTrkBar* trkBar = m_score->GetTrackBar(m_track, b);
        const BYTE* first = trkBar != nullptr ? reinterpret_cast<const BYTE*>(trkBar->GetItemBuffer()) : nullptr;
        const BYTE* at = reinterpret_cast<const BYTE*>(item);
        if (first != nullptr && at >= first && at < first + trkBar->GetByteCount()) {
            return b;
        }
    }
    return -1;
}

void CDurationTask::DeleteLinked(CBarItem* item)
{
    const int owner = OwnerMeasure(item);
    if (owner < 0) {
        return;
    }
    // Deleting clears the marks of the notes at both ends, which may lie in measures outside the selection.
    BackupTrackBar(m_track, owner);
    // The end bar counts from the owning measure: an item stored in measure 4 with end bar 2 ends
    // in measure 6.
    BackupTrackBar(m_track, owner + item->GetEndBar());
    CTrkBar* trkBar = m_score->GetTrackBar(m_track, owner);
    trkBar->SetContext();
    item->Invalidate();
    item->Delete();
    // The current measure is not purged here, because the callers go on using pointers into its
    // buffer.
    if (trkBar != m_trkBarRec) {
        trkBar->PurgeDeleted();
    }
    m_trkBarRec->SetContext();
}

// Marks the tuplets and beams around the note, deletes the spanners, ties and glissandos attached
// to it, and only then shrinks its record into a rest. The links have to be looked up while the
// item is still a note with heads.
void CDurationTask::NoteToRest(CBarItem* item)
{
    auto* note = static_cast<CRawNote*>(item);
    for (CBarItem* linked : m_trkBarRec->CollectAttached(note, CTrkBar::kTuplets)) {
        linked->Invalidate();
        MarkForRebuild(linked);
    }
    for (CBarItem* linked : m_trkBarRec->CollectAttached(note, CTrkBar::kBeams)) {
        linked->Invalidate();
        MarkForRebuild(linked);
    }
    std::vector<CBarItem*> spanners = m_trkBarRec->CollectAttached(note, CTrkBar::kSpannersEnding);
    m_trkBarRec->CollectAttached(note, spanners, CTrkBar::kSpannersStarting);
    for (int h = 0; h < note->GetHeadCount(); ++h) {
        for (CBarItem* tie : { static_cast<CBarItem*>(m_trkBarRec->FindTieFrom(note, static_cast<int16_t>(h))),
                               static_cast<CBarItem*>(m_trkBarRec->FindTieTo(note, static_cast<int16_t>(h))),
                               static_cast<CBarItem*>(m_trkBarRec->FindGlissFrom(note, static_cast<int16_t>(h))),
                               static_cast<CBarItem*>(m_trkBarRec->FindGlissTo(note, static_cast<int16_t>(h))) }) {
            if (tie != nullptr) {
                spanners.push_back(tie);
            }
        }
    }
    // One item can be found by several lookups, for instance as both starting and ending here, so
    // each pointer is deleted at its first occurrence only.
    for (size_t i = 0; i < spanners.size(); ++i) {
        bool seen = false;
        for (size_t j = 0; j < i && !seen; ++j) {
            seen = spanners[j] == spanners[i];
        }
        if (!seen && !spanners[i]->IsRemoved()) {
            DeleteLinked(spanners[i]);
        }
    }

    // Read before the resize, which cuts the note's record down to a rest's size; the rest then
    // stands on the line of the note's first head.
    const int8_t line = static_cast<int8_t>(note->GetHeadLine(0));
    const int delta = NoteRecord::kNewRestStoredSize + ItemRecord::kObjectWord - note->GetSize();
    CBarItem* shrunk = m_trkBarRec->ResizeItem(note, delta);
    if (shrunk == nullptr) {
        return;
    }
    // From here on the old note pointer is not used: the resized item is wrapped as a rest, and
    // m_item must follow because ProcessItem invalidates it afterwards.
    auto* rest = static_cast<CBarItem*>(CreateItem(kRestItem, shrunk));
    BYTE* rec = rest->Rec();
    StoreU8(rec + NoteRecord::kValue, LoadU8(rec + NoteRecord::kValue) & 0xF0);
    StoreU8(rec + NoteRecord::kShape,
            LoadU8(rec + NoteRecord::kShape) & ~(NoteRecord::kGrace | NoteRecord::kFixedLine));
    StoreI8(rec + NoteRecord::kRestLine, line);
    // The note's flag byte would read as rest links and a staff offset: the rest starts with neither.
    StoreU8(rec + NoteRecord::kRestLink, 0);
    m_item = rest;
}

void CDurationTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr || m_trkBarRec == nullptr || !item->IsNoteRestOrRaw()) {
        return;
    }
    const int count = m_tuplet >> 8;
    const int normal = m_tuplet & 0xFF;
    m_changed = true;
    SetChanged(true);
    if (GetParameter() == kToRest) {
        if (item->IsNoteOrRaw()) {
            item->Invalidate();
            NoteToRest(item);
            static_cast<CBarItem*>(m_item)->Invalidate();
        }
        return;
    }
    auto* head = static_cast<CRawHead*>(item);
    if (item->IsRest()) {
        // A negative code leaves the rest its value, while the tuplet ratio and dots are still
        // written.
        if (m_code >= 0) {
            head->SetValueCode(static_cast<BYTE>(m_code));
        }
        head->SetTuplet(static_cast<BYTE>(count), static_cast<BYTE>(normal));
        head->SetDots(static_cast<BYTE>(m_dots));
    } else {
        auto* note = static_cast<CRawNote*>(item);
        // The old tuplet is looked up and marked before the note's ratio is overwritten below.
        if (note->GetTupletCount() != 0) {
            if (CBarItem* tuplet = m_trkBarRec->FindTuplet(note, false)) {
                MarkForRebuild(tuplet);
            }
        }
        const bool keepsPlay = (note->GetNoteFlags() & kKeepsPlayTimes) != 0;
        if (m_code < 0) {
            if (m_tuplet != 0) {
                note->SetTuplet(static_cast<BYTE>(count), static_cast<BYTE>(normal));
            }
            // Without a new value only the start offsets of selected heads are reset; their play
            // lengths stay.
            for (int h = 0; h < note->GetHeadCount() && !keepsPlay; ++h) {
                if (note->IsHeadSelected(h)) {
                    StoreI16(note->GetHead(h) + HeadRecord::kStartOffset, 0);
                }
            }
        } else {
            // A raw note given a value is notated from now on.
            if (!note->IsNote()) {
                note = static_cast<CRawNote*>(CreateItem(kNoteItem, note));
                m_item = note;
            }
            // Ratio, value and dots belong to the whole note, even if only some of its heads are
            // selected; the loop below touches selected heads alone.
            note->SetTuplet(static_cast<BYTE>(count), static_cast<BYTE>(normal));
            note->SetValueCode(static_cast<BYTE>(m_code));
            note->SetDots(static_cast<BYTE>(m_dots));
            BYTE* shape = note->Rec() + NoteRecord::kShape;
            StoreU8(shape, LoadU8(shape) & ~NoteRecord::kRightSide);
            for (int h = 0; h < note->GetHeadCount(); ++h) {
                if (!note->IsHeadSelected(h)) {
                    continue;
                }
                BYTE* entry = note->GetHead(h);
                if (!keepsPlay) {
                    // Heads sound for 80 percent of the written length, so 480 ticks play for 384.
                    StoreI32(entry + HeadRecord::kPlayLength, m_length * 8 / 10);
                }
                StoreU8(entry + HeadRecord::kAccidental,
                        LoadU8(entry + HeadRecord::kAccidental) & ~HeadRecord::kDotMask);
            }
            note->Layout();
        }
        // The beam is removed because it was built for the old value; EndVoice may beam the voice
        // again.
        if (note->IsBeamed()) {
            int16_t back = 0;
            if (CBarItem* beam = m_trkBarRec->FindBeam(note, &back)) {
                DeleteLinked(beam);
            }
        }
        item = note;
    }
    item->Invalidate();
}

void CDurationTask::EndVoice()
{
    if (!m_changed || m_trkBarRec == nullptr || m_barRec == nullptr) {
        return;
    }
    // Cleared at once, so another call does nothing until ProcessItem has changed a further item.
    m_changed = false;
    // Beams keep their stem directions while the voice is regrouped.
    CValueScope<bool> guard(g_fixedStemDirection, true);
    m_barRec->Invalidate();
    // Every track of the measure rebuilds its marked items, which may change a track outside the selection (a
    // beamed flag left on a note without a beam is cleared): each is saved before it can change.
    if (!BackupTrackBars(0, m_bar, m_score->GetTrackCount() - 1, m_bar)) {
        ThrowMemoryError();
    }
    for (int t = 0; t < m_score->GetTrackCount(); ++t) {
        if (CTrkBar* trkBar = m_score->GetTrackBar(t, m_bar)) {
            trkBar->SetContext();
            trkBar->UpdateMarkedItems();
        }
    }
    // The loop leaves the context on the last track it visited; beaming and timing below need the
    // edited track again.
    m_trkBarRec->SetContext();
    // Automatic beaming follows the rebuild of marked items and is skipped after a conversion to
    // rests. Times are recalculated last, in every case.
    if (GetParameter() != kToRest && GetPreferences().GetAutoBeam()) {
        m_trkBarRec->AutoBeamVoice(static_cast<BYTE>(m_voice), 0);
    }
    m_trkBarRec->RecalcTimes();
}
