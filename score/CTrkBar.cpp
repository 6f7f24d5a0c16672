/*
 * Keeps the items of one track in one measure as variable-size records packed into a single
 * buffer, and inserts, grows, purges, sorts, queries, loads and saves them. The methods reach the
 * buffer through a view over fields in the track measure's own record. Inserting or resizing may
 * move the block, so callers go on with the returned address. Removal only flags a record; live
 * walks skip it until PurgeDeleted closes the gaps. SortItems reorders the records themselves,
 * while GetSortedItems leaves them alone and lists pointers in drawing order. Places in the score
 * are looked up through FindScore when asked for.
 */
#include "score/CTrkBar.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "draw/CurrentContext.h"
#include "foundation/CRollback.h"
#include "foundation/ErrorCode.h"
#include "foundation/MemoryBlocks.h"
#include "items/CRawNote.h"
#include "items/CTieType.h"
#include "platform/file/CFile.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScore.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "score/ItemFactory.h"
#include "score/ItemList.h"
#include "score/ObjectIds.h"

namespace {

// Counted in pointers, not bytes: the first block takes 256 items, and a 257th makes it grow to
// 512.
constexpr int kSortedBlockStep = 256;

// The signed 16-bit value that ends a note's first head; rests and notes without heads have none and answer 0.
int16_t FirstHeadValue(CBarItem* item)
{
    if (!item->IsNoteOrRaw()) {
        return 0;
    }
    auto* note = static_cast<CRawNote*>(item);
    // A note without heads has no record at index 0 to load from, so the count is tested first.
    return note->GetHeadCount() > 0 ? LoadI16(note->GetHead(0) + HeadRecord::kStartOffset) : 0;
}

bool IsClefOrOttava(CBarItem* item)
{
    return item->IsClef() || item->IsOttava();
}

} // namespace

CTrkBar::CTrkBar()
{
    SetType(kTrkBarItem);
    // This is the size of the memory form; Write puts the stored form's size into the copy it
    // saves.
    SetSize(static_cast<int16_t>(TrkBarRecord::kMemorySize));
    Buffer().Forget();
    // A track measure stands alone until its array numbers its elements.
    SetLastRecord(true);
}

bool CTrkBar::InitEmpty(BYTE track, uint16_t measure)
{
    StoreU8(Rec() + TrkBarRecord::kTrack, track);
    SetLink(measure);
    // Forgetting does not free: a caller whose record still owns a block must release it first, or
    // the block is lost.
    Buffer().Forget();
    BYTE* end = Buffer().InsertAt(0, BarItemRecord::kEndMemorySize);
    if (end == nullptr) {
        return false;
    }
    // A default-built bar item serves as the end record, which is where the walks stop. Even an
    // empty measure therefore has one record in its buffer.
    new (end) CBarItem;
    return true;
}

// Builds the whole copy in local fields first and touches the target only when nothing can fail
// any more.
bool CTrkBar::CloneInto(CTrkBar* target)
{
    const uint32_t count = GetByteCount();
    BYTE fields[CItemBuffer::kFieldsSize] = {};
    // The view works on any block of buffer fields, so this local array stands in for the target's
    // fields until the copy is complete. With a byte count of 0 it stays zeroed and the target
    // ends up without a buffer.
    CItemBuffer copy(fields);
    if (count >= 1) {
        HGLOBAL block = AllocGlobalBlock(count);
        if (block == nullptr) {
            return false;
        }
        std::memcpy(GetGlobalBlockPtr(block), GetItemBuffer(), count);
        if (!copy.Attach(block, count)) {
            // The block was not taken over by the view, so it is still this method's to free.
            DiscardGlobalBlock(block);
            return false;
        }
    }
    target->SetLink(GetLink());
    StoreU8(target->Rec() + TrkBarRecord::kTrack, GetTrackIndex());
    target->ReleaseBuffer(true);
    // Copying the fields hands the new block over to the target; the local view is simply dropped
    // and must not free it. The target's former block had to be released before this, while its
    // fields still named it.
    std::memcpy(target->Rec() + TrkBarRecord::kByteCount, fields, sizeof fields);
    return true;
}

void CTrkBar::ReleaseBuffer(bool free)
{
    if (free) {
        Buffer().Free();
    } else {
        Buffer().Forget();
    }
}

CBarItem* CTrkBar::GetItemBuffer() const
{
    return reinterpret_cast<CBarItem*>(Buffer().GetData());
}

