// Pages of items rendered to pictures in the build folder's render/ directory, and compared with reference pictures
// kept under tests/fixtures/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageFile.h"
#include "score/CBarItem.h"
#include "score/CVesDoc.h"
#include "tests/draw/ArtistTestSupport.h"

// A file in the render folder, with any earlier render of it removed.
inline std::filesystem::path RenderFile(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::current_path() / "render";
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / name;
    std::filesystem::remove(file);
    return file;
}

// The reference beside this source: found from the source path, or from the build folder upward (the compiler
// may name the source relative to where it ran).
inline std::filesystem::path ReferenceFile(const std::string& name)
{
    const std::filesystem::path beside =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name;
    if (beside.is_absolute() && std::filesystem::exists(beside)) {
        return beside;
    }
    for (std::filesystem::path dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
        const std::filesystem::path candidate = dir / "tests" / "fixtures" / name;
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
        if (dir == dir.parent_path()) {
            break;
        }
    }
    return beside;
}

// Pixels whose colour differs by more than a little in any channel.
inline bool Differs(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 64) {
            return true;
        }
    }
    return false;
}

// The number of differing pixels; a diff picture (differences red over a pale copy of the render) is written when
// there are any. -1 when the sizes differ or a picture cannot be read.
inline int ComparePictures(const std::filesystem::path& render, const std::filesystem::path& reference,
                           const std::filesystem::path& diff)
{
    HBITMAP got = LoadBitmapFromPng(render.string().c_str());
    HBITMAP want = LoadBitmapFromPng(reference.string().c_str());
    const BitmapPixels g = GetBitmapPixels(got);
    const BitmapPixels w = GetBitmapPixels(want);
    int count = -1;
    if (g.bits != nullptr && w.bits != nullptr && g.width == w.width && g.height == w.height) {
        count = 0;
        HBITMAP picture = CreateImageBitmap(g.width, g.height);
        const BitmapPixels d = GetBitmapPixels(picture);
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const uint32_t a = g.bits[y * g.stride + x];
                const uint32_t b = w.bits[y * w.stride + x];
                const bool differs = Differs(a, b);
                count += differs;
                d.bits[y * d.stride + x] = differs ? 0xFFFF0000u : ((a & 0xFF) < 128 ? 0xFFC8C8C8u : 0xFFFFFFFFu);
            }
        }
        if (count > 0) {
            SaveBitmapAsPng(picture, diff.string().c_str());
        }
        DeleteObject(picture);
    }
    if (got != nullptr) {
        DeleteObject(got);
    }
    if (want != nullptr) {
        DeleteObject(want);
    }
    return count;
}

// A page document drawn with the music font. Measures' own items without a drawing yet keep their placeholder
// boxes out of the picture.
class RenderedPageTest : public ::testing::Test {
protected:
    virtual std::unique_ptr<CVesDoc> MakePage() = 0;

    void SetUp() override
    {
        StartDrawingTest();
        CBarItem::s_suppressPlaceholders = true;
        m_doc = MakePage();
        ASSERT_NE(m_doc, nullptr);
    }
    void TearDown() override
    {
        CBarItem::s_suppressPlaceholders = false;
        Current() = CurrentContext {};
        GetDrawMetrics() = DrawMetrics {};
    }

    std::unique_ptr<CVesDoc> m_doc;
};
