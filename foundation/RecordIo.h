#pragma once
// Reading helpers for the record readers: a read that comes up short, or a skip past the end of the file,
// means the file is damaged and is refused with error 101.

#include <cstdint>

#include "platform/core/WinTypes.h"

class CFile;

// Reads exactly n bytes or refuses the file.
void ReadExact(CFile* file, void* buffer, UINT n);
// Skips n bytes, which must lie inside the file.
void SkipBytes(CFile* file, uint32_t n);
// Bytes left between the file position and its end.
uint64_t BytesLeft(CFile* file);
