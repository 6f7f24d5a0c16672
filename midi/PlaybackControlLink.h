#pragma once
// Gives the model the play position and the score player's tracks.
void ConnectPlaybackControl();
