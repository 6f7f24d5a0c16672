#pragma once
// Hands the platform the resource files compiled into the program, so that dialog templates, picture strips and
// the program's cursor pictures are found by id from the first window on. Called once at start-up.

#include <string>

// False, with the fault in error, when the dialog file has a fault; pictures and cursors are installed anyway.
bool InstallProgramResources(std::string* error = nullptr);
