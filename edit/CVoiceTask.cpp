/*
 * Moves selected heads and rests into the target voice in two phases for each source voice. During
 * the walk, ProcessItem changes rests in place and lifts selected heads out of their notes into
 * m_copies. EndVoice then writes those copies into the measure through PlaceCopy, fills both
 * voices with rests and renews times, beams and accidentals. m_copies and m_moved carry the work
 * from one phase to the other.
 */
#include "edit/CVoiceTask.h"

#include <algorithm>
#include <cstring>

#include "draw/CurrentContext.h"
#include "foundation/ErrorCode.h"
#include "items/CRawHead.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemFactory.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"

namespace {

// Offsets in a record's memory form.
constexpr int kVoiceTaskMemHeads = ItemRecord::kObjectWord + NoteRecord::kHeads;

} // namespace

void CVoiceTask::Execute()
{
    // EndVoice empties these when it completes, but not when it throws or returns early, so every
    // run starts by clearing them.
    m_copies.clear();
    m_moved = 0;
    // The selected heads and rests move from whatever voice they lie in.
    RunInEveryVoice();
}

// Searches backwards from the current measure and saves the first one found to hold the record. It
// must run before the record is changed, or Undo would get the changed state.
void CVoiceTask::BackupOwner(const CBarItem* record)
{
    for (int b = m_bar; b >= 0; --b) {
        CTrkBar* trkBar = m_score->GetTrackBar(m_track, b);
        if (trkBar != nullptr && trkBar->HoldsRecord(record)) {
            BackupTrackBar(m_track, b);
            return;
        }
    }
}

// Beams are deleted rather than moved, and the item's beam bits are cleared with them; EndVoice
// beams both voices afresh afterwards.
void CVoiceTask::MoveAttachments(CBarItem* item)
{
    CTrkBar* trkBar = m_trkBarRec;
    auto* head = static_cast<CRawHead*>(item);
    BYTE* shape = item->Rec() + NoteRecord::kShape;
    if ((LoadU8(shape) & NoteRecord::kBeamed) != 0) {
        for (CBarItem* beam : trkBar->CollectAttached(item, CTrkBar::kBeams)) {
            beam->Invalidate();
            beam->Delete();
        }
        head->SetBeamed(FALSE);
        StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~NoteRecord::kBeamContinues));
    }
    // Both ends are looked for while the item still has its old voice: the searches match by voice.
    std::vector<CBarItem*> starting;
    std::vector<CBarItem*> ending;
    if (head->HasSlurStartMark() || head->HasSpanStartMark()) {
        trkBar->CollectAttached(item, starting, CTrkBar::kSpannersStarting);
    }
    if (head->HasSlurEndMark() || head->HasSpanEndMark()) {
        trkBar->CollectAttached(item, ending, CTrkBar::kSpannersEnding);
    }
    for (CBarItem* span : starting) {
        span->SetVoice(TargetVoice());
        span->Invalidate();
    }
    for (CBarItem* span : ending) {
        // A span that ends here may be stored in an earlier measure, so its owner is saved before
        // the voice changes.
        BackupOwner(span);
        span->SetVoice(TargetVoice());
        span->Invalidate();
    }
}

// Looks up a link only where the head's tie byte says there is one, and passes over lookups that
// find nothing. It has to run before RemoveHead, while the head index still refers to this head.
void CVoiceTask::RevoiceHeadLinks(CRawNote* note, int16_t head)
{
    CTrkBar* trkBar = m_trkBarRec;
    const BYTE ties = note->GetHeadTies(head);
    CTieType* found[4] = {};
    if ((ties & HeadRecord::kGlissEnds) != 0) {
        found[0] = trkBar->FindGlissTo(note, head);
    }
    if ((ties & HeadRecord::kGlissStarts) != 0) {
        found[1] = trkBar->FindGlissFrom(note, head);
    }
    if ((ties & HeadRecord::kTieEnds) != 0) {
        found[2] = trkBar->FindTieTo(note, head);
    }
    if ((ties & HeadRecord::kTieStarts) != 0) {
        found[3] = trkBar->FindTieFrom(note, head);
    }
    for (CTieType* link : found) {
        if (link != nullptr) {
            // A tie ending here may have begun in an earlier measure.
            BackupOwner(link);
            link->SetVoice(TargetVoice());
            link->Invalidate();
        }
    }
}

void CVoiceTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    const BYTE target = TargetVoice();
    if (item == nullptr || item->GetVoice() == target) {
        return;
    }
    if (item->IsRest()) {
        MoveAttachments(item);
        item->SetVoice(target);
        m_trkBarRec->ClearStaleLinks(item);
        ++m_moved;
        return;
    }
    if (!item->IsNoteOrRaw()) {
        return;
    }
    auto* note = static_cast<CRawNote*>(item);
    // Tested before anything is altered, so a note that is refused keeps its heads, links and stem
    // as they were.
    if (!m_trkBarRec->CheckVoiceSpan(target, note->GetSignedTime(), static_cast<int32_t>(note->GetDuration()))) {
        return;
    }
    const int count = note->GetHeadCount();
    int selectedHeads = 0;
    for (int h = 0; h < count; ++h) {
        selectedHeads += note->IsHeadSelected(h) ? 1 : 0;
    }
    if (selectedHeads == 0) {
        return;
    }
    // Reset before the header is copied, so the copy and any heads left behind both start from
    // stem length 0.
    note->SetStemLength(0);
    Copy copy;
    copy.type = item->GetType();
    copy.time = item->GetSignedTime();
    copy.grace = note->IsGrace();
    copy.length = static_cast<int32_t>(note->GetDuration());
    // A note that moves whole takes its marks and what is attached to it along; the heads of a chord that stays
    // leave those with the chord.
    copy.whole = selectedHeads == count;
    const auto* bytes = reinterpret_cast<const BYTE*>(item);
    copy.header.assign(bytes, bytes + kVoiceTaskMemHeads);
    if (copy.whole && note->GetMarkCount() > 0) {
        const BYTE* first = note->GetMark(0);
        // The index one past the last mark gives the end of the mark bytes.
        const BYTE* last = note->GetMark(static_cast<int16_t>(note->GetMarkCount()));
        copy.marks.assign(first, last);
    }
    if (copy.whole) {
        MoveAttachments(item);
    }
    // Going from the last head down keeps the remaining indices valid as heads are removed, and
    // inserting at the front restores their order: with heads 0 and 2 selected, 2 is taken first
    // and 0 is put before it.
    for (int h = count - 1; h >= 0; --h) {
        if (!note->IsHeadSelected(h)) {
            continue;
        }
        RevoiceHeadLinks(note, static_cast<int16_t>(h));
        BYTE* entry = note->GetHead(h);
        // Cleared in the source entry before it is copied, so the moved head arrives unselected.
        StoreU8(entry + HeadRecord::kShape,
                static_cast<BYTE>(LoadU8(entry + HeadRecord::kShape) & ~HeadRecord::kSelected));
        copy.heads.insert(copy.heads.begin(), entry, entry + NoteRecord::kHeadSize);
        // The ties go with the head: the source note only gives its entry up.
        note->CRawNote::RemoveHead(static_cast<int16_t>(h));
    }
    m_copies.push_back(std::move(copy));
    ++m_moved;
}

// Spans that merely touch do not overlap: a note from 0 to 480 removes a rest from 240 to 720 but
// keeps one from 480 to 960. A partly covered rest goes entirely, and FillRests runs later in
// EndVoice.
void CVoiceTask::ClearRestsUnder(int32_t start, int32_t end)
{
    for (CBarItem* rec : m_trkBarRec->LiveItems()) {
        if (!rec->IsRest() || rec->GetVoice() != TargetVoice()) {
            continue;
        }
        const int32_t restStart = rec->GetSignedTime();
        const auto restEnd = static_cast<int32_t>(static_cast<CRawHead*>(rec)->GetEndTime());
        if (restStart < end && restEnd > start) {
            rec->Invalidate();
            rec->Delete();
        }
    }
}

