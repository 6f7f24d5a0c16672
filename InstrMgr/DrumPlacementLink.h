#pragma once
// Gives the model the drum map library's placement of its drums.
void ConnectDrumPlacement();
