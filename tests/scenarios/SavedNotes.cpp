/*
 * Reads a saved score back from its raw bytes, so that a scenario can compare what was stored with
 * what it expects. A call loads the whole file into memory, steps from chunk to chunk and copies
 * out what it wants, so results stay valid after the buffer is gone and no state is kept between
 * calls. The note, rest and track item readers share one walk over the "TKBL" chunks and pass it a
 * visitor; measures and tracks have walks of their own. In the shared walk and the measure walks,
 * a bounds-checked reader throws when the file ends early, and the result collected so far is
 * dropped.
 */
#include "tests/scenarios/SavedNotes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {

// Steps through the chunks by hand, eight header bytes at a time. A file that cannot be opened
// reads as no bytes and gives -1, as does a "SCOR" chunk too short to hold the count.
int SavedTrackCount(const fs::path& file)
{
    // The count stands 16 bytes into the "SCOR" chunk's body.
    constexpr size_t kTrackCountAt = 16;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const std::string tag(reinterpret_cast<const char*>(bytes.data() + at), 4);
        // The length is little-endian: 2C 01 00 00 gives 300. The top byte is widened to unsigned
        // first, because shifting a value of 128 or more by 24 would not fit a signed int.
        const uint32_t length = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) |
                                (static_cast<uint32_t>(bytes[at + 7]) << 24);
        if (tag == "SCOR") {
            if (at + 8 + kTrackCountAt + 2 > bytes.size())
                return -1;
            return static_cast<int16_t>(bytes[at + 8 + kTrackCountAt] | (bytes[at + 8 + kTrackCountAt + 1] << 8));
        }
        // The length leaves out the tag and the length field, so a chunk at 0 with length 20 is
        // followed by one at 28. Even an empty chunk moves on by 8, which keeps the loop finite.
        at += 8 + length;
    }
    return -1;
}

// Visits happen while the walk is still running, so a false answer can come after some items were
// already delivered. Callers collect into a local list and discard it on false. A file without a
// "TKBL" chunk gives true and no visits.
bool VisitSavedTrackItems(const fs::path& file, const TrackItemVisit& visit)
{
    std::ifstream in(file, std::ios::binary);
    const fixture::Bytes bytes(std::istreambuf_iterator<char>(in), {});
    // The pointer returned leads into `bytes`, so a visitor must copy what it wants to keep beyond
    // the walk.
    const SavedBytesAt at = [&](size_t offset, size_t n) {
        if (offset + n > bytes.size())
            throw std::runtime_error("the file ends inside a record");
        return bytes.data() + offset;
    };
    try {
        for (const fixture::ChunkSpan& chunk : fixture::WalkDocument(bytes)) {
            if (chunk.tag != "TKBL")
                continue;
            // Track measure records, each followed by its item list: a byte count and the records up to the end one.
            const int count = LoadI16(at(chunk.offset + 6, 2));
            // The chunk's header takes 12 bytes, with the record count at 6; the first measure
            // record starts right behind it.
            size_t offset = chunk.offset + 12;
            for (int m = 0; m < count; ++m) {
                // A record's first word is its own size, so adding it lands on the byte count of
                // the item list.
                offset += static_cast<size_t>(LoadI16(at(offset, 2)));
                // The byte count does not include its own four bytes: a list at 100 with count 40
                // has items from 104 and ends at 144.
                const size_t listEnd = offset + 4 + LoadU32(at(offset, 4));
                for (size_t item = offset + 4; item < listEnd;) {
                    const int size = LoadI16(at(item + ItemRecord::kSize, 2));
                    const BYTE type = LoadU8(at(item + ItemRecord::kType, 1));
                    // A size of zero or less would keep the loop on the same item or send it
                    // backwards.
                    if (type == kEndItem || size <= 0)
                        break;
                    visit(type, item, size, at);
                    item += static_cast<size_t>(size);
                }
                // Continues from the stated list length, not from where the items stopped, so an
                // end record before that point does not misplace the next measure.
                offset = listEnd;
            }
        }
    } catch (const std::exception&) {
        // Exceptions from the visitor arrive here too, which is how a read past the end inside a
        // visitor ends the walk.
        return false;
    }
    return true;
}

