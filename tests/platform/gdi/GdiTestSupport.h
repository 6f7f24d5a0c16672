#pragma once
// A white screen image with a device context over it, and helpers that read its pixels back.

#include <gtest/gtest.h>

#include "platform/app/PlatformInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <ostream>
#include <string>
#include <vector>

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const CPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

// The GUI side runs for the whole test program and is stopped before the program exits.
class ScreenImageGuiEnvironment : public ::testing::Environment {
public:
    void TearDown() override { StopPlatformGui(); }
};

inline void StartGuiForTests()
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = { name, nullptr };
    static const bool registered = [] {
        ::testing::AddGlobalTestEnvironment(new ScreenImageGuiEnvironment);
        return true;
    }();
    (void)registered;
    ASSERT_TRUE(StartPlatformGui(argc, argv));
}

class ScreenImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGuiForTests();
        m_image = CreateImageBitmap(kWidth, kHeight);
        ASSERT_NE(m_image, nullptr);
        ASSERT_TRUE(m_dc.Attach(CreateImageDC(m_image)));
    }
    void TearDown() override
    {
        m_dc.DeleteDC();
        EXPECT_TRUE(DeleteObject(m_image));
    }

    // The pixel at device coordinates, read straight from the image.
    COLORREF Pixel(int x, int y) const
    {
        const BitmapPixels p = GetBitmapPixels(m_image);
        const uint32_t v = p.bits[y * p.stride + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    std::vector<uint32_t> Snapshot() const
    {
        const BitmapPixels p = GetBitmapPixels(m_image);
        return std::vector<uint32_t>(p.bits, p.bits + p.stride * p.height);
    }
    int CountNot(COLORREF color) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += Pixel(x, y) != color;
        return n;
    }
    // Bounding box of the pixels that are not white; empty when there are none.
    CRect Ink() const
    {
        CRect box(kWidth, kHeight, -1, -1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != kWhite) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right < 0 ? CRect() : box;
    }
    // Runs of a row from x0 to x1 as "on"/"off" lengths, starting with the state at x0.
    std::vector<int> Runs(int y, int x0, int x1, COLORREF on) const
    {
        std::vector<int> runs;
        bool state = Pixel(x0, y) == on;
        int length = 0;
        for (int x = x0; x < x1; ++x) {
            const bool s = Pixel(x, y) == on;
            if (s != state) {
                runs.push_back(length);
                length = 0;
                state = s;
            }
            ++length;
        }
        runs.push_back(length);
        return runs;
    }
    void Clear() { m_dc.FillSolidRect(0, 0, kWidth, kHeight, kWhite); }

    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    HBITMAP m_image { nullptr };
    CDC m_dc;
};

// Makes a font on a face with a height rule (negative: character height, positive: cell height).
inline HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL, int escapement = 0)
{
    LOGFONT lf {};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfEscapement = escapement;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    return CreateFontIndirect(&lf);
}
