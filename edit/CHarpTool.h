#pragma once
// The harp pedal tool places a new pedal diagram at the height of the press.

#include "edit/CEditTool.h"

class CHarpTool : public CEditTool {
public:
    ~CHarpTool() override;

    void PrepareItem() override;
};
