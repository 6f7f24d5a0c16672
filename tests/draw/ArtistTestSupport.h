#pragma once
// A white screen image made the current drawing context of a fresh artist, the program's font table and default
// fonts set up once, and helpers that read the image back: pixels, ink boxes, runs and inked rows and columns.

#include <gtest/gtest.h>

#include "draw/AppFontTable.h"
#include "draw/CArtist.h"
#include "draw/CFontMap.h"
#include "draw/CurrentContext.h"
#include "draw/DrawContext.h"
#include "draw/DrawDCScope.h"
#include "draw/DrawSettings.h"
#include "foundation/CValueScope.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "tests/platform/gdi/GdiTestSupport.h"

#include <memory>
#include <vector>

// The font table and default fonts are collected once for the test program, as the application does at start.
inline void SetUpFontsOnce()
{
    static const bool done = [] {
        CreateAppFontTable();
        CollectAppFonts();
        InitDrawDefaults();
        return true;
    }();
    (void)done;
}

// The start of every drawing test: the window system and fonts ready, no drawing flags, metrics or font map
// left over from an earlier test.
inline void StartDrawingTest()
{
    StartGuiForTests();
    SetUpFontsOnce();
    GetDrawFlags() = DrawFlags {};
    GetDrawMetrics() = DrawMetrics {};
    CFontMap::SetCurrent(nullptr);
}

// A bitmap with a context over it, white when made.
class TestImage {
public:
    TestImage(int width, int height) : m_width(width), m_height(height)
    {
        m_bitmap = CreateImageBitmap(width, height);
        m_dc.Attach(CreateImageDC(m_bitmap));
    }
    ~TestImage()
    {
        m_dc.DeleteDC();
        DeleteObject(m_bitmap);
    }
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    CDC& DC() { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    COLORREF Pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return RGB(255, 255, 255);
        const BitmapPixels p = GetBitmapPixels(m_bitmap);
        const uint32_t v = p.bits[y * p.stride + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    bool Inked(int x, int y) const { return Pixel(x, y) != RGB(255, 255, 255); }
    std::vector<uint32_t> Snapshot() const
    {
        const BitmapPixels p = GetBitmapPixels(m_bitmap);
        return std::vector<uint32_t>(p.bits, p.bits + p.stride * p.height);
    }
    void Clear()
    {
        const BitmapPixels p = GetBitmapPixels(m_bitmap);
        std::fill(p.bits, p.bits + p.stride * p.height, 0xFFFFFFFFu);
    }
    // Bounding box of the inked pixels (in the area when given); empty when there are none.
    CRect Ink() const { return Ink(RECT { 0, 0, m_width, m_height }); }
    CRect Ink(const RECT& area) const
    {
        const CRect a(area);
        CRect box(a.right, a.bottom, a.left - 1, a.top - 1);
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x)
                if (Inked(x, y)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right < a.left ? CRect() : box;
    }
    int CountInk() const
    {
        int n = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                n += Inked(x, y);
        return n;
    }
    // The inked runs of row y between x0 and x1 as [start, end) pairs.
    std::vector<std::pair<int, int>> InkRuns(int y, int x0, int x1) const
    {
        std::vector<std::pair<int, int>> runs;
        for (int x = x0; x < x1; ++x) {
            if (!Inked(x, y))
                continue;
            const int start = x;
            while (x < x1 && Inked(x, y))
                ++x;
            runs.push_back({ start, x });
        }
        return runs;
    }
    // The rows that hold ink in column x.
    std::vector<int> InkedRows(int x) const
    {
        std::vector<int> rows;
        for (int y = 0; y < m_height; ++y)
            if (Inked(x, y))
                rows.push_back(y);
        return rows;
    }
    // The columns that hold ink in row y.
    std::vector<int> InkedColumns(int y) const
    {
        std::vector<int> columns;
        for (int x = 0; x < m_width; ++x)
            if (Inked(x, y))
                columns.push_back(x);
        return columns;
    }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap { nullptr };
    CDC m_dc;
};

// Makes an artist current and pushes a context for the time it lives; the context is popped while the artist is
// still current.
class ArtistScope {
public:
    ArtistScope(CArtist& artist, CDC& dc) : m_current(Current().artist, &artist), m_dc(&dc) {}

private:
    CValueScope<CArtist*> m_current;
    CDrawDCScope m_dc;
};

class ArtistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartDrawingTest();
        m_image = std::make_unique<TestImage>(kWidth, kHeight);
        m_artist = std::make_unique<CArtist>();
        m_scope = std::make_unique<ArtistScope>(*m_artist, m_image->DC());
    }
    void TearDown() override
    {
        m_scope.reset();
        m_artist.reset();
        m_image.reset();
        CFontMap::SetCurrent(nullptr);
        GetDrawFlags() = DrawFlags {};
        GetDrawMetrics() = DrawMetrics {};
    }

    CArtist& A() { return *m_artist; }
    TestImage& Image() { return *m_image; }
    CDC& DC() { return m_image->DC(); }
    int MusicFace() const { return GetDefaultFonts().music.face; }
    int TextFace() const { return GetDefaultFonts().text.face; }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    std::unique_ptr<TestImage> m_image;
    std::unique_ptr<CArtist> m_artist;
    std::unique_ptr<ArtistScope> m_scope;
};
