#pragma once
// Gives the model the instrument library's output settings, for a voice whose port this machine lacks.
void ConnectInstrumentOutput();
