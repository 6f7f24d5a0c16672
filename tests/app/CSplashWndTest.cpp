// The splash window and the about box: the picture read from a BMP file beside the program (none without it), the
// minimum time on the virtual clock, and the about box's texts from the build's version strings.
#include "tests/app/AppTestSupport.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/CAboutDlg.h"
#include "app/CSplashWnd.h"
#include "app/CVersionInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/kernel/Kernel.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/shell/VersionInfo.h"
#include "platform/win/Window.h"

namespace {

// A 24-bit BMP file of the size, every pixel the colour (blue, green, red), rows stored bottom up.
std::string WriteBmp(const std::string& name, int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    // BMP rows are padded to a multiple of four bytes. A width of 10 needs 30 bytes of colour and
    // gets (30 + 3) & ~3 = 32; a width of 40 needs 120 and gets 120.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t pixels = static_cast<uint32_t>(stride * height);
    // 54 is the 14-byte file header plus the 40-byte info header, so the pixels begin there. Zero
    // filling settles every header field not written below, and the padding bytes at the end of
    // each row.
    std::vector<uint8_t> f(54 + pixels, 0);
    // Writes low byte first, as BMP headers require, whatever the byte order of the machine
    // running the test.
    auto put16 = [&](size_t at, uint32_t v) {
        f[at] = v & 0xFF;
        f[at + 1] = (v >> 8) & 0xFF;
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height tells a reader that the rows run bottom up. With a single colour the row
    // order does not show in the picture.
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &f[54 + static_cast<size_t>(y) * stride + 3 * x];
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    // The process id keeps test programs running at the same time apart. Within one process the
    // same name gives the same path, so a later call overwrites the earlier file.
    const std::string path = ::testing::TempDir() + name + "-" + std::to_string(getpid()) + ".dib";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), f.size());
    return path;
}

// Collects the paths of the files a test writes, so that TearDown can remove them even when an
// assertion ended the test early.
class Splash : public apptest::AppTest {
protected:
    void TearDown() override
    {
        // Taken down before the base fixture is, and with TRUE so that no minimum time is waited
        // for. This matters for a test that stopped while its splash was still up.
        HideSplash(TRUE);
        for (const std::string& p : m_files)
            std::remove(p.c_str());
        apptest::AppTest::TearDown();
    }
    std::string Picture(int width, int height)
    {
        m_files.push_back(WriteBmp("splash", width, height, 0x30, 0x60, 0x90));
        return m_files.back();
    }
    std::vector<std::string> m_files;
};

