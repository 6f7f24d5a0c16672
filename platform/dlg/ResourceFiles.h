#pragma once
// The program's resource files (dialog templates, picture strips) as they are compiled into the program. The
// platform cannot reach them by itself: at start-up the program hands it a finder, and the dialog templates of
// "dialogs.txt" are registered then, so every dialog finds its template by id. Pictures are PNG files named
// "bitmap<id>.png"; image lists and buttons load their strips from them.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/core/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

// A resource file's bytes (owned by whoever compiled them in); no data when there is no such file.
struct ResourceFile {
    const unsigned char* data { nullptr };
    size_t size { 0 };
};
using ResourceFileFinder = std::function<ResourceFile(const char* name)>;

// The file holding the program's dialog templates.
constexpr const char* kDialogResourceFile = "dialogs.txt";

// Installs the finder (empty to remove it) and registers the templates of its dialog file, replacing those of
// the same ids. A dialog file with a fault registers nothing and answers false with the fault in error; the
// finder stays installed for the pictures.
bool SetResourceFileFinder(ResourceFileFinder finder, std::string* error = nullptr);
ResourceFile FindResourceFile(const char* name);

// A new bitmap (the caller deletes it) with the picture resource of the id; null when there is none or it is no
// picture that can be read.
HBITMAP LoadBitmapResource(UINT id);
