// The program's clipboard block of score items as Paste reads it. A refused block yields no parts; a block that is
// read yields parts that lie inside it and, put back to back after the header, give the block again.
#include <cstring>

#include "edit/ClipboardReader.h"
#include "edit/ClipboardRecord.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

bool Inside(const uint8_t* data, size_t size, const BYTE* at, size_t length)
{
    return at >= data && length <= size && static_cast<size_t>(at - data) <= size - length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    ClipboardBlock block;
    if (ReadClipboardBlock(data, size, ClipboardRecord::kPasteVersion, &block) != ClipboardRefusal::none) {
        if (!block.bars.empty() || !block.trkBars.empty() || block.header != nullptr) {
            fuzz::Fail("a refused block gave parts");
        }
        return 0;
    }
    fuzz::Bytes again(data, data + ClipboardRecord::kSize);
    for (const ClipboardBlock::BarEntry& bar : block.bars) {
        if (!Inside(data, size, bar.record, static_cast<size_t>(bar.recordSize) + 6 + bar.itemsLength)) {
            fuzz::Fail("a measure entry reaches past the block");
        }
        again.insert(again.end(), bar.record, bar.record + bar.recordSize + 6 + bar.itemsLength);
    }
    for (const ClipboardBlock::TrkBarEntry& trkBar : block.trkBars) {
        const size_t length = static_cast<size_t>(ClipboardRecord::kTrkBarSize) + trkBar.itemsLength;
        if (!Inside(data, size, trkBar.record, length)) {
            fuzz::Fail("a track measure entry reaches past the block");
        }
        again.insert(again.end(), trkBar.record, trkBar.record + length);
    }
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0) {
        fuzz::Fail("the parts of a block do not make the block");
    }
    return 0;
}
