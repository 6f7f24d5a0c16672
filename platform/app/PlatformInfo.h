#pragma once
// What the platform layer runs on: the window system and the MIDI backend it found.

#include <string>

// Starts the GUI side of the platform for argc/argv; answers false when no window system can be used.
// With no display, or asked to run without windows, the platform runs headless (offscreen) unless the environment
// names a platform.
bool StartPlatformGui(int& argc, char** argv, bool withoutWindows = false);
// The folder beside the program (programFolder) that holds only the offscreen platform plug-in, for a print's
// plug-in search; empty when it or its plug-in is not there.
std::string OffscreenPluginFolder(const std::string& programFolder);
// Ends the GUI side started by StartPlatformGui.
void StopPlatformGui();
// Ends the process at once with code, its output flushed, leaving the GUI side and the libraries as they are: for a
// run that made no window and has written everything it writes.
[[noreturn]] void EndProcessNow(int code);
// The name of the window system in use ("xcb", "wayland", "offscreen"), empty before start.
std::string PlatformGuiName();
// The version of the MIDI sequencer library the MIDI backend is built on.
std::string MidiBackendVersion();
