/*
 * Checks that a clef change reads its fields from a stored record, turns away values it cannot
 * hold and writes the rest back byte for byte, and that a newly constructed clef sets up its own
 * header.
 */
#include <gtest/gtest.h>

#include "items/CClef.h"
#include "items/KeyClefTables.h"
#include "tests/support/ItemBuilders.h"

namespace {

using fixture::Bytes;
using fixture::ItemFixture;

// A clef change record as a file holds it.
Bytes ClefBytes(BYTE kind, int8_t line, int16_t xOffset, BYTE flags = 0)
{
    Bytes b = fixture::Item({ .type = kClefItem, .time = 240, .pos = 300, .flags = flags, .subtype = kind });
    StoreI8(b.data() + ClefRecord::kLine, line);
    StoreI16(b.data() + ClefRecord::kXOffset, xOffset);
    return b;
}

TEST(CClef, FieldsOfTheStoredRecord)
{
    ItemFixture item(ClefBytes(1, 2, -40, 0x20 | BarItemRecord::kSelected));
    CClef* clef = item.As<CClef>();
    EXPECT_EQ(clef->GetValue(), 1);
    EXPECT_EQ(clef->GetLine(), 2);
    EXPECT_EQ(clef->GetXOffset(), -40);
    EXPECT_EQ(clef->GetTime(), 240);
    EXPECT_EQ(clef->GetPos(), 300);
    EXPECT_EQ(GetClefGlyph(clef->GetValue()), 129);

    // Clefs belong to no voice, and keep only kinds of the clef table.
    clef->SetVoice(3);
    EXPECT_EQ(clef->GetVoice(), 0);
    // Both 14 and -1 lie outside the clef table and leave the kind at 1; the 7 that follows is
    // accepted.
    clef->SetValue(14);
    clef->SetValue(-1);
    EXPECT_EQ(clef->GetValue(), 1);
    clef->SetValue(7);
    clef->SetLine(-2);
    clef->SetXOffset(12);
    // The 0x20 flag set at the start is gone while the selected flag has stayed. 44, 1 is position
    // 300, and 0xFE is line -2.
    const Bytes expected = { 14, 0, 18, 0, 0, BarItemRecord::kSelected, 240, 0, 44, 1, 7, 0xFE, 12, 0 };
    EXPECT_EQ(item.Stored(), expected);
}

TEST(CClef, NewClefRecord)
{
    alignas(8) BYTE memory[ItemRecord::kObjectWord + ClefRecord::kStoredSize] = {};
    CClef* clef = new (memory) CClef;
    EXPECT_EQ(clef->GetSize(), ClefRecord::kStoredSize + ItemRecord::kObjectWord);
    EXPECT_EQ(clef->GetType(), kClefItem);
    EXPECT_EQ(clef->GetValue(), 0);
}

} // namespace