bool CTrkBar::HoldsRecord(const CBarItem* record) const
{
    return record != nullptr && Buffer().Contains(reinterpret_cast<const BYTE*>(record));
}

CBarItem* CTrkBar::NextRecord(CBarItem* rec) const
{
    // The buffer's address is looked up once: walks call this for every record.
    const CItemBuffer buffer = Buffer();
    BYTE* data = buffer.GetData();
    const auto* at = reinterpret_cast<BYTE*>(rec);
    // An address in front of the buffer is refused before the subtraction below, whose unsigned
    // result would otherwise become a huge offset.
    if (rec == nullptr || data == nullptr || at < data) {
        return nullptr;
    }
    const auto offset = static_cast<uint64_t>(at - data);
    if (!buffer.ContainsAt(data, offset) || rec->IsEndRecord()) {
        return nullptr;
    }
    // Records carry no links: the next one starts where this one's size ends, so a record of 40
    // bytes at offset 100 leads to offset 140. If that place is not inside the buffer the answer
    // is null.
    const uint64_t next = offset + static_cast<uint64_t>(rec->GetSize());
    return buffer.ContainsAt(data, next) ? reinterpret_cast<CBarItem*>(data + next) : nullptr;
}

CTrkBar::LiveRange::Iterator::Iterator(const CTrkBar* trkBar, uint32_t offset) : m_trkBar(trkBar), m_offset(offset)
{
    // Makes a new iterator stand on a live record at once, or at the end when there is none, so
    // begin() needs no separate test.
    SkipRemoved();
}

void CTrkBar::LiveRange::Iterator::SkipRemoved()
{
    if (m_trkBar == nullptr) {
        return;
    }
    const CItemBuffer buffer = m_trkBar->Buffer();
    m_rec = FirstLiveFrom(buffer, buffer.GetData(), m_offset);
    if (m_rec == nullptr) {
        // A null track measure is the end state that the comparison with the sentinel looks for.
        m_trkBar = nullptr;
    }
}

// Shared by both searches. When nothing matches, the answer is the end record rather than null;
// null means that the list broke off before an end record, so callers test for both.
CBarItem* CTrkBar::Walk(CBarItem* rec, bool wantRemoved) const
{
    while (rec != nullptr && !rec->IsEndRecord()) {
        rec->SetFlags(rec->GetFlags() & ~BarItemRecord::kPartSelected);
        if (rec->IsRemoved() == wantRemoved) {
            return rec;
        }
        rec = NextRecord(rec);
    }
    return rec;
}

CBarItem* CTrkBar::NextLiveRecord(CBarItem* rec) const
{
    return Walk(rec, false);
}

CBarItem* CTrkBar::NextRemovedRecord(CBarItem* rec) const
{
    return Walk(rec, true);
}

// The caller must set the size before anything walks the buffer: a walk finds the next record by
// adding the size, and cannot get past a record of size 0.
CBarItem* CTrkBar::NewItem(int16_t time, int size)
{
    BYTE* record = Buffer().InsertAt(time, size);
    if (record == nullptr) {
        return nullptr;
    }
    // The record gets a bar item's object word; its size and type stay zero for the caller to fill.
    auto* item = new (record) CBarItem;
    item->SetSize(0);
    item->SetType(0);
    return item;
}

CBarItem* CTrkBar::AddNewItem(BYTE type, int16_t time, uint32_t searchFrom)
{
    // A type without a memory size is refused here, before the buffer has been changed.
    const int size = GetMemoryItemSize(type, 0);
    if (size == 0) {
        return nullptr;
    }
    BYTE* record = Buffer().InsertAt(time, size, searchFrom);
    if (record == nullptr) {
        return nullptr;
    }
    auto* item = static_cast<CBarItem*>(CreateItem(type, record));
    // Type, size and time are written after the object is built, so that they outlast whatever its
    // constructor sets. The time must be the one the place was searched with, or the ascending
    // order breaks.
    item->SetType(type);
    item->SetSize(static_cast<int16_t>(size));
    item->SetTime(static_cast<uint16_t>(time));
    return item;
}

