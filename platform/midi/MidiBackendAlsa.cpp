// The ALSA sequencer side of the MIDI driver library.
#include <alsa/asoundlib.h>

#include "platform/app/PlatformInfo.h"

std::string MidiBackendVersion() { return snd_asoundlib_version(); }
