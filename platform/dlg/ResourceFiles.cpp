/*
 * Answers requests for resource files through one finder shared by the process. Installing it
 * registers the dialog templates at once, while pictures are looked up and decoded on each
 * request. The finder must therefore be in place before anything asks for a picture.
 */
#include "platform/dlg/ResourceFiles.h"

#include <QImage>
#include <mutex>
#include <string>

#include "platform/dlg/DialogTemplate.h"
#include "platform/gdi/GdiObjects.h"

namespace {

std::mutex g_finderLock;
ResourceFileFinder g_finder;

} // namespace

bool SetResourceFileFinder(ResourceFileFinder finder, std::string* error)
{
    {
        std::lock_guard<std::mutex> lock(g_finderLock);
        g_finder = std::move(finder);
    }
    const ResourceFile dialogs = FindResourceFile(kDialogResourceFile);
    if (!dialogs.data)
        return true;
    // The bytes need not end in a zero.
    const std::string text(reinterpret_cast<const char*>(dialogs.data), dialogs.size);
    std::string what;
    if (RegisterDialogResources(text.c_str(), &what))
        return true;
    if (error)
        *error = std::string(kDialogResourceFile) + ": " + what;
    return false;
}

ResourceFile FindResourceFile(const char* name)
{
    ResourceFileFinder finder;
    {
        std::lock_guard<std::mutex> lock(g_finderLock);
        // Copied under the lock and called outside it, so a slow finder holds up no other thread
        // and one that itself asks for a file does not deadlock.
        finder = g_finder;
    }
    if (!finder || !name)
        return {};
    const ResourceFile file = finder(name);
    return file.data ? file : ResourceFile {};
}

HBITMAP LoadBitmapResource(UINT id)
{
    const std::string name = "bitmap" + std::to_string(id) + ".png";
    const ResourceFile file = FindResourceFile(name.c_str());
    // The size is passed to Qt as an int below, so larger files are refused before the cast.
    if (!file.data || file.size == 0 || file.size > 0x7FFFFFFF)
        return nullptr;
    QImage picture;
    if (!picture.loadFromData(file.data, static_cast<int>(file.size), "PNG") || picture.isNull())
        return nullptr;
    // One 32-bit value per pixel with alpha in the top byte, which the copy loop relies on.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    HBITMAP bitmap = CreateImageBitmap(picture.width(), picture.height());
    const BitmapPixels px = GetBitmapPixels(bitmap);
    if (!px.bits) {
        DeleteObject(bitmap);
        return nullptr;
    }
    // Partly see-through pixels keep their colour and become opaque: 0x80102030 is stored as
    // 0xFF102030. Rows are addressed by the bitmap's own stride, counted in pixels.
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        // Pictures are opaque: a see-through pixel of the file shows the white it stands on.
        for (int x = 0; x < picture.width(); ++x)
            px.bits[y * px.stride + x] = (row[x] >> 24) == 0 ? 0xFFFFFFFFu : (row[x] | 0xFF000000u);
    }
    return bitmap;
}
