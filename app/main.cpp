// Brevano: a music-notation editor. The program starts its platform side and ends cleanly;
// the application shell grows here as its subsystems are built.
#include <cstdio>
#include <string>

#include "foundation/ProgramResources.h"
#include "midi/CMidi.h"
#include "platform/app/PlatformInfo.h"

int main(int argc, char** argv)
{
    if (!StartPlatformGui(argc, argv)) {
        std::fprintf(stderr, "Brevano: no window system could be started\n");
        return 1;
    }
    std::string error;
    if (!InstallProgramResources(&error)) {
        std::fprintf(stderr, "Brevano: %s\n", error.c_str());
    }
    // The MIDI engine opens with or without devices; the shell takes this over once it is built.
    if (!OpenMidiEngine()) {
        std::fprintf(stderr, "Brevano: the MIDI engine could not be opened\n");
        StopPlatformGui();
        return 1;
    }
    const int devices = GetMidi()->OpenDevices();
    std::printf("Brevano 1.0 (window system: %s, MIDI: ALSA %s, %d devices)\n", PlatformGuiName().c_str(),
                MidiBackendVersion().c_str(), devices);
    CloseMidiEngine();
    StopPlatformGui();
    return 0;
}
