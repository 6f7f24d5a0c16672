// The printing loop: the view's page range, one prepared context and OnPrint per page, an unknown page count
// printing one page, a refused preparation printing nothing.
#include "tests/platform/WinTestSupport.h"

#include <filesystem>
#include <fstream>

#include "platform/app/CFrameWnd.h"
#include "platform/app/CPrintInfo.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"

using namespace wintest;

namespace {
class CPagesView : public CView {
    DECLARE_DYNCREATE(CPagesView)
public:
    static UINT maxPage;
    static BOOL prepare;
    std::vector<UINT> printed;
    bool began { false }, ended { false };
    void OnDraw(CDC* dc) override { dc->Rectangle(100, 100, 1000, 1000); }
    BOOL OnPreparePrinting(CPrintInfo* info) override
    {
        if (maxPage)
            info->SetMaxPage(maxPage);
        return prepare && DoPreparePrinting(info);
    }
    void OnBeginPrinting(CDC*, CPrintInfo*) override { began = true; }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ended = true; }
    void OnPrint(CDC* dc, CPrintInfo* info) override
    {
        printed.push_back(info->m_nCurPage);
        EXPECT_TRUE(dc->IsPrinting());
        EXPECT_GT(info->m_rectDraw.Width(), 0);
        CView::OnPrint(dc, info);
    }
};
UINT CPagesView::maxPage = 0;
BOOL CPagesView::prepare = TRUE;
IMPLEMENT_DYNCREATE(CPagesView, CView)

class AppPrint : public WinTest {};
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
        std::filesystem::remove(pdf);
        CPagesView::maxPage = c.maxPage;
        CPagesView::prepare = c.prepare;
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Print", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 200)));
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CPagesView);
        auto* view = static_cast<CPagesView*>(frame->CreateView(&context));
        ASSERT_NE(view, nullptr);
        frame->InitialUpdateFrame(nullptr, TRUE);
        frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        EXPECT_EQ(view->printed, c.pages) << c.name;
        EXPECT_EQ(view->began, c.prepare != FALSE) << c.name;
        EXPECT_EQ(view->ended, c.prepare != FALSE) << c.name;
        EXPECT_EQ(std::filesystem::exists(pdf), c.prepare != FALSE) << c.name;
        if (std::filesystem::exists(pdf)) {
            std::ifstream in(pdf, std::ios::binary);
            char head[5] {};
            in.read(head, 4);
            EXPECT_STREQ(head, "%PDF") << c.name;
        }
        frame->DestroyWindow();
    }
    std::filesystem::remove(pdf);
}
