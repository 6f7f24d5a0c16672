// Images of picture strips drawn at a point (see-through or on the button face), and the staff-step preview
// drawn inside its cell only.
#include "tests/draw/ArtistTestSupport.h"

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "draw/DrawHelpers.h"
#include "foundation/EmbeddedResources.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/ImageFile.h"

namespace {

constexpr UINT kStrip = 9201;

// Each cell gets a colour of its own, none of them white or the border's grey, so one pixel tells
// which cell was drawn: k = 2 gives (65, 92, 180).
COLORREF CellColour(int k)
{
    return RGB(static_cast<BYTE>(30 * k + 5), static_cast<BYTE>(90 + k), static_cast<BYTE>(200 - 10 * k));
}

class StripImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        // Four 16 x 16 cells: a light grey (see-through) border around each cell's own colour.
        HBITMAP bitmap = CreateImageBitmap(64, 16);
        const BitmapPixels px = GetBitmapPixels(bitmap);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool border = x % 16 == 0 || y == 0;
                const COLORREF c = border ? RGB(192, 192, 192) : CellColour(x / 16);
                // COLORREF keeps red in its low byte while these pixels hold it in bits 16 to 23,
                // so the channels are packed again, with full alpha on top.
                px.bits[y * px.stride + x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            }
        const std::string path = ::testing::TempDir() + "strip-image-test-" + std::to_string(getpid()) + ".png";
        ASSERT_TRUE(SaveBitmapAsPng(bitmap, path.c_str()));
        DeleteObject(bitmap);
        std::ifstream in(path, std::ios::binary);
        m_png.assign(std::istreambuf_iterator<char>(in), {});
        std::remove(path.c_str());
        // The finder returns a pointer into m_png, so those bytes must stay put while it is
        // installed; other names go on to the embedded resources.
        SetResourceFileFinder([this](const char* name) {
            if (std::string(name) == "bitmap" + std::to_string(kStrip) + ".png")
                return ResourceFile { m_png.data(), m_png.size() };
            const EmbeddedResource* r = FindEmbeddedResource(name);
            return r ? ResourceFile { r->data, r->size } : ResourceFile {};
        });
        Current().artist = &m_artist;
    }
    void TearDown() override
    {
        // The artist and the finder from SetUp both refer to this fixture, so both are replaced
        // before its members are destroyed.
        Current().artist = nullptr;
        SetResourceFileFinder([](const char* name) {
            const EmbeddedResource* r = FindEmbeddedResource(name);
            return r ? ResourceFile { r->data, r->size } : ResourceFile {};
        });
    }

    std::vector<unsigned char> m_png;
    CArtist m_artist;
};

TEST_F(StripImageTest, AnImageOfTheStripAtAPoint)
{
    // Drawn at (10, 5), a cell covers x 10 to 25 and y 5 to 20. Mode 13 lets the white image show
    // through the grey; mode 0 puts the button face there.
    const struct {
        const char* name;
        int index;
        int mode;
        COLORREF border; // what shows where the cell is light grey
    } cases[] = {
        { "see-through", 2, 13, RGB(255, 255, 255) },
        { "on the button face", 1, 0, GetSysColor(COLOR_BTNFACE) },
        { "last cell", 3, 13, RGB(255, 255, 255) },
    };
    for (const auto& c : cases) {
        TestImage image(40, 30);
        PushDrawDC(&image.DC());
        DrawStripImage(10, 5, kStrip, c.index, c.mode);
        PopDrawDC();
        // (18, 12) is 8 across and 7 down in the cell, clear of the border, and (10, 5) is the
        // border's corner. Columns 9 and 26 lie just outside.
        EXPECT_EQ(image.Pixel(18, 12), CellColour(c.index)) << c.name;
        EXPECT_EQ(image.Pixel(10, 5), c.border) << c.name;
        EXPECT_EQ(image.Pixel(9, 12), RGB(255, 255, 255)) << c.name;
        EXPECT_EQ(image.Pixel(26, 12), RGB(255, 255, 255)) << c.name << ": one cell wide";
    }
}

TEST_F(StripImageTest, AMissingStripOrImageDrawsNothing)
{
    TestImage image(40, 30);
    PushDrawDC(&image.DC());
    // 64 pixels make four cells, so index 4 is one past the last and -1 one before the first; the
    // third call asks for a strip number the fixture does not serve.
    DrawStripImage(10, 5, kStrip, 4, 13);
    DrawStripImage(10, 5, kStrip, -1, 13);
    DrawStripImage(10, 5, kStrip + 1, 0, 13);
    PopDrawDC();
    EXPECT_EQ(image.CountInk(), 0);
}

TEST_F(StripImageTest, StaffStepPreviewStaysInItsCell)
{
    const RECT cell { 10, 10, 50, 40 }; // middle line at y 25, lines 4 apart
    const struct {
        int step;
        int headY; // -1: the head lies outside the cell
    } cases[] = { { 0, 33 }, { 4, 25 }, { 8, 17 }, { -2, 37 }, { 20, -1 } };
    for (const auto& c : cases) {
        TestImage image(60, 50);
        PushDrawDC(&image.DC());
        DrawStaffStepPreview(cell, c.step);
        PopDrawDC();
        EXPECT_EQ(image.InkedRows(15), (std::vector<int> { 17, 21, 25, 29, 33 })) << "five lines, step " << c.step;
        const CRect ink = image.Ink();
        EXPECT_GE(ink.top, cell.top);
        EXPECT_LE(ink.bottom, cell.bottom);
        EXPECT_GE(ink.left, cell.left);
        EXPECT_LE(ink.right, cell.right);
        if (c.headY >= 0) {
            EXPECT_TRUE(image.Inked(30, c.headY)) << "head at step " << c.step;
            EXPECT_TRUE(image.Inked(28, c.headY)) << "head at step " << c.step;
        }
    }
}

} // namespace
