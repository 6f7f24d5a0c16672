/*
 * Checks how a duration class with its dotted and triplet flags becomes a spacing, and how a
 * document gets its table. Each table row holds four 16-bit values, row 0 belongs to class 1, and
 * the lookup yields six times the stored value. The current table is shared state, so the test
 * that changes it puts it back.
 */
#include <gtest/gtest.h>

#include "platform/core/LittleEndian.h"
#include "score/AllotTable.h"

namespace {

TEST(AllotTable, BuiltInSpacingByDurationClass)
{
    BYTE table[kAllotTableSize];
    SetBuiltInAllotTable(table);
    struct Case {
        int durationClass;
        bool dotted, triplet;
        int room;
    };
    // Classes below 1 give 720 like the plain class 1, while 8 and above give 0.
    const Case cases[] = {
        { 1, false, false, 720 }, { 3, false, false, 360 }, { 3, true, false, 480 }, { 3, false, true, 300 },
        { 4, true, true, 360 },   { 7, false, false, 120 }, { 7, false, true, 120 }, { 0, false, false, 720 },
        { -3, true, false, 720 }, { 8, false, false, 0 },   { 9, false, false, 0 },  { 2, false, true, 420 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAllotSpacing(table, c.durationClass, c.dotted, c.triplet), c.room)
            << "class " << c.durationClass << " dotted " << c.dotted << " triplet " << c.triplet;
    // The unused column and the unused row are zero in the stored form.
    for (int row = 0; row < kAllotRows; ++row)
        EXPECT_EQ(LoadI16(table + row * 8 + 6), 0) << row;
}

TEST(AllotTable, DocumentsCopyTheCurrentTable)
{
    BYTE saved[kAllotTableSize];
    std::copy(GetCurrentAllotTable(), GetCurrentAllotTable() + kAllotTableSize, saved);
    // Class 3 is row 2, at byte 2 * 4 * 2 = 16; the 90 reads back as 90 * 6 = 540.
    StoreI16(GetCurrentAllotTable() + 2 * 4 * 2, 90); // quarter, plain
    BYTE document[kAllotTableSize] = {};
    InitAllotTable(document);
    EXPECT_EQ(GetAllotSpacing(document, 3, false, false), 540);
    std::copy(saved, saved + kAllotTableSize, GetCurrentAllotTable());
    EXPECT_EQ(GetAllotSpacing(GetCurrentAllotTable(), 3, false, false), 360);
}

} // namespace
