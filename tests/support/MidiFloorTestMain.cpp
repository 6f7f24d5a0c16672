// Entry point of the MIDI floor's test program: the hooks of editing and the engine are set as the program sets
// them; nothing of the floors above is linked to set the rest.
#include "tests/support/MidiFloorHooks.h"
#include "tests/support/TestRun.h"

int main(int argc, char** argv)
{
    ConnectFloorsThroughMidi();
    return RunTestsHeadless(argc, argv);
}
