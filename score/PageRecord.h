#pragma once
// Layout of the page record (type 0): the page's run of systems, its rectangles and its vertical spacing.
// Offsets are stored-form offsets; the array-item header (size, type, scale, index, flags) comes first.

#include "platform/core/CRect.h"
#include "platform/core/LittleEndian.h"
#include "score/ItemRecord.h"

namespace PageRecord {
// The largest pixel coordinate a page can hold: the layout keeps positions in 16-bit fields.
constexpr int32_t kMaxPixels = 32767;
constexpr int kFirstLine = 8;       // i16: index of the page's first system
constexpr int kLineCount = 10;      // i16: systems on the page
constexpr int kPageRect = 12;       // 4 x i32: left, top, right, bottom in pixels
constexpr int kAreaRect = 28;       // 4 x i32: the printable area in pixels
constexpr int kGroupDistance = 44;  // i16: twips added around a bracket group
constexpr int kSystemDistance = 46; // i16: twips between a system's last staff and the next system
constexpr int kStaffDistance = 48;  // i16: twips between the staves of a system
constexpr int kPageSetting1 = 50;   // i16: copied from the document's page settings
constexpr int kPageSetting2 = 52;   // i16: copied from the document's page settings
constexpr int kScoreRef = 54;       // u32: id of the owning score in memory; 0 in files
constexpr int kReserved = 58;       // 6 bytes kept with the record
constexpr int kReservedSize = 6;
constexpr int kStoredSize = 64;
constexpr int kMemorySize = kStoredSize + ItemRecord::kObjectWord;

// Bit of the array flags byte placed by this program (docs/layout.md): the page's gaps are to be recomputed.
constexpr BYTE kNeedsGaps = 0x01;
} // namespace PageRecord

// A rectangle of four i32 fields at a record offset.
namespace RectField {
constexpr int kLeft = 0;
constexpr int kTop = 4;
constexpr int kRight = 8;
constexpr int kBottom = 12;
constexpr int kSize = 16;
} // namespace RectField

// The rectangle stored at p (pages, systems and staves keep theirs so).
inline void LoadRect(const BYTE* p, RECT& rect)
{
    rect.left = LoadI32(p + RectField::kLeft);
    rect.top = LoadI32(p + RectField::kTop);
    rect.right = LoadI32(p + RectField::kRight);
    rect.bottom = LoadI32(p + RectField::kBottom);
}

inline void StoreRect(BYTE* p, const RECT& rect)
{
    StoreI32(p + RectField::kLeft, rect.left);
    StoreI32(p + RectField::kTop, rect.top);
    StoreI32(p + RectField::kRight, rect.right);
    StoreI32(p + RectField::kBottom, rect.bottom);
}
