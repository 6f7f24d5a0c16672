#pragma once
// The program's whole run: starts the window system, runs the application on this thread and ends cleanly.
// `main` is only this call after ConnectFloors, so whoever has connected the floors (every test program does) and
// calls it starts the program exactly as a person does.

int RunProgram(int argc, char** argv);
