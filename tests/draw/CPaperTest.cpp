// Paper in twips and points, scaled for a print percentage; paper metrics from the printer's device capabilities;
// the printer settings chunk kept byte for byte (its size fields made to say what it holds), applied only for the
// printer it names, and passed over when it is foreign, oversized or longer than the file; the print-setup
// dialog's choice.
#include "tests/platform/gdi/GdiTestSupport.h"

#include "draw/CPaper.h"
#include "draw/CPrinterSetup.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/core/LittleEndian.h"
#include "platform/file/CFile.h"
#include "tests/support/TaggedChunk.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Paper sizes are checked by hand-worked conversions between twips, points and printer dots, and
// printer settings by building "RPNT" chunks in memory, reading them into a CPrinterSetup and
// writing them out again. Get turns the paper's output-parameter getters into CRect values that
// can be compared, and DeviceMode builds the settings bytes. A chunk is an eight-byte header, tag
// and length, followed by the body, which is where the expected file positions come from. The
// dialog tests install a responder that plays the user, and it has to be in place before
// DoSetupDialog is called.
CRect Get(const CPaper& paper, void (CPaper::*get)(RECT&) const)
{
    RECT r {};
    (paper.*get)(r);
    return CRect(r);
}

// A settings record of a printer by name.
std::vector<BYTE> DeviceMode(const char* name, size_t size)
{
    std::vector<BYTE> bytes(size);
    // A running pattern instead of zeros, so that a byte lost, moved or cleared on the way through
    // a chunk shows up in the comparison.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 13 + 1);
    // Clearing the 32 bytes of the name first leaves it zero-terminated; the name must therefore
    // be shorter than 32 characters.
    std::memset(bytes.data(), 0, 32);
    std::memcpy(bytes.data(), name, std::strlen(name));
    // Its size fields say what it holds: the settings record and the driver's bytes.
    StoreU16(bytes.data() + 36, 156);
    // For sizes below 156 the subtraction wraps, so 155 stores 65535 here. The tests use such
    // records only as chunks that are too short to be accepted.
    StoreU16(bytes.data() + 38, static_cast<uint16_t>(size - 156));
    return bytes;
}

} // namespace

TEST(CPaper, TwipsAndPoints)
{
    CPaper paper;
    paper.SetSize(12240, 15840);
    paper.SetMargins(1440, 1440, 1440, 1440);
    // A point is 20 twips, so 12240 by 15840 is 612 by 792 points. The right edge is 612 - 72 =
    // 540 and the bottom edge 792 - 72 = 720.
    EXPECT_EQ(Get(paper, &CPaper::GetPrintableRect), CRect(72, 72, 540, 720));
    EXPECT_EQ(Get(paper, &CPaper::GetPageRect), CRect(0, 0, 612, 792));
    EXPECT_EQ(Get(paper, &CPaper::GetPageRectTwips), CRect(0, 0, 12240, 15840));
    EXPECT_EQ(Get(paper, &CPaper::GetPrintableRectTwips), CRect(1440, 1440, 10800, 14400));
    // This rectangle carries four margin widths, not corners: right and bottom are distances from
    // the paper's edges.
    EXPECT_EQ(Get(paper, &CPaper::GetMarginsTwips), CRect(1440, 1440, 1440, 1440));
    EXPECT_EQ(Get(paper, &CPaper::GetMarginsPoints), CRect(72, 72, 72, 72));
    EXPECT_EQ(paper.GetWidth(), 612);
    EXPECT_EQ(paper.GetHeight(), 792);
    EXPECT_EQ(paper.GetLeftMargin(), 72);
    EXPECT_EQ(paper.GetTopMargin(), 72);
    EXPECT_EQ(paper.GetPrintableWidth(), 468);
    EXPECT_EQ(paper.GetPrintableHeight(), 648);
    // Points truncate.
    paper.SetSize(12259, 15859);
    // In points the margins truncate to 1, 0, 0 and 1: 39 / 20 is 1, 19 / 20 and 1 / 20 are 0, and
    // 21 / 20 is 1.
    paper.SetMargins(39, 19, 1, 21);
    EXPECT_EQ(Get(paper, &CPaper::GetPrintableRect), CRect(1, 0, 612, 791));
    // The width is not the difference of the rectangle's edges, which would be 612 - 1 = 611. It
    // is truncated once from twips: 12259 - 39 - 1 = 12219, and 12219 / 20 is 610.
    EXPECT_EQ(paper.GetPrintableWidth(), 610);
}

