#pragma once
// Hands the platform the resource files compiled into the program, so that dialog templates, picture strips and
// the program's cursor pictures are found by id from the first window on. Called once at start-up.

#include <initializer_list>
#include <string>

// False, with the fault in error, when the dialog file has a fault; pictures and cursors are installed anyway. A run
// that shows no window (a print from the command line) passes showsWindows false: the cursor and icon pictures are
// then read only when a program cursor is first asked for.
bool InstallProgramResources(std::string* error = nullptr, bool showsWindows = true);

// Registers the dialog templates of the compiled-in resource file `file` the first time a dialog of it opens; `ids`
// are templates of that file, and while all of them are known the file is not read again. False when the file is
// missing or has a fault.
bool RegisterDialogFile(const char* file, std::initializer_list<unsigned> ids);
