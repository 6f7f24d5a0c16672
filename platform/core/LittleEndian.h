#pragma once
// Load and store helpers for little-endian stored forms. Records and chunks are read and written
// field by field through these, never through host struct layout, and never assume alignment.

#include <cstdint>
#include <cstring>

inline uint8_t LoadU8(const void* p) { return *static_cast<const uint8_t*>(p); }
inline int8_t LoadI8(const void* p) { return static_cast<int8_t>(LoadU8(p)); }
inline uint16_t LoadU16(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline int16_t LoadI16(const void* p) { return static_cast<int16_t>(LoadU16(p)); }
inline uint32_t LoadU32(const void* p)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}
inline int32_t LoadI32(const void* p) { return static_cast<int32_t>(LoadU32(p)); }

inline void StoreU8(void* p, uint8_t v) { *static_cast<uint8_t*>(p) = v; }
inline void StoreI8(void* p, int8_t v) { StoreU8(p, static_cast<uint8_t>(v)); }
inline void StoreU16(void* p, uint16_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreI16(void* p, int16_t v) { StoreU16(p, static_cast<uint16_t>(v)); }
inline void StoreU32(void* p, uint32_t v)
{
    auto* b = static_cast<uint8_t*>(p);
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}
inline void StoreI32(void* p, int32_t v) { StoreU32(p, static_cast<uint32_t>(v)); }

// A four-character chunk tag as the 32-bit value whose little-endian bytes read in file order.
constexpr uint32_t MakeTag(const char (&s)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24);
}
