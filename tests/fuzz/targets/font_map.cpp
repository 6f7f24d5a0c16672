// The music-font map chunk ("FMAP") as the document reads it. A map that reads writes a chunk that reads back to
// the same map; a refused chunk leaves the map as it was.
#include <cstring>

#include "draw/CFontMap.h"
#include "platform/core/CException.h"
#include "platform/file/CFile.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    CFontMap map;
    const CFontMap fresh;
    CMemFile in(fuzz::Bytes(data, data + size));
    try {
        map.Read(in);
    } catch (const CException&) {
        if (std::memcmp(map.Bytes(), fresh.Bytes(), CFontMap::kSize) != 0) {
            fuzz::Fail("a refused font map changed the map");
        }
        return 0;
    }
    CMemFile out;
    map.Write(out);
    CFontMap again;
    CMemFile back(out.Data());
    again.Read(back);
    if (std::memcmp(map.Bytes(), again.Bytes(), CFontMap::kSize) != 0) {
        fuzz::Fail("a font map written and read back differs");
    }
    return 0;
}