TEST(CPaper, ScalingForAPrintPercentage)
{
    struct Case {
        int percent;
        int width, height, left, top, right, bottom;
    };
    // Sizes and margins are divided by the percentage: at 200 the width 12240 becomes 6120 and the
    // bottom margin 1080 becomes 540, while 50 doubles them. Zero and negative percentages leave
    // the paper as it is, which also avoids a division by zero.
    const Case cases[] = { { 200, 6120, 7920, 720, 360, 360, 540 },
                           { 50, 24480, 31680, 2880, 1440, 1440, 2160 },
                           { 100, 12240, 15840, 1440, 720, 720, 1080 },
                           { 0, 12240, 15840, 1440, 720, 720, 1080 },
                           { -50, 12240, 15840, 1440, 720, 720, 1080 } };
    for (const Case& c : cases) {
        // A new paper for each case, because scaling overwrites the stored size and margins and
        // would otherwise add up from case to case.
        CPaper paper;
        paper.SetSize(12240, 15840);
        paper.SetMargins(1440, 720, 720, 1080);
        paper.ScaleForPercent(c.percent);
        EXPECT_EQ(paper.GetWidthTwips(), c.width) << c.percent << "%";
        EXPECT_EQ(paper.GetHeightTwips(), c.height) << c.percent << "%";
        EXPECT_EQ(Get(paper, &CPaper::GetMarginsTwips), CRect(c.left, c.top, c.right, c.bottom)) << c.percent << "%";
    }
}

TEST(CPrinterSetup, PaperMetricsComeFromTheDefaultPrinter)
{
    CPrinterSetup setup;
    ASSERT_TRUE(setup.HasPrinter()) << "the PDF printer is always there";
    CPaper paper;
    setup.GetPaperMetrics(paper);
    // Letter at 600 dpi with a quarter inch the printer does not print on every side.
    EXPECT_EQ(Get(paper, &CPaper::GetPageRect), CRect(0, 0, 612, 792));
    // A quarter of an inch is 72 / 4 = 18 points.
    EXPECT_EQ(Get(paper, &CPaper::GetMarginsPoints), CRect(18, 18, 18, 18));
    EXPECT_EQ(paper.GetWidthTwips(), 612 * 20);
    // No responder is installed in this test, so nobody makes a choice and the dialog reports
    // false.
    EXPECT_FALSE(setup.DoSetupDialog());
}

TEST(CPrinterSetup, ThePrinterArithmeticOfTheDeviceCapabilities)
{
    // Physical width 5100 dots at 600 dpi, offset 100, printable 4800: 612 points wide, left 12, right 24.
    PrinterPageSetup page;
    // The two resolutions differ, so using the vertical one for a horizontal measure would double
    // the result.
    page.dpiX = 600;
    page.dpiY = 300;
    page.paperWidth = 5100;
    page.paperHeight = 3300;
    page.offsetX = 100;
    page.offsetY = 30;
    CDC printer;
    ASSERT_TRUE(printer.Attach(CreatePdfPrinterDC("unused.pdf", page)));
    const int pw = printer.GetDeviceCaps(PHYSICALWIDTH);
    const int ox = printer.GetDeviceCaps(PHYSICALOFFSETX);
    const int hr = printer.GetDeviceCaps(HORZRES);
    const int dx = printer.GetDeviceCaps(LOGPIXELSX);
    // Multiplying before dividing keeps the precision in integers: 5100 * 72 / 600 is 612 and 100
    // * 72 / 600 is 12, whereas 100 / 600 taken first would be 0.
    EXPECT_EQ(pw * 72 / dx, 612);
    EXPECT_EQ(ox * 72 / dx, 12);
    // With 100 dots on the right as well, HORZRES is 5100 - 200 = 4900; the 100 dots that remain
    // again make 12 points.
    EXPECT_EQ((pw - ox - hr) * 72 / dx, 12) << "the platform's printers leave the same strip on both sides";
}

