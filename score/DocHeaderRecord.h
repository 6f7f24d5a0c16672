#pragma once
// Layout of the document header: the body of the "VEP1" chunk that opens every document file.

#include <cstdint>

#include "platform/core/WinTypes.h"

namespace DocHeaderRecord {
constexpr int kWriterVersion = 0; // i16: version of the program that wrote the file
constexpr int kReaderVersion = 2; // i16: lowest program version able to read it
constexpr int kThirdVersion = 4;  // i16
constexpr int kZoom = 6;          // i16: view percentage when saved
constexpr int kViewOption = 8;    // i16: the view-options word when saved
constexpr int kPageScale = 10;    // i16: page-scale percentage (100: paper size and margins as given)
constexpr int kPlacement = 12;    // 46 bytes: the score window's placement
constexpr int kPlacementSize = 46;
// Within the placement: the frame's normal rectangle (4 x i32, the main window's client coordinates), a word
// whose bit 0 says the placement was taken from a frame, the shown-maximized word (0 or 1) at 42; the rest
// zero. A placement with bit 0 clear (every file written before it was kept) leaves the window where the
// program puts a new one.
constexpr int kNormalRect = 12;   // 4 x i32
constexpr int kPlacementFlags = 28; // u16
constexpr int kMaximized = 42;    // i16
constexpr WORD kPlacementSaved = 0x0001;
constexpr int kSize = 58;

constexpr int16_t kThisVersion = 513;
constexpr int16_t kThisReaderVersion = 0;
} // namespace DocHeaderRecord