TEST_F(Splash, ShowsTheBmpFileCentredInTheWorkArea)
{
    ASSERT_TRUE(ShowSplashFrom(Picture(40, 30), CSplashWnd::kStartupTime));
    CSplashWnd* splash = GetSplashWnd();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(IsWindowVisible(splash->m_hWnd));
    RECT r, area;
    GetWindowRect(splash->m_hWnd, &r);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 30);
    EXPECT_EQ(r.left, area.left + (area.right - area.left - 40) / 2);
    EXPECT_EQ(r.top, area.top + (area.bottom - area.top - 30) / 2);
    const BitmapPixels px = GetBitmapPixels(splash->GetPicture());
    ASSERT_NE(px.bits, nullptr);
    // Row 5, column 7 stands for the whole picture. Blue 0x30 is in the low byte, green 0x60 above
    // it and red 0x90 above that; the mask drops the fourth byte, whose content is not checked.
    EXPECT_EQ(px.bits[5 * px.stride + 7] & 0xFFFFFF, 0x906030u);
    EXPECT_FALSE(ShowSplashFrom(Picture(10, 10), 100)) << "one splash at a time";
    // The handle is kept because GetSplashWnd answers null after hiding, and the last check needs
    // something to ask IsWindow about.
    const HWND hwnd = splash->m_hWnd;
    HideSplash(TRUE);
    EXPECT_EQ(GetSplashWnd(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(Splash, NoPictureFileMeansNoSplash)
{
    const std::string notBmp = ::testing::TempDir() + "not-a-bmp-" + std::to_string(getpid()) + ".dib";
    // The text begins with the BMP signature but is only 20 bytes long, shorter than the two
    // headers. It therefore shows that matching "BM" alone is not enough to be accepted.
    std::ofstream(notBmp) << "BM but not a picture";
    m_files.push_back(notBmp);
    for (const std::string& path : { std::string("/nonexistent/bvsplash.dib"), notBmp }) {
        EXPECT_FALSE(ShowSplashFrom(path, CSplashWnd::kStartupTime)) << path;
        EXPECT_EQ(GetSplashWnd(), nullptr) << path;
    }
    // 13 is the length of "/bvsplash.dib". Only the end of the path is compared, since the
    // directory depends on where the program runs.
    EXPECT_EQ(SplashPicturePath().substr(SplashPicturePath().size() - 13), "/bvsplash.dib");
    HideSplash(FALSE); // nothing up: returns at once
}

TEST_F(Splash, StaysItsMinimumTimeUnlessStartUpTookLonger)
{
    struct Case {
        DWORD startUp; // ms between showing and taking down
        BOOL immediately;
        DWORD takenDownAt; // ms after showing
    };
    // The time is the longer of the start-up and 2500 ms, unless the splash goes immediately. A
    // start-up of 1000 ms leaves 1500 to wait, one of 3000 leaves nothing, and 1000 with TRUE ends
    // at 1000.
    const Case cases[] = {
        { 3000, FALSE, 3000 }, { 2500, FALSE, 2500 }, { 1000, FALSE, 2500 }, { 0, FALSE, 2500 }, { 1000, TRUE, 1000 }
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ShowSplashFrom(Picture(8, 8), CSplashWnd::kStartupTime));
        const DWORD shown = GetTickCount();
        AdvanceVirtualClock(c.startUp);
        {
            // The tender lives only around HideSplash, the one call here that may have to wait on
            // the virtual clock, and is gone before the time is read.
            apptest::ClockTender tender;
            HideSplash(c.immediately);
        }
        EXPECT_EQ(GetTickCount() - shown, c.takenDownAt) << "start-up " << c.startUp << " ms";
        EXPECT_EQ(GetSplashWnd(), nullptr);
    }
}

TEST_F(Splash, VersionStringsComeFromTheBuildAndAlwaysEnd)
{
    RegisterBuildVersion();
    const CVersionInfo version;
    ASSERT_TRUE(version.HasBlock());
    EXPECT_EQ(version.GetString("ProductName"), "Brevano");
    EXPECT_EQ(version.GetString("ProductVersion"), BuildVersion());
    EXPECT_NE(version.GetString("LegalCopyright"), "");
    EXPECT_EQ(version.GetString("NoSuchValue"), "");
    // A buffer shorter than the value gets as much as fits and its terminator.
    char small[5];
    // Filled with a letter so that a missing terminator would show: the comparison with "Brev"
    // holds only if a zero was written into the fifth byte.
    std::memset(small, 'x', sizeof small);
    DWORD capacity = sizeof small;
    EXPECT_TRUE(version.GetVersionString("ProductName", small, &capacity));
    EXPECT_STREQ(small, "Brev");
    // The capacity goes in as the buffer's size and comes back as the bytes used, terminator
    // included: four letters and a zero.
    EXPECT_EQ(capacity, 5u);
    capacity = 0;
    EXPECT_FALSE(version.GetVersionString("ProductName", small, &capacity));

    std::string shown, copyright;
    // The texts must be copied out while the box is still open, so the responder reads them before
    // it presses OK, which lets DoAboutBox return.
    SetDialogResponder([&](const DialogTurn& t) {
        char text[128] = "";
        GetDlgItemText(t.hwnd, CAboutDlg::kNameAndVersion, text, sizeof text);
        shown = text;
        GetDlgItemText(t.hwnd, CAboutDlg::kCopyright, text, sizeof text);
        copyright = text;
        PressDialogButton(t.hwnd, IDOK);
    });
    DoAboutBox();
    // The responder refers to locals of this test and must not stay registered after they are
    // gone.
    SetDialogResponder({});
    EXPECT_EQ(shown, std::string("Brevano ") + BuildVersion());
    EXPECT_EQ(copyright, version.GetString("LegalCopyright"));
}

} // namespace
