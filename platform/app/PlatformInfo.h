#pragma once
// What the platform layer runs on: the window system and the MIDI backend it found.

#include <string>

// Starts the GUI side of the platform for argc/argv; answers false when no window system can be used.
// With no display the platform runs headless (offscreen).
bool StartPlatformGui(int& argc, char** argv);
// Ends the GUI side started by StartPlatformGui.
void StopPlatformGui();
// The name of the window system in use ("xcb", "wayland", "offscreen"), empty before start.
std::string PlatformGuiName();
// The version of the MIDI sequencer library the MIDI backend is built on.
std::string MidiBackendVersion();
