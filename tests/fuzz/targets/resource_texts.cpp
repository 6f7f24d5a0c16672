// The string table as the program takes it from its resource text. Every lookup answers within its buffer.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/ResString.h"
#include "platform/res/StringTable.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    SetStringTableText(reinterpret_cast<const char*>(data), size);
    char buffer[16];
    for (UINT id : { 0u, 1u, 10030u, 10032u, 6615u, 65535u }) {
        std::string entry;
        const bool found = LoadStringResource(id, entry);
        const int copied = LoadString(id, buffer, sizeof buffer);
        const size_t expected = found ? std::min(entry.size(), sizeof buffer - 1) : 0;
        if (copied < 0 || static_cast<size_t>(copied) != expected || buffer[copied] != '\0' ||
            std::memcmp(buffer, entry.data(), expected) != 0) {
            fuzz::Fail("a string lookup answered other than the entry, or outside its buffer");
        }
    }
    // The program's own table again for the targets that follow in this process.
    RegisterStringTable();
    return 0;
}
