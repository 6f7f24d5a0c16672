/*
 * Converts selected notes to single-head raw notes, working through one voice of a track measure
 * at a time. ProcessItem only marks the notes, because a conversion can resize the record buffer
 * under the walk; EndVoice then hands the marked records to ConvertNote one by one. ConvertNote
 * follows ties, deletes linked items, retypes the record, splits chords and lets Place settle
 * where each result starts. Changes to other measures go through Touch, which saves them for undo
 * and lists them in m_touched, so that CruiseSelection can purge them after the walk. Code that
 * switches the context to another measure must set it back to m_trkBarRec before going on.
 */
#include "edit/CNoteToRawTask.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/ErrorCode.h"
#include "items/CItemLinks.h"
#include "items/CNote.h"
#include "items/CTieType.h"
#include "score/CSelect.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"

#include "items/CRawNote.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/ItemTypes.h"

void CNoteToRawTask::Execute()
{
    // ProcessItem only ever sets entries, so flags left from an earlier run would count as voices
    // of this one.
    m_voiceUsed.fill(0);
    CCruise::Execute();
    // The selected notes are raw notes now (or, transcribed, no longer selected).
    if (m_doc != nullptr && m_doc->GetSelection() != nullptr) {
        m_doc->GetSelection()->Recount();
    }
}

// Subtracts whole measures from the note's end until nothing remains. With measures of 960, an end
// of 2500 in measure 3 leaves 1540, then 580 after measure 4 and -380 after measure 5, so the
// result is 5. An end exactly on the barline leaves 0 and does not reach the next measure. The
// search also stops at the last measure of the score or at one flagged as last.
int CNoteToRawTask::LastMeasureReached(CBarItem* note, int bar) const
{
    const int bars = m_score->GetBarCount();
    int32_t remaining = static_cast<CRawNote*>(note)->GetPartEnd(CSelect::kWholeItem);
    int reached = bar;
    remaining -= m_score->GetBar(bar)->GetPlayLength();
    while (remaining > 0 && reached + 1 < bars && !m_score->GetBar(reached)->IsLastBar()) {
        ++reached;
        remaining -= m_score->GetBar(reached)->GetPlayLength();
    }
    return reached;
}

// Clips the rectangle to the score, then stretches its end to the furthest measure that a selected
// note in it reaches. The stretched end applies to each track of the rectangle, not just to the
// one with the long note. An empty rectangle counts as success, a missing score as failure.
BOOL CNoteToRawTask::BackupRegion(int firstTrack, int firstBar, int lastTrack, int lastBar)
{
    if (m_score == nullptr) {
        return FALSE;
    }
    const int bars = m_score->GetBarCount();
    lastBar = std::min(lastBar, bars - 1);
    lastTrack = std::min(lastTrack, m_score->GetTrackCount() - 1);
    firstTrack = std::max(firstTrack, 0);
    firstBar = std::max(firstBar, 0);
    if (firstTrack > lastTrack || firstBar > lastBar) {
        return TRUE; // nothing selected: nothing to save
    }
    int reached = lastBar;
    for (int t = firstTrack; t <= lastTrack; ++t) {
        for (int b = firstBar; b <= lastBar; ++b) {
            for (CBarItem* rec : m_score->GetTrackBar(t, b)->LiveItems()) {
                if (rec->IsNoteOrRaw() && rec->IsSelected(CSelect::kWholeItem)) {
                    reached = std::max(reached, LastMeasureReached(rec, b));
                }
            }
        }
    }
    // If the longest note ends in measure 5, measure 6 is saved as well, unless the score ends
    // first.
    return BackupTrackBars(firstTrack, firstBar, lastTrack, std::min(reached + 1, bars - 1));
}

namespace {

// The record flag that marks a note for conversion while the voice is walked (cleared again by the conversion).
constexpr BYTE kConvertMark = BarItemRecord::kPartSelected;
// Bytes from the start of an item object to its first head: the object word, then the fixed part
// of the note record. It serves both for copying that part and for working out a one-head record's
// size.
constexpr int kNoteToRawTaskMemHeads = ItemRecord::kObjectWord + NoteRecord::kHeads;

// The offset is signed: a head may start before its note's own time, which is how Place comes to
// get negative times.
int16_t HeadOffset(const CRawNote* note, int h)
{
    return LoadI16(note->GetHead(h) + HeadRecord::kStartOffset);
}

int32_t HeadPlay(const CRawNote* note, int h)
{
    return LoadI32(note->GetHead(h) + HeadRecord::kPlayLength);
}

} // namespace

