/*
 * Builds the clipboard block of the selection and hands it to the program's clipboard.
 * CopySelectionToClipboard clips the range to the score and notes the clefs and keys at its start,
 * then WriteBars and WriteTrackBars each write a stream into a BlockWriter of their own. The track
 * walk also gathers the Header fields, and the header holds both stream lengths, so it is filled
 * in after the streams and the three pieces are joined last. Lengths not known in advance are
 * patched in by offset, because a growing block may move.
 */
#include "edit/CopySelection.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "edit/CClipboard.h"
#include "edit/ClipboardRecord.h"
#include "items/CRawHead.h"
#include "platform/core/LittleEndian.h"
#include "platform/mem/GlobalMemory.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CSelect.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/DocHeaderRecord.h"
#include "score/ItemTypes.h"
#include "score/TrkBarRecord.h"

namespace {

// A growing movable block; every allocation goes through the global-memory layer.
class BlockWriter {
public:
    BlockWriter() = default;
    ~BlockWriter()
    {
        if (m_block != nullptr) {
            GlobalFree(m_block);
        }
    }
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // On failure the old block stays valid and owned, since GlobalReAlloc leaves the original
    // alone when it answers null.
    bool Reserve(SIZE_T bytes)
    {
        if (bytes <= m_capacity) {
            return true;
        }
        HGLOBAL block = m_block == nullptr ? GlobalAlloc(GMEM_MOVEABLE, bytes) : GlobalReAlloc(m_block, bytes, 0);
        if (block == nullptr) {
            return false;
        }
        m_block = block;
        m_capacity = bytes;
        return true;
    }
    // The address answered is good only until the next growth, which may move the block; a caller
    // that must come back later keeps an offset and uses At.
    BYTE* Grow(SIZE_T bytes)
    {
        // Growth at least doubles the capacity, so many small appends cost few reallocations: with
        // 236 bytes full, ten more ask for max(246, 536) = 536.
        if (m_size + bytes > m_capacity && !Reserve(std::max<SIZE_T>(m_size + bytes, m_capacity * 2 + 64))) {
            return nullptr;
        }
        BYTE* at = static_cast<BYTE*>(GlobalLock(m_block)) + m_size;
        GlobalUnlock(m_block);
        m_size += bytes;
        return at;
    }
    bool Append(const void* bytes, SIZE_T count)
    {
        BYTE* at = Grow(count);
        if (at == nullptr) {
            return false;
        }
        if (count > 0) {
            std::memcpy(at, bytes, count);
        }
        return true;
    }
    // A record in the clipboard's memory form: a zero object word, then the stored bytes, the size counting both.
    // Answers where the stored bytes went, or null.
    BYTE* AppendRecord(const BYTE* stored, int storedSize)
    {
        BYTE* at = Grow(static_cast<SIZE_T>(ClipboardRecord::kObjectWord + storedSize));
        if (at == nullptr) {
            return nullptr;
        }
        std::memset(at, 0, ClipboardRecord::kObjectWord);
        std::memcpy(at + ClipboardRecord::kObjectWord, stored, static_cast<size_t>(storedSize));
        // The size field copied with the record is overwritten to cover the object word as well: a
        // four-byte end record says 8.
        StoreI16(at + ClipboardRecord::kObjectWord + ItemRecord::kSize,
                 static_cast<int16_t>(storedSize + ClipboardRecord::kObjectWord));
        return at + ClipboardRecord::kObjectWord;
    }
    // Data and At each take a lock that the caller gives back with Unlock; a block left locked
    // could keep a later reallocation from moving it.
    const BYTE* Data() const { return m_block != nullptr ? static_cast<const BYTE*>(GlobalLock(m_block)) : nullptr; }
    SIZE_T Size() const { return m_size; }
    BYTE* At(SIZE_T offset) { return static_cast<BYTE*>(GlobalLock(m_block)) + offset; }
    void Unlock() const
    {
        if (m_block != nullptr) {
            GlobalUnlock(m_block);
        }
    }

private:
    HGLOBAL m_block { nullptr };
    SIZE_T m_size { 0 };
    SIZE_T m_capacity { 0 };
};

// GetSize counts the object word, which AppendRecord adds itself, so it comes off here. The floor
// of 0 keeps a smaller size from turning into a huge memcpy count.
int StoredSize(const CScoreItem* item)
{
    return std::max(item->GetSize() - ItemRecord::kObjectWord, 0);
}

bool CopySelectionIsNoteLike(BYTE type)
{
    return type == kNoteItem || type == kRestItem || type == kRawNoteItem;
}

bool CopySelectionIsMidiData(BYTE type)
{
    return type >= kKeyPressureItem && type <= kKeyPressureItem + 5;
}

// The header's fields while the walk goes on.
struct Header {
    BYTE anyCopied { 0 };
    BYTE notesCopied { 0 };
    // The firsts start high and the lasts low, so the first counted item replaces them. In
    // firstTime and start, 32767 also means that nothing has been seen yet.
    int16_t firstTrack { 32767 };
    int16_t firstBar { 32767 };
    int16_t firstTime { 32767 };
    int16_t lowVoice { 32767 };
    int16_t lastTrack { -32767 };
    int16_t lastBar { -32767 };
    int16_t lastEnd { 0 };
    int16_t highVoice { -32767 };
    int64_t start { 32767 };
    int64_t span { 0 };
    int64_t extent { 0 };
    std::array<BYTE, 64> clefs {};
    std::array<BYTE, 64> keys {};
    std::array<BYTE, 64> voices {};
};

// Writes the measures of the range with all their own items, selected or not: the record, a u16
// item count, a u32 length, then the items. The reader recounts the items and refuses the block if
// the count disagrees.
bool WriteBars(CScore& score, const CSelect::Range& range, BlockWriter& out)
{
    int64_t total = 0;
    for (int b = range.firstBar; b <= range.lastBar; ++b) {
        total += score.GetBar(b)->GetTotalSize();
    }
    if (!out.Reserve(static_cast<SIZE_T>(std::max<int64_t>(total * 2, 64)))) {
        return false;
    }
    for (int b = range.firstBar; b <= range.lastBar; ++b) {
        CBar* bar = score.GetBar(b);
        BYTE* rec = out.AppendRecord(bar->Rec(), StoredSize(bar));
        if (rec == nullptr) {
            return false;
        }
        StoreU32(rec + BarRecord::kItems, 0);
        StoreU32(rec + BarRecord::kScoreRef, 0);
        CItemArray* items = bar->GetItems();
        const int count = items != nullptr ? items->GetCount() : 0;
        BYTE head[6];
        StoreU16(head, static_cast<uint16_t>(count));
        // The length is known only after the items are written, so head carries just the count and
        // the place of the length, two bytes in, is kept as an offset.
        const SIZE_T lengthAt = out.Size() + 2;
        if (!out.Append(head, sizeof head)) {
            return false;
        }
        const SIZE_T itemsAt = out.Size();
        for (int i = 0; i < count; ++i) {
            auto* item = static_cast<CScoreItem*>(items->GetAt(i));
            if (out.AppendRecord(item->Rec(), StoredSize(item)) == nullptr) {
                return false;
            }
        }
        StoreU32(out.At(lengthAt), static_cast<uint32_t>(out.Size() - itemsAt));
        out.Unlock();
    }
    return true;
}

bool InRange(const CSelect::Range& range, int bar, int pos)
{
    // Measure and position become one number, so the positions matter only in the first and last
    // measures. A range from measure 2, position 480, starts at 131552; measure 3, position 0,
    // gives 196608 and lies after that start. Both ends are included.
    const int64_t at = static_cast<int64_t>(bar) * 65536 + pos;
    return at >= static_cast<int64_t>(range.firstBar) * 65536 + range.firstPos &&
           at <= static_cast<int64_t>(range.lastBar) * 65536 + range.lastPos;
}

// Walks track by track and, within a track, measure by measure, writing the copied items and
// folding the counted ones into h. The range must already be clipped, since t indexes the 64-byte
// tables.
bool WriteTrackBars(CScore& score, const CSelect::Range& range, Header& h, BlockWriter& out)
{
    h.lastEnd = 0;
    h.notesCopied = 0;
    bool noteSeen = false;
    int64_t midiStart = 32767;
    for (int t = range.firstTrack; t <= range.lastTrack; ++t) {
        // Reset for each track, so the final value is the last track's alone, or -32767 if no
        // counted item came from it.
        h.highVoice = -32767;
        int64_t barOffset = 0;
        // Several voices are told apart within one track: a note of another track says nothing about this one.
        bool trackNoteSeen = false;
        int lastVoice = -1;
        for (int b = range.firstBar; b <= range.lastBar; ++b) {
            CTrkBar* trkBar = score.GetTrackBar(t, b);
            trkBar->SetContext();
            const SIZE_T recordAt = out.Size();
            BYTE* rec = out.AppendRecord(trkBar->Rec(), TrkBarRecord::kStoredSize);
            if (rec == nullptr) {
                return false;
            }
            StoreU32(rec + TrkBarRecord::kBlock, 0);
            StoreU32(rec + TrkBarRecord::kAddress, 0);
            // The reader refuses a track measure whose size field is not exactly this.
            StoreI16(rec + ItemRecord::kSize, ClipboardRecord::kTrkBarSize);
            const SIZE_T itemsAt = out.Size();
            CBarItem* item = trkBar->GetItemBuffer();
            for (; item != nullptr && !item->IsEndRecord(); item = trkBar->NextRecord(item)) {
                if (item->IsRemoved()) {
                    continue;
                }
                const BYTE type = item->GetType();
                // Clefs and key signatures are copied by position, not by selection, and leave
                // anyCopied alone, so a block holding nothing else reads as nothingToPaste.
                if (type == kClefItem || type == kKeySigItem) {
                    // Until the first counted item is met, a clef or key signature passed on the
                    // way replaces the track's entry, even one before the range's first position.
                    // After that the tables stay fixed for the rest of the walk.
                    if (h.firstTime == 32767) {
                        (type == kClefItem ? h.clefs : h.keys)[static_cast<size_t>(t)] =
                            static_cast<BYTE>(item->GetValue());
                    }
                    if (InRange(range, b, item->GetPos()) &&
                        out.AppendRecord(item->Rec(), StoredSize(item)) == nullptr) {
                        return false;
                    }
                    continue;
                }
                if (!item->IsSelected(CSelect::kWholeItem)) {
                    continue;
                }
                BYTE* copy = out.AppendRecord(item->Rec(), StoredSize(item));
                if (copy == nullptr) {
                    return false;
                }
                // The copy is flagged as selected while the source item stays as it was. Tempos
                // skip the header fields below, so tempos alone leave anyCopied at 0.
                if (type == kTempoItem) {
                    copy[BarItemRecord::kFlags] |= BarItemRecord::kSelected | BarItemRecord::kPartSelected;
                    continue;
                }
                const int voice = item->GetVoice();
                const int time = item->GetTime();
                h.anyCopied = 1;
                h.firstBar = static_cast<int16_t>(std::min<int>(h.firstBar, b));
                if (b == h.firstBar) {
                    h.firstTime = static_cast<int16_t>(std::min(static_cast<int>(h.firstTime), time));
                }
                h.lowVoice = static_cast<int16_t>(std::min(static_cast<int>(h.lowVoice), voice));
                h.firstTrack = static_cast<int16_t>(std::min(static_cast<int>(h.firstTrack), t));
                h.lastBar = static_cast<int16_t>(std::max<int>(h.lastBar, b));
                h.lastTrack = static_cast<int16_t>(std::max<int>(h.lastTrack, t));
                h.highVoice = static_cast<int16_t>(std::max(static_cast<int>(h.highVoice), voice));
                int64_t end = time;
                if (CopySelectionIsNoteLike(type)) {
                    // Voices 0, 0, 1 set the track's flag at the third note, the first whose voice
                    // differs from the one before.
                    if (trackNoteSeen && voice != lastVoice) {
                        h.voices[static_cast<size_t>(t)] = 1;
                    }
                    trackNoteSeen = true;
                    lastVoice = voice;
                    // The earliest note of any track starts the copy, not the first one walked.
                    h.start = noteSeen ? std::min(h.start, barOffset + time) : barOffset + time;
                    noteSeen = true;
                    if (type != kRawNoteItem) {
                        h.notesCopied = 1;
                    }
                    // The end is the last tick covered, not the one after it: time 480 with
                    // duration 240 ends at 719.
                    end = time + static_cast<int64_t>(static_cast<CRawHead*>(item)->GetDuration()) - 1;
                    h.span = std::max(h.span, barOffset + end);
                } else if (CopySelectionIsMidiData(type)) {
                    midiStart = std::min(midiStart, barOffset + time);
                }
                // Note-like items always stretch the ends; other items do so only until the walk
                // has copied a note or rest. A raw note does not set notesCopied, so it does not
                // stop them.
                if (CopySelectionIsNoteLike(type) || h.notesCopied == 0) {
                    h.lastEnd = static_cast<int16_t>(std::max<int64_t>(h.lastEnd, end));
                    h.extent = std::max(h.extent, barOffset + end);
                }
            }
            barOffset += score.GetBar(b)->GetBarLength();
            const BYTE endRecord[ItemRecord::kHeaderSize] = { ItemRecord::kHeaderSize, 0, ItemRecord::kEndType, 0 };
            if (out.AppendRecord(endRecord, ItemRecord::kHeaderSize) == nullptr) {
                return false;
            }
            // The count covers the copied items and the end record, but not the track measure's
            // own record; with nothing copied it is 8.
            StoreU32(out.At(recordAt + ClipboardRecord::kObjectWord + TrkBarRecord::kByteCount),
                     static_cast<uint32_t>(out.Size() - itemsAt));
            out.Unlock();
        }
    }
    // Without a note, rest or raw note, the earliest MIDI data item gives the start; with none of
    // these it stays 32767.
    if (!noteSeen) {
        h.start = midiStart;
    }
    return true;
}

} // namespace

