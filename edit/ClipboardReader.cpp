#include "edit/ClipboardReader.h"

#include <utility>

#include "edit/ClipboardRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemList.h"
#include "score/ItemRecord.h"

namespace {

// A record of a stream: its size field (object word included) must cover the object word and the common header
// and stay inside the stream.
bool RecordFits(const BYTE* at, const BYTE* end, int* size)
{
    if (end - at < ClipboardRecord::kObjectWord + ItemRecord::kHeaderSize) {
        return false;
    }
    *size = LoadI16(at + ClipboardRecord::kObjectWord + ItemRecord::kSize);
    return *size >= ClipboardRecord::kObjectWord + ItemRecord::kHeaderSize && *size <= end - at;
}

// A record pasted as it stands must be one the list it lands in may hold and sound for its kind, as a file's list
// must be: a note whose heads run past its record, or a record of a kind no measure holds, would be pasted into a
// score that saves to a file nobody can open again. A track measure's end record is never pasted; Copy writes it as
// a bare four-byte header, shorter than a file's, so it is not held to a file's sizes.
bool RecordSound(const BYTE* at, int size, ItemListKind list)
{
    const BYTE type = at[ClipboardRecord::kObjectWord + ItemRecord::kType];
    if (list == ItemListKind::trackMeasureItems && type == ItemRecord::kEndType) {
        return true;
    }
    return ListAcceptsKind(list, type) &&
           IsSoundStoredRecord(at + ClipboardRecord::kObjectWord, size - ClipboardRecord::kObjectWord);
}

bool ReadBars(const BYTE* at, const BYTE* end, ClipboardBlock& out)
{
    while (at < end) {
        ClipboardBlock::BarEntry entry;
        if (!RecordFits(at, end, &entry.recordSize)) {
            return false;
        }
        entry.record = at;
        at += entry.recordSize;
        if (end - at < 6) {
            return false;
        }
        entry.itemCount = LoadU16(at);
        entry.itemsLength = LoadU32(at + 2);
        at += 6;
        if (entry.itemsLength > static_cast<uint32_t>(end - at)) {
            return false;
        }
        entry.items = at;
        const BYTE* itemsEnd = at + entry.itemsLength;
        int count = 0;
        for (const BYTE* item = at; item < itemsEnd; ++count) {
            int size = 0;
            if (!RecordFits(item, itemsEnd, &size) || !RecordSound(item, size, ItemListKind::measureItems)) {
                return false;
            }
            item += size;
        }
        if (count != entry.itemCount) {
            return false;
        }
        at = itemsEnd;
        out.bars.push_back(entry);
    }
    return true;
}

bool ReadTrkBars(const BYTE* at, const BYTE* end, ClipboardBlock& out)
{
    while (at < end) {
        ClipboardBlock::TrkBarEntry entry;
        if (end - at < ClipboardRecord::kTrkBarSize ||
            LoadI16(at + ClipboardRecord::kObjectWord + ItemRecord::kSize) != ClipboardRecord::kTrkBarSize) {
            return false;
        }
        entry.record = at;
        entry.itemsLength = LoadU32(at + ClipboardRecord::kObjectWord + 8);
        at += ClipboardRecord::kTrkBarSize;
        if (entry.itemsLength > static_cast<uint32_t>(end - at)) {
            return false;
        }
        entry.items = at;
        const BYTE* itemsEnd = at + entry.itemsLength;
        bool ended = false;
        for (const BYTE* item = at; item < itemsEnd;) {
            int size = 0;
            if (ended || !RecordFits(item, itemsEnd, &size) ||
                !RecordSound(item, size, ItemListKind::trackMeasureItems)) {
                return false;
            }
            ended = item[ClipboardRecord::kObjectWord + ItemRecord::kType] == ItemRecord::kEndType;
            entry.itemCount += ended ? 0 : 1;
            item += size;
        }
        // Every track measure closes with its end record, and nothing follows it.
        if (!ended) {
            return false;
        }
        at = itemsEnd;
        out.trkBars.push_back(entry);
    }
    return true;
}

} // namespace

ClipboardRefusal ReadClipboardBlock(const BYTE* data, size_t size, uint16_t documentVersion, ClipboardBlock* out)
{
    ClipboardBlock block;
    if (out != nullptr) {
        *out = ClipboardBlock {};
    }
    if (data == nullptr || size < static_cast<size_t>(ClipboardRecord::kSize) ||
        LoadU16(data + ClipboardRecord::kHeaderSize) != ClipboardRecord::kSize) {
        return ClipboardRefusal::malformed;
    }
    const uint64_t barsLength = LoadU32(data + ClipboardRecord::kBarsLength);
    const uint64_t tracksLength = LoadU32(data + ClipboardRecord::kTracksLength);
    if (ClipboardRecord::kSize + barsLength + tracksLength != size) {
        return ClipboardRefusal::malformed;
    }
    if (LoadU16(data + ClipboardRecord::kNeedVersion) > documentVersion) {
        return ClipboardRefusal::newerVersion;
    }
    if (data[ClipboardRecord::kAnyCopied] == 0) {
        return ClipboardRefusal::nothingToPaste;
    }
    block.header = data;
    const BYTE* bars = data + ClipboardRecord::kSize;
    const BYTE* tracks = bars + barsLength;
    if (!ReadBars(bars, tracks, block) || !ReadTrkBars(tracks, tracks + tracksLength, block)) {
        return ClipboardRefusal::malformed;
    }
    if (out != nullptr) {
        *out = std::move(block);
    }
    return ClipboardRefusal::none;
}
