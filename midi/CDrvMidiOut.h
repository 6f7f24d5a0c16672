#pragma once
// One output device of the MIDI driver: opens it (timed by the sync clock when one is set), resets and closes it,
// and keeps its handle and description.

#include "midi/CDrvMidiDevice.h"

class CDrvMidiOut : public CDrvMidiDevice {
public:
    CDrvMidiOut();
    ~CDrvMidiOut() override;

    void Reset();
    // Resets, then closes.
    void Close() override;

    // Notification hook of the driver; empty here.
    virtual BOOL OnMidiData() { return TRUE; }
};
