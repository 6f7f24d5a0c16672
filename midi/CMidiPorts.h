#pragma once
// What the input and the output port tables share: a table of the ports the user chose whose driver devices are
// open, opened by name and emptied by closing every engine device of its kind.

#include "midi/CDrvMidiDevice.h"
#include "score/CDevices.h"

class CMidiPorts : public CDevices {
public:
    // Closes every engine device of the table's kind, then empties the table.
    void RemoveAll() override;
    // Opens the first device of the kind whose description is `name` and adds its port (id and channels from the
    // master device table, the new handle); FALSE when no such device exists or it does not open.
    BOOL OpenByName(const char* name);

protected:
    // One port kind: its record kind, the flags its devices open with, and the engine's devices of that kind.
    struct PortKind {
        uint16_t kind;
        DWORD openFlags;
        int (*deviceCount)();
        CDrvMidiDevice* (*device)(int index);
    };

    explicit CMidiPorts(const PortKind& kind) : m_kind(kind) {}

private:
    PortKind m_kind;
};
