#pragma once
// The program's whole run: starts the window system, runs the application on this thread and ends cleanly.
// `main` is only this call, so whoever calls it starts the program exactly as a person does.

int RunProgram(int argc, char** argv);
