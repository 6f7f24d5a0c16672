// Print set-up: the default printer's records, the user's changes written into them byte for byte, Cancel and
// refused answers leaving them alone, the page the settings describe, and printer contexts made from them.
#include "tests/platform/WinTestSupport.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/commdlg/DevModeRecord.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/core/LittleEndian.h"
#include "platform/dlg/CDialog.h"
#include "platform/gdi/CDC.h"
#include "platform/mem/GlobalMemory.h"
#include "platform/win/Window.h"

namespace {

// Scripts the user's answers through responder callbacks and checks what print set-up does to the
// global-memory records, and which page or printer context comes out of them. The tests on
// CPrintDialog and PrintDlg put a responder in the user's place: it gets the current settings and
// returns a choice or nothing, and the record blocks are then compared through byte copies taken
// by BytesOf. The window test calls RunPrintSetupDialog directly and works its controls turn by
// turn. Responders stay installed until they are replaced, and several capture a test's locals by
// reference, so they are cleared when done.
std::vector<BYTE> BytesOf(HGLOBAL block)
{
    auto* p = static_cast<const BYTE*>(GlobalLock(block));
    std::vector<BYTE> out(p, p + GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

class DlgPrintDialog : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so no responder that refers to a finished test's locals is
    // left for the next test to call.
    void TearDown() override { SetPrintSetupResponder({}); }
};

TEST_F(DlgPrintDialog, DefaultsAreThePdfPrintersRecords)
{
    CPrintDialog dialog(TRUE, PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE);
    EXPECT_EQ(dialog.m_pd.Flags, 0x14004Cu); // the flags the editor's printer set-up asks for, and setup-only
    ASSERT_TRUE(dialog.GetDefaults());
    EXPECT_EQ(dialog.GetDeviceName(), CString("PDF"));
    EXPECT_EQ(dialog.GetDriverName(), CString("PDF"));
    EXPECT_EQ(dialog.GetPortName(), CString("FILE:"));
    const std::vector<BYTE> mode = BytesOf(dialog.m_pd.hDevMode);
    ASSERT_EQ(mode.size(), DevModeRecord::kMinimumSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mode.data())), "PDF");
    EXPECT_EQ(LoadU16(mode.data() + DevModeRecord::kSize), DevModeRecord::kMinimumSize);
    // A driver extra of 0 agrees with the block size checked above: the record ends with its fixed
    // part.
    EXPECT_EQ(LoadU16(mode.data() + DevModeRecord::kDriverExtra), 0);
    EXPECT_EQ(LoadI16(mode.data() + DevModeRecord::kOrientation), DMORIENT_PORTRAIT);
    EXPECT_EQ(LoadI16(mode.data() + DevModeRecord::kPaperSize), DMPAPER_LETTER);
    EXPECT_EQ(LoadI16(mode.data() + DevModeRecord::kCopies), 1);
    const std::vector<BYTE> names = BytesOf(dialog.m_pd.hDevNames);
    // The header's four 16-bit fields take 8 bytes, so the driver name starts at 8. "PDF" with its
    // terminator takes 4 more, which puts the device name at 12 and the port name at 16.
    EXPECT_EQ(LoadU16(names.data() + DevNamesRecord::kDriverOffset), 8);
    EXPECT_EQ(LoadU16(names.data() + DevNamesRecord::kDeviceOffset), 12);
    EXPECT_EQ(LoadU16(names.data() + DevNamesRecord::kOutputOffset), 16);
    EXPECT_EQ(LoadU16(names.data() + DevNamesRecord::kDefault), 1);
    // Defaults are made only for a request that holds no records yet.
    PRINTDLG holding = dialog.m_pd;
    holding.Flags = PD_RETURNDEFAULT;
    EXPECT_FALSE(PrintDlg(&holding));
}

