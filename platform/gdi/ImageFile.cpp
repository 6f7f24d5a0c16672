#include "platform/gdi/ImageFile.h"

#include "platform/gdi/GdiObjects.h"

#include <QImage>
#include <QString>

bool SaveBitmapAsPng(HBITMAP bitmap, const char* path)
{
    const BitmapPixels pixels = GetBitmapPixels(bitmap);
    if (!pixels.bits || !path || !*path || pixels.width <= 0 || pixels.height <= 0)
        return false;
    const QImage image(reinterpret_cast<const uchar*>(pixels.bits), pixels.width, pixels.height, pixels.stride * 4,
                       QImage::Format_RGB32);
    return image.save(QString::fromUtf8(path), "PNG");
}
