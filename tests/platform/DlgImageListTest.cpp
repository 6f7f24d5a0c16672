// Image lists: images cut from strips with a transparent colour or a mask, replaced, removed and drawn so that
// transparent pixels leave the background alone.
#include <gtest/gtest.h>

#include "platform/app/PlatformInfo.h"
#include "platform/dlg/CImageList.h"
#include "platform/gdi/CDC.h"

namespace {

class DlgImageList : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = { name, nullptr };
        ASSERT_TRUE(StartPlatformGui(argc, argv));
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    }

    // A strip of images of 4 x 2 pixels: image n filled with colour n, its top-left pixel light grey.
    CBitmap& Strip(const std::vector<COLORREF>& colours)
    {
        strip.DeleteObject();
        strip.CreateCompatibleBitmap(&dc, 4 * static_cast<int>(colours.size()), 2);
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(strip.m_hObject));
        for (size_t n = 0; n < colours.size(); ++n) {
            dc.FillSolidRect(static_cast<int>(n) * 4, 0, 4, 2, colours[n]);
            dc.SetPixel(static_cast<int>(n) * 4, 0, RGB(192, 192, 192));
        }
        dc.SelectObject(old);
        return strip;
    }

    CDC dc;
    CBitmap strip;
};

TEST_F(DlgImageList, MaskedImagesDrawOnlyTheirOpaquePixels)
{
    CImageList list;
    ASSERT_TRUE(list.Create(4, 2, ILC_COLOR24 | ILC_MASK, 3, 1));
    EXPECT_EQ(list.Add(&Strip({ RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255) }), RGB(192, 192, 192)), 0);
    EXPECT_EQ(list.GetImageCount(), 3);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(ImageList_GetPixels(list, 1, pixels, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(pixels[0] >> 24, 0u) << "the mask colour is transparent";
    EXPECT_EQ(pixels[1], 0xFF00FF00u);

    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&dc, 8, 4);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(canvas.m_hObject));
    dc.FillSolidRect(0, 0, 8, 4, RGB(1, 2, 3));
    EXPECT_TRUE(list.Draw(&dc, 2, POINT { 2, 1 }, ILD_TRANSPARENT));
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(5, 2), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(6, 2), RGB(1, 2, 3));
    EXPECT_FALSE(list.Draw(&dc, 3, POINT { 0, 0 }, ILD_NORMAL));
    dc.SelectObject(old);

    EXPECT_TRUE(list.Remove(0));
    ASSERT_TRUE(ImageList_GetPixels(list, 0, pixels, w, h));
    EXPECT_EQ(pixels[1], 0xFF00FF00u);
    EXPECT_TRUE(list.Replace(0, &Strip({ RGB(9, 9, 9) }), nullptr));
    ASSERT_TRUE(ImageList_GetPixels(list, 0, pixels, w, h));
    EXPECT_EQ(pixels[1], 0xFF090909u);
    EXPECT_FALSE(list.Remove(5));
    EXPECT_TRUE(list.Remove(-1));
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST_F(DlgImageList, BadSizesAndHandlesAreRefused)
{
    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 99999, ILC_MASK, 1, 1), nullptr);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    // A strip narrower than one image gives nothing.
    EXPECT_EQ(ImageList_AddMasked(list, Strip({ RGB(1, 1, 1) }), RGB(0, 0, 0)), -1);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

} // namespace
