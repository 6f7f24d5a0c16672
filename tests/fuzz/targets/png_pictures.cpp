// Pictures as the program loads them from its resource files (PNG), into bitmaps for buttons and image lists.
#include <string>

#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/GdiObjects.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpProgram();
    const ResourceFile picture { data, size };
    SetResourceFileFinder(
        [picture](const char* name) { return std::string(name) == "bitmap1000.png" ? picture : ResourceFile {}; });
    if (HBITMAP bitmap = LoadBitmapResource(1000)) {
        DeleteObject(bitmap);
    }
    SetResourceFileFinder({});
    return 0;
}