TEST(CPrinterSetup, StoredSettingsRoundTripAndApplyOnlyToTheirPrinter)
{
    struct Case {
        const char* name;
        std::vector<BYTE> body;
        // 0 means the settings were kept and applied, 1 that they were kept although their printer
        // is not installed. The next test covers -1, for a chunk that is passed over.
        int result;
    };
    const Case cases[] = {
        { "the current printer", DeviceMode(CPrinterSetup::kPdfPrinterName, 220), 0 },
        { "a printer not installed", DeviceMode("Office Laser 5", 156), 1 },
    };
    for (const Case& c : cases) {
        CMemFile in(TaggedChunk("RPNT", c.body, static_cast<uint32_t>(c.body.size())));
        CPrinterSetup setup;
        EXPECT_EQ(setup.ReadChunk(in), c.result) << c.name;
        // The bytes are kept even when the printer is absent, so a document saved on this machine
        // does not lose settings meant for another one.
        EXPECT_EQ(setup.Bytes(), c.body) << c.name;
        CMemFile out;
        setup.WriteChunk(out);
        EXPECT_EQ(out.Data(), in.Data()) << c.name << ": written back byte for byte";
    }
}

TEST(CPrinterSetup, ForeignOversizedAndOverlongChunksArePassedOver)
{
    // An empty chunk placed after the one under test. The position must stop right before it, so
    // that a reader could go on from there.
    const std::vector<BYTE> next { 'N', 'E', 'X', 'T', 0, 0, 0, 0 };
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        size_t position;
    };
    const std::vector<BYTE> settings = DeviceMode(CPrinterSetup::kPdfPrinterName, 200);
    std::vector<BYTE> foreign = TaggedChunk("XPNT", settings, 200);
    foreign.insert(foreign.end(), next.begin(), next.end());
    std::vector<BYTE> oversized =
        TaggedChunk("RPNT", std::vector<BYTE>(CPrinterSetup::kMaxSize + 1, 7), CPrinterSetup::kMaxSize + 1);
    oversized.insert(oversized.end(), next.begin(), next.end());
    // The header claims far more than the 200 bytes that follow. The expected position, 208, is
    // the end of the file: 8 bytes of header and 200 of body.
    const std::vector<BYTE> overlong = TaggedChunk("RPNT", settings, 0x7FFFFFF0u);
    // 155 is one byte below the 156 that a settings record needs.
    std::vector<BYTE> shortSettings = TaggedChunk("RPNT", DeviceMode(CPrinterSetup::kPdfPrinterName, 155), 155);
    shortSettings.insert(shortSettings.end(), next.begin(), next.end());
    std::vector<BYTE> hundred = TaggedChunk("RPNT", DeviceMode("Letter", 100), 100);
    hundred.insert(hundred.end(), next.begin(), next.end());
    const Case cases[] = {
        { "another tag", foreign, 208 },
        { "one byte short of a settings record", shortSettings, 8 + 155 },
        { "a hundred bytes", hundred, 108 },
        { "larger than any settings", oversized, 8 + CPrinterSetup::kMaxSize + 1 },
        { "longer than the file", overlong, 208 },
    };
    for (const Case& c : cases) {
        CMemFile in(c.file);
        CPrinterSetup setup;
        // A refused chunk leaves no partial settings behind, yet the position still moves past it.
        EXPECT_EQ(setup.ReadChunk(in), -1) << c.name;
        EXPECT_TRUE(setup.Bytes().empty()) << c.name;
        EXPECT_EQ(in.GetPosition(), c.position) << c.name;
    }
}

