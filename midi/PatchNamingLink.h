#pragma once
// Gives the model its patch names from the instrument definitions.
void ConnectPatchNaming();
