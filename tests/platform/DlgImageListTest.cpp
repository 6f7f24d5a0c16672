// Image lists: images cut from strips with a transparent colour or a mask, replaced, removed and drawn so that
// transparent pixels leave the background alone.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/PlatformInfo.h"
#include "platform/dlg/CImageList.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Input.h"
#include "platform/win/Painting.h"

namespace {

// Builds small bitmaps in a memory device context, cuts them into image lists and reads single
// pixels back to see which are opaque, which are transparent and where each image lands. The
// fixture starts the platform's GUI and owns the device context and the strip bitmap that the
// tests share. Pixels read from a list are 32-bit values with alpha in the top byte, then red,
// green and blue, row by row from the top left. A second fixture further down drags an image over
// a real window and compares the window's pixels before, during and after.
class DlgImageList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The arguments are static so that they outlive this call, and the list ends in a null
        // pointer as main's does.
        static int argc = 1;
        static char name[] = "platform_tests";
        static char* argv[] = { name, nullptr };
        ASSERT_TRUE(StartPlatformGui(argc, argv));
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    }

    // A strip of images of 4 x 2 pixels: image n filled with colour n, its top-left pixel light grey.
    CBitmap& Strip(const std::vector<COLORREF>& colours)
    {
        // The one member bitmap is reused, so the reference returned by an earlier call shows the
        // new strip after the next call.
        strip.DeleteObject();
        strip.CreateCompatibleBitmap(&dc, 4 * static_cast<int>(colours.size()), 2);
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(strip.m_hObject));
        for (size_t n = 0; n < colours.size(); ++n) {
            dc.FillSolidRect(static_cast<int>(n) * 4, 0, 4, 2, colours[n]);
            // Image 1, for example, fills x 4 to 7 and has its grey pixel at 4, 0. Tests pass this
            // grey as the mask colour to get one transparent pixel in each image.
            dc.SetPixel(static_cast<int>(n) * 4, 0, RGB(192, 192, 192));
        }
        // GDI lets a bitmap be selected into only one device context at a time and does not delete
        // a selected one, so the strip is released before it is handed out.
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
    // The strip is 12 pixels wide and gives three images; the result is the index of the first one
    // added.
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
    // Image 2 is blue and covers x 2 to 5 and y 1 to 2. Its transparent corner at 2, 1 leaves the
    // canvas colour, 5, 2 is its last pixel and 6, 2 lies just outside.
    EXPECT_TRUE(list.Draw(&dc, 2, POINT { 2, 1 }, ILD_TRANSPARENT));
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(3, 1), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(5, 2), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(6, 2), RGB(1, 2, 3));
    EXPECT_FALSE(list.Draw(&dc, 3, POINT { 0, 0 }, ILD_NORMAL));
    dc.SelectObject(old);

    // Removing an image moves the later ones down, so the green image that was number 1 is now
    // number 0.
    EXPECT_TRUE(list.Remove(0));
    ASSERT_TRUE(ImageList_GetPixels(list, 0, pixels, w, h));
    EXPECT_EQ(pixels[1], 0xFF00FF00u);
    EXPECT_TRUE(list.Replace(0, &Strip({ RGB(9, 9, 9) }), nullptr));
    ASSERT_TRUE(ImageList_GetPixels(list, 0, pixels, w, h));
    EXPECT_EQ(pixels[1], 0xFF090909u);
    EXPECT_FALSE(list.Remove(5));
    // An index of -1 removes all the images, whereas the 5 above is refused because two are left.
    EXPECT_TRUE(list.Remove(-1));
    EXPECT_EQ(list.GetImageCount(), 0);
}

TEST_F(DlgImageList, IconsComeFromTheirPictureSource)
{
    CImageList list;
    ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24 | ILC_MASK, 3, 1));
    HICON arrow = LoadCursor(nullptr, IDC_ARROW);
    HICON no = LoadCursor(nullptr, IDC_NO);
    ASSERT_NE(arrow, nullptr);
    // An icon without a picture cannot be added, as one that fails to load; the arrow has the platform's own.
    static int instance = 0;
    // The address of a static variable serves as a module handle that has no such cursor. A handle
    // still comes back, so the refusal below is due to the lack of a picture and not to a null
    // icon.
    HICON unpictured = LoadCursor(&instance, MAKEINTRESOURCE(31999));
    ASSERT_NE(unpictured, nullptr);
    EXPECT_EQ(ImageList_AddIcon(list, unpictured), -1);
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_EQ(ImageList_AddIcon(list, arrow), 0);
    // The list is emptied so that the indexes counted below start at 0 again.
    ASSERT_TRUE(ImageList_Remove(list, 0));

    // Pictures of 2 x 2 pixels: the arrow red with a transparent top-left pixel, the other blue.
    SetIconPictureSource([&](HICON icon, std::vector<uint32_t>& pixels, int& w, int& h) {
        if (icon != arrow && icon != no)
            return false;
        w = h = 2;
        const uint32_t c = icon == arrow ? 0xFFFF0000u : 0xFF0000FFu;
        pixels = { icon == arrow ? 0u : c, c, c, c };
        return true;
    });
    EXPECT_EQ(ImageList_AddIcon(list, arrow), 0);
    // With -1 the icon is appended instead of replacing one, and the new index comes back.
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, no), 1);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(ImageList_GetPixels(list, 0, pixels, w, h));
    EXPECT_EQ(w, 4) << "scaled to the list's size";
    // Scaling 2 x 2 to 4 x 4 turns each picture pixel into a block of 2 x 2: pixels 0 and 1 come
    // from the transparent corner, pixel 2 starts the next block, and pixel 15 is the bottom
    // right.
    EXPECT_EQ(pixels[0] >> 24, 0u) << "transparent where the picture is";
    EXPECT_EQ(pixels[1] >> 24, 0u);
    EXPECT_EQ(pixels[2], 0xFFFF0000u);
    EXPECT_EQ(pixels[15], 0xFFFF0000u);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 0, no), 0);
    ASSERT_TRUE(ImageList_GetPixels(list, 0, pixels, w, h));
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 2, no), -1) << "no such image";
    EXPECT_EQ(ImageList_AddIcon(list, nullptr), -1);
    // The source refers to this test's local handles, so it is removed before they go out of
    // scope.
    SetIconPictureSource({});
}