void CNoteToRawTask::CruiseSelection()
{
    m_touched.clear();
    CCruise::CruiseSelection();
    // Measures outside the walk lost tied notes or linked items: their removed records go too.
    for (CTrkBar* trkBar : m_touched) {
        // The purge and redraw work on the current context, which the walk left on some other
        // measure.
        trkBar->SetContext();
        trkBar->PurgeDeleted();
        trkBar->Invalidate();
    }
    m_touched.clear();
}

// Marks notes and deletes rests, leaving the record buffer's layout alone while the walk is still
// in it. Tablature tracks are passed over entirely, so their voices are not recorded either.
// Selected raw notes are not marked, but their voice is recorded.
void CNoteToRawTask::ProcessItem()
{
    auto* item = static_cast<CBarItem*>(m_item);
    if (item == nullptr) {
        return;
    }
    const CTrack* track = m_score->GetTrack(m_track);
    if (track != nullptr && track->IsTablature()) {
        return;
    }
    const BYTE type = item->GetType();
    if (type == kNoteItem) {
        // Fret-number heads stay notes: their shapes are the tablature's.
        if ((static_cast<CRawNote*>(item)->GetNoteFlags() & NoteRecord::kFretHeads) == 0) {
            item->SetFlags(static_cast<BYTE>(item->GetFlags() | kConvertMark));
            // With a nonzero parameter the notes are gathered in voice 0. This comes before the
            // voice is recorded below, so entry 0 is the one that gets set.
            if (m_parameter != 0) {
                item->SetVoice(0);
            }
            // Tells EndVoice that there is something to convert; without it the voice is skipped.
            m_noteChanged = 1;
        }
    } else if (type == kRestItem) {
        item->Delete();
    }
    // The mask keeps the index inside the eight entries.
    m_voiceUsed[item->GetVoice() & 7] = 1;
}

// Converts the marked notes, searching from the start of the buffer each time. ConvertNote clears
// a record's mark before anything else can fail, so a round never finds the same record twice and
// the search comes to an end.
void CNoteToRawTask::EndVoice()
{
    CTrkBar* trkBar = m_trkBarRec;
    if (m_noteChanged == 0 || trkBar == nullptr) {
        m_noteChanged = 0;
        return;
    }
    // Each conversion may move the buffer: the walk starts again after each.
    for (bool again = true; again;) {
        again = false;
        for (CBarItem* rec = trkBar->GetItemBuffer(); rec != nullptr && !rec->IsEndRecord();
             rec = trkBar->NextRecord(rec)) {
            const BYTE flags = rec->GetFlags();
            if (!rec->IsRemoved() && (flags & kConvertMark) != 0 && (flags & BarItemRecord::kSelected) != 0 &&
                rec->IsNoteOrRaw()) {
                // A chord that cannot be split ends the voice's conversion; what was converted stays.
                again = ConvertNote(static_cast<CRawNote*>(rec));
                break;
            }
        }
    }
    // Conversions may have left the context on another measure.
    trkBar->SetContext();
    m_noteChanged = 0;
}

// Searches backwards from the current measure, so an item held by a later measure is not found.
// The bar argument is written only on a hit.
CTrkBar* CNoteToRawTask::OwnerOf(CBarItem* item, int* bar)
{
    for (int b = m_bar; b >= 0; --b) {
        CTrkBar* trkBar = m_score->GetTrackBar(m_track, b);
        if (trkBar != nullptr && trkBar->HoldsRecord(item)) {
            *bar = b;
            return trkBar;
        }
    }
    return nullptr;
}

// Must be called before the measure is changed, since the undo copy has to show the old state. The
// current measure is left out: it is neither saved here nor listed for the later purge. A failed
// save throws rather than letting an unsaved change through.
void CNoteToRawTask::Touch(int bar)
{
    if (bar == m_bar) {
        return;
    }
    if (!BackupTrackBar(m_track, bar)) {
        ThrowMemoryError();
    }
    CTrkBar* trkBar = m_score->GetTrackBar(m_track, bar);
    // Several ties or links may lead to the same measure; it is listed once and so purged once.
    if (std::find(m_touched.begin(), m_touched.end(), trkBar) == m_touched.end()) {
        m_touched.push_back(trkBar);
    }
}

