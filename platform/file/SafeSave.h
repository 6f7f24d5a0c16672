#pragma once
// Saving a file so that no failure can lose the old one. The new contents go into a temporary file beside the
// file ("<name>.saving", or "<name>.saving-<n>" when that name is taken), created afresh so that nothing already
// there by that name (a file, a link) is followed or overwritten. The temporary file takes the old file's
// permissions, is put on the disk, then renamed over the file, and the folder is put on the disk before and after
// the rename. A name that is a symbolic link saves into the file the link leads to; the link stays. A file the
// user may not write is not replaced.

#include <functional>
#include <string>

#include "platform/core/CException.h"
#include "platform/core/WinTypes.h"

class CFile;

// Writes the file at path through write, which raises a CException to give up. TRUE when the file holds what
// write wrote; FALSE on any failure, with the cause in *error when given: then the old file is as it was and no
// temporary file is left.
BOOL SaveFileSafely(const char* path, const std::function<void(CFile&)>& write, CFileException* error = nullptr);

// The file a name leads to once every symbolic link on its last part is followed (the name itself when it is no
// link, or when a link leads to nothing yet).
std::string FinalLinkTarget(const char* path);

// The steps of a save that can fail.
enum class SaveStep { open, write, flush, rename };

// Test support: asked before each step of a save (a write step once for every write, counted from 0) and answers
// an errno value to make the step fail with it, or 0 to let it run. Answers the responder it replaces.
using SaveStepResponder = std::function<int(SaveStep step, int index)>;
SaveStepResponder SetSaveStepResponder(SaveStepResponder responder);