TEST_F(DlgImageList, BadSizesAndHandlesAreRefused)
{
    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 99999, ILC_MASK, 1, 1), nullptr);
    // The strip made below is 4 pixels wide against images of 16, so not one whole image fits.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 1, 1);
    // A strip narrower than one image gives nothing.
    EXPECT_EQ(ImageList_AddMasked(list, Strip({ RGB(1, 1, 1) }), RGB(0, 0, 0)), -1);
    EXPECT_TRUE(ImageList_Destroy(list));
    // The handle is no longer valid from here on: a second destroy has to fail, and the count has
    // to be 0.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

} // namespace

namespace {

class DlgDragImage : public wintest::WinTest {};

TEST_F(DlgDragImage, TheDraggedImageCoversAndGivesBackWhatLiesUnder)
{
    HWND top = MakeTop(30, 30, 120, 80, WS_POPUP | WS_VISIBLE);
    UpdateWindow(top);
    // The window must have been painted before its background is sampled, since the later checks
    // compare restored pixels with that sample.
    wintest::PumpPending();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap strip;
    strip.CreateCompatibleBitmap(&dc, 8, 2);
    HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(strip.m_hObject));
    dc.FillSolidRect(0, 0, 4, 2, RGB(255, 0, 0));
    dc.FillSolidRect(4, 0, 4, 2, RGB(0, 0, 255));
    dc.SelectObject(old);
    CImageList list;
    ASSERT_TRUE(list.Create(4, 2, ILC_COLOR24, 2, 1));
    // The cast picks the overload that takes a mask bitmap. As none is given, all pixels are
    // opaque.
    list.Add(&strip, static_cast<CBitmap*>(nullptr));
    const COLORREF background = GetWindowImagePixel(top, 10, 10);

    ASSERT_TRUE(list.BeginDrag(0, POINT { 1, 1 }));
    EXPECT_FALSE(list.BeginDrag(0, POINT { 0, 0 })) << "one drag at a time";
    // The hot spot 1, 1 is subtracted from the pointer: at 11, 11 the image's corner lies at 10,
    // 10. The move to 41, 21 puts it at 40, 20, covering x 40 to 43.
    ASSERT_TRUE(CImageList::DragEnter(top, POINT { 11, 11 }));
    EXPECT_EQ(GetWindowImagePixel(top, 10, 10), RGB(255, 0, 0));
    ASSERT_TRUE(CImageList::DragMove(POINT { 41, 21 }));
    EXPECT_EQ(GetWindowImagePixel(top, 10, 10), background);
    EXPECT_EQ(GetWindowImagePixel(top, 43, 20), RGB(255, 0, 0));
    // A cursor picture goes with the image, its hot spot on the image's.
    ASSERT_TRUE(ImageList_SetDragCursorImage(list, 1, 0, 0));
    // The blue picture has its own hot spot at 0, 0 and so starts at the pointer itself, covering
    // x 41 to 44 and y 21 to 22 on top of the red image.
    EXPECT_EQ(GetWindowImagePixel(top, 41, 21), RGB(0, 0, 255));
    EXPECT_EQ(GetWindowImagePixel(top, 40, 20), RGB(255, 0, 0));
    ASSERT_TRUE(CImageList::DragLeave(top));
    EXPECT_EQ(GetWindowImagePixel(top, 40, 20), background);
    // This pixel was covered by the cursor picture alone, so it shows that the whole combined area
    // is given back, not just the image's own.
    EXPECT_EQ(GetWindowImagePixel(top, 44, 22), background);
    CImageList::EndDrag();
    EXPECT_FALSE(CImageList::DragMove(POINT { 5, 5 }));
}

} // namespace