// Deletes linked items in the measures that own them, each with its own context set. An item
// already removed, or with no owner at or before this measure, is skipped and not counted.
bool CNoteToRawTask::DeleteLinks(CRawNote* note)
{
    CTrkBar* own = m_trkBarRec;
    bool any = false;
    // The list holds a bounded number of links; what a full list left out is found in the next round, once the
    // items of this one are gone.
    for (;;) {
        CItemLinks links;
        static_cast<CNote*>(static_cast<CBarItem*>(note))->GetLinks(links, CNote::kAllHeads);
        int deleted = 0;
        for (const CItemLinks::Link& link : links.GetLinks()) {
            if (link.item->IsRemoved()) {
                continue;
            }
            int bar = m_bar;
            CTrkBar* owner = OwnerOf(link.item, &bar);
            if (owner == nullptr) {
                continue;
            }
            Touch(bar);
            owner->SetContext();
            link.item->Invalidate();
            link.item->Delete();
            ++deleted;
        }
        own->SetContext();
        any = any || deleted > 0;
        // A full list may have left links out, so another round follows. A round that deleted
        // nothing would find the same list again, so it ends the loop too.
        if (!links.IsFull() || deleted == 0) {
            return any;
        }
    }
}

// Follows the ties from one head and stretches it to the end of the last head reached. Times are
// counted from the start of the note's measure. With measures of 960, a head at 720 tied to one at
// 0 in the next measure that plays 480 ends at 960 + 0 + 480 = 1440, so its play length becomes
// 1440 - 720 = 720.
void CNoteToRawTask::AbsorbTieChain(CRawNote* note, int head)
{
    const int32_t start = note->GetSignedTime() + HeadOffset(note, head);
    int32_t end = start + HeadPlay(note, head);
    const BYTE voice = note->GetVoice();
    CRawNote* current = note;
    int currentHead = head;
    int bar = m_bar;
    int32_t barStart = 0; // the start of `bar` from the start of the note's measure
    // The tied head taken last, removed once the tie from it has been found.
    CRawNote* taken = nullptr;
    int takenHead = 0;
    int takenBar = 0;
    auto removeTaken = [&]() {
        if (taken == nullptr) {
            return;
        }
        m_score->GetTrackBar(m_track, takenBar)->SetContext();
        taken->Invalidate();
        // A note with no other head goes as a whole; a chord loses just the tied head and keeps
        // the rest.
        if (taken->GetHeadCount() <= 1) {
            taken->SetFlags(static_cast<BYTE>(taken->GetFlags() | BarItemRecord::kRemoved));
        } else {
            // Read before the head is removed, so that the record's selection can be put back
            // afterwards, though only if one of the remaining heads is selected itself.
            const bool wasSelected = (taken->GetFlags() & BarItemRecord::kSelected) != 0;
            taken->RemoveHead(static_cast<int16_t>(takenHead));
            bool anySelected = false;
            for (int h = 0; h < taken->GetHeadCount(); ++h) {
                anySelected = anySelected || taken->IsHeadSelected(h);
            }
            if (wasSelected && anySelected) {
                taken->SetFlags(static_cast<BYTE>(taken->GetFlags() | BarItemRecord::kSelected));
            }
        }
        taken = nullptr;
    };
    // A chain holds at most one tie per measure and head; the bound stops a damaged one.
    for (int guard = 0; guard < 4096; ++guard) {
        if ((current->GetHeadTies(currentHead) & HeadRecord::kTieStarts) == 0) {
            break;
        }
        CTrkBar* trkBar = m_score->GetTrackBar(m_track, bar);
        trkBar->SetContext();
        CTieType* tie = trkBar->FindTieFrom(current, static_cast<int16_t>(currentHead));
        if (tie == nullptr) {
            break;
        }
        int16_t otherHead = 0;
        CBarItem* other = trkBar->FindOtherEnd(tie, &otherHead, false);
        const int otherBar = bar + std::max<int>(tie->GetEndBar(), 0);
        // A tie that leads nowhere, back to the same note, into another voice or past the score
        // ends the chain; the length gathered so far is kept.
        if (other == nullptr || other == current || !other->IsNoteOrRaw() || other->GetVoice() != voice ||
            otherBar >= m_score->GetBarCount()) {
            break;
        }
        for (int b = bar; b < otherBar; ++b) {
            barStart += m_score->GetBar(b)->GetPlayLength();
        }
        Touch(otherBar);
        tie->Invalidate();
        tie->SetFlags(static_cast<BYTE>(tie->GetFlags() | BarItemRecord::kRemoved));
        // The previously taken head can go only now: the tie from it had to be looked up while it
        // was still there.
        removeTaken();
        auto* next = static_cast<CRawNote*>(other);
        next->SetHeadTies(otherHead, static_cast<BYTE>(next->GetHeadTies(otherHead) & ~HeadRecord::kTieEnds));
        // The end is replaced, not added to, so gaps or overlaps between the tied heads do not
        // count.
        end = barStart + next->GetSignedTime() + HeadOffset(next, otherHead) + HeadPlay(next, otherHead);
        taken = next;
        takenHead = otherHead;
        takenBar = otherBar;
        current = next;
        currentHead = otherHead;
        bar = otherBar;
    }
    removeTaken();
    m_trkBarRec->SetContext();
    // A chain ending at or before its start still gives a length of 1.
    StoreI32(note->GetHead(head) + HeadRecord::kPlayLength, std::max<int32_t>(end - start, 1));
}

