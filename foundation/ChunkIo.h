#pragma once
// Chunk heads of the document file: a 4-byte tag whose bytes read in file order, then a 4-byte little-endian
// length of the data that follows. Readers refuse a head cut short with error 101.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CFile;

struct ChunkHead {
    static constexpr int kSize = 8;
    DWORD tag { 0 };
    uint32_t length { 0 };
};

// Reads a chunk head; false, with the file where it was, when fewer than 8 bytes are left.
bool TryReadChunkHead(CFile& file, ChunkHead& head);
// Reads a chunk head or refuses the file.
ChunkHead ReadChunkHead(CFile& file);
void WriteChunkHead(CFile& file, DWORD tag, uint32_t length);
// Refuses the file unless the next four bytes are the tag; the file position stays where it was.
void ExpectTag(CFile& file, DWORD tag);
