#pragma once
// A chunk as the program's files store it: a four-letter tag, a stored length (given, so a test can make it lie)
// and the body.

#include <cstdint>
#include <vector>

#include "platform/core/WinTypes.h"

std::vector<BYTE> TaggedChunk(const char* tag, const std::vector<BYTE>& body, uint32_t length);
