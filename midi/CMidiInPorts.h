#pragma once
// The input port table: the input ports the user chose, whose devices are open. Emptying it closes the engine's
// input devices.

#include "midi/CDevices.h"

class CMidiInPorts : public CDevices {
public:
    // Closes every driver input device, then empties the table.
    void RemoveAll() override;
    // Opens the first input device whose description is `name` and adds its port (id and channels from the master
    // device table, the new handle); FALSE when no such device exists or it does not open.
    BOOL OpenByName(const char* name);
    size_t GetObjectSize() const override { return sizeof(CMidiInPorts); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

// The input port table.
CMidiInPorts& MidiInPorts();
