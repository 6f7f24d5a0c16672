/*
 * Shares the editor's tool settings: each accessor returns a reference to one static, so a write
 * through it is what later callers read.
 */
#include "foundation/CurrentTool.h"

CurrentToolRecord& CurrentTool()
{
    static CurrentToolRecord record;
    return record;
}

GraphicsPenState& GraphicsPen()
{
    static GraphicsPenState pen;
    return pen;
}

int16_t& QuantizeSetting()
{
    static int16_t value = 4;
    return value;
}

int16_t& DefaultTupletNumber()
{
    static int16_t number = 3;
    return number;
}

int16_t& DefaultTupletBase()
{
    static int16_t base = 2;
    return base;
}

int DigitKeyToNoteButton(int character)
{
    // Buttons run from longest value to shortest, so '8' gives 4 and '6' gives 5.
    switch (character) {
    case '1':
        return 1;
    case '2':
        return 2;
    case '4':
        return 3;
    case '8':
        return 4;
    case '6':
        return 5;
    case '5':
        return 6;
    default:
        return -1;
    }
}
