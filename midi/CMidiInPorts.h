#pragma once
// The input port table: the input ports the user chose, whose devices are open. Emptying it closes the engine's
// input devices.

#include "midi/CMidiPorts.h"

class CMidiInPorts : public CMidiPorts {
public:
    CMidiInPorts();
    size_t GetObjectSize() const override { return sizeof(CMidiInPorts); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

// The input port table.
CMidiInPorts& MidiInPorts();
