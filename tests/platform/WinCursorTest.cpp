// Cursors: the program's own pictures from a table (faulty pictures skipped, handles loaded before the table
// taking its pictures), the mask and colour a picture gives, an icon drawn over an image, and a window class's cursor
// set as the mouse moves.
#include "tests/platform/WinTestSupport.h"

#include <cstring>
#include <string>

#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

using namespace wintest;

namespace {
class WinCursor : public WinTest {
protected:
    void TearDown() override
    {
        // The table and the current cursor outlive a single test, so both are reset before the
        // windows are taken down.
        SetCursorTableText(nullptr, 0);
        SetCursor(nullptr);
        WinTest::TearDown();
    }
    static void SetTable(const std::string& text) { SetCursorTableText(text.data(), text.size()); }
};

// The pixel of a bitmap at (x, y) without its alpha byte.
uint32_t PixelOf(HBITMAP bitmap, int x, int y)
{
    // The stride counts elements of bits, one for each pixel, and not bytes.
    BitmapPixels p = GetBitmapPixels(bitmap);
    return p.bits[y * p.stride + x] & 0xFFFFFFu;
}

// The header gives the number and the hot spot, here x 1 and y 2. In the rows # is black, o is
// white, a dot is transparent and ~ inverts what lies below.
const char* const kGood = "cursor 600 1 2\n#o.\n~#.\n...\nend\n";
} // namespace

TEST_F(WinCursor, PicturesWithAFaultAreSkipped)
{
    struct Case {
        const char* name;
        const char* text;
        bool loads;
    };
    // The hot spot must lie on the picture: with three columns, 0 to 2 are valid and 3 is not. In
    // "no end" the header of 601 follows while 600 is still open, which drops 600 but must not
    // cost 601.
    const Case cases[] = {
        { "good", kGood, true },
        { "ragged rows", "cursor 600 0 0\n#o.\n#.\nend\n", false },
        { "unknown pixel", "cursor 600 0 0\n#x.\nend\n", false },
        { "hot spot outside", "cursor 600 3 0\n#o.\nend\n", false },
        { "negative hot spot", "cursor 600 -1 0\n#o.\nend\n", false },
        { "no end", "cursor 600 0 0\n#o.\n", false },
        { "too wide", "cursor 600 0 0\n.................................\nend\n", false },
        { "no rows", "cursor 600 0 0\nend\n", false },
    };
    for (const Case& c : cases) {
        // Around the case, a good named picture must survive whatever the case's text does.
        SetTable(std::string("cursor DragCopy 0 0\n#\nend\n") + c.text + "cursor 601 0 0\n#\nend\n");
        ICONINFO info;
        // A numbered cursor gets a handle even without a picture, so the test asks GetIconInfo and
        // not LoadCursor whether the picture was taken.
        BOOL got = GetIconInfo(LoadCursor(nullptr, MAKEINTRESOURCE(600)), &info);
        EXPECT_EQ(got != FALSE, c.loads) << c.name;
        if (got) {
            // GetIconInfo hands over two bitmaps that belong to the caller, so they are deleted
            // after every successful call.
            DeleteObject(info.hbmMask);
            DeleteObject(info.hbmColor);
        }
        // The first picture was registered as DragCopy, so this lookup also depends on names
        // matching without regard to case.
        for (HCURSOR other : { LoadCursor(nullptr, "DRAGCOPY"), LoadCursor(nullptr, MAKEINTRESOURCE(601)) }) {
            ASSERT_TRUE(GetIconInfo(other, &info)) << c.name << ": the pictures around it are kept";
            DeleteObject(info.hbmMask);
            DeleteObject(info.hbmColor);
        }
    }
}

TEST_F(WinCursor, PictureGivesMaskAndColourWithItsHotSpot)
{
    // A numbered cursor loads before its picture exists and shows it once the table has it.
    HCURSOR cursor = LoadCursor(nullptr, MAKEINTRESOURCE(600));
    ASSERT_NE(cursor, nullptr);
    ICONINFO info;
    EXPECT_FALSE(GetIconInfo(cursor, &info));
    SetTable(kGood);
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_EQ(info.xHotspot, 1u);
    EXPECT_EQ(info.yHotspot, 2u);
    // The shown pixel is the old one ANDed with the mask and then XORed with the colour. Mask
    // white with colour black therefore keeps the old pixel, and white in both inverts it.
    struct Pixel {
        const char* name;
        int x, y;
        uint32_t mask, color;
    };
    // The bitmaps are larger than the 3 by 3 picture, and the part beyond its rows must be
    // transparent.
    const Pixel pixels[] = {
        { "black", 0, 0, 0x000000, 0x000000 },
        { "white", 1, 0, 0x000000, 0xFFFFFF },
        { "transparent", 2, 0, 0xFFFFFF, 0x000000 },
        { "inverted", 0, 1, 0xFFFFFF, 0xFFFFFF },
        { "outside the rows", 20, 20, 0xFFFFFF, 0x000000 },
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(PixelOf(info.hbmMask, p.x, p.y), p.mask) << p.name;
        EXPECT_EQ(PixelOf(info.hbmColor, p.x, p.y), p.color) << p.name;
    }
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
}