CBarItem* CTrkBar::InsertItem(const CBarItem* record)
{
    // The record may lie in this buffer, which moves when it grows: copy it first.
    const int size = record->GetSize();
    // Nothing shorter than an end record can be a whole record.
    if (size < BarItemRecord::kEndMemorySize) {
        return nullptr;
    }
    BYTE* copy = static_cast<BYTE*>(AllocMem(static_cast<size_t>(size)));
    if (copy == nullptr) {
        return nullptr;
    }
    std::memcpy(copy, record, static_cast<size_t>(size));
    BYTE* inserted = Buffer().InsertAt(record->GetSignedTime(), size);
    if (inserted != nullptr) {
        // The copy is byte for byte, so flags, marks and the object word come along unchanged, a
        // removed flag included.
        std::memcpy(inserted, copy, static_cast<size_t>(size));
    }
    FreeMem(copy);
    return reinterpret_cast<CBarItem*>(inserted);
}

// A positive delta grows the record and a negative one shrinks it. The pointer passed in must not
// be used afterwards, since the buffer may have moved; null means that the size could not be
// changed.
CBarItem* CTrkBar::ResizeItem(CBarItem* record, int delta)
{
    return reinterpret_cast<CBarItem*>(Buffer().Resize(reinterpret_cast<BYTE*>(record), delta));
}

CBarItem* CTrkBar::DuplicateItem(CBarItem* record)
{
    return reinterpret_cast<CBarItem*>(Buffer().Duplicate(reinterpret_cast<BYTE*>(record)));
}

CRawNote* CTrkBar::AddHeads(CRawNote* note, int count, const BYTE* heads)
{
    const int oldCount = note->GetHeadCount();
    // A note holds at most 255 heads: 250 and 5 more are accepted, 250 and 6 more are refused.
    // Adding 0 heads gives the note back as it is, and a negative count gives null.
    if (count <= 0 || oldCount + count > 255) {
        return count == 0 ? note : nullptr;
    }
    const int bytes = NoteRecord::kHeadSize * count;
    // The new heads may come from this very buffer, which moves when it grows: copy them first (heads from
    // elsewhere stay where they are).
    BYTE* copy = nullptr;
    const BYTE* data = Buffer().GetData();
    // True when even one byte of the source lies in the buffer: the source must end after the
    // buffer's start and begin before its end.
    const bool inside = heads != nullptr && data != nullptr && heads + bytes > data && heads < data + GetByteCount();
    if (!inside) {
        // A null source stays null here, which later selects zeroed heads.
        copy = const_cast<BYTE*>(heads);
    } else {
        copy = static_cast<BYTE*>(AllocMem(static_cast<size_t>(bytes)));
        if (copy == nullptr) {
            return nullptr;
        }
        std::memcpy(copy, heads, static_cast<size_t>(bytes));
    }
    auto* grown = static_cast<CRawNote*>(ResizeItem(note, bytes));
    if (grown != nullptr) {
        // Marks lie behind the heads, so they slide up first to open the gap. From 2 heads to 3,
        // they move by one head size and the new head is written at index 2.
        const int marks = grown->GetMarkCount();
        if (marks != 0) {
            BYTE* first = grown->GetMark(0);
            // The index one past the last mark gives the end of the marks, and so the number of
            // bytes to move.
            BYTE* last = grown->GetMark(static_cast<int16_t>(marks));
            // Source and destination overlap when the marks take more bytes than the new heads,
            // hence memmove.
            std::memmove(first + bytes, first, static_cast<size_t>(last - first));
        }
        BYTE* dest = grown->GetHead(oldCount);
        if (copy != nullptr) {
            std::memcpy(dest, copy, static_cast<size_t>(bytes));
        } else {
            std::memset(dest, 0, static_cast<size_t>(bytes));
        }
        // The head count is raised last, because the marks above are located while the note still
        // has its old count.
        grown->SetHeadCount(oldCount + count);
    }
    if (inside) {
        FreeMem(copy);
    }
    return grown;
}

