#pragma once
// Joining a note with the note or rest after it where one plain or dotted value says the same, as the
// transcription does; a drum import tidies its voices with it. The MIDI side installs it; until it does nothing
// is joined.

#include <functional>

#include "platform/core/WinTypes.h"

class CBarItem;

using TiedPairJoiner = std::function<BOOL(CBarItem* note, CBarItem* next)>;
void SetTiedPairJoiner(TiedPairJoiner joiner);
// TRUE when the pair became one item.
BOOL JoinTiedPair(CBarItem* note, CBarItem* next);
