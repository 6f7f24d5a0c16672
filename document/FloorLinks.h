#pragma once
// Lower folders reach what only a higher one can do (a drag task for an item, the MIDI engine's patch names, the
// shell's pickers, a new document) through hooks they own; this sets every hook, from the top floor, which sees them
// all. The program calls it before anything else, and so does every other entry point that links the top floor (the
// benchmark and fuzz programs and the test programs that link it); a test program of a lower floor sets only the
// hooks its floor and the floors below set, with the same calls.
void ConnectFloors();