void CTrkBar::PurgeDeleted()
{
    BYTE* data = Buffer().GetData();
    if (data == nullptr) {
        return;
    }
    // Live records in front of the first removed one already lie where they belong. If the search
    // ends without a removed record, nothing is moved.
    CBarItem* dest = NextRemovedRecord(GetItemBuffer());
    if (dest != nullptr && !dest->IsEndRecord()) {
        CBarItem* from = dest;
        BYTE* to = reinterpret_cast<BYTE*>(dest);
        // Moves whole runs of live records down. With A, removed B, C, D, removed E, F and the end
        // record, the first turn moves C and D to B's place, and the second puts F right behind D.
        for (;;) {
            CBarItem* live = NextLiveRecord(from);
            if (live == nullptr || live->IsEndRecord()) {
                break;
            }
            CBarItem* removed = NextRemovedRecord(live);
            // The run ends at the next removed record or at the end record; if the list broke off,
            // it reaches to the end of the counted bytes.
            BYTE* runEnd = removed ? reinterpret_cast<BYTE*>(removed) : data + GetByteCount();
            const size_t run = static_cast<size_t>(runEnd - reinterpret_cast<BYTE*>(live));
            // The destination lies below the run, so the move may overlap it but leaves the
            // records behind the run intact for the next turn.
            std::memmove(to, live, run);
            to += run;
            if (removed == nullptr || removed->IsEndRecord()) {
                break;
            }
            from = removed;
        }
        // The old end record was not moved with the runs, so a new one is built on zeroed bytes
        // right behind the last live record.
        std::memset(to, 0, BarItemRecord::kEndMemorySize);
        new (to) CBarItem;
        const uint32_t count = static_cast<uint32_t>(to - data) + BarItemRecord::kEndMemorySize;
        CItemBuffer buffer = Buffer();
        if (!buffer.SetSize(count)) {
            // If the block cannot be resized it is kept as it is and only the count goes down; the
            // records are already in place.
            buffer.SetByteCount(count);
        }
    }
    // Records whose contents need another size take it now.
    uint32_t offset = 0;
    // Walks by offset and fetches the buffer again each turn, since a resize may move it. A record
    // of 52 bytes that needs 60 grows by 8, and the step then uses the new size of 60.
    for (;;) {
        auto* rec = reinterpret_cast<CBarItem*>(Buffer().GetData() + offset);
        if (!Buffer().Contains(reinterpret_cast<BYTE*>(rec)) || rec->IsEndRecord()) {
            break;
        }
        if (!rec->IsRemoved()) {
            const int need = rec->CalcSize();
            if (need != rec->GetSize()) {
                rec = ResizeItem(rec, need - rec->GetSize());
                if (rec == nullptr) {
                    break;
                }
            }
        }
        offset += static_cast<uint32_t>(rec->GetSize());
    }
}

bool CTrkBar::SortItemsTieBreak(CBarItem* a, CBarItem* b)
{
    return ComesFirstAtOneTime(SortKeyOf(b), SortKeyOf(a));
}

CTrkBar::SortKey CTrkBar::SortKeyOf(CBarItem* item)
{
    SortKey key;
    key.time = item->GetSignedTime();
    key.rhythm = item->IsNoteRestOrRaw();
    key.noteOrRaw = item->IsNoteOrRaw();
    key.clefOrOttava = IsClefOrOttava(item);
    key.tuplet = item->IsTuplet();
    key.firstHead = FirstHeadValue(item);
    // Only tuplets are compared by where they end, so the end position is read for no other kind.
    key.endPos = key.tuplet ? item->GetEndPos() : 0;
    return key;
}

// Mind the parameter order, b before a: a stands first now, and true asks for the exchange. Clefs
// and ottavas go ahead of other items, and those ahead of notes and rests. False keeps the present
// order, also between a rest and a note.
bool CTrkBar::ComesFirstAtOneTime(const SortKey& b, const SortKey& a)
{
    if (a.rhythm) {
        if (!b.rhythm) {
            return true;
        }
        if (a.noteOrRaw && b.noteOrRaw) {
            // The note whose first head starts earlier goes first: with 5 for a and 3 for b, they
            // are exchanged.
            return a.firstHead > b.firstHead;
        }
        return false;
    }
    if (b.clefOrOttava) {
        return !a.clefOrOttava;
    }
    if (a.tuplet && b.tuplet) {
        // The tuplet that reaches further goes first: if a ends at 512 and b at 1024, b moves
        // ahead.
        return a.endPos < b.endPos;
    }
    return false;
}