TEST_F(WinCursor, NamedCursorsNeedAPictureAndStandardOnesKeepTheirs)
{
    // Unlike a number, a name with no picture gives no handle at all.
    EXPECT_EQ(LoadCursor(nullptr, "INM_DRAGCOPY"), nullptr);
    SetTable("cursor inm_dragcopy 0 0\n#\nend\n");
    HCURSOR named = LoadCursor(nullptr, "INM_DRAGCOPY");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(LoadCursor(nullptr, "inm_DragCopy"), named) << "names match without regard to case";
    // A cursor loaded by name has no resource number, which is reported as 0.
    EXPECT_EQ(CursorResourceId(named), 0);
    // The arrow and the forbidden sign have pictures of the platform's own, whatever table is registered.
    for (LPCSTR standard : { IDC_ARROW, IDC_NO }) {
        ICONINFO info;
        ASSERT_TRUE(GetIconInfo(LoadCursor(nullptr, standard), &info));
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
    }
    EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(32700)), nullptr) << "no such standard cursor";
}

TEST_F(WinCursor, ClassCursorIsSetAsTheMouseMovesOverTheClient)
{
    SetTable(kGood);
    static HCURSOR classCursor = nullptr;
    classCursor = LoadCursor(nullptr, MAKEINTRESOURCE(600));
    WNDCLASS wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "WinCursorTest";
    wc.hCursor = classCursor;
    RegisterClass(&wc);
    HWND w = CreateWindowEx(0, "WinCursorTest", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(w);
    // Starting from a different cursor makes sure that the class cursor found below was set by the
    // mouse move.
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    ScriptedInput().MoveTo(w, 20, 20);
    ScriptedInput().Run();
    EXPECT_EQ(GetCursor(), classCursor);
    // A window that answers WM_SETCURSOR itself keeps its own choice.
    DestroyWindow(w);
    HWND recorder = MakeTop(200, 10, 100, 80);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    Hooks()[recorder] = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
        // The low word of lParam tells which part of the window the mouse is over. Anything but
        // the client area goes on to the usual handling.
        if (message != WM_SETCURSOR || LOWORD(static_cast<DWORD>(lParam)) != HTCLIENT)
            return false;
        SetCursor(cross);
        // TRUE is the window's answer that it has set the cursor, and returning true from the hook
        // keeps the usual handling from running after it.
        result = TRUE;
        return true;
    };
    ScriptedInput().MoveTo(recorder, 30, 30);
    ScriptedInput().Run();
    EXPECT_EQ(GetCursor(), cross);
}

TEST_F(WinCursor, DrawIconLaysThePictureOverWhatIsThere)
{
    SetTable(kGood);
    HBITMAP image = CreateImageBitmap(8, 8);
    HDC dc = CreateImageDC(image);
    HBRUSH grey = CreateSolidBrush(RGB(0x40, 0x80, 0xC0));
    const RECT all { 0, 0, 8, 8 };
    FillRect(dc, &all, grey);
    // The picture's upper left corner goes to (2, 3) and the hot spot does not shift it, so the
    // picture's pixel (0, 1) is found at (2, 4).
    ASSERT_TRUE(DrawIcon(dc, 2, 3, LoadIcon(nullptr, MAKEINTRESOURCE(600))));
    struct Pixel {
        const char* name;
        int x, y;
        uint32_t shown;
    };
    // The inverted pixel is the background with every bit flipped: 0xFFFFFF XOR 0x4080C0 is
    // 0xBF7F3F. Transparent pixels and those beside the icon keep the background.
    const Pixel pixels[] = {
        { "black", 2, 3, 0x000000 },
        { "white", 3, 3, 0xFFFFFF },
        { "transparent", 4, 3, 0x4080C0 },
        { "inverted", 2, 4, 0xBF7F3F },
        { "outside the icon", 1, 3, 0x4080C0 },
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(PixelOf(image, p.x, p.y), p.shown) << p.name;
    // The table holds only 600, so the handle for 602 has nothing to draw and the call reports
    // failure.
    EXPECT_FALSE(DrawIcon(dc, 0, 0, LoadIcon(nullptr, MAKEINTRESOURCE(602)))) << "no picture";
    // The device context draws into the bitmap, so it is deleted before the bitmap is.
    DeleteDC(dc);
    DeleteObject(grey);
    DeleteObject(image);
}
