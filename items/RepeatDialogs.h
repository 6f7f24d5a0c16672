#pragma once
// The templates of the Repeats and Set Ending dialogs, registered from the program's resources once.

// False when the templates are missing or faulty.
bool RegisterRepeatDialogs();