void CTrkBar::SortItems()
{
    // The records never change size here: the buffer's block is looked up once.
    const CItemBuffer buffer = Buffer();
    BYTE* data = buffer.GetData();
    if (data == nullptr) {
        return;
    }
    // Adjacent exchange, walking back one pair after each exchange (the pairs in front of it were in order). The
    // order is not a strict weak one (a rest keeps its place between two notes it does not compare with), so the
    // result is that of this walk: it runs over each record's place and sort key, and the records are moved into
    // the order found once at the end, rather than being exchanged in the buffer step by step.
    struct Entry {
        uint32_t offset;
        uint32_t size;
        SortKey key;
    };
    try {
        // Kept between calls on the same thread, so repeated sorts reuse the storage instead of
        // allocating each time.
        thread_local std::vector<Entry> entries;
        entries.clear();
        uint32_t offset = 0;
        uint32_t end = 0;
        // The records up to the end record, or up to where the list is not sound: the walk stops at a record
        // whose successor is not a record, having taken it.
        while (buffer.ContainsAt(data, offset)) {
            auto* rec = reinterpret_cast<CBarItem*>(data + offset);
            if (rec->IsEndRecord()) {
                break;
            }
            const auto size = static_cast<uint32_t>(RecordSize(data + offset));
            entries.push_back({ offset, size, SortKeyOf(rec) });
            offset += size;
            end = offset;
        }
        const size_t n = entries.size();
        bool moved = false;
        // Written as i + 1 < n because n - 1 would wrap round for an empty list. For times 10, 30,
        // 20 the second pair is exchanged, then the walk steps back to compare 10 with 20.
        for (size_t i = 0; i + 1 < n;) {
            const SortKey& a = entries[i].key;
            const SortKey& b = entries[i + 1].key;
            if (a.time > b.time || (a.time == b.time && ComesFirstAtOneTime(b, a))) {
                std::swap(entries[i], entries[i + 1]);
                moved = true;
                if (i > 0) {
                    --i;
                }
            } else {
                ++i;
            }
        }
        if (!moved) {
            return;
        }
        thread_local std::vector<BYTE> sorted;
        // The records are gathered outside the buffer, because writing them straight to their new
        // places would overwrite others not yet copied.
        sorted.resize(end);
        BYTE* to = sorted.data();
        for (const Entry& e : entries) {
            std::memcpy(to, data + e.offset, e.size);
            to += e.size;
        }
        // This is the first write to the buffer, after the last allocation, so running out of
        // memory earlier leaves the old order whole. The end record lies beyond these bytes and
        // stays put.
        std::memcpy(data, sorted.data(), end);
    } catch (const std::bad_alloc&) {
        // Out of memory for the walk: the records stay as they are.
    }
}

// Compares by position first. At one position, items other than notes and rests come first, so
// that they precede the notes they share the place with.
int CTrkBar::CompareItemPtrs(CBarItem* a, CBarItem* b)
{
    auto key = [](CBarItem* item) {
        const int pos = item->GetPos();
        // A key signature at position 0 gets a key far below 0, which puts it ahead of other items
        // standing there.
        return item->IsKeySig() && pos == 0 ? -32767 : pos;
    };
    const int ka = key(a);
    const int kb = key(b);
    if (ka != kb) {
        return ka < kb ? -1 : 1;
    }
    const bool na = a->IsNoteRestOrRaw();
    const bool nb = b->IsNoteRestOrRaw();
    if (na && nb) {
        // Notes at one position go by the time their first head starts: a note at 480 with a head
        // value of -10 counts as 470 and precedes one at 475. Rests add 0.
        const int va = a->GetSignedTime() + FirstHeadValue(a);
        const int vb = b->GetSignedTime() + FirstHeadValue(b);
        return va < vb ? -1 : (va > vb ? 1 : 0);
    }
    if (na != nb) {
        return na ? 1 : -1;
    }
    return 0;
}

// The pointers lead into the item buffer, so the list is good only until that buffer changes. A
// count of 0 still comes with a block to free; after -1 the block is null.
int CTrkBar::GetSortedItems(HGLOBAL* block)
{
    *block = nullptr;
    constexpr size_t kEntry = sizeof(CBarItem*);
    size_t capacity = kSortedBlockStep;
    HGLOBAL pointers = AllocGlobalBlock(capacity * kEntry);
    if (pointers == nullptr) {
        return -1;
    }
    size_t count = 0;
    for (CBarItem* rec : LiveItems()) {
        if (rec->IsData()) {
            continue;
        }
        if (count == capacity) {
            capacity += kSortedBlockStep;
            if (ReAllocGlobalBlock(&pointers, capacity * kEntry) != 0) {
                // After a failed growth the old block is still held and has to be given back here.
                DiscardGlobalBlock(pointers);
                return -1;
            }
        }
        // The block's address is asked for at each store, since growing may have moved it.
        static_cast<CBarItem**>(GetGlobalBlockPtr(pointers))[count++] = rec;
    }
    auto** items = static_cast<CBarItem**>(GetGlobalBlockPtr(pointers));
    // A stable sort gives the same order on every platform; items that compare equal keep their list order.
    std::stable_sort(items, items + count, [](CBarItem* a, CBarItem* b) { return CompareItemPtrs(a, b) < 0; });
    *block = pointers;
    return static_cast<int>(count);
}