TEST_F(DlgPrintDialog, TheUsersChoiceIsWrittenIntoTheRecordsItsOtherBytesKept)
{
    CPrintDialog dialog(TRUE);
    ASSERT_TRUE(dialog.GetDefaults());
    // A record with bytes of the driver's own after it, as a stored document brings it back.
    HGLOBAL mode = dialog.m_pd.hDevMode;
    // The grown block must keep its handle, because dialog.m_pd still refers to it by the old
    // value and the test goes on to use both.
    ASSERT_EQ(GlobalReAlloc(mode, DevModeRecord::kMinimumSize + 4, GMEM_MOVEABLE), mode);
    {
        auto* b = static_cast<BYTE*>(GlobalLock(mode));
        // The count has to match the 4 bytes added, since the record's own size field covers only
        // the fixed part.
        StoreU16(b + DevModeRecord::kDriverExtra, 4);
        StoreU32(b + DevModeRecord::kMinimumSize, 0xA1B2C3D4);
        // A field the responder does not touch; it must still be 2 after the others are rewritten.
        StoreI16(b + DevModeRecord::kDuplex, 2);
        GlobalUnlock(mode);
    }
    PrintSetupRequest seen;
    SetPrintSetupResponder([&](const PrintSetupRequest& r) {
        seen = r;
        // Starting from the current settings keeps the printer name, so the answer changes only
        // orientation, paper and copies.
        PrintSetupChoice c = r.current;
        c.orientation = DMORIENT_LANDSCAPE;
        c.paperSize = DMPAPER_A4;
        c.copies = 3;
        return std::optional<PrintSetupChoice>(c);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(seen.printers, std::vector<std::string> { "PDF" });
    EXPECT_EQ(seen.current.printer, "PDF");
    EXPECT_EQ(dialog.m_pd.hDevMode, mode) << "the same printer keeps its record";
    EXPECT_EQ(dialog.GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(dialog.GetPaperSize(), DMPAPER_A4);
    EXPECT_EQ(dialog.GetCopies(), 3);
    const std::vector<BYTE> after = BytesOf(mode);
    EXPECT_EQ(LoadU32(after.data() + DevModeRecord::kMinimumSize), 0xA1B2C3D4u);
    EXPECT_EQ(LoadI16(after.data() + DevModeRecord::kDuplex), 2);

    PrinterPageSetup page;
    ASSERT_TRUE(PrinterSetupOfDevMode(mode, page));
    EXPECT_EQ(page.dpiX, 600);
    // Paper is measured in tenths of a millimetre, 254 to the inch: 2970 * 600 / 254 gives 7015
    // dots and 2100 * 600 / 254 gives 4960, both cut to whole dots. Multiplying first keeps the
    // precision that an early integer division would lose.
    EXPECT_EQ(page.paperWidth, 2970 * 600 / 254); // A4 turned on its side
    EXPECT_EQ(page.paperHeight, 2100 * 600 / 254);
}

TEST_F(DlgPrintDialog, CancelRefusedAnswersAndDamagedRecordsChangeNothing)
{
    CPrintDialog dialog(TRUE);
    ASSERT_TRUE(dialog.GetDefaults());
    const std::vector<BYTE> before = BytesOf(dialog.m_pd.hDevMode);
    // Each refused answer has one bad field and is otherwise valid. Where the paper is valid it is
    // A4, not the Letter of the defaults, so a record written before the whole answer was checked
    // would show up in the byte comparison.
    const struct {
        const char* name;
        std::optional<PrintSetupChoice> answer;
    } cases[] = {
        { "cancel", std::nullopt },
        { "unknown printer", PrintSetupChoice { "Laser 9", DMORIENT_PORTRAIT, DMPAPER_A4, 1 } },
        { "unknown paper", PrintSetupChoice { "PDF", DMORIENT_PORTRAIT, 999, 1 } },
        { "no copies", PrintSetupChoice { "PDF", DMORIENT_PORTRAIT, DMPAPER_A4, 0 } },
        { "bad orientation", PrintSetupChoice { "PDF", 7, DMPAPER_A4, 1 } },
    };
    for (const auto& c : cases) {
        // Capturing by reference is enough here, since DoModal asks within the same pass of the
        // loop.
        SetPrintSetupResponder([&](const PrintSetupRequest&) { return c.answer; });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.name;
        EXPECT_EQ(BytesOf(dialog.m_pd.hDevMode), before) << c.name;
    }
    // A settings block too short to be a record is refused before anyone is asked.
    int asked = 0;
    // This responder would accept the settings as they stand, so the FALSE below comes from the
    // block and not from the answer.
    SetPrintSetupResponder([&](const PrintSetupRequest& r) {
        ++asked;
        return std::optional<PrintSetupChoice>(r.current);
    });
    HGLOBAL shortBlock = GlobalAlloc(GHND, 40);
    PRINTDLG pd;
    pd.hDevMode = shortBlock;
    EXPECT_FALSE(PrintDlg(&pd));
    // The refused call leaves the handle in place, so the test still owns the block and frees it.
    EXPECT_EQ(pd.hDevMode, shortBlock);
    EXPECT_EQ(asked, 0);
    GlobalFree(shortBlock);
    // Without a responder, headless: nobody can answer.
    SetPrintSetupResponder({});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST_F(DlgPrintDialog, PrinterContextsHaveThePageTheRecordsDescribe)
{
    CPrintDialog dialog(TRUE);
    // There is no context until CreatePrinterDC makes one; after that GetPrinterDC returns the
    // same handle.
    EXPECT_EQ(dialog.GetPrinterDC(), nullptr);
    ASSERT_TRUE(dialog.GetDefaults());
    HDC letter = dialog.CreatePrinterDC();
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(dialog.GetPrinterDC(), letter);
    EXPECT_EQ(GetDeviceCaps(letter, LOGPIXELSX), 600);
    // Letter is 2159 by 2794 tenths of a millimetre, which at 600 dots to the inch is exactly 5100
    // by 6600.
    EXPECT_EQ(GetDeviceCaps(letter, PHYSICALWIDTH), 2159 * 600 / 254);
    EXPECT_EQ(GetDeviceCaps(letter, PHYSICALHEIGHT), 2794 * 600 / 254);
    EXPECT_TRUE(DeleteDC(letter));

    // The print dialog asked for a context answers one for the settings chosen, and none when cancelled.
    PRINTDLG pd;
    pd.Flags = PD_RETURNDC;
    pd.hDevMode = MakeDevMode("PDF");
    pd.hDevNames = MakeDevNames("PDF");
    SetPrintSetupResponder([](const PrintSetupRequest& r) {
        PrintSetupChoice c = r.current;
        c.orientation = DMORIENT_LANDSCAPE;
        c.paperSize = DMPAPER_A5;
        return std::optional<PrintSetupChoice>(c);
    });
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(pd.hDC, nullptr);
    // A5 is 1480 by 2100 tenths of a millimetre; landscape swaps the sides, giving 4960 dots
    // across and 3496 down.
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALWIDTH), 2100 * 600 / 254);
    EXPECT_EQ(GetDeviceCaps(pd.hDC, PHYSICALHEIGHT), 1480 * 600 / 254);
    EXPECT_TRUE(DeleteDC(pd.hDC));
    // The old handle is already deleted. Clearing it lets the null check after the cancelled call
    // show that no new context was put there.
    pd.hDC = nullptr;
    SetPrintSetupResponder([](const PrintSetupRequest&) { return std::optional<PrintSetupChoice>(); });
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(pd.hDC, nullptr);

    // Records that name no printer of ours, or are damaged, give no context.
    HGLOBAL other = MakeDevNames("PDF");
    {
        auto* b = static_cast<BYTE*>(GlobalLock(other));
        // Turns the device name into "XDF" in place. The driver name is a separate copy at its own
        // offset and stays "PDF", so the refusal rests on the device name.
        b[LoadU16(b + DevNamesRecord::kDeviceOffset)] = 'X';
        GlobalUnlock(other);
    }
    EXPECT_EQ(CreatePrinterDCOfRecords(other, pd.hDevMode), nullptr);
    HGLOBAL shortMode = GlobalAlloc(GHND, 40);
    // Good names with a short settings block, the reverse of the call before, so each refusal has
    // a single cause.
    EXPECT_EQ(CreatePrinterDCOfRecords(pd.hDevNames, shortMode), nullptr);
    GlobalFree(shortMode);
    GlobalFree(other);
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

} // namespace

// The platform's own dialog, driven as a user would: the print dialog's page range is read from its fields and a
// range outside the document's pages is said and keeps the dialog open; the set-up dialog shows no range.
class DlgPrintDialogWindow : public wintest::WinTest {};

TEST_F(DlgPrintDialogWindow, ThePrintDialogReadsThePageRangeAndRefusesOneOutsideThePages)
{
    // When accepted is false the dialog ends by Cancel, so the range, fromPage and toPage of that
    // row are not compared.
    struct Case {
        const char* name;
        bool pages;
        const char* from;
        const char* to;
        bool accepted;
        bool range;
        WORD fromPage;
        WORD toPage;
    };
    const Case cases[] = {
        { "all pages", false, "", "", true, false, 0, 0 },
        { "pages 2 to 4", true, "2", "4", true, true, 2, 4 },
        { "one page", true, "5", "5", true, true, 5, 5 },
        { "past the last page", true, "2", "6", false, false, 0, 0 },
        { "turned round", true, "4", "2", false, false, 0, 0 },
        { "before the first page", true, "0", "3", false, false, 0, 0 },
        { "not a number", true, "x", "3", false, false, 0, 0 },
    };
    PrintSetupRequest request;
    request.printers = PrinterNames();
    request.current.printer = request.printers.front();
    // The rows are built around the limits 1 and 5: "5" to "5" passes at the edge, while "6" and
    // "0" fall just outside.
    request.minPage = 1;
    request.maxPage = 5;
    for (const Case& c : cases) {
        std::vector<std::string> boxes;
        SetMessageBoxResponder([&](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        std::string caption;
        std::string fromAtStart;
        SetDialogResponder([&](const DialogTurn& t) {
            // A second turn means that OK was refused and the dialog is still open. Cancel ends
            // it; otherwise RunPrintSetupDialog would not return.
            if (t.turn > 0) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            char text[64] = {};
            GetWindowText(t.hwnd, text, sizeof text);
            caption = text;
            // Read before the row's own text goes in, so this is the value the dialog started
            // with.
            GetDlgItemText(t.hwnd, 1007, text, sizeof text);
            fromAtStart = text;
            if (c.pages) {
                // Clears 1005 and selects 1006, the page range choice. The row without pages
                // leaves the dialog's starting choice alone.
                CheckRadioButton(t.hwnd, 1005, 1006, 1006);
                SetDlgItemText(t.hwnd, 1007, c.from);
                SetDlgItemText(t.hwnd, 1008, c.to);
            }
            PressDialogButton(t.hwnd, IDOK);
        });
        const std::optional<PrintSetupChoice> choice = RunPrintSetupDialog(request);
        // Both responders refer to locals of this pass and have to go before those do.
        SetDialogResponder({});
        SetMessageBoxResponder({});
        EXPECT_EQ(caption, "Print") << c.name;
        EXPECT_EQ(fromAtStart, "1") << c.name << ": the range starts at the first page";
        ASSERT_EQ(choice.has_value(), c.accepted) << c.name;
        // A refusal is said once, and the Cancel that follows adds no box.
        EXPECT_EQ(boxes.size(), c.accepted ? 0u : 1u) << c.name;
        if (choice) {
            EXPECT_EQ(choice->pageRange, c.range) << c.name;
            if (c.range) {
                EXPECT_EQ(choice->fromPage, c.fromPage) << c.name;
                EXPECT_EQ(choice->toPage, c.toPage) << c.name;
            }
        }
    }

    // The set-up dialog: its own caption and no range to fill.
    request.flags = PD_PRINTSETUP;
    // Starts true so that the check below fails if the responder never runs.
    bool rangeShown = true;
    std::string caption;
    SetDialogResponder([&](const DialogTurn& t) {
        char text[64] = {};
        GetWindowText(t.hwnd, text, sizeof text);
        caption = text;
        rangeShown = IsWindowVisible(GetDlgItem(t.hwnd, 1006)) != FALSE;
        PressDialogButton(t.hwnd, IDOK);
    });
    const std::optional<PrintSetupChoice> setup = RunPrintSetupDialog(request);
    SetDialogResponder({});
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(caption, "Print Setup");
    EXPECT_FALSE(rangeShown);
    EXPECT_FALSE(setup->pageRange);
}

TEST_F(DlgPrintDialog, SystemPrintersFollowThePdfPrinterAndUnknownOnesPrintNothing)
{
    const std::vector<std::string> printers = PrinterNames();
    ASSERT_FALSE(printers.empty());
    EXPECT_EQ(printers.front(), "PDF") << "the PDF printer stays the default";
    const std::vector<std::string> system = SystemPrinterNames();
    // The PDF printer comes on top of the system's list: two system printers make three names, and
    // none at all still leaves one.
    EXPECT_EQ(printers.size(), system.size() + 1) << "every printer of the print service is offered";
    PrinterPageSetup setup;
    setup.dpiX = setup.dpiY = 600;
    // A usable page, 8.5 by 11 inches at 600 dots to the inch, so that the null results come from
    // the printer names.
    setup.paperWidth = 5100;
    setup.paperHeight = 6600;
    EXPECT_EQ(CreateSystemPrinterDC("No Such Printer 42", setup), nullptr);
    EXPECT_EQ(CreateSystemPrinterDC("", setup), nullptr);
    HGLOBAL names = MakeDevNames("PDF");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(PrinterNameOfDevNames(names), "PDF");
    EXPECT_TRUE(IsPdfPrinterName(PrinterNameOfDevNames(names)));
    GlobalFree(names);
    // An unknown name gives no block at all, so there is nothing to free.
    EXPECT_EQ(MakeDevNames("No Such Printer 42"), nullptr);
}
