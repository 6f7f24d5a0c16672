#pragma once
// The engine's one sync clock; it adds nothing to the driver wrapper.

#include "midi/CDrvMidiSync.h"

class CMidiSync : public CDrvMidiSync {};