// The time is relative to the current measure and may be negative. In the first measure a note at
// -50 that plays 200 becomes one at 0 that plays 150. Elsewhere, -100 after a measure of 960
// becomes 860 in that earlier measure.
void CNoteToRawTask::Place(CRawNote* raw, int32_t time)
{
    CTrkBar* trkBar = m_trkBarRec;
    if (time < 0 && m_bar == 0) {
        // Nothing lies before the score's start: the note starts there and keeps its end.
        BYTE* play = raw->GetHead(0) + HeadRecord::kPlayLength;
        StoreI32(play, std::max<int32_t>(LoadI32(play) + time, 1));
        time = 0;
    }
    int bar = m_bar;
    while (time < 0 && bar > 0) {
        --bar;
        time += m_score->GetBar(bar)->GetPlayLength();
    }
    time = std::clamp<int32_t>(time, 0, 32767);
    raw->SetTime(static_cast<uint16_t>(time));
    if (bar == m_bar) {
        raw->SetPos(
            static_cast<uint16_t>(std::max<int16_t>(trkBar->TimeToPos(static_cast<int16_t>(time)), 0)));
        raw->Invalidate();
        return;
    }
    // Played before its measure's start: it moves into the measure it starts in.
    Touch(bar);
    CTrkBar* target = m_score->GetTrackBar(m_track, bar);
    target->SetContext();
    raw->SetPos(static_cast<uint16_t>(std::max<int16_t>(target->TimeToPos(static_cast<int16_t>(time)), 0)));
    if (CBarItem* moved = target->InsertItem(raw)) {
        moved->Invalidate();
    }
    // The record inserted in the earlier measure replaces this one, which is only flagged so that
    // the records around it stay in place.
    raw->SetFlags(static_cast<BYTE>(raw->GetFlags() | BarItemRecord::kRemoved));
    // The range grows to the left to take in the measure the note moved to.
    m_range.firstBar = static_cast<int16_t>(std::min<int>(m_range.firstBar, bar));
    trkBar->SetContext();
}

