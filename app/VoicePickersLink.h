#pragma once
// Gives the track list's voice settings the shell's MIDI pickers.
void ConnectVoicePickers();
