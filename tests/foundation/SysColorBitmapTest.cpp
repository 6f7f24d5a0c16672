// Button pictures from bitmap resources with chosen colours replaced, in the normal and the monochrome mode;
// pictures with too many colours refused, missing resources answering null.
#include <gtest/gtest.h>

#include "foundation/SysColorBitmap.h"
#include "platform/gdi/GdiObjects.h"

namespace {

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    BitmapPixels p = GetBitmapPixels(bitmap);
    const uint32_t w = p.bits[y * p.stride + x];
    return RGB((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
}

// A 4 x 1 picture of black, grey, light grey and white.
HBITMAP FourGreys()
{
    HBITMAP b = CreateImageBitmap(4, 1);
    BitmapPixels p = GetBitmapPixels(b);
    const uint32_t words[] = { 0xFF000000u, 0xFF808080u, 0xFFC0C0C0u, 0xFFFFFFFFu };
    for (int x = 0; x < 4; ++x)
        p.bits[x] = words[x];
    return b;
}

} // namespace

TEST(SysColorBitmap, ColoursReplacedAsThePairsSay)
{
    HBITMAP source = FourGreys();
    ASSERT_TRUE(RegisterBitmapResource(7001, source));
    DeleteObject(source); // the resource keeps its own copy
    const SysColorPair pairs[] = {
        { RGB(0, 0, 0), RGB(1, 2, 3) },
        { RGB(128, 128, 128), RGB(10, 20, 30) },
        { RGB(192, 192, 192), RGB(40, 50, 60) },
    };
    struct Case {
        const char* name;
        int mode;
        COLORREF expected[4];
    };
    const Case cases[] = {
        { "normal", 0, { RGB(1, 2, 3), RGB(10, 20, 30), RGB(40, 50, 60), RGB(255, 255, 255) } },
        { "monochrome", 1, { RGB(1, 2, 3), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255) } },
    };
    for (const Case& c : cases) {
        HBITMAP b = LoadSysColorBitmap(nullptr, 7001, c.mode, pairs, 3);
        ASSERT_NE(b, nullptr) << c.name;
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelOf(b, x, 0), c.expected[x]) << c.name << " pixel " << x;
        DeleteObject(b);
    }
}

TEST(SysColorBitmap, MissingAndManyColouredPicturesAnswerNothing)
{
    EXPECT_EQ(LoadSysColorBitmap(nullptr, 7999, 0, nullptr, 0), nullptr);
    HBITMAP many = CreateImageBitmap(17, 1);
    BitmapPixels p = GetBitmapPixels(many);
    for (int x = 0; x < 17; ++x)
        p.bits[x] = 0xFF000000u | static_cast<uint32_t>(x);
    EXPECT_FALSE(RegisterBitmapResource(7002, many));
    EXPECT_EQ(LoadSysColorBitmap(nullptr, 7002, 0, nullptr, 0), nullptr);
    EXPECT_FALSE(RegisterBitmapResource(7003, nullptr));
    DeleteObject(many);
}