// Rewrites the record in place as far as it can: heads first, then links, then the type, and last
// the size. A note without heads is flagged as removed and still counts as converted.
bool CNoteToRawTask::ConvertNote(CRawNote* note)
{
    CTrkBar* trkBar = m_trkBarRec;
    trkBar->SetContext();
    note->Invalidate();
    note->SetFlags(static_cast<BYTE>(note->GetFlags() & ~kConvertMark));
    BYTE* link = note->Rec() + NoteRecord::kNoteLink;
    StoreU8(link, static_cast<BYTE>(LoadU8(link) & NoteRecord::kLinkMask));
    const bool isNote = note->GetType() == kNoteItem;
    const bool selected = (note->GetFlags() & BarItemRecord::kSelected) != 0;
    const int heads = note->GetHeadCount();
    for (int h = 0; h < heads; ++h) {
        BYTE* head = note->GetHead(h);
        StoreU8(head + HeadRecord::kShape,
                static_cast<BYTE>(LoadU8(head + HeadRecord::kShape) & ~HeadRecord::kSelected));
        // Keeps the upper three bits of the byte and clears the lower five.
        StoreU8(head + HeadRecord::kAccidental, static_cast<BYTE>(LoadU8(head + HeadRecord::kAccidental) & 0xE0));
        StoreU8(head + HeadRecord::kAccDistance, 0);
        if (isNote && (note->GetHeadTies(h) & HeadRecord::kTieStarts) != 0) {
            AbsorbTieChain(note, h);
        }
        note->SetHeadTies(h, static_cast<BYTE>(note->GetHeadTies(h) & ~HeadRecord::kTieStarts));
    }
    if (isNote) {
        // Comes after the loop over the heads, because following a chain needs its ties still in
        // place.
        DeleteLinks(note);
    }
    // The record becomes a raw note: no value, dots, tuplet, beam or marks.
    StoreU8(note->Rec() + NoteRecord::kValue, 0);
    StoreU8(note->Rec() + NoteRecord::kTupletCount, 0);
    StoreU8(note->Rec() + NoteRecord::kTupletNormal, 0);
    BYTE* shape = note->Rec() + NoteRecord::kShape;
    StoreU8(shape, static_cast<BYTE>(LoadU8(shape) & ~(NoteRecord::kBeamed | NoteRecord::kBeamContinues |
                                                       NoteRecord::kInTuplet | (3 << NoteRecord::kDotsShift))));
    note->SetType(kRawNoteItem);
    CreateItem(kRawNoteItem, note);
    if (heads == 0) {
        note->SetFlags(static_cast<BYTE>(note->GetFlags() | BarItemRecord::kRemoved));
        return true;
    }
    // The head flags were cleared above, so the selection of the whole note decides: each head
    // split from a selected chord ends up selected.
    auto selectHead = [selected](CRawNote* raw) {
        if (selected) {
            BYTE* p = raw->GetHead(0) + HeadRecord::kShape;
            StoreU8(p, static_cast<BYTE>(LoadU8(p) | HeadRecord::kSelected));
        }
    };
    if (heads == 1) {
        // The start is worked out before the offset is zeroed; from here on the record's time
        // carries both.
        const int32_t time = note->GetSignedTime() + HeadOffset(note, 0);
        StoreI16(note->GetHead(0) + HeadRecord::kStartOffset, 0);
        note->SetHeadCount(1);
        selectHead(note);
        // Brings the record to exactly one head's size. Resizing may return a new address, so the
        // old pointer must not be used after it.
        const int delta = kNoteToRawTaskMemHeads + NoteRecord::kHeadSize - note->GetSize();
        auto* raw = static_cast<CRawNote*>(delta != 0 ? trkBar->ResizeItem(note, delta) : note);
        if (raw == nullptr) {
            ThrowMemoryError();
        }
        Place(raw, time);
        return true;
    }
    // A chord: its record grows to hold one single-head raw note per head, each a copy of the template carrying
    // one head at its performed start; sorting puts them at their times.
    const int recordSize = static_cast<int>(m_template.size());
    std::memcpy(m_template.data(), note, kNoteToRawTaskMemHeads);
    const int32_t time = note->GetSignedTime();
    // The heads are copied out because the new records are written over the space they occupy.
    const std::vector<BYTE> chordHeads(note->GetHead(0), note->GetHead(0) + NoteRecord::kHeadSize * heads);
    CBarItem* grown = trkBar->ResizeItem(note, recordSize * heads - note->GetSize());
    if (grown == nullptr) {
        return false;
    }
    BYTE* place = reinterpret_cast<BYTE*>(grown);
    // The first raw note overwrites the chord itself and the others follow at steps of recordSize,
    // so three heads fill three records end to end.
    for (int h = 0; h < heads; ++h, place += recordSize) {
        std::memcpy(place, m_template.data(), static_cast<size_t>(recordSize));
        auto* raw = static_cast<CRawNote*>(static_cast<CBarItem*>(CreateItem(kRawNoteItem, place)));
        raw->SetSize(static_cast<int16_t>(recordSize));
        raw->SetHeadCount(1);
        std::memcpy(raw->GetHead(0), chordHeads.data() + NoteRecord::kHeadSize * h, NoteRecord::kHeadSize);
        // A chord at 480 with a head offset of -30 gives a raw note at 450.
        const int32_t headTime = time + HeadOffset(raw, 0);
        StoreI16(raw->GetHead(0) + HeadRecord::kStartOffset, 0);
        selectHead(raw);
        Place(raw, headTime);
    }
    trkBar->SortItems();
    return true;
}
