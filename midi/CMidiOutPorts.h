#pragma once
// The output port table: the output ports the user chose, whose devices are open. Emptying it closes the engine's
// output devices.

#include "midi/CDevices.h"

class CMidiOutPorts : public CDevices {
public:
    // Closes every driver output device, then empties the table.
    void RemoveAll() override;
    // Opens the first output device whose description is `name` and adds its port (id and channels from the master
    // device table, the new handle); FALSE when no such device exists or it does not open.
    BOOL OpenByName(const char* name);
    size_t GetObjectSize() const override { return sizeof(CMidiOutPorts); }

protected:
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

// The output port table (MidiOutPorts() answers the same object).
CMidiOutPorts& MidiOutPortTable();
