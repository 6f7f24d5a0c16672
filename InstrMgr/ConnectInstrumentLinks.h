#pragma once
// Hands the editing dialogs the pickers and names of the MIDI pickers, the drum map and instrument libraries, the
// instrument definitions and the MIDI engine.

void ConnectInstrumentLinks();
