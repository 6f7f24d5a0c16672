// The printing loop: the view's page range, one prepared context and OnPrint per page, an unknown page count
// printing one page, a refused preparation printing nothing; the print dialog over the application's printer
// (Cancel prints nothing and changes nothing), the printer set-up, direct printing and printing to a named
// printer from the command line.
#include "tests/platform/WinTestSupport.h"

#include <filesystem>
#include <fstream>

#include "platform/app/CFrameWnd.h"
#include "platform/app/CPrintInfo.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/PrintDialog.h"
#include "platform/gdi/CDC.h"
#include "platform/mem/GlobalMemory.h"

using namespace wintest;

namespace {
// The tests send print commands to a frame window and watch what reaches the view. CPagesView
// records the page numbers and whether the begin and end hooks ran, while its static settings
// decide how many pages it announces and whether it agrees to print. The AppPrint fixture stands
// in for the user by answering the print dialog. Where a test expects output or its absence, the
// application's m_strPrintFile sends the job to a PDF in the temporary folder, so the file's
// existence shows whether a job ran.
class CPagesView : public CView {
    DECLARE_DYNCREATE(CPagesView)
public:
    // These are static because the framework creates the view from its runtime class, which leaves
    // no constructor arguments to pass. They outlive a test, so SetUp resets them, and a test must
    // change them before it sends the print command.
    static UINT maxPage;
    static BOOL prepare;
    std::vector<UINT> printed;
    CRect drawArea;
    bool began { false }, ended { false };
    void OnDraw(CDC* dc) override { dc->Rectangle(100, 100, 1000, 1000); }
    // A zero maxPage leaves the page count unset in the print info. When prepare is FALSE the &&
    // stops early, so DoPreparePrinting is not called and the preparation is refused.
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        if (maxPage)
            info->SetMaxPage(maxPage);
        return prepare && DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { began = true; }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ended = true; }
    // Records and checks the page before the base class draws it through OnDraw. drawArea keeps
    // the rectangle of the last page printed, which the landscape check reads afterwards.
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        printed.push_back(info->m_nCurPage);
        EXPECT_TRUE(dc->IsPrinting());
        EXPECT_GT(info->m_rectDraw.Width(), 0);
        drawArea = info->m_rectDraw;
        CView::OnPrint(dc, info);
    }
};
UINT CPagesView::maxPage = 0;
BOOL CPagesView::prepare = TRUE;
IMPLEMENT_DYNCREATE(CPagesView, CView)

class AppPrint : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        CPagesView::maxPage = 2;
        CPagesView::prepare = TRUE;
        // The user answers OK with what the dialog shows, counted.
        SetPrintSetupResponder([this](const PrintSetupRequest& r) -> std::optional<PrintSetupChoice> {
            // Counted before the answer is chosen, so a cancelled dialog counts too.
            ++asked;
            lastFlags = r.flags;
            // A test's own answer is looked up at the time of the call, so it can be replaced
            // between two commands. An empty optional coming back from it means Cancel.
            if (answer)
                return answer(r);
            return r.current;
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        SetPrintSetupResponder({});
        WinTest::TearDown();
    }
    // Builds the frame and its view and remembers the frame for TearDownFrames. It uses
    // EXPECT_TRUE because the ASSERT macros return without a value and so cannot be used in a
    // method that returns a pointer.
    CPagesView* MakeView()
    {
        auto* frame = new CFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, "Print", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200)));
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CPagesView);
        auto* view = static_cast<CPagesView*>(frame->CreateView(&context));
        frame->InitialUpdateFrame(nullptr, TRUE);
        m_frames.push_back(frame);
        return view;
    }
    // Tests call this from their own body, because their CWinApp is a local object there and is
    // already gone when TearDown runs.
    void TearDownFrames()
    {
        for (CFrameWnd* f : m_frames)
            f->DestroyWindow();
        m_frames.clear();
    }

    int asked { 0 };
    DWORD lastFlags { 0 };
    std::function<std::optional<PrintSetupChoice>(const PrintSetupRequest&)> answer;
    std::vector<CFrameWnd*> m_frames;
};
} // namespace

