// The head-shape table against what reads it: the glyph the page takes for each shape on either stem, the palette
// name its string gives, the chooser's image for a drum head, and the one writer of the shape code keeping the flag
// bits it is told to.
#include <gtest/gtest.h>

#include <string>

#include "foundation/ResString.h"
#include "items/CNote.h"
#include "items/HeadShape.h"
#include "tests/support/ItemBuilders.h"

namespace {

TEST(HeadShape, EachShapeDrawsItsRowsGlyphOnEitherStem)
{
    for (const HeadShape& shape : kHeadShapes) {
        for (bool up : { false, true }) {
            fixture::ItemFixture item(fixture::Note(fixture::NoteSpec { .value = 4, .stemUp = up }));
            CNote* note = item.As<CNote>();
            note->SetHeadShape(0, static_cast<int16_t>(shape.code));
            // Shape 1 is never stored: the head keeps its shape and is hidden.
            const bool hides = shape.code == 1;
            EXPECT_EQ(note->IsHeadHidden(0), hides) << "shape " << shape.code;
            const int expected = shape.byValue ? kStandardHeadGlyph : up ? shape.glyphUp : shape.glyphDown;
            EXPECT_EQ(note->GetHeadGlyph(0), expected) << "shape " << shape.code << (up ? " up" : " down");
        }
    }
}

TEST(HeadShape, PaletteCellsAndNamesFollowTheCodes)
{
    EnsureStringTable();
    const char* names[] = { "Standard Head", "Invisible Head", "Rhythmic Slash", "Percussion", "Closed Rhythm",
                            "Open Rhythm",   "Closed Slash",   "Open Slash",     "Closed Do",  "Open Do",
                            "Closed Re",     "Open Re",        "Close Mi",       "Open Mi",    "Closed Fa",
                            "Open Fa",       "Closed Sol",     "Open Sol",       "Closed La",  "Open La",
                            "Closed Ti",     "Open Ti" };
    for (int code = 0; code < static_cast<int>(std::size(names)); ++code) {
        const HeadShape* shape = FindHeadShape(code);
        ASSERT_NE(shape, nullptr) << code;
        EXPECT_EQ(shape->paletteCell, code) << "the chooser's image n shows head code n";
        EXPECT_EQ(HeadShapePaletteCell(code), code);
        char text[kResStringSize];
        const std::string full = LoadResString(shape->nameId, text, sizeof text);
        EXPECT_EQ(full.substr(full.find('\n') + 1), names[code]) << code;
    }
    // Whole and double whole heads are drawn but not offered; fret numbers and unknown codes have no row.
    for (int code : { 22, 23 })
        EXPECT_EQ(FindHeadShape(code)->paletteCell, -1) << code;
    for (int code : { 24, 31, 32, 57, 63 }) {
        EXPECT_EQ(FindHeadShape(code), nullptr) << code;
        EXPECT_EQ(HeadShapePaletteCell(code), 0) << code;
    }
}

TEST(HeadShape, TheWriterSetsTheCodeAndKeepsOnlyTheFlagsAsked)
{
    const BYTE both = HeadRecord::kHidden | HeadRecord::kSelected;
    for (int code = 0; code < 64; ++code) {
        for (BYTE before : { BYTE { 0x00 }, BYTE { 0xFF }, BYTE { 0x01 }, BYTE { 0x02 } }) {
            for (BYTE keep : { BYTE { 0 }, HeadRecord::kSelected, both }) {
                BYTE shapeByte = before;
                StoreHeadShape(&shapeByte, code, keep);
                EXPECT_EQ(shapeByte >> HeadRecord::kShapeShift, code);
                EXPECT_EQ(shapeByte & both, before & keep) << "code " << code << " keep " << int(keep);
            }
        }
    }
    // Codes beyond six bits keep their low bits, as the byte holds them.
    BYTE shapeByte = HeadRecord::kSelected;
    StoreHeadShape(&shapeByte, 64 + 5);
    EXPECT_EQ(shapeByte, (5 << HeadRecord::kShapeShift) | HeadRecord::kSelected);
}

} // namespace
