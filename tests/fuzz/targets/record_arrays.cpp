// Every record-array class through its own Read, the way the document reads its chunks. The first byte chooses
// the class, the rest is the chunk. A refused chunk leaves the array as it was; an array that reads writes a chunk
// that reads back and writes the same bytes again.
#include <memory>

#include "draw/CFontArray.h"
#include "draw/CurrentContext.h"
#include "foundation/CStdArray.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "score/CDevices.h"
#include "score/CItemArray.h"
#include "score/CLyricArray.h"
#include "score/CPageTextArray.h"
#include "score/CPatchTable.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CVesDoc.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/fuzz/RecordArrayKinds.h"

namespace {

template <class T> std::unique_ptr<CStdArray> Make()
{
    return std::make_unique<T>();
}

// The factories in the order of the kinds.
using Factory = std::unique_ptr<CStdArray> (*)();
constexpr Factory kFactories[] = {
    Make<CItemArray>,  Make<CPageTextArray>, Make<CLyricArray>, Make<CTrackArray>,  Make<CPageArray>,
    Make<CStaffArray>, Make<CLineArray>,     Make<CBarArray>,   Make<CTrkBarArray>, Make<CFontArray>,
    Make<CDevices>,    Make<CPatchTable>,    Make<CSelect>,
};
static_assert(sizeof kFactories / sizeof kFactories[0] == fuzz::kRecordArrayKindCount);

fuzz::Bytes Written(const CStdArray& array, DWORD tag)
{
    return fuzz::Written([&](CFile& file) { array.Write(file, tag); });
}

bool Read(CStdArray& array, const fuzz::Bytes& bytes)
{
    return fuzz::ReadOrRefuse(bytes, [&](CFile& file) { array.Read(file); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    if (size == 0) {
        return 0;
    }
    // Score records read within a score, as they do when a document opens.
    static CVesDoc* doc = new CVesDoc;
    CurrentContext& c = Current();
    c = CurrentContext {};
    c.doc = doc;
    c.score = doc->GetScore();

    const int kind = data[0] % fuzz::kRecordArrayKindCount;
    const DWORD tag = LoadU32(reinterpret_cast<const BYTE*>(fuzz::kRecordArrayTags[kind]));
    std::unique_ptr<CStdArray> array = kFactories[kind]();
    const fuzz::Bytes before = Written(*array, tag);
    if (!Read(*array, fuzz::Bytes(data + 1, data + size))) {
        if (Written(*array, tag) != before) {
            fuzz::Fail("a refused chunk changed the array");
        }
        return 0;
    }
    const fuzz::Bytes saved = Written(*array, tag);
    std::unique_ptr<CStdArray> again = kFactories[kind]();
    if (!Read(*again, saved)) {
        fuzz::Fail("an array refused the chunk it wrote itself");
    }
    if (Written(*again, tag) != saved) {
        fuzz::Fail("an array's chunk, read and written again, gave other bytes");
    }
    return 0;
}
