// The program's resource files handed to the platform: the dialog file registered at once (all or nothing), and
// image lists cut from picture strips with light grey as the transparent colour.
#include "tests/platform/WinTestSupport.h"

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

#include "platform/dlg/CImageList.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/ImageFile.h"

using namespace wintest;

namespace {

class DlgResourceFiles : public WinTest {
protected:
    void TearDown() override
    {
        SetResourceFileFinder({});
        WinTest::TearDown();
    }

    // Installs a finder over the files given by name.
    bool Install(std::map<std::string, std::string> files, std::string* error = nullptr)
    {
        m_files = std::move(files);
        return SetResourceFileFinder(
            [this](const char* name) {
                auto it = m_files.find(name);
                if (it == m_files.end())
                    return ResourceFile {};
                return ResourceFile { reinterpret_cast<const unsigned char*>(it->second.data()), it->second.size() };
            },
            error);
    }

    // A PNG strip of 4 x 3 pictures: picture n in colour n, its top-left pixel light grey.
    static std::string StripPng(const std::vector<COLORREF>& colours)
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap strip;
        strip.CreateCompatibleBitmap(&dc, 4 * static_cast<int>(colours.size()), 3);
        HGDIOBJ old = dc.SelectObject(static_cast<HGDIOBJ>(strip.m_hObject));
        for (size_t n = 0; n < colours.size(); ++n) {
            dc.FillSolidRect(static_cast<int>(n) * 4, 0, 4, 3, colours[n]);
            dc.SetPixel(static_cast<int>(n) * 4, 0, RGB(192, 192, 192));
        }
        dc.SelectObject(old);
        const std::string path = ::testing::TempDir() + "resource-strip-" + std::to_string(getpid()) + ".png";
        EXPECT_TRUE(SaveBitmapAsPng(static_cast<HBITMAP>(strip.m_hObject), path.c_str()));
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::map<std::string, std::string> m_files;
};

TEST_F(DlgResourceFiles, TheDialogFileIsRegisteredWhenTheFinderIsHandedOver)
{
    ASSERT_TRUE(Install({ { "dialogs.txt", "# the program's dialogs\n"
                                           "dialog 60501 \"Lyrics\" 0 0 200 100\n"
                                           "    tab 6 4 4 190 20 \"\"\n"
                                           "end\n" } }));
    std::optional<DialogTemplate> found = FindDialogTemplate(60501);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->caption, "Lyrics");
    ASSERT_EQ(found->items.size(), 1u);
    EXPECT_EQ(found->items[0].id, 6);

    // A dialog file with a fault registers none of its dialogs and names the file and the line.
    std::string error;
    EXPECT_FALSE(Install({ { "dialogs.txt", "dialog 60502 \"Good\" 0 0 50 50\nend\n"
                                            "dialog 60503 \"Bad\" 0 0 50 50\n    wobble 1 0 0 1 1 \"\"\nend\n" } },
                         &error));
    EXPECT_NE(error.find("dialogs.txt"), std::string::npos) << error;
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_FALSE(FindDialogTemplate(60502).has_value());
    EXPECT_TRUE(FindDialogTemplate(60501).has_value()) << "what was registered before stays";

    // A program without a dialog file has nothing to register. (The program's own files are the foundation's:
    // tests/foundation/ProgramResourcesTest.cpp registers them through this finder.)
    EXPECT_TRUE(Install({}));
}

TEST_F(DlgResourceFiles, ImageListsAreCutFromPictureStrips)
{
    ASSERT_TRUE(Install({ { "bitmap1000.png", StripPng({ RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255) }) },
                          { "bitmap1001.png", "not a picture" } }));
    CImageList list;
    ASSERT_TRUE(list.Create(1000, 4, 1, RGB(192, 192, 192)));
    EXPECT_EQ(list.GetImageCount(), 3);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(ImageList_GetPixels(list, 1, pixels, w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3) << "as high as the picture";
    EXPECT_EQ(pixels[0] >> 24, 0u) << "light grey is transparent";
    EXPECT_EQ(pixels[1], 0xFF008000u);

    // Without a mask colour every pixel is drawn.
    HIMAGELIST opaque = ImageList_LoadBitmap(1000, 4, 1, CLR_NONE);
    ASSERT_NE(opaque, nullptr);
    ASSERT_TRUE(ImageList_GetPixels(opaque, 2, pixels, w, h));
    EXPECT_EQ(pixels[0], 0xFFC0C0C0u);
    ImageList_Destroy(opaque);

    const struct {
        const char* name;
        UINT id;
        int cx;
    } refused[] = {
        { "no such picture", 1002, 4 },
        { "not a picture", 1001, 4 },
        { "images wider than the strip", 1000, 13 },
        { "no width", 1000, 0 },
    };
    for (const auto& c : refused)
        EXPECT_EQ(ImageList_LoadBitmap(c.id, c.cx, 1, RGB(192, 192, 192)), nullptr) << c.name;
}

} // namespace
