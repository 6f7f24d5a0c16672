/*
 * Moves pixels between the platform's bitmaps and picture files, with QImage encoding and
 * decoding; both loaders share one helper and differ in the format name they pass.
 */
#include "platform/gdi/ImageFile.h"

#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstdint>

#include <QImage>
#include <QString>

bool SaveBitmapAsPng(HBITMAP bitmap, const char* path)
{
    const BitmapPixels pixels = GetBitmapPixels(bitmap);
    if (!pixels.bits || !path || !*path || pixels.width <= 0 || pixels.height <= 0)
        return false;
    // The QImage borrows the bitmap's memory, so the bitmap must stay alive until the save ends.
    // Its row length is in bytes: a stride of 100 words gives 400.
    const QImage image(reinterpret_cast<const uchar*>(pixels.bits), pixels.width, pixels.height, pixels.stride * 4,
                       QImage::Format_RGB32);
    return image.save(QString::fromUtf8(path), "PNG");
}

namespace {

HBITMAP LoadBitmapFile(const char* path, const char* format)
{
    if (!path || !*path)
        return nullptr;
    QImage image;
    if (!image.load(QString::fromUtf8(path), format))
        return nullptr;
    // The copy below moves whole 32-bit words, so other pixel depths are converted first.
    image = image.convertToFormat(QImage::Format_RGB32);
    HBITMAP bitmap = CreateImageBitmap(image.width(), image.height());
    const BitmapPixels pixels = GetBitmapPixels(bitmap);
    if (!pixels.bits)
        return nullptr;
    // Row by row, as the two images may differ in row stride.
    for (int y = 0; y < pixels.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy(row, row + pixels.width, pixels.bits + static_cast<size_t>(y) * pixels.stride);
    }
    return bitmap;
}

} // namespace

HBITMAP LoadBitmapFromPng(const char* path)
{
    return LoadBitmapFile(path, "PNG");
}

HANDLE LoadImage(LPVOID, LPCSTR name, UINT type, int, int, UINT flags)
{
    if (type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE))
        return nullptr;
    return reinterpret_cast<HANDLE>(LoadBitmapFile(name, "BMP"));
}