TEST_F(AppPrint, PrintingLoopAsksThePagesOfTheView)
{
    struct Case {
        const char* name;
        UINT maxPage;
        BOOL prepare;
        std::vector<UINT> pages;
    };
    const Case cases[] = {
        { "three pages", 3, TRUE, { 1, 2, 3 } },
        { "page count unknown", 0, TRUE, { 1 } },
        { "preparation refused", 3, FALSE, {} },
    };
    CWinApp app("Print");
    std::filesystem::path pdf = std::filesystem::temp_directory_path() / "brevano-print-test.pdf";
    app.m_strPrintFile = pdf.c_str();
    for (const Case& c : cases) {
        // Removes a leftover of an earlier case or run, so that the existence check further down
        // speaks for this case alone.
        std::filesystem::remove(pdf);
        CPagesView::maxPage = c.maxPage;
        CPagesView::prepare = c.prepare;
        // A new frame and view for each case means that printed, began and ended start out empty
        // and false.
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Print", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200)));
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CPagesView);
        auto* view = static_cast<CPagesView*>(frame->CreateView(&context));
        ASSERT_NE(view, nullptr);
        frame->InitialUpdateFrame(nullptr, TRUE);
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        EXPECT_EQ(view->printed, c.pages) << c.name;
        // The begin and end hooks go together: both run even when the page count is unknown, and
        // neither runs after a refusal.
        EXPECT_EQ(view->began, c.prepare != FALSE) << c.name;
        EXPECT_EQ(view->ended, c.prepare != FALSE) << c.name;
        EXPECT_EQ(std::filesystem::exists(pdf), c.prepare != FALSE) << c.name;
        if (std::filesystem::exists(pdf)) {
            std::ifstream in(pdf, std::ios::binary);
            // Five zeroed bytes for a read of four leave a terminator in place for the string
            // comparison.
            char head[5] {};
            in.read(head, 4);
            EXPECT_STREQ(head, "%PDF") << c.name;
        }
        frame->DestroyWindow();
    }
    std::filesystem::remove(pdf);
}

TEST_F(AppPrint, PrintDialogChoosesThePrinterAndCancelPrintsNothing)
{
    CWinApp app("Print");
    std::filesystem::path pdf = std::filesystem::temp_directory_path() / "brevano-print-dialog-test.pdf";
    app.m_strPrintFile = pdf.c_str();
    CPagesView* view = MakeView();
    ASSERT_NE(view, nullptr);

    // Cancel: nothing printed, and the application's printer is the default one it made to show the dialog.
    answer = [](const PrintSetupRequest&) { return std::optional<PrintSetupChoice>(); };
    std::filesystem::remove(pdf);
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(lastFlags & PD_PRINTSETUP) << "the print dialog, not the set-up";
    EXPECT_TRUE(view->printed.empty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ASSERT_NE(app.m_hDevMode, nullptr);
    HGLOBAL modeBefore = app.m_hDevMode;

    // OK with landscape paper: the job prints the whole range on turned pages, and the printer keeps the choice.
    answer = [](const PrintSetupRequest& r) {
        PrintSetupChoice c = r.current;
        c.orientation = DMORIENT_LANDSCAPE;
        return std::optional<PrintSetupChoice>(c);
    };
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    // The two pages come from the maxPage set in SetUp. The view was not cleared after the Cancel,
    // so a page printed by that command would show up here as well.
    EXPECT_EQ(view->printed, (std::vector<UINT> { 1, 2 }));
    EXPECT_GT(view->drawArea.Width(), view->drawArea.Height()) << "landscape";
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(app.m_hDevMode, modeBefore) << "the same printer keeps its settings block";
    // Reading the size back from the application's block shows that the landscape choice was
    // stored there and not just used for this one job.
    PrinterPageSetup setup;
    ASSERT_TRUE(PrinterSetupOfDevMode(app.m_hDevMode, setup));
    EXPECT_GT(setup.paperWidth, setup.paperHeight);

    // Direct printing (the shell's print command) asks nobody.
    view->printed.clear();
    // Reset so that a count of zero after the direct command proves that no dialog was opened.
    asked = 0;
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(view->printed, (std::vector<UINT> { 1, 2 }));
    TearDownFrames();
    std::filesystem::remove(pdf);
}

TEST_F(AppPrint, PrintDialogPrintsThePagesTheUserChose)
{
    // A range is refused as a whole when it does not fit the four pages: 3 to 9 prints nothing
    // rather than pages 3 and 4. The same holds for 3 to 2, whose ends are reversed, and for 0 to
    // 2, since pages start at 1.
    struct Case {
        const char* name;
        bool range;
        WORD from;
        WORD to;
        std::vector<UINT> pages;
    };
    const Case cases[] = {
        { "every page", false, 0, 0, { 1, 2, 3, 4 } },
        { "pages 2 to 3", true, 2, 3, { 2, 3 } },
        { "one page", true, 4, 4, { 4 } },
        { "past the last page", true, 3, 9, {} },
        { "turned round", true, 3, 2, {} },
        { "before the first page", true, 0, 2, {} },
    };
    CWinApp app("Print");
    std::filesystem::path pdf = std::filesystem::temp_directory_path() / "brevano-print-range-test.pdf";
    app.m_strPrintFile = pdf.c_str();
    // Replaces the two pages from SetUp, and is where the expected toPage of 4 comes from.
    CPagesView::maxPage = 4;
    CPagesView* view = MakeView();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        // Takes a copy of what the dialog was opened with. SendMessage runs the print command to
        // its end, so the references to c and shown are still valid when the answer uses them.
        PrintSetupChoice shown;
        answer = [&](const PrintSetupRequest& r) {
            shown = r.current;
            PrintSetupChoice choice = r.current;
            choice.pageRange = c.range;
            choice.fromPage = c.from;
            choice.toPage = c.to;
            return std::optional<PrintSetupChoice>(choice);
        };
        view->printed.clear();
        view->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        EXPECT_EQ(view->printed, c.pages) << c.name;
        // Checked after each case because a range must not carry over: after the user chose 2 to
        // 3, the next dialog still opens on 1 to 4 with the range switched off.
        EXPECT_FALSE(shown.pageRange) << c.name << ": the dialog opens on every page";
        EXPECT_EQ(shown.fromPage, 1) << c.name;
        EXPECT_EQ(shown.toPage, 4) << c.name;
    }
    TearDownFrames();
    std::filesystem::remove(pdf);
}