namespace {

// Calls `visit` with every note and rest record of the file's track measures, in order; false when the file is not
// a score or ends inside a record.
template <class Visit> bool WalkNotesAndRests(const fs::path& file, Visit visit)
{
    return VisitSavedTrackItems(file, [&](uint8_t type, size_t item, int, const SavedBytesAt& at) {
        if (type == kNoteItem || type == kRestItem)
            visit(type, item, at);
    });
}

} // namespace

// Gives one flat list: a chord with three heads adds three keys in stored order, with nothing to
// mark where a note begins.
std::vector<int> SavedNoteKeys(const fs::path& file)
{
    std::vector<int> keys;
    const bool read = WalkNotesAndRests(file, [&](BYTE type, size_t item, auto at) {
        if (type != kNoteItem)
            return;
        const int heads = LoadU8(at(item + NoteRecord::kHeadCount, 1));
        for (int h = 0; h < heads; ++h)
            keys.push_back(LoadU8(at(item + NoteRecord::kHeads + static_cast<size_t>(h) * NoteRecord::kHeadSize +
                                         HeadRecord::kKey,
                                     1)));
    });
    return read ? keys : std::vector<int> {};
}

// Gives one entry per note record, even for a note without heads. `keys` and `accidentals` grow
// together, so the same index in both means the same head.
std::vector<SavedNote> SavedNotes(const fs::path& file)
{
    std::vector<SavedNote> notes;
    const bool read = WalkNotesAndRests(file, [&](BYTE type, size_t item, auto at) {
        if (type != kNoteItem)
            return;
        SavedNote note;
        note.time = LoadI16(at(item + BarItemRecord::kTime, 2));
        note.position = LoadU16(at(item + BarItemRecord::kPos, 2));
        const int heads = LoadU8(at(item + NoteRecord::kHeadCount, 1));
        for (int h = 0; h < heads; ++h) {
            const size_t head = item + NoteRecord::kHeads + static_cast<size_t>(h) * NoteRecord::kHeadSize;
            note.keys.push_back(LoadU8(at(head + HeadRecord::kKey, 1)));
            // The accidental code shares its byte with other bits: the shift brings it to the
            // bottom and the mask keeps three bits, 0 to 7.
            note.accidentals.push_back((LoadU8(at(head + HeadRecord::kAccidental, 1)) >> HeadRecord::kAccCodeShift) & 7);
        }
        notes.push_back(note);
    });
    return read ? notes : std::vector<SavedNote> {};
}

std::vector<SavedValue> SavedNoteValues(const fs::path& file)
{
    std::vector<SavedValue> values;
    const bool read = WalkNotesAndRests(file, [&](BYTE type, size_t item, auto at) {
        // Rests are kept here, and the value byte is read at the same offset for both kinds. The
        // shift drops the bits below the value code.
        values.push_back(SavedValue { type == kRestItem, LoadU8(at(item + NoteRecord::kValue, 1)) >> NoteRecord::kValueShift });
    });
    return read ? values : std::vector<SavedValue> {};
}

std::vector<std::vector<uint8_t>> SavedTrackItems(const fs::path& file, uint8_t type)
{
    std::vector<std::vector<uint8_t>> found;
    const bool read = VisitSavedTrackItems(file, [&](uint8_t itemType, size_t item, int size, const SavedBytesAt& at) {
        if (itemType != type)
            return;
        // Asking for the whole record checks its full size before the copy; the walk itself has
        // checked only the size and type fields.
        const BYTE* record = at(item, static_cast<size_t>(size));
        found.emplace_back(record, record + size);
    });
    return read ? found : std::vector<std::vector<uint8_t>> {};
}