// Counts removed records and the end record too: Write needs the number of records that really lie
// in the buffer.
int CTrkBar::CountRecords() const
{
    int count = 0;
    for (CBarItem* rec = GetItemBuffer(); rec != nullptr && Buffer().Contains(reinterpret_cast<BYTE*>(rec));
         rec = NextRecord(rec)) {
        ++count;
        if (rec->IsEndRecord()) {
            break;
        }
    }
    return count;
}

int CTrkBar::CountParts() const
{
    int parts = 0;
    for (CBarItem* rec : LiveItems()) {
        // A note counts once for each head and any other item once: a chord of three heads and a
        // clef make 4.
        parts += rec->IsNoteOrRaw() ? static_cast<CRawNote*>(rec)->GetHeadCount() : 1;
    }
    return parts;
}

// Answers the end time of the voice's last note or rest in front of the position, or 0 when there
// is none. With items at positions 0 and 256 ending at 480 and 960, position 256 gives 480 and
// position 512 gives 960. Grace notes are passed over.
int32_t CTrkBar::GetVoiceEndBefore(BYTE voice, uint16_t position)
{
    int32_t end = 0;
    for (CBarItem* rec : LiveItems()) {
        if (!rec->IsNoteOrRest() || rec->GetVoice() != voice) {
            continue;
        }
        auto* item = static_cast<CRawHead*>(rec);
        if (item->IsGrace()) {
            continue;
        }
        if (item->GetPos() >= position) {
            // Stopping here relies on the positions of a voice rising along the buffer.
            break;
        }
        end = static_cast<int32_t>(item->GetEndTime());
    }
    return end;
}

// True when the span is free of the voice's notes or when a note fills it exactly; rests do not
// count. For start 480 and length 480, a note from 480 to 960 passes, while notes from 480 to 720,
// from 240 to 600 or starting at 600 fail. A note ending right at 480 does not disturb the span.
bool CTrkBar::CheckVoiceSpan(BYTE voice, int32_t start, int32_t length)
{
    const int32_t spanEnd = start + length;
    for (CBarItem* rec : LiveItems()) {
        if (!rec->IsNote() || rec->GetVoice() != voice) {
            continue;
        }
        auto* note = static_cast<CRawHead*>(rec);
        const int32_t noteStart = note->GetSignedTime();
        const int32_t noteEnd = static_cast<int32_t>(note->GetEndTime());
        if (noteStart > start && noteStart < spanEnd) {
            return false;
        }
        if (noteStart < start && noteEnd > start) {
            return false;
        }
        if (noteStart == start) {
            return noteEnd == spanEnd;
        }
    }
    return true;
}

int16_t CTrkBar::GetVoiceUsage(VoiceUsage* table)
{
    *table = VoiceUsage {};
    int32_t sums[8] = {};
    for (CBarItem* rec : LiveItems()) {
        if (!rec->IsNote()) {
            continue;
        }
        const BYTE voice = rec->GetVoice();
        ++table->voices[voice].count;
        // Only the line of a note's first head enters the average. The voice serves as an index
        // into eight entries, so it must lie in 0 to 7.
        sums[voice] += rec->GetPartLine(0);
    }
    for (int v = 0; v < 8; ++v) {
        if (table->voices[v].count > 0) {
            table->voices[v].line = static_cast<int16_t>(sums[v] / table->voices[v].count);
            ++table->voicesInUse;
        }
    }
    if (table->voicesInUse == 0) {
        table->voicesInUse = 1;
        table->voices[0].count = 1;
    }
    return table->voicesInUse;
}

bool CTrkBar::HasNotesInTwoVoices()
{
    int first = -1;
    for (CBarItem* rec : LiveItems()) {
        if (!rec->IsNote()) {
            continue;
        }
        const int voice = rec->GetVoice();
        if (first < 0) {
            first = voice;
        } else if (voice != first) {
            return true;
        }
    }
    return false;
}