TEST(CPrinterSetup, FindsOnlyInstalledPrintersAndNamesThem)
{
    CPrinterSetup setup;
    std::vector<BYTE> names;
    EXPECT_FALSE(setup.FindPrinter("Office Laser 5", &names));
    EXPECT_TRUE(names.empty());
    ASSERT_TRUE(setup.FindPrinter(CPrinterSetup::kPdfPrinterName, &names));
    // Driver, device and port names at their offsets, each zero-terminated; the default flag 0.
    const size_t driver = std::strlen(CPrinterSetup::kPdfDriverName);
    const size_t device = std::strlen(CPrinterSetup::kPdfPrinterName);
    const size_t port = std::strlen(CPrinterSetup::kPdfPortName);
    // Four 16-bit fields take 8 bytes and the three terminators 3 more, hence 11. With a driver
    // name of 8 characters and a device name of 3, the names start at 8, 17 and 21.
    ASSERT_EQ(names.size(), device + driver + port + 11);
    EXPECT_EQ(LoadU16(names.data()), 8);
    EXPECT_EQ(LoadU16(names.data() + 2), driver + 9);
    EXPECT_EQ(LoadU16(names.data() + 4), driver + 10 + device);
    EXPECT_EQ(LoadU16(names.data() + 6), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data() + 8), CPrinterSetup::kPdfDriverName);
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data() + driver + 9), CPrinterSetup::kPdfPrinterName);
    EXPECT_STREQ(reinterpret_cast<const char*>(names.data() + driver + 10 + device), CPrinterSetup::kPdfPortName);
}

// The print-setup dialog: the user's choice gives the page, the paper metrics and the settings the document
// stores, which a later reading gives back; Cancel changes nothing.
class CPrinterSetupDialog : public ::testing::Test {
protected:
    // The responder outlives the test body unless it is removed, and those installed below capture
    // local variables by reference.
    void TearDown() override { SetPrintSetupResponder({}); }
};

