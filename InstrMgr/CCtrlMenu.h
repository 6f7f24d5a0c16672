#pragma once
// The 128 MIDI controllers of a port and channel as a menu box of numbered names in three columns.

#include <cstdint>

#include "InstrMgr/CMenuBox.h"

class CCtrlMenu : public CMenuBox {
public:
    static constexpr int kColumns = 3;
    // Fills the rows; FALSE when memory runs out.
    BOOL Fill(int16_t port, int16_t channel);
    void CalcLayout() override;
};
