#pragma once
// Gives the model the engine's output port table as the ports of this machine.
void ConnectOutputPorts();
