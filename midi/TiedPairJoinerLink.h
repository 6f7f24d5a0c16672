#pragma once
// Gives the model the transcription's joining of tied pairs.
void ConnectTiedPairJoiner();
