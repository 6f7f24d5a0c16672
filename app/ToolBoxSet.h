#pragma once
// The palettes of the program, one of each, in the order of their command blocks.

#include <cstdint>

#include "app/CExprTools.h"
#include "app/CGrafTools.h"
#include "app/CGuitarTools.h"
#include "app/CNoteTools.h"
#include "app/CToolBox.h"

struct ToolBoxSet {
    CNoteTools notes;
    CToolBox groups { 1100, 905, 2 };
    CToolBox ornaments { 1200, 906, 3 };
    CToolBox articulations { 1300, 908, 2 };
    CToolBox heads { 1400, 907, 2 };
    CToolBox tablature { 1500, 912, 6 };
    CGuitarTools guitar;
    CJazzTools jazz { 1700, 911, 2 };
    CToolBox dynamics { 1800, 904, 2 };
    CToolBox text { 1900, 913, 2 };
    CGrafTools graphics;
    CToolBox clefs { 2100, 914, 2 };
    CToolBox staves { 2200, 915, 2 };
    CToolBox barlines { 2300, 916, 2 };
    CExprTools expressions;

    // Every palette, by command block (1000, 1100, ... 2400).
    CToolBox* All(int i);
    static constexpr int kCount = 15;
    CToolBox* ForCommand(unsigned command);
    CToolBox* ForTool(uint16_t tool);
};

// The program's palettes.
ToolBoxSet& ThePalettes();