void CTrkBar::SetContext()
{
    CurrentContext& c = Current();
    c.trkBar = this;
    CScore* score = FindScore();
    // Without an owning score only the current track measure has changed; the rest of the context
    // stays as it was.
    if (score == nullptr) {
        return;
    }
    const int track = GetTrackIndex();
    const int bar = GetMeasure();
    c.track = track < score->GetTrackCount() ? score->GetTrack(track) : nullptr;
    if (bar < score->GetBarCount()) {
        // The measure makes its system, page, score and document current.
        score->GetBar(bar)->SetContext();
    } else {
        c.score = score;
        c.doc = score->GetDocument();
    }
    // Comes last because the staff is taken from the current system, which the measure's
    // SetContext has just set.
    c.staff = c.line != nullptr ? c.line->GetStaff(track) : nullptr;
}

CScore* CTrkBar::FindScore() const
{
    // A track measure keeps no link to its score: the score whose list for its track holds this record owns it.
    auto owns = [this](CScore* score) {
        const CTrkBarArray* list = score->GetTrkBarArray(GetTrackIndex());
        if (list == nullptr || list->GetCount() == 0) {
            return false;
        }
        const auto* first = static_cast<const BYTE*>(list->GetAt(0));
        const auto* self = reinterpret_cast<const BYTE*>(this);
        // Works because the list keeps its records back to back, each of the memory size: the
        // address belongs to the list when it falls between the first record and the end of the
        // last.
        return self >= first && self < first + static_cast<size_t>(list->GetCount()) * TrkBarRecord::kMemorySize;
    };
    // The current score is tried first, which saves the search through the others when it is the
    // owner.
    CScore* current = Current().score;
    if (current != nullptr && owns(current)) {
        return current;
    }
    return CObjectIds<CScore>::Find(owns);
}

// Each call looks for the owning score anew, and the line, page and staff getters build on this
// one; code that needs the result repeatedly should keep it.
CBar* CTrkBar::GetBar() const
{
    CScore* score = FindScore();
    return score != nullptr && GetMeasure() < score->GetBarCount() ? score->GetBar(GetMeasure()) : nullptr;
}

CLine* CTrkBar::GetLine() const
{
    CBar* bar = GetBar();
    return bar != nullptr ? bar->GetLine() : nullptr;
}

CPage* CTrkBar::GetPage() const
{
    CLine* line = GetLine();
    return line != nullptr ? line->GetPage() : nullptr;
}

int16_t CTrkBar::GetPageIndex() const
{
    CLine* line = GetLine();
    return line != nullptr ? line->GetPageIndex() : -1;
}

CStaff* CTrkBar::GetStaff() const
{
    CLine* line = GetLine();
    return line != nullptr ? line->GetStaff(GetTrackIndex()) : nullptr;
}

void CTrkBar::GetRect(CRect* rect)
{
    const CBar* bar = GetBar();
    const CStaff* staff = GetStaff();
    if (bar == nullptr || staff == nullptr) {
        rect->SetRectEmpty();
        return;
    }
    // The staff fills in all four sides; left and right are then replaced by the measure's own.
    staff->GetStaffRect(*rect);
    rect->left = bar->GetLeft();
    rect->right = bar->GetRight();
}

void CTrkBar::Invalidate()
{
    CRect rect;
    GetRect(&rect);
    rect.NormalizeRect();
    const CLine* line = GetLine();
    CScore* score = FindScore();
    CVesDoc* doc = score != nullptr ? score->GetDocument() : nullptr;
    // The null test has to come before the widening below, which would turn the empty rectangle of
    // a track measure without a place into one with an area.
    if (rect.IsRectNull() || line == nullptr || doc == nullptr) {
        return;
    }
    rect.InflateRect(kRepaintMargin, kRepaintMargin);
    doc->AddPageRect(rect, line->GetPageIndex());
}

CTrack* CTrkBar::GetTrack() const
{
    CScore* score = FindScore();
    return score != nullptr && GetTrackIndex() < score->GetTrackCount() ? score->GetTrack(GetTrackIndex()) : nullptr;
}

bool CTrkBar::IsFirstInLine() const
{
    CLine* line = GetLine();
    return line != nullptr && line->GetFirstBar() == GetMeasure();
}

bool CTrkBar::IsLastBar() const
{
    CScore* score = FindScore();
    return score != nullptr && GetMeasure() == score->GetBarCount() - 1;
}

