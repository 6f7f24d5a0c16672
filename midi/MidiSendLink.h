#pragma once
// Lets the model send through the engine behind GetMidi().
void ConnectMidiSend();
