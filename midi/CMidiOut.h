#pragma once
// The engine's object for one driver output device; it adds nothing to the driver wrapper.

#include "midi/CDrvMidiOut.h"

class CMidiOut : public CDrvMidiOut {};