TEST_F(AppPrint, PrinterSetUpKeepsTheChoiceAndCancelKeepsThePrinter)
{
    CWinApp app("Print");
    answer = [](const PrintSetupRequest& r) {
        PrintSetupChoice c = r.current;
        c.paperSize = DMPAPER_A4;
        return std::optional<PrintSetupChoice>(c);
    };
    app.OnFilePrintSetup();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(lastFlags & PD_PRINTSETUP);
    CPrintDialog probe(TRUE);
    // A reference, so that the defaults fetched below land in the probe itself and its getters
    // read them.
    PRINTDLG& pd = probe.m_pd;
    ASSERT_TRUE(app.GetPrinterDeviceDefaults(&pd));
    EXPECT_EQ(probe.GetPaperSize(), DMPAPER_A4);
    EXPECT_EQ(probe.GetDeviceName(), CString("PDF"));
    // The blocks are lent, not given: the probe must not free them.
    pd.hDevMode = pd.hDevNames = nullptr;

    answer = [](const PrintSetupRequest&) { return std::optional<PrintSetupChoice>(); };
    // Cancel must keep both the same handle and the paper stored in it, so the handle is compared
    // first and the width afterwards.
    HGLOBAL mode = app.m_hDevMode;
    app.OnFilePrintSetup();
    EXPECT_EQ(app.m_hDevMode, mode);
    PrinterPageSetup setup;
    ASSERT_TRUE(PrinterSetupOfDevMode(app.m_hDevMode, setup));
    // A4 is 210 mm wide and an inch is 25.4 mm, so the width in dots is 210 * dpi * 10 / 254. At
    // 300 dpi that is 630000 / 254, or 2480. Dividing last keeps the rounding loss below one dot.
    EXPECT_EQ(setup.paperWidth, 210 * setup.dpiX * 10 / 254) << "still A4";
}

TEST_F(AppPrint, DamagedSettingsBlockPrintsNothing)
{
    CWinApp app("Print");
    std::filesystem::path pdf = std::filesystem::temp_directory_path() / "brevano-print-damaged-test.pdf";
    app.m_strPrintFile = pdf.c_str();
    std::filesystem::remove(pdf);
    // A settings block far too short to be a settings record.
    app.SelectPrinter(MakeDevNames("PDF"), GlobalAlloc(GHND, 8));
    CPagesView* view = MakeView();
    // The view still offers two pages and agrees to print, so the short settings block is the one
    // thing that can stop this job.
    view->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(view->printed.empty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    TearDownFrames();
}

TEST_F(AppPrint, PrintToAPrinterThatDoesNotExistPrintsNothing)
{
    CWinApp app("Print");
    CCommandLineInfo info;
    info.m_nShellCommand = CCommandLineInfo::FilePrintTo;
    info.m_strFileName = "nothing.brv";
    info.m_strPrinterName = "No Such Printer";
    // The command fails without asking anybody and without creating settings for a default
    // printer, unlike a cancelled print dialog, which leaves the application with one.
    EXPECT_FALSE(app.ProcessShellCommand(info));
    EXPECT_EQ(app.m_hDevMode, nullptr) << "the printer is left as it was";
    EXPECT_EQ(asked, 0);
}
