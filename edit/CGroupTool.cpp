/*
 * Turns the palette's tool number into a ready prototype item at the cursor and leaves it in
 * m_item. Ottavas have a record of their own, filled field by field, and return early. Pedals and
 * chord groups share the second half: both are handled as CBend and differ only in item type,
 * record size and kind.
 */
#include "edit/CGroupTool.h"

#include <algorithm>

#include "foundation/CurrentTool.h"
#include "items/CBend.h"
#include "items/OttavaRecord.h"
#include "items/SpannerRecord.h"
#include "score/CBar.h"
#include "score/CClickLocation.h"
#include "score/ItemTypes.h"
#include "score/RandomSource.h"

namespace {

constexpr int kOttavaUp = 8;
constexpr int kOttavaDown = 9;
constexpr int kPedal = 10;
constexpr int kHalfPedal = 11;
constexpr int kParentheses = 12;
constexpr int kBrace = 14;
constexpr BYTE kDefaultHeight = 24;

} // namespace

CGroupTool::~CGroupTool() = default;

void CGroupTool::PrepareItem()
{
    if (m_cursor == nullptr) {
        return;
    }
    const int number = CurrentTool().paletteCell;
    CClickLocation at;
    // Clamped before the cast, so a negative voice becomes 0 instead of a large unsigned number.
    at.voice = static_cast<uint16_t>(std::clamp<int>(m_cursor->voice, 0, 7));
    at.position = m_cursor->position;
    at.time = m_cursor->time;
    at.line = m_cursor->lineOnStaff;
    if (number == kOttavaUp || number == kOttavaDown) {
        CBarItem* ottava = BuildPrototype(kOttavaItem, OttavaRecord::kStoredSize);
        ottava->InitAtLocation(&at);
        BYTE* r = ottava->Rec();
        const BYTE flags = OttavaRecord::kStarts | OttavaRecord::kEnds | OttavaRecord::kLine | OttavaRecord::kDashed |
                           OttavaRecord::kLongText | OttavaRecord::kRepeatText;
        // The kind sits in the flag byte above the option bits: 0 for up, 1 for down, shifted into
        // place.
        StoreU8(r + OttavaRecord::kFlags,
                static_cast<BYTE>(flags | ((number == kOttavaDown ? 1 : 0) << OttavaRecord::kKindShift)));
        StoreU8(r + OttavaRecord::kChain, static_cast<BYTE>(NextRandom() & 0xFF));
        StoreI16(r + OttavaRecord::kYOffset, m_cursor->yOffset);
        StoreI16(r + OttavaRecord::kContinuationOffset, 0);
        StoreI16(r + OttavaRecord::kTransposition, static_cast<int16_t>(number == kOttavaDown ? -12 : 12));
        StoreI16(r + OttavaRecord::kEndPos, 1023);
        const int32_t length = m_barRec != nullptr ? m_barRec->GetBarLength() : 0;
        // The last tick inside the measure: a length of 1024 gives 1023. Without a measure, or
        // with an empty one, the end time is 0.
        StoreI16(r + OttavaRecord::kEndTime, static_cast<int16_t>(std::max<int32_t>(length - 1, 0)));
        m_item = ottava;
        return;
    }
    const bool pedal = number == kPedal || number == kHalfPedal;
    auto* item = static_cast<CBend*>(
        BuildPrototype(pedal ? kPedalItem : kGroupItem, pedal ? BendRecord::kStoredSize : GroupRecord::kStoredSize));
    // The kind a number gets if nothing below changes it, so unlisted numbers become brackets. For
    // pedals the same field means 0 for a full and 1 for a half pedal.
    BYTE kind = 2;
    if (pedal) {
        kind = number == kHalfPedal ? 1 : 0;
    } else if (number == kParentheses) {
        kind = 0;
    } else if (number == kBrace) {
        kind = 1;
    }
    item->SetKind(kind);
    item->InitAtLocation(&at);
    // Set again after the placing, so that the chosen kind stands whatever InitAtLocation wrote.
    item->SetKind(kind);
    StoreU8(item->Rec() + BendRecord::kAmount, kDefaultHeight);
    // The sum is formed as int and capped, since a 16-bit sum would wrap: 65400 + 256 gives 65535
    // here, not 120.
    item->SetEnd(0, static_cast<uint16_t>(std::min<int>(item->GetPos() + 256, 0xFFFF)));
    StoreI16(item->Rec() + SpannerRecord::kStartLine, m_cursor->lineOnStaff);
    StoreI16(item->Rec() + SpannerRecord::kEndLine, m_cursor->lineOnStaff);
    m_item = item;
}
