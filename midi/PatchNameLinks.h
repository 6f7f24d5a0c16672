#pragma once
// Gives the editors' patch numbers their names from the instrument definitions.
void ConnectPatchNames();
