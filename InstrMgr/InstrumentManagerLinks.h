#pragma once
// Hands the MIDI engine the instrument definitions, their names, the Assign Instruments dialog and the instrument
// library's short names.
void ConnectInstrumentManager();
