#pragma once
// The note-head shapes, one row per shape code: the glyphs on a down and an up stem, where the stem starts against
// the head, the head chooser's picture and the string naming it. Drawing, hit testing, the picture strip and the
// drum map read this one table, and StoreHeadShape is the one writer of a head's shape code.

#include <cstdint>

#include "items/NoteRecord.h"
#include "platform/core/WinTypes.h"

struct HeadShape {
    int code;
    // The glyphs; a shape drawn by the note's value (the standard head, a hidden one) has none of its own.
    bool byValue;
    BYTE glyphDown;
    BYTE glyphUp;
    // Where the stem starts against the head's line, in staff units (negative: toward the stem's end); a shape
    // without its own start begins the stem a stem's width into the head.
    bool ownStemStart;
    int16_t stemDown;
    int16_t stemUp;
    // The image of the head chooser's strip showing the shape (-1 none), and the string naming it (0 none).
    int paletteCell;
    UINT nameId;
};

// The picture strip of the head chooser: image n shows head code n.
inline constexpr UINT kHeadStrip = 1400;
inline constexpr BYTE kStandardHeadGlyph = 116;

// clang-format off
inline constexpr HeadShape kHeadShapes[] = {
    //  code  value  down up    stem   down  up    cell  name
    {  0, true,  116, 116, false,    0,    0,  0, 1400 }, // Standard Head
    {  1, true,    0,   0, false,    0,    0,  1, 1401 }, // Invisible Head: asking for it hides the head
    {  2, false,  80,  80, true,   -60,  -60,  2, 1402 }, // Rhythmic Slash
    {  3, false,  81,  81, true,   -50,  -50,  3, 1403 }, // Percussion
    {  4, false,  78,  78, true,   -50,  -50,  4, 1404 }, // Closed Rhythm
    {  5, false,  79,  79, true,     0,    0,  5, 1405 }, // Open Rhythm
    {  6, false,  94,  94, true,  -120, -120,  6, 1406 }, // Closed Slash
    {  7, false,  95,  95, true,  -120, -120,  7, 1407 }, // Open Slash
    {  8, false, 112, 112, true,   -60,   50,  8, 1408 }, // Closed Do
    {  9, false, 120, 120, true,   -60,   50,  9, 1409 }, // Open Do
    { 10, false, 113, 113, true,    40,    0, 10, 1410 }, // Closed Re
    { 11, false, 121, 121, true,    40,    0, 11, 1411 }, // Open Re
    { 12, false, 114, 114, true,     0,    0, 12, 1412 }, // Close Mi
    { 13, false, 122, 122, true,     0,    0, 13, 1413 }, // Open Mi
    { 14, false, 119, 115, false,    0,    0, 14, 1414 }, // Closed Fa
    { 15, false, 127, 123, false,    0,    0, 15, 1415 }, // Open Fa
    { 16, false, 116, 116, false,    0,    0, 16, 1416 }, // Closed Sol
    { 17, false, 124, 124, false,    0,    0, 17, 1417 }, // Open Sol
    { 18, false, 117, 117, false,    0,    0, 18, 1418 }, // Closed La
    { 19, false, 125, 125, false,    0,    0, 19, 1419 }, // Open La
    { 20, false, 118, 118, true,    25,  -20, 20, 1420 }, // Closed Ti
    { 21, false, 126, 126, true,    25,  -20, 21, 1421 }, // Open Ti
    { 22, false,  65,  65, false,    0,    0, -1,    0 }, // whole head
    { 23, false,  64,  64, false,    0,    0, -1,    0 }, // double whole head
};
// clang-format on

// The row of a shape code; null for codes without one (24-31, the fret numbers 32-57, 58-63).
constexpr const HeadShape* FindHeadShape(int code)
{
    for (const HeadShape& shape : kHeadShapes) {
        if (shape.code == code) {
            return &shape;
        }
    }
    return nullptr;
}

// The head chooser's image for a shape code: the standard head's for a code without one.
constexpr int HeadShapePaletteCell(int code)
{
    const HeadShape* shape = FindHeadShape(code);
    return shape != nullptr && shape->paletteCell >= 0 ? shape->paletteCell : 0;
}

// Writes a shape code into a head's shape byte; of the hidden and selected bits only those in `keep` stay.
inline void StoreHeadShape(BYTE* shapeByte, int code, BYTE keep = HeadRecord::kHidden | HeadRecord::kSelected)
{
    StoreU8(shapeByte, static_cast<BYTE>((LoadU8(shapeByte) & keep & (HeadRecord::kHidden | HeadRecord::kSelected)) |
                                         ((code & 0x3F) << HeadRecord::kShapeShift)));
}