BOOL CopySelectionToClipboard(CVesDoc* doc)
{
    CClipboard& clipboard = TheClipboard();
    clipboard.Clear();
    if (doc == nullptr || doc->GetScore() == nullptr) {
        return FALSE;
    }
    BlockWriter result;
    if (!result.Reserve(ClipboardRecord::kSize)) {
        return FALSE;
    }
    CScore& score = *doc->GetScore();
    // The range may reach past the score (measures removed since it was taken): only its inside is copied.
    CSelect::Range range = doc->GetSelection()->GetRange();
    range.firstBar = static_cast<int16_t>(std::max<int>(range.firstBar, 0));
    range.firstTrack = static_cast<int16_t>(std::max<int>(range.firstTrack, 0));
    range.lastBar = static_cast<int16_t>(std::min<int>(range.lastBar, score.GetBarCount() - 1));
    range.lastTrack =
        static_cast<int16_t>(std::min<int>(range.lastTrack, std::min<int>(score.GetTrackCount(), 64) - 1));
    if (range.firstBar > range.lastBar || range.firstTrack > range.lastTrack) {
        return FALSE;
    }
    Header h;
    // Start values are taken for the score's tracks up to 64, not just those in the range;
    // WriteTrackBars may then replace entries of the tracks it walks.
    for (int t = 0; t < std::min<int>(score.GetTrackCount(), 64); ++t) {
        int16_t clef = 0;
        int16_t key = 0;
        CTrkBar* trkBar = score.GetTrackBar(t, range.firstBar);
        trkBar->GetStartClefAndKey(&clef, &key);
        trkBar->GetClefAndKeyAt(0, &clef, &key);
        h.clefs[static_cast<size_t>(t)] = static_cast<BYTE>(clef);
        h.keys[static_cast<size_t>(t)] = static_cast<BYTE>(key);
    }
    BlockWriter bars;
    BlockWriter trackBars;
    if (!WriteBars(score, range, bars) || !WriteTrackBars(score, range, h, trackBars)) {
        return FALSE;
    }
    BYTE header[ClipboardRecord::kSize] = {};
    StoreU16(header + ClipboardRecord::kHeaderSize, ClipboardRecord::kSize);
    header[ClipboardRecord::kAnyCopied] = h.anyCopied;
    header[ClipboardRecord::kNotesCopied] = h.notesCopied;
    StoreU16(header + ClipboardRecord::kVersion, LoadU16(doc->GetHeader() + DocHeaderRecord::kWriterVersion));
    // The reader compares this word, not the source version above, with its document's version:
    // 271 is refused as too old, 272 passes.
    StoreU16(header + ClipboardRecord::kNeedVersion, ClipboardRecord::kPasteVersion);
    StoreI16(header + ClipboardRecord::kFirstTrack, h.firstTrack);
    StoreI16(header + ClipboardRecord::kFirstBar, h.firstBar);
    StoreI16(header + ClipboardRecord::kFirstTime, h.firstTime);
    StoreI16(header + ClipboardRecord::kLowVoice, h.lowVoice);
    StoreI16(header + ClipboardRecord::kLastTrack, h.lastTrack);
    StoreI16(header + ClipboardRecord::kLastBar, h.lastBar);
    StoreI16(header + ClipboardRecord::kLastEnd, h.lastEnd);
    StoreI16(header + ClipboardRecord::kHighVoice, h.highVoice);
    StoreU32(header + ClipboardRecord::kStart, static_cast<uint32_t>(h.start));
    // h.span is an end counted from the range's first measure and becomes a distance here: a
    // single note at 2400 lasting 480 has h.span 2879, so 479 is written.
    StoreU32(header + ClipboardRecord::kSpan, static_cast<uint32_t>(h.span - (h.start == 32767 ? 0 : h.start)));
    StoreU32(header + ClipboardRecord::kExtent,
             static_cast<uint32_t>(h.extent - (h.firstTime == 32767 ? 0 : h.firstTime)));
    std::memcpy(header + ClipboardRecord::kClefs, h.clefs.data(), 64);
    std::memcpy(header + ClipboardRecord::kKeys, h.keys.data(), 64);
    std::memcpy(header + ClipboardRecord::kVoices, h.voices.data(), 64);
    StoreU32(header + ClipboardRecord::kBarsLength, static_cast<uint32_t>(bars.Size()));
    StoreU32(header + ClipboardRecord::kTracksLength, static_cast<uint32_t>(trackBars.Size()));
    if (!result.Append(header, ClipboardRecord::kSize) || !result.Append(bars.Data(), bars.Size()) ||
        !result.Append(trackBars.Data(), trackBars.Size())) {
        bars.Unlock();
        trackBars.Unlock();
        return FALSE;
    }
    bars.Unlock();
    trackBars.Unlock();
    // The clipboard keeps exactly the bytes written.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, result.Size());
    if (block == nullptr) {
        return FALSE;
    }
    std::memcpy(GlobalLock(block), result.Data(), result.Size());
    result.Unlock();
    GlobalUnlock(block);
    clipboard.SetData(CClipboard::kScoreItemsTag, block);
    // The block remains this function's to free after SetData, and success is judged by whether
    // the clipboard now has contents.
    GlobalFree(block);
    return clipboard.IsEmpty() ? FALSE : TRUE;
}