uint16_t CTrkBar::GetBarLength() const
{
    const CBar* bar = GetBar();
    return bar != nullptr ? bar->GetBarLength() : 0;
}

uint16_t CTrkBar::GetPickupGap() const
{
    const CBar* bar = GetBar();
    return bar != nullptr ? bar->GetPickupGap() : 0;
}

int32_t CTrkBar::GetStartTime() const
{
    const CScore* score = FindScore();
    return score != nullptr && GetMeasure() < score->GetBarCount() ? score->GetBarStartTime(GetMeasure()) : 0;
}

int16_t CTrkBar::TimeToPos(int16_t time) const
{
    const CBar* bar = GetBar();
    return bar != nullptr ? bar->TimeToPos(time) : 0;
}

CBar* CTrkBar::GetMeter(BYTE* meter) const
{
    CBar* bar = GetBar();
    if (bar != nullptr) {
        std::memcpy(meter, bar->Meter(), kMeterCopySize);
    }
    return bar;
}

void CTrkBar::InvalidateItems()
{
    for (CBarItem* rec : LiveItems()) {
        rec->Invalidate();
    }
}

void CTrkBar::ResolveFonts(CFontArray* table)
{
    for (CBarItem* rec : LiveItems()) {
        rec->ResolveFonts(table);
    }
}

void CTrkBar::Read(CFile* file)
{
    // The present block is freed before the base class reads over the fields that name it;
    // afterwards it could no longer be found.
    ReleaseBuffer(true);
    CScoreItem::Read(file);
    // The stored block and address mean nothing in this program: the buffer is made afresh.
    Buffer().Forget();
    // From here on, an exception thrown while reading frees whatever has been read so far and
    // leaves the track measure without a buffer.
    CRollback release([this] { ReleaseBuffer(true); });
    // An empty block is enough to start with: the list reader adds the records to it.
    HGLOBAL block = AllocGlobalBlock(0);
    if (block == nullptr) {
        ThrowMemoryError();
    }
    if (!Buffer().Attach(block, 0)) {
        DiscardGlobalBlock(block);
        ThrowMemoryError();
    }
    CItemBuffer buffer = Buffer();
    ReadItemList(file, buffer, -1, ItemListKind::trackMeasureItems);
    release.Commit();
}

void CTrkBar::Write(CFile* file)
{
    const int records = CountRecords();
    BYTE stored[TrkBarRecord::kStoredSize];
    std::memcpy(stored, Rec(), sizeof stored);
    // The header is changed in a local copy, so the record in memory keeps its own size, count and
    // block.
    StoreI16(stored + ItemRecord::kSize, TrkBarRecord::kStoredSize);
    // The file keeps the byte count that records with the 4-byte object word give.
    const uint32_t wordGrowth = ItemRecord::kObjectWord - ItemRecord::kStoredObjectWord;
    // Each record is shorter in the file by the difference between the two object words. With a
    // word of 8 bytes in memory, 10 records taking 500 bytes are stored as 500 - 4 * 10 = 460.
    StoreU32(stored + TrkBarRecord::kByteCount, GetByteCount() - wordGrowth * static_cast<uint32_t>(records));
    StoreU32(stored + TrkBarRecord::kBlock, 0);
    StoreU32(stored + TrkBarRecord::kAddress, 0);
    file->Write(stored, sizeof stored);
    WriteItemList(file, reinterpret_cast<BYTE*>(GetItemBuffer()), static_cast<int16_t>(records));
}

void CTrkBar::GetClefAndKeyAt(uint16_t pos, int16_t* clef, int16_t* key) const
{
    for (CBarItem* rec : LiveItems()) {
        // Skips rather than stops, so a record further along but at an earlier position is still
        // seen. The last match in buffer order wins: with clefs at 0 and 512, position 300 gives
        // the first and 600 the second. With no match the caller's values remain, and either
        // pointer may be null.
        if (rec->GetPos() > pos)
            continue;
        // Clefs and key signatures keep their kind and key in the byte after the bar-item header.
        if (rec->GetType() == kClefItem && clef)
            *clef = LoadU8(rec->Rec() + BarItemRecord::kSubtype);
        else if (rec->GetType() == kKeySigItem && key)
            *key = LoadU8(rec->Rec() + BarItemRecord::kSubtype);
    }
}