// Joins a note of the same type, voice, time and grace state if there is one, passing on only the
// heads. Otherwise it builds a new record in the order header, heads, marks.
CRawNote* CVoiceTask::PlaceCopy(const Copy& copy)
{
    CTrkBar* trkBar = m_trkBarRec;
    const BYTE target = TargetVoice();
    const int headCount = static_cast<int>(copy.heads.size() / NoteRecord::kHeadSize);
    for (CBarItem* rec : trkBar->LiveItems()) {
        if (rec->GetType() == copy.type && rec->GetVoice() == target && rec->GetSignedTime() == copy.time &&
            static_cast<CRawNote*>(rec)->IsGrace() == copy.grace) {
            CRawNote* grown = trkBar->AddHeads(static_cast<CRawNote*>(rec), headCount, copy.heads.data());
            if (grown == nullptr) {
                // The heads have left their notes already: the whole command is taken back.
                ThrowMemoryError();
            }
            return grown;
        }
    }
    std::vector<BYTE> record(copy.header);
    record.insert(record.end(), copy.heads.begin(), copy.heads.end());
    record.insert(record.end(), copy.marks.begin(), copy.marks.end());
    BYTE* stored = record.data() + ItemRecord::kObjectWord;
    // The fields are addressed from behind the object word, but the stored size includes it.
    StoreI16(stored + ItemRecord::kSize, static_cast<int16_t>(record.size()));
    StoreU8(stored + NoteRecord::kHeadCount, static_cast<BYTE>(headCount));
    BYTE flags = LoadU8(stored + BarItemRecord::kFlags);
    // The header still carries the source note's voice and state bits; these are cleared before
    // the target voice is shifted in.
    flags = static_cast<BYTE>((flags & ~(BarItemRecord::kVoiceMask | BarItemRecord::kSelected |
                                         BarItemRecord::kPartSelected | BarItemRecord::kRemoved)) |
                              (target << BarItemRecord::kVoiceShift));
    StoreU8(stored + BarItemRecord::kFlags, flags);
    BYTE value = LoadU8(stored + NoteRecord::kValue);
    BYTE shape = LoadU8(stored + NoteRecord::kShape);
    // A partial move copied no mark bytes, so the mark count must become 0 to match the record's
    // length.
    if (!copy.whole) {
        // The chord's marks, slurs and spanners stay with the heads left behind.
        value = static_cast<BYTE>(value & ~NoteRecord::kMarkCountMask);
        StoreU8(stored + NoteRecord::kNoteLink,
                static_cast<BYTE>(LoadU8(stored + NoteRecord::kNoteLink) & ~NoteRecord::kLinkMask));
        shape = static_cast<BYTE>(shape & ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues));
    }
    StoreU8(stored + NoteRecord::kValue, value);
    StoreU8(stored + NoteRecord::kShape, shape);
    ClearRestsUnder(copy.time, copy.time + copy.length);
    CBarItem* inserted = trkBar->InsertItem(reinterpret_cast<CBarItem*>(record.data()));
    if (inserted == nullptr) {
        ThrowMemoryError();
    }
    // The note is made from the stored item, not from the local buffer, which is gone once this
    // method returns.
    return static_cast<CRawNote*>(CreateItem(copy.type, inserted));
}

void CVoiceTask::EndVoice()
{
    CTrkBar* trkBar = m_trkBarRec;
    if (trkBar == nullptr) {
        return;
    }
    for (const Copy& copy : m_copies) {
        CRawNote* note = PlaceCopy(copy);
        note->Layout();
        note->SetStemDirection(3, FALSE);
        note->Deselect();
        trkBar->ClearStaleLinks(note);
        note->Invalidate();
    }
    // Stays 0 when the source voice is the target voice, since ProcessItem skips such items; the
    // rebuild is then left out.
    if (m_moved > 0) {
        const auto source = static_cast<BYTE>(m_voice);
        trkBar->PurgeDeleted();
        // Both voices need filling: the source has gaps where notes left, and the target may have
        // lost rests to the new notes.
        for (BYTE voice : { source, TargetVoice() }) {
            if (!trkBar->FillRests(voice, false)) {
                ThrowMemoryError();
            }
        }
        trkBar->RecalcTimes();
        for (BYTE voice : { source, TargetVoice() }) {
            trkBar->AutoBeamVoice(voice, 0);
        }
        trkBar->UpdateAccidentals();
        trkBar->UpdateMarkedItems();
    }
    trkBar->Invalidate();
    // Emptied so that the next voice's walk does not place the same heads again.
    m_copies.clear();
    m_moved = 0;
}
