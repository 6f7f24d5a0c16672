#pragma once
// The templates of the dialogs that change the selected notes (Modify, Quantize, Transpose), registered from
// the program's resources once.

// False when the resource is missing or faulty.
bool RegisterNoteDialogs();
