#pragma once
// The output port table: the output ports the user chose, whose devices are open. Emptying it closes the engine's
// output devices.

#include "midi/CMidiPorts.h"

class CMidiOutPorts : public CMidiPorts {
public:
    CMidiOutPorts();
    size_t GetObjectSize() const override { return sizeof(CMidiOutPorts); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

// The output port table (MidiOutPorts() answers the same object once the floors are connected).
CMidiOutPorts& MidiOutPortTable();
