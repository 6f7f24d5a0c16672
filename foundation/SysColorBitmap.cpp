/*
 * Keeps copies of registered pictures by id and paints recoloured bitmaps from them. Registration
 * converts the source's pixel words to COLORREF, so that pairs can be compared directly, and
 * loading converts them back while writing a new bitmap. The picture map is shared by both paths
 * and is touched only under g_lock.
 */
#include "foundation/SysColorBitmap.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/gdi/GdiObjects.h"

namespace {

// Pixels are packed without row padding, so pixel (x, y) is at y * width + x, unlike the bitmaps,
// whose rows are stride words apart.
struct Picture {
    int width { 0 };
    int height { 0 };
    std::vector<COLORREF> pixels; // rows top to bottom
};

std::mutex g_lock;
std::map<UINT, Picture>& Pictures()
{
    static std::map<UINT, Picture> pictures;
    return pictures;
}

// Pixel words are 0xAARRGGBB; colours are 0x00BBGGRR.
COLORREF ColorOf(uint32_t word)
{
    // The alpha byte is dropped, so pixels that differ only in alpha count as one colour.
    return RGB((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}
uint32_t SysColorBitmapWordOf(COLORREF color)
{
    // Alpha is set to full: RGB(1, 2, 3) becomes 0xFF010203.
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
           (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

} // namespace

BOOL RegisterBitmapResource(UINT id, HBITMAP picture)
{
    BitmapPixels src = GetBitmapPixels(picture);
    if (!src.bits || src.width <= 0 || src.height <= 0)
        return FALSE;
    Picture copy;
    copy.width = src.width;
    copy.height = src.height;
    copy.pixels.reserve(static_cast<size_t>(src.width) * static_cast<size_t>(src.height));
    std::set<COLORREF> colors;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            const COLORREF c = ColorOf(src.bits[y * src.stride + x]);
            colors.insert(c);
            copy.pixels.push_back(c);
        }
    // Checked before the map is touched, so a refused picture leaves an earlier one of the same id
    // in place.
    if (colors.size() > 16)
        return FALSE;
    std::lock_guard<std::mutex> guard(g_lock);
    Pictures()[id] = std::move(copy);
    return TRUE;
}

HBITMAP LoadSysColorBitmap(void*, UINT bitmapId, int mode, const SysColorPair* pairs, int pairCount)
{
    Picture picture;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Pictures().find(bitmapId);
        if (it == Pictures().end())
            return nullptr;
        // Copied under the lock, so painting runs without it and a replacement registered
        // meanwhile cannot disturb the pixels being read.
        picture = it->second;
    }
    // Without pairs the normal mode copies the picture unchanged and the monochrome mode gives all
    // white.
    if (!pairs)
        pairCount = 0;
    HBITMAP result = CreateImageBitmap(picture.width, picture.height);
    BitmapPixels dst = GetBitmapPixels(result);
    if (!dst.bits) {
        DeleteObject(result);
        return nullptr;
    }
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            COLORREF c = picture.pixels[static_cast<size_t>(y * picture.width + x)];
            if (mode) {
                c = (pairCount > 0 && c == pairs[0].from) ? pairs[0].to : RGB(255, 255, 255);
            } else {
                for (int i = 0; i < pairCount; ++i)
                    if (c == pairs[i].from) {
                        c = pairs[i].to;
                        // The first matching pair wins and its result is not matched again: with
                        // black to grey and grey to white, a black pixel ends grey.
                        break;
                    }
            }
            dst.bits[y * dst.stride + x] = SysColorBitmapWordOf(c);
        }
    return result;
}
