#pragma once
// Shows the tape deck's punch take on the program's transport bar.
void ConnectTransportBar();
