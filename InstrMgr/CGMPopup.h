#pragma once
// The General MIDI programs as a menu box: 128 numbered names, with an optional leading "None" row.

#include "InstrMgr/CMenuBox.h"

class CGMPopup : public CMenuBox {
public:
    // Fills the rows; FALSE when memory runs out.
    BOOL Fill(BOOL withNone);
};
