/*
 * Builds a chunk's bytes by hand, storing the length it is given whatever the size of the body.
 */
#include "tests/support/TaggedChunk.h"

#include <cstring>

#include "platform/core/LittleEndian.h"

std::vector<BYTE> TaggedChunk(const char* tag, const std::vector<BYTE>& body, uint32_t length)
{
    std::vector<BYTE> bytes(8);
    std::memcpy(bytes.data(), tag, 4);
    StoreU32(bytes.data() + 4, length);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}
