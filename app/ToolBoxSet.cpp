/*
 * Finds a palette by position, command or tool id among the set's own members. The pointers handed
 * out refer to those members, so callers must not delete them.
 */
#include "app/ToolBoxSet.h"

#include "foundation/CommandIds.h"

CToolBox* ToolBoxSet::All(int i)
{
    CToolBox* const boxes[kCount] = { &notes,     &groups, &ornaments, &articulations, &heads,
                                      &tablature, &guitar, &jazz,      &dynamics,      &text,
                                      &graphics,  &clefs,  &staves,    &barlines,      &expressions };
    return (i >= 0 && i < kCount) ? boxes[i] : nullptr;
}

CToolBox* ToolBoxSet::ForCommand(unsigned command)
{
    if (!Cmd::kPaletteCells.Holds(command))
        return nullptr;
    // The order in All must follow the command blocks: with the first at 1000, command 1234 gives
    // index 2, the ornaments.
    return All(static_cast<int>((command - Cmd::kPaletteCells.first) / 100));
}

CToolBox* ToolBoxSet::ForTool(uint16_t tool)
{
    for (int i = 0; i < kCount; ++i)
        if (All(i)->GetToolId() == tool)
            return All(i);
    return nullptr;
}

ToolBoxSet& ThePalettes()
{
    static ToolBoxSet palettes;
    return palettes;
}