std::vector<SavedMeasureItem> SavedMeasureItems(const fs::path& file, uint8_t type)
{
    // A measure record is followed by its item chunk ("BDAT") when its item-array word is set.
    constexpr size_t kItemArrayWord = 84;
    std::ifstream in(file, std::ios::binary);
    const fixture::Bytes bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<SavedMeasureItem> found;
    auto at = [&](size_t offset, size_t n) {
        if (offset + n > bytes.size())
            throw std::runtime_error("the file ends inside a record");
        return bytes.data() + offset;
    };
    try {
        for (const fixture::ChunkSpan& chunk : fixture::WalkDocument(bytes)) {
            if (chunk.tag != "BARL")
                continue;
            const int count = LoadI16(at(chunk.offset + 6, 2));
            size_t offset = chunk.offset + 12;
            for (int m = 0; m < count; ++m) {
                const size_t record = offset;
                offset += static_cast<size_t>(LoadI16(at(record, 2)));
                // A zero word means no item chunk was stored, and the next measure record follows
                // directly.
                if (LoadU32(at(record + kItemArrayWord, 4)) == 0)
                    continue;
                // The item chunk has a 12-byte header with its data length at 8: at offset 200
                // with length 50, items run from 212 to 262.
                const size_t itemsEnd = offset + 12 + LoadU32(at(offset + 8, 4));
                for (size_t item = offset + 12; item < itemsEnd;) {
                    const int size = LoadI16(at(item + ItemRecord::kSize, 2));
                    const BYTE itemType = LoadU8(at(item + ItemRecord::kType, 1));
                    if (itemType == kEndItem || size <= 0)
                        break;
                    if (itemType == type) {
                        const BYTE* start = at(item, static_cast<size_t>(size));
                        // `m` counts measures without items too, so it is the measure's place in
                        // its chunk.
                        found.push_back({ m, std::vector<uint8_t>(start, start + size) });
                    }
                    item += static_cast<size_t>(size);
                }
                offset = itemsEnd;
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    return found;
}

std::vector<std::vector<uint8_t>> SavedMeasures(const fs::path& file)
{
    constexpr size_t kItemArrayWord = 84;
    std::ifstream in(file, std::ios::binary);
    const fixture::Bytes bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<std::vector<uint8_t>> measures;
    auto at = [&](size_t offset, size_t n) {
        if (offset + n > bytes.size())
            throw std::runtime_error("the file ends inside a record");
        return bytes.data() + offset;
    };
    try {
        for (const fixture::ChunkSpan& chunk : fixture::WalkDocument(bytes)) {
            if (chunk.tag != "BARL")
                continue;
            const int count = LoadI16(at(chunk.offset + 6, 2));
            size_t offset = chunk.offset + 12;
            for (int m = 0; m < count; ++m) {
                const size_t record = offset;
                const int size = LoadI16(at(record, 2));
                // A record without a positive size leaves no way to find the next one, so the
                // whole result is given up.
                if (size <= 0)
                    return {};
                const BYTE* start = at(record, static_cast<size_t>(size));
                measures.emplace_back(start, start + size);
                offset += static_cast<size_t>(size);
                // The measure's item chunk follows its record when the record says it has one.
                if (LoadU32(at(record + kItemArrayWord, 4)) != 0)
                    offset += 12 + LoadU32(at(offset + 8, 4));
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    return measures;
}

// Looks at the folder itself, not at subfolders, and matches the extension's case exactly.
// Directory iteration has no set order, so the sort makes the result repeatable. A folder that
// cannot be opened throws.
std::vector<fs::path> ScoreFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".brv")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The track records of a saved score ("TRKL", the first array chunk after the score's body), each as stored. The
// chunk's record-size word counts the original object word; the records lie back to back in its data length.
std::vector<std::vector<uint8_t>> SavedTracks(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const fixture::Bytes bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<std::vector<uint8_t>> tracks;
    for (const fixture::ChunkSpan& chunk : fixture::WalkDocument(bytes)) {
        if (chunk.tag != "TRKL" || chunk.offset + 12 > bytes.size())
            continue;
        const size_t count = LoadU16(bytes.data() + chunk.offset + 6);
        // The record size is the data length shared evenly: 600 bytes for 2 tracks gives 300 each.
        // A count of zero is handled first to avoid dividing by it.
        const size_t size = count == 0 ? 0 : LoadU32(bytes.data() + chunk.offset + 8) / count;
        // Stops before a record that would run past the file's end, so a file cut short gives the
        // tracks that are whole.
        for (size_t t = 0; t < count && chunk.offset + 12 + (t + 1) * size <= bytes.size(); ++t) {
            const uint8_t* record = bytes.data() + chunk.offset + 12 + t * size;
            tracks.emplace_back(record, record + size);
        }
        break;
    }
    return tracks;
}

} // namespace scenario
