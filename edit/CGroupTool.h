#pragma once
// The groups palette's insertion tool: by the palette's tool number a one-measure ottava up (8) or down (9), a
// pedal (10) or half pedal (11), or parentheses (12), a brace (14) or a bracket (15 and any other number) around
// a chord, made at the insertion cursor and dragged to its place.

#include "edit/CEditTool.h"

class CGroupTool : public CEditTool {
public:
    ~CGroupTool() override;

    void PrepareItem() override;
};
