#pragma once
// A table of MIDI ports: port records (id, kind, handle, channel mask, name) in a record array. The program's
// output port table holds the ports the user chose; the score asks it which ports exist on this machine.

#include <cstddef>
#include <cstdint>

#include "foundation/CStdArray.h"
#include "score/PortRecord.h"

class CDevices : public CStdArray {
public:
    CDevices();

    // Appends a port; the record, or null when memory runs out.
    BYTE* AddPort(int16_t id, uint16_t kind, uint16_t channelMask, const char* name);

    /// Look-ups by port id
    // The id of the port at index; 0 when the index is out of range.
    int16_t GetPortId(int index) const;
    // The record, or null.
    BYTE* FindPort(int16_t id) const;
    BOOL HasPort(int16_t id) const { return FindPort(id) != nullptr ? TRUE : FALSE; }
    // The index, 0 when absent.
    int FindPortIndex(int16_t id) const;
    // The name, or "None" when absent.
    void GetPortName(int16_t id, char* buffer, size_t size) const;
    // The name followed, unless the channel is -1, by "-" and the channel counted from 1.
    void GetPortChannelName(int16_t id, int16_t channel, char* buffer, size_t size) const;
    // The mask bit of the channel; FALSE when the port is absent or the channel is not 0-15.
    BOOL IsChannelEnabled(int16_t id, int16_t channel) const;
    // The id of the first port whose channel mask enables the channel, -1 when none.
    int16_t FindPortForChannel(int16_t channel) const;
    // The id of the first port with exactly this name, -1 when none.
    int16_t FindPortByName(const char* name) const;
    // The driver handle of the port's device, 0 when absent.
    DWORD GetPortHandle(int16_t id) const;
    // The first record of that kind (PortRecord::kOutput, kInput) with exactly this name, or null.
    BYTE* FindKindByName(const char* name, uint16_t kind) const;
    // Whether the master device table holds the port as an input (whichever table is asked).
    BOOL IsInputPort(int16_t id) const;
    // The program byte a patch value sends: 0xFF (none) for -1, else its low byte (the bank bytes left out).
    static BYTE ProgramOf(int32_t patch) { return patch == -1 ? BYTE { 0xFF } : static_cast<BYTE>(patch & 0xFF); }
    // Every port and channel takes its patch names from the instrument definitions.
    BOOL UsesInstrumentNames(int16_t port, int16_t channel, int32_t patch) const;

    size_t GetObjectSize() const override { return sizeof(CDevices); }

protected:
    // A chunk must hold exactly its count of 42-byte records.
    BOOL ValidateHeader(SHORT recordSize, SHORT count, LONG length) const override;
    std::unique_ptr<CStdArray> NewEmpty() const override;
};

// A port record's name, read no further than its field.
void CopyPortName(const BYTE* record, char* buffer, size_t size);

// The output port table: the ports of this machine the program plays through. The MIDI floor puts its table in
// place once the floors are connected; until then this answers an empty table, as a machine without ports would.
CDevices& MidiOutPorts();
void SetMidiOutPortTable(CDevices* table);
// The master device table: every driver device, outputs numbered first.
CDevices& MidiDevices();
