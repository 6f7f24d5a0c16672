#pragma once
// The stored forms of a printer's settings (DEVMODE) and of its names (DEVNAMES), as the printer set-up keeps
// them in movable global blocks and documents store the settings: named offsets of little-endian fields, read
// and written through the load/store helpers. The bytes past the fields this program reads are kept as they are.

#include <cstddef>

namespace DevModeRecord {
constexpr size_t kDeviceName = 0; // zero-terminated, 32 bytes
constexpr size_t kDeviceNameSize = 32;
constexpr size_t kSpecVersion = 32;   // u16
constexpr size_t kDriverVersion = 34; // u16
constexpr size_t kSize = 36;          // u16: the record's own size (without the driver's extra bytes)
constexpr size_t kDriverExtra = 38;   // u16: bytes of the driver's own that follow the record
constexpr size_t kFields = 40;        // u32: which of the fields below hold values (DM_*)
constexpr size_t kOrientation = 44;   // i16: DMORIENT_*
constexpr size_t kPaperSize = 46;     // i16: DMPAPER_*
constexpr size_t kPaperLength = 48;   // i16: tenths of a millimetre
constexpr size_t kPaperWidth = 50;    // i16: tenths of a millimetre
constexpr size_t kScale = 52;         // i16: percent
constexpr size_t kCopies = 54;        // i16
constexpr size_t kDefaultSource = 56;
constexpr size_t kPrintQuality = 58; // i16: dots per inch when positive
constexpr size_t kColor = 60;
constexpr size_t kDuplex = 62;
constexpr size_t kYResolution = 64; // i16: dots per inch
constexpr size_t kTTOption = 66;
constexpr size_t kCollate = 68;
constexpr size_t kFormName = 70; // 32 bytes
// The size a settings record has at least.
constexpr size_t kMinimumSize = 156;
} // namespace DevModeRecord

namespace DevNamesRecord {
// Four u16 character offsets from the block's start, then the zero-terminated names they point at.
constexpr size_t kDriverOffset = 0;
constexpr size_t kDeviceOffset = 2;
constexpr size_t kOutputOffset = 4;
constexpr size_t kDefault = 6; // u16: 1 for the default printer
constexpr size_t kHeaderSize = 8;
} // namespace DevNamesRecord
