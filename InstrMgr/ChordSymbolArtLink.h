#pragma once
// Gives chord symbols and suffixes the chord library's drawing and element texts.
void ConnectChordSymbolArt();