TEST_F(CPrinterSetupDialog, TheChoiceGivesPageMetricsAndStoredSettings)
{
    CPrinterSetup setup;
    ASSERT_TRUE(setup.HasPrinter());
    PrintSetupChoice asked;
    SetPrintSetupResponder([&](const PrintSetupRequest& r) {
        asked = r.current;
        // Starting from the current choice keeps the printer and the other fields; orientation and
        // paper size are what the user changes.
        PrintSetupChoice c = r.current;
        c.orientation = DMORIENT_LANDSCAPE;
        c.paperSize = DMPAPER_A4;
        return std::optional<PrintSetupChoice>(c);
    });
    ASSERT_TRUE(setup.DoSetupDialog());
    EXPECT_EQ(asked.printer, CPrinterSetup::kPdfPrinterName);
    const PrinterPageSetup& page = setup.GetPageSetup();
    // A4 is 2100 by 2970 tenths of a millimetre, and an inch is 254 of them. Landscape puts the
    // long side across: at 600 dpi 2970 * 600 / 254 is 7015 dots, and the height is 4960.
    EXPECT_EQ(page.paperWidth, 2970 * page.dpiX / 254);
    EXPECT_EQ(page.paperHeight, 2100 * page.dpiY / 254);
    EXPECT_EQ(page.offsetX, page.dpiX / 4) << "the unprintable strip stays";
    CPaper paper;
    setup.GetPaperMetrics(paper);
    // The dots are first truncated to whole points and only then turned into twips: 7015 * 72 /
    // 600 is 841, so the width is 16820 twips and not the slightly larger exact value.
    EXPECT_EQ(paper.GetWidthTwips(), 841 * 20); // A4 across, in whole points
    EXPECT_EQ(paper.GetHeightTwips(), 595 * 20);
    ASSERT_GE(setup.Bytes().size(), DeviceModeRecord::kMinSize);
    EXPECT_STREQ(reinterpret_cast<const char*>(setup.Bytes().data()), CPrinterSetup::kPdfPrinterName);

    // Stored and read by another document, the settings give the same page.
    CMemFile out;
    setup.WriteChunk(out);
    CMemFile in(out.Data());
    CPrinterSetup reader;
    EXPECT_EQ(reader.ReadChunk(in), 0);
    EXPECT_EQ(reader.GetPageSetup().paperWidth, page.paperWidth);
    EXPECT_EQ(reader.GetPageSetup().paperHeight, page.paperHeight);
    EXPECT_EQ(reader.Bytes(), setup.Bytes());
    // And the dialog starts from them.
    SetPrintSetupResponder([&](const PrintSetupRequest& r) {
        asked = r.current;
        return std::optional<PrintSetupChoice>();
    });
    EXPECT_FALSE(reader.DoSetupDialog());
    EXPECT_EQ(asked.orientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(asked.paperSize, DMPAPER_A4);
}

TEST_F(CPrinterSetupDialog, CancelChangesNothing)
{
    CPrinterSetup setup;
    // A copy, not a reference; a reference would follow any change made by the dialog and the
    // comparisons below would prove nothing.
    const PrinterPageSetup before = setup.GetPageSetup();
    SetPrintSetupResponder([](const PrintSetupRequest&) { return std::optional<PrintSetupChoice>(); });
    EXPECT_FALSE(setup.DoSetupDialog());
    EXPECT_TRUE(setup.Bytes().empty());
    EXPECT_EQ(setup.GetPageSetup().paperWidth, before.paperWidth);
    EXPECT_EQ(setup.GetPageSetup().paperHeight, before.paperHeight);
    EXPECT_EQ(setup.GetPageSetup().dpiX, before.dpiX);
}

TEST(CPrinterSetup, KeptSettingsHoldWhatTheirSizeFieldsSay)
{
    struct Case {
        const char* name;
        size_t held;
        uint16_t size, extra;           // as stored
        uint16_t keptSize, keptExtra; // as kept and written
    };
    // A stored record size is kept if it lies between 156 and the bytes held; otherwise it becomes
    // 156. The extra size is then the rest: 300 held with size 220 gives 80, and 200 held with
    // size 40 or 201 gives 156 and 44.
    const Case cases[] = {
        { "fields claiming 6924 of 156 bytes", 156, 1791, 5133, 156, 0 },
        { "a record size within what is held", 300, 220, 0, 220, 80 },
        { "a record size below a settings record", 200, 40, 160, 156, 44 },
        { "a record size past what is held", 200, 201, 0, 156, 44 },
        { "fields already right", 220, 156, 64, 156, 64 },
    };
    for (const Case& c : cases) {
        std::vector<BYTE> body = DeviceMode("Office Laser 5", c.held);
        StoreU16(body.data() + 36, c.size);
        StoreU16(body.data() + 38, c.extra);
        CMemFile in(TaggedChunk("RPNT", body, static_cast<uint32_t>(body.size())));
        CPrinterSetup read;
        read.ReadChunk(in);
        // Settings can arrive from a chunk or through SetBytes, and both ways must correct the
        // size fields alike.
        CPrinterSetup set;
        set.SetBytes(body);
        for (const CPrinterSetup* setup : { &read, &set }) {
            CMemFile out;
            setup->WriteChunk(out);
            const std::vector<BYTE>& written = out.Data();
            ASSERT_EQ(written.size(), 8 + c.held) << c.name;
            EXPECT_EQ(LoadU16(written.data() + 8 + 36), c.keptSize) << c.name;
            EXPECT_EQ(LoadU16(written.data() + 8 + 38), c.keptExtra) << c.name;
            // From offset 40 on the bytes must be those that came in; the correction touches the
            // two size fields at 36 and 38 and not the data behind them.
            EXPECT_TRUE(std::equal(written.begin() + 8 + 40, written.end(), body.begin() + 40)) << c.name;
        }
    }
}
