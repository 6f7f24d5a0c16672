/*
 * Installs a callback that passes tied pairs to the transcriber, fetched per call.
 */
#include "midi/TiedPairJoinerLink.h"

#include "midi/CTranscriber.h"
#include "score/TiedPairJoiner.h"

void ConnectTiedPairJoiner()
{
    SetTiedPairJoiner([](CBarItem* note, CBarItem* next) { return GetTranscriber().JoinTiedPair(note, next); });
}
