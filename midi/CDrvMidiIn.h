#pragma once
// One input device of the MIDI driver: opens it (stamped by the sync clock when one is set), starts, stops and
// closes it, reads what it received, and keeps its handle and description.

#include "midi/CDrvMidiDevice.h"

class CDrvMidiIn : public CDrvMidiDevice {
public:
    CDrvMidiIn();
    ~CDrvMidiIn() override;

    void Start();
    void Stop();
    // Stops, then closes.
    void Close() override;
    // The next received event; FALSE when none is waiting or the device is closed.
    BOOL GetMidiIn(MIDIEVENT* event);
    BOOL IsStarted() const { return m_started; }

    // One received event; the base takes it and does nothing.
    virtual BOOL OnMidiData(MIDIEVENT& event);

private:
    BOOL m_started { FALSE };
};
