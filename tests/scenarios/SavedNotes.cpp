#include "tests/scenarios/SavedNotes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "items/NoteRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"
#include "score/ItemTypes.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace scenario {

std::vector<SavedNote> SavedNotes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const fixture::Bytes bytes(std::istreambuf_iterator<char>(in), {});
    std::vector<SavedNote> notes;
    auto at = [&](size_t offset, size_t n) {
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
            size_t offset = chunk.offset + 12;
            for (int m = 0; m < count; ++m) {
                offset += static_cast<size_t>(LoadI16(at(offset, 2)));
                const size_t listEnd = offset + 4 + LoadU32(at(offset, 4));
                for (size_t item = offset + 4; item < listEnd;) {
                    const int size = LoadI16(at(item + ItemRecord::kSize, 2));
                    const BYTE type = LoadU8(at(item + ItemRecord::kType, 1));
                    if (type == kEndItem || size <= 0)
                        break;
                    if (type == kNoteItem) {
                        SavedNote note;
                        note.time = LoadI16(at(item + BarItemRecord::kTime, 2));
                        note.position = LoadU16(at(item + BarItemRecord::kPos, 2));
                        const int heads = LoadU8(at(item + NoteRecord::kHeadCount, 1));
                        for (int h = 0; h < heads; ++h) {
                            const size_t head = item + NoteRecord::kHeads + static_cast<size_t>(h) * NoteRecord::kHeadSize;
                            note.keys.push_back(LoadU8(at(head + HeadRecord::kKey, 1)));
                            note.accidentals.push_back((LoadU8(at(head + HeadRecord::kAccidental, 1)) >>
                                                        HeadRecord::kAccCodeShift) & 7);
                        }
                        notes.push_back(note);
                    }
                    item += static_cast<size_t>(size);
                }
                offset = listEnd;
            }
        }
    } catch (const std::exception&) {
        return {};
    }
    return notes;
}

std::vector<int> SavedNoteKeys(const fs::path& file)
{
    std::vector<int> keys;
    for (const SavedNote& note : SavedNotes(file))
        keys.insert(keys.end(), note.keys.begin(), note.keys.end());
    return keys;
}

std::vector<fs::path> ScoreFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".brv")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace scenario
