#pragma once
// Layout of the document header: the body of the "VEP1" chunk that opens every document file.

namespace DocHeaderRecord {
constexpr int kWriterVersion = 0; // i16: version of the program that wrote the file
constexpr int kReaderVersion = 2; // i16: lowest program version able to read it
constexpr int kThirdVersion = 4;  // i16
constexpr int kZoom = 6;          // i16: view percentage when saved
constexpr int kViewOption = 8;    // i16: the view-options word when saved
constexpr int kPageScale = 10;    // i16: page-scale percentage (100: paper size and margins as given)
constexpr int kPlacement = 12;    // 46 bytes: the score window's placement
constexpr int kPlacementSize = 46;
constexpr int kSize = 58;

constexpr int16_t kThisVersion = 513;
constexpr int16_t kThisReaderVersion = 0;
} // namespace DocHeaderRecord
