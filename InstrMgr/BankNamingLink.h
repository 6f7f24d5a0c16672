#pragma once
// Gives the model the banks of the instruments assigned to the output ports.
void ConnectBankNaming();
